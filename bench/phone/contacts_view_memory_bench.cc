// The contacts page's memory: a ContactsView in a real window (run it on a display, for instance inside
// scripts/with-session) over an address book of 5,000 contacts (VELMORA_BENCH_CONTACTS for another size),
// against the same page over an empty address book in the same run. Prints the memory the page holds once
// its rows are laid out and drawn, and the widgets it made for them.
//
//   scripts/with-session build-rel/bench/bench_phone_contacts_memory
//   VELMORA_BENCH_CONTACTS=20000 scripts/with-session build-rel/bench/bench_phone_contacts_memory
//
// What to look for: the memory held grows with the contacts when every row is a widget of its own; the
// empty page is the baseline of the page's own parts.
#include <gtk/gtk.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/support/main_loop_meter.h"
#include "bench/support/next_frame.h"
#include "bench/support/process_memory.h"
#include "bench/support/themed_gtk.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/models/contacts/contact_models.h"
#include "clientcore/features/phone/widgets/contacts_view.h"
#include "engine/async/spawn.h"
#include "engine/router/router.h"
#include "engine/router/view/gtk_screen.h"

namespace {

using namespace velmora;
using velmora::bench::widgetsBelow;

const int kContacts = [] {
  const char* count = std::getenv("VELMORA_BENCH_CONTACTS");
  const long value = count ? std::strtol(count, nullptr, 10) : 5000;
  return static_cast<int>(value > 0 && value <= 200000 ? value : 5000);
}();

std::vector<ServerContact> addressBook(int count) {
  std::vector<ServerContact> contacts;
  contacts.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::string tail = std::to_string(1000000 + i * 7919 % 9000000);
    contacts.push_back(ServerContact::fromJson(
        {{"contact_id", "c" + std::to_string(i)},
         {"display_name", "Contact " + std::to_string(i)},
         {"phone_numbers",
          {{{"number", "+1 415 " + tail.substr(0, 3) + " " + tail.substr(3)}, {"label", "mobile"}}}},
         {"source", "manual"}}));
  }
  return contacts;
}

struct Result {
  long heldKiB = 0;
  std::size_t widgets = 0;
  double msToShow = 0;
};

// The page in a 420 by 800 window over `count` contacts, laid out and drawn.
Result contactsPage(int count) {
  bench::MainLoopMeter meter;
  const long before = bench::residentKiB();
  const auto started = std::chrono::steady_clock::now();
  engine::ProviderContainer container({engine::overrideWithValue(
      contactsCacheStorageProvider, std::shared_ptr<TransactionalRecordStorage>())});
  bool merged = false;
  engine::spawn(
      [](engine::ProviderContainer& container, std::vector<ServerContact> contacts,
         bool& done) -> engine::Task<void> {
        engine::Task<void> merge =
            container.read(contactsCacheProvider.notifier()).mergeServerContacts(std::move(contacts));
        co_await std::move(merge);
        done = true;
      }(container, addressBook(count), merged),
      "bench contacts");
  meter.runUntil([&] { return merged; });

  engine::RouterConfig config;
  engine::GoRoute home;
  home.path = "/";
  home.screen = engine::gtkScreen(
      [](engine::Router&, const engine::RouterState&) { return Gtk::make_managed<Gtk::Label>(); });
  config.routes.push_back(std::move(home));
  config.initialLocation = "/";
  engine::Router router(std::move(config));
  std::shared_ptr<const AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  Gtk::Window window;
  window.set_default_size(420, 800);
  auto* view = Gtk::make_managed<phone::ContactsView>(
      phone::PhoneActions{.texts = texts, .context = RouteContext(router), .container = &container});
  window.add(*view);
  window.show_all();
  for (int i = 0; i < 3; ++i) bench::nextFrame(window, meter);
  Result result;
  result.msToShow =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  result.heldKiB = bench::residentKiB() - before;
  result.widgets = widgetsBelow(GTK_WIDGET(view->gobj()));
  window.remove();
  return result;
}

void print(const char* name, int count, const Result& r) {
  std::printf("%-8s %7d contacts  shown after %8.1f ms  held %8ld KiB  widgets %zu\n", name, count,
              r.msToShow, r.heldKiB, r.widgets);
}

}  // namespace

int main(int argc, char** argv) {
  velmora::bench::ThemedGtk gtk(argc, argv, "bench_phone_contacts_memory");
  if (!gtk.ready()) return 1;
  print("empty", 0, contactsPage(0));
  print("contacts", kContacts, contactsPage(kContacts));
  return 0;
}
