// The refused call start's dialog in a real window: shown once per stored refusal, one at a time, never for a
// refusal older than 600 s, and only while the window is in front; its action opens the credits over the
// page.

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/wall_clock_provider.h"
#include "clientcore/core/views/state/app_lifecycle.h"
#include "clientcore/features/phone/call_start_refusal_host.h"
#include "engine/async/fake_clock.h"
#include "engine/router/view/gtk_screen.h"
#include "engine/state/provider_container.h"
#include "tests/support/fake_time.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"
#include "tests/support/themed_window.h"

namespace velmora::phone {
namespace {

using namespace std::chrono_literals;

// Two bare pages that show their own path. "/profile" has to exist because the dialog's action
// navigates there.
engine::RouterConfig pages() {
  auto page = engine::gtkScreen([](engine::Router&, const engine::RouterState& state) -> Gtk::Widget* {
    return Gtk::make_managed<Gtk::Label>(state.path());
  });
  std::vector<engine::Route> all;
  for (const char* path : {"/build", "/profile"})
    all.push_back(engine::GoRoute{.path = path, .screen = page});
  return engine::RouterConfig{.routes = std::move(all), .initialLocation = "/build"};
}

class CallRefusalHostTest : public ::testing::Test {
 protected:
  CallRefusalHostTest() {
    frame.show(router, 1024, 720, texts);
    frame.settle();
  }
  // The host was given the frame's window, so it goes before the window is taken down. Leaving it
  // to member destruction would be too late, as that runs after this body.
  ~CallRefusalHostTest() override {
    host.reset();
    frame.takeDown();
  }

  // Kept out of the constructor so that a test can store a refusal before the host exists.
  void start() {
    host = std::make_unique<calls::CallStartRefusalHost>(container, router, frame.window(),
                                                         [this] { return texts; });
    frame.settle();
  }
  // Puts a refusal of the given age into the provider the host watches. The wall clock `now` stays
  // put; the reading time is set back by `age` and the fake clock moved forward by it, so both
  // agree.
  void store(PrepaidRefusalKind kind, std::chrono::seconds age) {
    const char* code =
        kind == PrepaidRefusalKind::insufficientCredits ? "insufficient_credits" : "funds_reserved";
    const int status = kind == PrepaidRefusalKind::insufficientCredits ? 402 : 409;
    // The age of a refusal runs on the monotonic clock from the moment it was read: read it, let its age
    // pass, then hand it on.
    std::optional<PrepaidRefusal> refusal =
        PrepaidRefusal::fromStatusCode(status, code, nullptr, nullptr, nullptr, nullptr, now - age);
    clock.advance(age);
    container.read(callStartRefusalProvider.notifier()).set(std::move(refusal));
    frame.settle();
  }
  Gtk::Widget* dialog() { return testing::findByName(frame.window(), "call.refusalDialog"); }
  // A failed ASSERT here leaves only this helper, and the calling test runs on. The cast gives
  // null both for a missing widget and for one that is no button.
  void press(const std::string& name) {
    auto* button = dynamic_cast<Gtk::Button*>(testing::findByName(frame.window(), name));
    ASSERT_NE(button, nullptr) << name;
    button->clicked();
    frame.settle();
  }

  velmora::testing::FakeTime clock;
  std::shared_ptr<const AppLocalizations> texts{i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"))};
  utils::UtcInstant now = utils::UtcInstant(std::chrono::sys_days(std::chrono::year{2026} / 5 / 1));
  // The override reads `now` through `this` at each call, so `now` is declared before the
  // container.
  engine::ProviderContainer container{
      {engine::overrideWithValue(wallClockProvider, WallClock([this] { return now; }))}};
  engine::Router router{pages()};
  testing::ThemedWindow frame;
  std::unique_ptr<calls::CallStartRefusalHost> host;
};

// At 300 s the refusal is still within the limit, although it was stored before anything listened.
TEST_F(CallRefusalHostTest, ARefusalStoredBeforeTheHostIsShownOnceAndItsActionOpensTheCredits) {
  store(PrepaidRefusalKind::insufficientCredits, 300s);
  start();
  ASSERT_NE(dialog(), nullptr);
  EXPECT_FALSE(container.read(callStartRefusalProvider).has_value()) << "the refusal is consumed";
  frame.screenshot("calls", "refusal-dialog-wide-light");
  press("call.refusalDialog.action");
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(router.location(), "/profile?tab=1&buy=credits");
  frame.settle();
  EXPECT_EQ(dialog(), nullptr) << "shown once";
}

TEST_F(CallRefusalHostTest, AStaleRefusalIsDroppedWithoutADialog) {
  start();
  // One second past the 600 s limit. The provider is emptied too, so the stale refusal cannot turn
  // up later.
  store(PrepaidRefusalKind::insufficientCredits, 601s);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_FALSE(container.read(callStartRefusalProvider).has_value());
}

TEST_F(CallRefusalHostTest, ARefusalWhileAwayWaitsForTheWindowAndOneWhileADialogIsOpenComesNext) {
  start();
  container.read(appLifecycleProvider)->set(AppLifecycleState::hidden);
  store(PrepaidRefusalKind::fundsReserved, 0s);
  EXPECT_EQ(dialog(), nullptr);
  // While the window is hidden the refusal stays in the provider, which serves as the queue until
  // the host can show it.
  EXPECT_TRUE(container.read(callStartRefusalProvider).has_value());
  container.read(appLifecycleProvider)->set(AppLifecycleState::resumed);
  frame.settle();
  ASSERT_NE(dialog(), nullptr);
  // Only Close for a refusal without an action.
  EXPECT_EQ(testing::findByName(frame.window(), "call.refusalDialog.action"), nullptr);
  store(PrepaidRefusalKind::insufficientCredits, 0s);
  EXPECT_TRUE(container.read(callStartRefusalProvider).has_value()) << "waits while a dialog is open";
  press("call.refusalDialog.close");
  // Closing the first dialog is enough to bring up the waiting refusal; nothing is stored again.
  // The action button now found shows that this is the second one.
  ASSERT_NE(dialog(), nullptr);
  EXPECT_NE(testing::findByName(frame.window(), "call.refusalDialog.action"), nullptr);
  press("call.refusalDialog.close");
  EXPECT_EQ(dialog(), nullptr);
  // Close only dismisses: the page is still the initial one.
  EXPECT_EQ(router.location(), "/build");
}

}  // namespace
}  // namespace velmora::phone
