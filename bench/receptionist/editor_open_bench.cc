// Opening the receptionist editor on a large receptionist: 200 services, 50 employees and 500 knowledge
// entries (VELMORA_BENCH_SERVICES, VELMORA_BENCH_EMPLOYEES and VELMORA_BENCH_KNOWLEDGE for other sizes),
// served from the fake service on loopback through the real REST client, from the editor's construction to
// the window's first frame drawn with the whole form, beside the same rows built as plain list tiles
// (AppListTile, one per service, employee and knowledge entry) in the same run and window (420 by 800, the
// compact width). Each open loads the receptionist again. It needs a display: run it inside
// scripts/with-session.
//
//   scripts/with-session build-rel/bench/bench_receptionist_editor
//   VELMORA_BENCH_SERVICES=50 scripts/with-session build-rel/bench/bench_receptionist_editor
//
// What to look for: the editor against the tiles is the cost of the form's fields per row; every service
// row has a staff chip per employee, so the services grow with services times employees.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>
#include <stdlib.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/support/bench_folder.h"
#include "bench/support/column_window.h"
#include "bench/support/memory_secure_store.h"
#include "bench/support/themed_benchmark.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/calls/receptionist_preview_recovery_store.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/features/receptionist/inbound_agent_detail_screen.h"
#include "clientcore/features/receptionist/state/inbound_agent_providers.h"
#include "engine/platform/json_preferences.h"
#include "engine/router/router.h"
#include "engine/router/view/gtk_screen.h"
#include "tests/support/fake_service/fake_service.h"

namespace {

using namespace velmora;
using nlohmann::json;
using testing::FakeReply;
using testing::FakeService;
using testing::RecordedRequest;
using velmora::bench::widgetsBelow;

// An unset variable gives the fallback, and so does a number outside 0 to 100000: "50" gives 50,
// while "-1" or "200000" gives the fallback.
int sizeFrom(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const long value = text ? std::strtol(text, nullptr, 10) : fallback;
  return static_cast<int>(value >= 0 && value <= 100000 ? value : fallback);
}

// These are set during static initialization, before main runs, so the variables must be in the
// environment when the process starts.
const int kServices = sizeFrom("VELMORA_BENCH_SERVICES", 200);
const int kEmployees = sizeFrom("VELMORA_BENCH_EMPLOYEES", 50);
const int kKnowledge = sizeFrom("VELMORA_BENCH_KNOWLEDGE", 500);

// Seven entries, Monday to Sunday. The weekend entries have empty times and their last field set
// to true. The same week serves as the business hours and as every employee's working hours.
std::vector<receptionist::DayHours> weekdays() {
  std::vector<receptionist::DayHours> days;
  for (const char* day : {"mon", "tue", "wed", "thu", "fri"}) days.push_back({day, "09:00", "17:00", false});
  for (const char* day : {"sat", "sun"}) days.push_back({day, "", "", true});
  return days;
}

// Builds the record from fixed texts and the loop indexes alone, so every run with the same sizes
// measures the same form. The agent id "a1" has to agree with the path served in Bench and with
// the id that ReceptionistEditorOpen asks for.
receptionist::InboundAgent largeReceptionist() {
  receptionist::InboundAgent agent;
  agent.agentId = "a1";
  agent.userId = "user_1";
  agent.businessProfile =
      receptionist::BusinessProfile{"Velmora Dental", "dental", "1 Market St", "America/Los_Angeles", "", ""};
  agent.businessHours = weekdays();
  agent.greeting = "Thanks for calling Velmora Dental, how can I help?";
  agent.persona = "A friendly front desk";
  for (int i = 0; i < kEmployees; ++i)
    agent.employees.push_back(receptionist::EmployeeBinding{.employeeId = "e" + std::to_string(i),
                                                            .displayName = "Employee " + std::to_string(i),
                                                            .workingHours = weekdays(),
                                                            .active = true});
  for (int i = 0; i < kServices; ++i) {
    // Durations cycle through 15, 30, 45 and 60 minutes and prices through $40 to $85 in steps of
    // five. Service 7 gets 15 + 3 * 15 = 60 minutes and $75.
    receptionist::ServiceItem service{.name = "Service " + std::to_string(i),
                                      .durationMinutes = 15 + i % 4 * 15,
                                      .price = "$" + std::to_string(40 + i % 10 * 5),
                                      .notes = "Notes for service " + std::to_string(i)};
    // Assigns every seventh employee, the same ones for each service. With 50 employees these are
    // e0, e7 and so on to e49, eight in all, so a service row has both assigned and unassigned
    // staff to show.
    for (int e = 0; e < kEmployees; e += 7) service.assignedEmployeeIds.push_back("e" + std::to_string(e));
    agent.serviceCatalog.push_back(std::move(service));
  }
  for (int i = 0; i < kKnowledge; ++i)
    agent.knowledgeBase.push_back(
        receptionist::FAQEntry{"Question number " + std::to_string(i) + "?",
                               "The answer to question " + std::to_string(i) +
                                   ", a sentence or two long so that it wraps at the compact width."});
  return agent;
}

// The record as the service sends it.
json served(const receptionist::InboundAgent& agent) {
  // Starts from the update body, so the lists and texts are written by the model's own serializer,
  // and then sets the two ids on top. PlainListTilesBuild reads the same JSON back with fromJson.
  json body = agent.toUpdateJson();
  body["agent_id"] = agent.agentId;
  body["user_id"] = agent.userId;
  return body;
}

// The service, the signed-in container on it and a window with a scrolling column.
struct Bench {
  // Declared before the container because members are initialized in declaration order and the
  // overrides below call `service.baseUrl()`. Moving it after the container would use it before it
  // is constructed.
  FakeService service;
  std::shared_ptr<const AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  // Built once and then left unchanged, so every open is answered with the same record and the
  // tiles are made from that record too.
  json stored = served(largeReceptionist());
  // The overrides put the bench's own objects behind the providers: tokens come from memory,
  // preferences and the recovery journal go to bench folders, and the API client is pointed at the
  // fake service. The "/api/v1" suffix must match the path registered in the constructor, and the
  // stored user id is the record's own "user_1".
  engine::ProviderContainer container{{
      engine::overrideWithValue(
          secureStoreProvider,
          std::shared_ptr<engine::platform::SecureStore>(
              std::make_shared<bench::MemorySecureStore>(std::map<std::string, std::string>{
                  {std::string(AuthTokens::kAccessTokenKey), "bench-access-token"},
                  {std::string(AuthTokens::kUserIdKey), "user_1"}}))),
      engine::overrideWithValue(
          preferencesProvider,
          std::shared_ptr<engine::platform::Preferences>(std::make_shared<engine::platform::JsonPreferences>(
              bench::benchFolder("receptionist-preferences")))),
      engine::overrideWithValue(
          apiClientSettingsProvider,
          std::make_shared<const ApiClientSettings>(ApiClientSettings{service.baseUrl() + "/api/v1"})),
      engine::overrideWithValue(
          receptionistPreviewRecoveryStoreProvider,
          std::make_shared<ReceptionistPreviewRecoveryStore>(
              std::make_shared<SQLiteRecordStorage>(
                  "receptionist-preview-recovery-v1.db",
                  SQLiteRecordStorage::Options{.directory = bench::benchFolder("receptionist-journal")}),
              service.baseUrl() + "/api/v1")),
      engine::overrideWithValue(receptionist::receptionistTestCallProvider,
                                receptionist::ReceptionistTestCall()),
  }};
  std::unique_ptr<engine::Router> router = makeRouter();
  bench::ColumnWindow frame;

  // The handler captures `this`, so the object must stay at one address for as long as the service
  // can answer. bench() ensures that by creating it on the heap and handing out references only.
  Bench() {
    service.onGet("/api/v1/me/inbound-agents/a1",
                  [this](const RecordedRequest&, FakeReply& reply) { reply.json(stored); });
  }

  // Static because it runs as a member initializer and needs nothing from the object. The single
  // route shows an empty label; the router is there to supply the RouteContext that the screen
  // takes, while the screen itself is placed straight into the bench window.
  static std::unique_ptr<engine::Router> makeRouter() {
    engine::RouterConfig config;
    engine::GoRoute home;
    home.path = "/";
    home.screen = engine::gtkScreen(
        [](engine::Router&, const engine::RouterState&) { return Gtk::make_managed<Gtk::Label>(); });
    config.routes.emplace_back(std::move(home));
    config.initialLocation = "/";
    return std::make_unique<engine::Router>(std::move(config));
  }

  void paint() { frame.paint(); }
  void runUntil(const std::function<bool()>& done) { frame.runUntil(done); }
  void place(Gtk::Widget& content) { frame.place(content); }
  // Paints once more after removing the content, so the empty window is drawn before the next
  // iteration starts. Both benchmarks call it with the timer paused, which keeps the teardown out
  // of the result.
  void clear() {
    frame.clear();
    frame.paint();
  }
};

// Built on the first call, which comes from a benchmark body and so after main has started. A
// namespace-level object would create its window during static initialization instead. Both
// benchmarks share this one instance, and its construction falls before their timed loops.
Bench& bench() {
  static Bench* one = new Bench;  // lives to the end of the process, with the display
  return *one;
}

// Times one open from the screen's construction, through the request and the building of the rows,
// to a painted window. Invalidating the provider, counting the widgets and clearing the window
// happen while the timer is paused.
void ReceptionistEditorOpen(benchmark::State& state) {
  Bench& b = bench();
  // The id of the last service row, "inbound_agent.service.row.199" at the default size. It is the
  // sign that the service list has been built to its end.
  const std::string lastService = "inbound_agent.service.row." + std::to_string(kServices - 1);
  std::size_t widgets = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Drops the record held from the previous open. Without this the second iteration could show
    // the kept value and skip the request and the parsing.
    b.container.invalidate(receptionist::inboundAgentProvider("a1"));
    engine::RouterState route;
    route.pathParameters["id"] = "a1";
    state.ResumeTiming();
    auto* screen = Gtk::make_managed<receptionist::InboundAgentDetailScreen>(
        b.texts, RouteContext(*b.router, route), b.container);
    b.place(*screen);
    // The loaded agent is checked first, so the widget tree is searched only once there is a
    // record to show. Having the agent is not enough to stop, since the rows are widgets that have
    // to exist before the paint below can include them.
    b.runUntil([&] {
      return screen->editor().agent().has_value() && widgets::findByAutomationId(*screen, lastService);
    });
    b.paint();
    state.PauseTiming();
    // Counted before clear(), because the screen is a managed widget that belongs to its
    // container; the pointer is not used after the content is removed. Each iteration overwrites
    // the count, so the counter reports the last open.
    widgets = widgetsBelow(GTK_WIDGET(screen->gobj()));
    b.clear();
    state.ResumeTiming();
  }
  state.counters["widgets"] = static_cast<double>(widgets);
}
// Real time is used because part of an open is spent waiting for the loopback reply, which the
// main thread's CPU time would leave out. The fixed count makes the reported time the mean of two
// opens.
BENCHMARK(ReceptionistEditorOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The same rows as plain list tiles, from the same served record.
void PlainListTilesBuild(benchmark::State& state) {
  // Parsing the stored JSON, building the tiles and the paint are all timed, but no request is
  // made.
  Bench& b = bench();
  std::size_t widgets = 0;
  for (auto _ : state) {
    const receptionist::InboundAgent agent =
        receptionist::InboundAgent::fromJson(engine::JsonReader(b.stored));
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    // Packs one tile at its natural height below the earlier ones. The texts are taken by value so
    // that they can be moved into the options.
    const auto tile = [&](std::string title, std::string subtitle) {
      column->pack_start(*Gtk::make_managed<widgets::AppListTile>(
                             *b.texts, widgets::AppListTileOptions{.title = std::move(title),
                                                                   .subtitle = std::move(subtitle)}),
                         Gtk::PACK_SHRINK);
    };
    // One tile per entry, 750 at the default sizes (200 services, 50 employees and 500 knowledge
    // entries). The assigned employees add nothing here, so this count grows with the sum of the
    // sizes and not with their product.
    for (const receptionist::ServiceItem& service : agent.serviceCatalog) tile(service.name, service.price);
    for (const receptionist::EmployeeBinding& employee : agent.employees)
      tile(employee.displayName, employee.employeeId);
    for (const receptionist::FAQEntry& entry : agent.knowledgeBase) tile(entry.question, entry.answer);
    // No runUntil is needed between placing and painting: the rows were all made above from data
    // already in memory.
    b.place(*column);
    b.paint();
    state.PauseTiming();
    widgets = widgetsBelow(GTK_WIDGET(column->gobj()));
    b.clear();
    state.ResumeTiming();
  }
  state.counters["widgets"] = static_cast<double>(widgets);
}
// Uses the same unit, clock and iteration count as the editor's benchmark, so the two result lines
// can be compared directly.
BENCHMARK(PlainListTilesBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  return velmora::bench::runThemedBenchmarks(argc, argv, "bench_receptionist_editor");
}
