// The app's long lists in the whole window (the root screen on the app's route table with every feature's
// screens, 1280 by 720, signed in as the demo account on the fake service), each with its items served in
// place of the demo account's: 1,000 items (500 action items; VELMORA_BENCH_LIST_ITEMS for another count),
// beside the same list with 20 items and beside a plain Gtk::ListBox of 1,000 labels put in the same window
// in the same run (PlainListBox, the floor a list of ours is held to). Each run is a process of its own:
//
//   bridge    1: GTK's accessibility bridge on, with a screen reader listening (bench_lists_screen_reader,
//             on the session's accessibility bus), as every screen-reader user runs the app; 0: the bridge
//             off (NO_AT_BRIDGE=1). The bridge announces each widget that is made, shown or changed, so a
//             list that builds rows while scrolling pays for it again over D-Bus.
//   oversize  4: the service sends each page four times as large as asked (200 when 50 were asked), as a
//             service may; 1: the pages asked for. Only the lists that the service pages.
//   wheel     1: a wheel's step a frame (GTK's step for a scrolled window, the page's height to the power
//             of 2/3: some 75 px for a view 650 px high), for at most 400 frames; 0: a page a frame.
//
// For each:
//   first_rows_ms  from the navigation to the list's route (and its tab) to the first drawn frame that shows
//                  one of its rows (the benchmark's time)
//   frames         the frames of scrolling through the whole list, a page (0.9 of the view) or a wheel's step
//                  a frame, to its end, next pages loading on the way; and 15 frames at the end, waiting for
//                  one more page
//   over_16ms      how many of those frames kept the main loop busy for more than 16 ms (building, laying
//                  out and drawing rows, taking pages in); p95_ms and worst_ms their 95th percentile and
//                  longest
//   rows           the widgets below the list's scrolled window at the end: what the list holds
//
// Each frame's time is the main loop's busy time from the scroll step to the frame's end, polling excluded.
// The account's event stream stays quiet, so that nothing but the scrolling reaches the list.
// Run it on a display, with repetitions for medians:
//
//   scripts/with-session build-rel/bench/bench_lists --benchmark_repetitions=5
//   scripts/with-session build-rel/bench/bench_lists --benchmark_filter='PlainListBox|Contacts'
//
// What to look for: a list that builds only the rows in view shows the same first rows and the same frames
// at 1,000 as at 20 items, with pages as asked as with pages four times larger, and holds about as many
// widgets; one that builds every row grows with its items in all three, and more with the bridge on. The
// plain list builds every row up front: its first rows grow with its items, its frames do not.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/main.h>
#include <gtkmm/scrolledwindow.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/main_loop_meter.h"
#include "bench/support/run_apart.h"
#include "bench/support/served_items.h"
#include "bench/support/themed_gtk.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/sidebar_state_notifier.h"
#include "tests/clientcore/app/whole_window.h"
#include "tests/support/gtk_input.h"
#include "tests/support/test_environment.h"

namespace {

using namespace velmora;
using nlohmann::json;
using velmora::bench::conversationItems;
using velmora::bench::iso;
using velmora::bench::Items;
using velmora::bench::kApi;
using velmora::bench::made;
using velmora::bench::now;
using velmora::bench::padded;
using velmora::bench::paged;
using velmora::bench::phoneOf;
using velmora::bench::queryOf;
using velmora::bench::serveQuietEvents;
using velmora::testing::FakeReply;
using velmora::testing::FakeService;
using velmora::testing::RecordedRequest;
using Clock = std::chrono::steady_clock;
using R = const RecordedRequest&;

constexpr int kFewItems = 20;
// Frames at the end of the list, waiting for another page.
constexpr int kEndFrames = 15;
// The frames of a run that scrolls by the wheel's step, at most.
constexpr std::size_t kWheelFrames = 400;

int manyItems(int fallback) {
  const char* text = std::getenv("VELMORA_BENCH_LIST_ITEMS");
  const long value = text ? std::strtol(text, nullptr, 10) : 0;
  return value > 0 && value <= 100000 ? static_cast<int>(value) : fallback;
}

// ---- The lists' items, in the shapes the service sends. Each pages list takes how many times the asked page
// the service sends (`oversize`); the lists the service sends whole have no pages to oversize.

void serveConversations(FakeService& service, int count, std::size_t oversize) {
  Items items = conversationItems(count);
  service.onGet(std::string(kApi) + "/me/conversations",
                paged(items, "items", "nextCursor", 20, json::object(), oversize));
  service.onGet(std::string(kApi) + "/me/conversations/:id", [items](R request, FakeReply& reply) {
    for (const json& one : *items)
      if (one["ConversationId"] == request.params.at("id")) return void(reply.json(one));
    reply.json({{"code", "CONVERSATION_NOT_FOUND"}}, 404);
  });
}

void serveActions(FakeService& service, int count, std::size_t oversize) {
  static const char* const kCategories[] = {"Work", "Home", "Personal errands", "Follow-ups", "Health"};
  const std::int64_t at = now();
  Items items = made(count, [at](int i) {
    json item{{"type", "action"},
              {"id", "ac-bench-" + std::to_string(i)},
              {"title", "Action item " + std::to_string(i) + ": call back about the invoice"},
              {"category", kCategories[i % 5]},
              {"status", i % 7 == 3 ? "completed" : "open"},
              {"actor", i % 3 == 0 ? std::string("Personal") : phoneOf(i)},
              // Most items come from a call, a few in a row from each (the timeline shows each run under
              // its call's header, in a section of its own); every tenth stands alone.
              {"call_sid", i % 10 == 9 ? std::string() : "CA-bench-" + std::to_string(i / 3)},
              {"created_at", iso(at - 600 - i * 3600)}};
    if (i % 4 == 0) item["due_date"] = (at / 86400 + i % 20) * 86400 + 17 * 3600;
    return item;
  });
  service.onGet(std::string(kApi) + "/me/actions",
                paged(items, "items", "nextCursor", 20, json::object(), oversize));
  service.onGet(std::string(kApi) + "/me/actions/categorized",
                paged(items, "items", "next_cursor", 20, json::object(), oversize));
}

void serveContacts(FakeService& service, int count, std::size_t oversize) {
  const std::string created = iso(now() - 86400);
  Items items = made(count, [created](int i) {
    return json{{"contact_id", "ct-bench-" + std::to_string(i)},
                {"display_name", "Contact " + padded(i)},
                {"phone_numbers", json::array({{{"number", phoneOf(i)}, {"label", "mobile"}}})},
                {"emails", json::array()},
                {"source", "manual"},
                {"created_at", created},
                {"updated_at", created}};
  });
  const Items none = std::make_shared<const std::vector<json>>();
  const json extra{{"version", 1}, {"last_updated", created}};
  service.onGet(std::string(kApi) + "/me/contacts", [=](R request, FakeReply& reply) {
    // A look for changes since the last sync finds none.
    paged(queryOf(request, "updated_since") ? none : items, "contacts", "next_cursor", 50, extra, oversize)(
        request, reply);
  });
}

void serveTexts(FakeService& service, int count, std::size_t) {
  const std::int64_t at = now();
  json conversations = json::array();
  for (int i = 0; i < count; ++i)
    conversations.push_back({{"phone", phoneOf(i)},
                             {"last_message", "See you on Thursday at ten (" + std::to_string(i) + ")"},
                             {"last_message_at", iso(at - 600 - i * 3600)},
                             {"unread_count", i % 5 == 0 ? 1 : 0},
                             {"direction", i % 2 == 0 ? "inbound" : "outbound"}});
  service.onGet(std::string(kApi) + "/me/sms", [conversations](R, FakeReply& reply) {
    reply.json({{"conversations", conversations}});
  });
}

void serveRecents(FakeService& service, int count, std::size_t oversize) {
  const std::int64_t at = now();
  Items items = made(count, [at](int i) {
    const bool inbound = i % 2 == 1;
    const bool missed = i % 5 == 2;
    return json{{"call_session_id", "bench-session-" + std::to_string(i)},
                {"from_phone", inbound ? phoneOf(i) : "+13125550147"},
                {"to_phone", inbound ? "+13125550147" : phoneOf(i)},
                {"direction", inbound ? "inbound" : "outbound"},
                {"conversation_type", inbound ? "inbound_call" : "outbound_call"},
                {"duration_seconds", missed ? 0 : 35 + (i * 53) % 900},
                {"status", missed ? "missed" : "completed"},
                {"created_at", iso(at - 600 - i * 2400)}};
  });
  service.onGet(std::string(kApi) + "/me/call-history",
                paged(items, "items", "nextCursor", 30, json::object(), oversize));
}

void serveReceptionists(FakeService& service, int count, std::size_t) {
  json agents = json::array();
  for (int i = 0; i < count; ++i)
    agents.push_back({{"agent_id", "rcp-bench-" + std::to_string(i)},
                      {"user_id", "demo"},
                      {"template_id", "sys_inbound_generic_v1"},
                      {"did_phone_e164", ""},
                      {"enabled", i % 2 == 0},
                      {"business_profile", {{"name", "Business " + padded(i)}, {"type", "Hair salon"}}},
                      {"greeting", "Thanks for calling, how can I help?"},
                      {"routing", {{"mode", "always_ai"}}},
                      {"created_at", "2026-11-02T16:20:00Z"},
                      {"updated_at", "2026-12-20T09:12:00Z"}});
  service.onGet(std::string(kApi) + "/me/inbound-agents", [agents](R, FakeReply& reply) {
    reply.json({{"agents", agents}});
  });
}

void serveJobTemplates(FakeService& service, int count, std::size_t) {
  json templates = json::array();
  for (int i = 0; i < count; ++i)
    templates.push_back(
        {{"template_id", "tpl-bench-" + std::to_string(i)},
         {"name", "Template " + padded(i)},
         {"is_system", i % 3 == 0},
         {"description", "Confirm the order and ask when it will arrive"},
         {"icon", "package"},
         {"category", "business"},
         {"created_at", 1735689600},
         {"mission_template", {{"objective", "Confirm order " + std::to_string(i)}, {"tone", "friendly"}}}});
  service.onGet(std::string(kApi) + "/me/job-templates", [templates](R, FakeReply& reply) {
    reply.json({{"templates", templates}});
  });
}

void serveReceptionistTemplates(FakeService& service, int count, std::size_t) {
  static const char* const kCategories[] = {"messages", "appointments", "dispatch"};
  json templates = json::array();
  for (int i = 0; i < count; ++i)
    templates.push_back({{"template_id", "tpl-rcp-bench-" + std::to_string(i)},
                         {"user_id", i % 4 == 0 ? "demo" : "SYSTEM"},
                         {"category", kCategories[i % 3]},
                         {"name", "Receptionist template " + padded(i)},
                         {"description", "Takes messages and answers questions about opening hours."},
                         {"icon", "message"}});
  service.onGet(std::string(kApi) + "/me/inbound-agent-templates", [templates](R, FakeReply& reply) {
    reply.json({{"templates", templates}});
  });
}

void serveNumbers(FakeService& service, int count, std::size_t) {
  json numbers = json::array();
  for (int i = 0; i < count; ++i)
    numbers.push_back({{"label", "Line " + padded(i)},
                       {"number", phoneOf(i)},
                       {"phone_e164", phoneOf(i)},
                       {"country_code", "US"},
                       {"is_primary", i == 0},
                       {"status", "verified"},
                       {"outbound_status", i % 3 == 0 ? "verified" : "none"},
                       {"is_purchased_did", false}});
  const json answer{{"user_id", "demo"},
                    {"name", "Demo User"},
                    {"phone_limit", count + 10},
                    {"outbound_limit", count + 10},
                    {"did_limit", 8},
                    {"did_count", 0},
                    {"registered_numbers", numbers}};
  service.onGet(std::string(kApi) + "/me/numbers", [answer](R, FakeReply& reply) { reply.json(answer); });
}

void serveUsageHistory(FakeService& service, int count, std::size_t oversize) {
  static const char* const kTypes[] = {"outbound_calls", "ai_talk", "sms_outbound", "inbound_ai_answered",
                                       "voice_mail"};
  const std::int64_t at = now();
  Items items = made(count, [at](int i) {
    return json{{"pk", "USER#demo"},
                {"sk", "HISTORY#" + std::to_string(i)},
                {"event_type", "usage"},
                {"conversation_type", kTypes[i % 5]},
                {"CreatedAt", iso(at - 600 - i * 3600)},
                {"Description", "Call to the office " + std::to_string(i)},
                {"credits_charged", 1 + i % 9},
                {"breakdown",
                 {{"items", json::array({{{"category", "call"},
                                          {"amount_seconds", 60 + i % 300},
                                          {"credits_charged", 1 + i % 9}}})}}}};
  });
  service.onGet(std::string(kApi) + "/me/history",
                paged(items, "items", "nextCursor", 20, json::object(), oversize));
}

// Every event on today, from 08:00 local time a minute apart.
void serveAgenda(FakeService& service, int count, std::size_t oversize) {
  std::time_t today = std::time(nullptr);
  std::tm local = *std::localtime(&today);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  Items items = made(count, [day = std::string(date)](int i) {
    char start[32];
    std::snprintf(start, sizeof start, "%sT%02d:%02d:00", day.c_str(), 8 + i / 60 % 16, i % 60);
    return json{{"event_id", "ev-bench-" + std::to_string(i)},
                {"title", "Agenda event " + std::to_string(i)},
                {"start_time", start},
                {"duration_minutes", 30},
                {"category", "Work"},
                {"all_day", false},
                {"actor", "Personal"},
                {"sync_to_external", false},
                {"created_at", "2025-01-02T09:00:00Z"}};
  });
  const Items none = std::make_shared<const std::vector<json>>();
  service.onGet(std::string(kApi) + "/me/events/search",
                paged(items, "items", "next_cursor", 50, json::object(), oversize));
  service.onGet(std::string(kApi) + "/me/actions/search", paged(none, "items", "next_cursor", 50));
}

void serveIntegrations(FakeService& service, int count, std::size_t) {
  json servers = json::array();
  for (int i = 0; i < count; ++i)
    servers.push_back({{"ServerId", "mcp-bench-" + std::to_string(i)},
                       {"Name", "Server " + padded(i)},
                       {"URL", "https://mcp-" + std::to_string(i) + ".example.com/mcp"},
                       {"AuthMode", "static_bearer"},
                       {"Enabled", true},
                       {"LastDiscoveredTools", json::array()},
                       {"CreatedAt", "2026-03-02T10:00:00Z"}});
  service.onGet(std::string(kApi) + "/me/mcp-servers", [servers](R, FakeReply& reply) {
    reply.json({{"servers", servers}});
  });
}

constexpr const char* kLongJob = "job-bench-long";

void serveJobRecipients(FakeService& service, int count, std::size_t) {
  json targets = json::array();
  for (int i = 0; i < count; ++i)
    targets.push_back({{"target_id", "t-bench-" + std::to_string(i)},
                       {"name", "Recipient " + padded(i)},
                       {"phone", phoneOf(i)},
                       {"status", "completed"}});
  const std::int64_t created = now() - 86400;
  const json job{{"job_id", kLongJob},
                 {"job_type", "parallel_batch"},
                 {"status", "completed"},
                 {"mission", {{"objective", "Confirm the appointments of next week"}, {"tone", "friendly"}}},
                 {"targets", targets},
                 {"caller_id", "+14155550142"},
                 {"created_at", created},
                 {"updated_at", created}};
  service.onGet(std::string(kApi) + "/me/jobs/" + kLongJob, [job](R, FakeReply& reply) { reply.json(job); });
}

void serveJobs(FakeService& service, int count, std::size_t oversize) {
  const std::int64_t at = now();
  Items items = made(count, [at](int i) {
    return json{{"job_id", "job-bench-" + std::to_string(i)},
                {"status", "completed"},
                {"objective", "Task number " + std::to_string(i)},
                {"created_at", iso(at - 600 - i * 3600)},
                {"updated_at", iso(at - 600 - i * 3600)},
                {"total_targets", 4},
                {"finished_targets", 4}};
  });
  // The service gives out the first `limit` summaries of the filter (`oversize` times as many).
  service.onGet(std::string(kApi) + "/me/jobs", [items, oversize](R request, FakeReply& reply) {
    const std::size_t limit =
        queryOf(request, "limit") ? std::stoul(*queryOf(request, "limit")) * oversize : items->size();
    json jobs = json::array();
    for (std::size_t i = 0; i < std::min(limit, items->size()); ++i) jobs.push_back((*items)[i]);
    reply.json({{"jobs", jobs}});
  });
}

// ---- The lists.

// The first widget below `root`, in tree order, for which `match` holds and that is on screen.
Gtk::Widget* shownWidget(Gtk::Widget& root, const std::function<bool(Gtk::Widget&)>& match) {
  for (Gtk::Widget* one : velmora::testing::findAll(root, match))
    if (one->get_mapped() && velmora::testing::reallyVisible(*one)) return one;
  return nullptr;
}

std::function<Gtk::Widget*(Gtk::Widget&)> named(std::string prefix) {
  return [prefix](Gtk::Widget& root) {
    return shownWidget(root, [&](Gtk::Widget& w) { return w.get_name().raw().starts_with(prefix); });
  };
}

using velmora::testing::WholeWindow;

struct ListCase {
  const char* name;
  std::string route;
  std::function<Gtk::Widget*(Gtk::Widget&)> row;
  std::function<void(FakeService&, int, std::size_t)> serve;
  int many = 1000;
  // The phone tab's page, which the rail's entries choose in a wide window: 0 recents, 1 contacts,
  // 2 messages.
  std::optional<int> phonePage;
  // Whether the service hands the list out in pages (which it may send larger than asked).
  bool pages = false;
  // Shows the list in the window in place of the navigation to `route`, and returns what puts the window
  // back as it was.
  std::function<std::function<void()>(WholeWindow&, int)> open;
};

// A plain Gtk::ListBox of `count` labels, built whole, in the window in the app's place.
std::function<void()> openPlainList(WholeWindow& window, int count) {
  Gtk::Window& frame = window.window();
  Gtk::Widget& app = window.root();
  app.reference();
  frame.remove();
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  auto* list = Gtk::make_managed<Gtk::ListBox>();
  for (int i = 0; i < count; ++i) {
    auto* label = Gtk::make_managed<Gtk::Label>("Conversation " + std::to_string(i) +
                                                ": a cleaning booked for Thursday");
    label->set_xalign(0);
    label->set_margin_top(12);
    label->set_margin_bottom(12);
    label->set_margin_start(16);
    label->set_name("plain.row." + std::to_string(i));
    list->add(*label);
  }
  scroller->add(*list);
  frame.add(*scroller);
  scroller->show_all();
  return [&frame, &app] {
    frame.remove();
    frame.add(app);
    app.unreference();
  };
}

std::vector<ListCase> lists() {
  return {
      {.name = "PlainListBox",
       .row = named("plain.row."),
       .serve = [](FakeService&, int, std::size_t) {},
       .open = openPlainList},
      {"Conversations", routes::dashboard.str(), named("dashboard.row."), serveConversations, 1000, {}, true},
      {"ActionItems", routes::actions.str(), named("actions.item."), serveActions, 500, {}, true},
      {"Contacts", routes::phone.str(), named("phone.contacts.row."), serveContacts, 1000, 1, true},
      {"TextThreads", routes::phone.str(), named("phone.messages.row."), serveTexts, 1000, 2},
      {"Recents", routes::phone.str(), named("phone.recents.row."), serveRecents, 1000, 0, true},
      {"Receptionists", routes::inboundAgents.str(), named("inbound_agents.list.row."), serveReceptionists},
      {"JobTemplates", routes::jobTemplates.str(), named("job_templates.row."), serveJobTemplates},
      {"ReceptionistTemplates", routes::inboundAgentTemplates.str(), named("inbound_agent_templates.row."),
       serveReceptionistTemplates},
      {"Numbers", routes::profile.str(), named("numbers.row."), serveNumbers},
      {"UsageHistory",
       routes::profile.str(),
       named("profile.history.row"),
       serveUsageHistory,
       1000,
       {},
       true},
      {"CalendarAgenda", routes::calendar.str(), named("calendar.item."), serveAgenda, 1000, {}, true},
      {"Integrations", routes::settingsIntegrations.str(), named("mcp.server."), serveIntegrations},
      {"JobRecipients", routes::job(kLongJob), named("jobs.detail.target."), serveJobRecipients},
      {"Jobs", routes::jobs.str(), named("jobs.home.row."), serveJobs, 1000, {}, true},
  };
}

// ---- Measuring.

// What one run measured; it comes back from the run's process byte by byte.
struct Figures {
  bool shown = false;
  double firstRowsMs = 0;
  int frames = 0;
  int over16Ms = 0;
  double p95Ms = 0;
  double worstMs = 0;
  std::size_t rows = 0;
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs the loop until the window's next frame has been drawn; returns the time of the frame's end.
Clock::time_point nextFrame(Gtk::Window& window, bench::MainLoopMeter& meter,
                            Clock::duration* busy = nullptr) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
  struct Seen {
    bool painted = false;
    Clock::time_point at;
  } seen;
  const gulong handler = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](Seen* s) {
                                                    s->painted = true;
                                                    s->at = Clock::now();
                                                  }),
                                                  &seen);
  gtk_widget_queue_draw(GTK_WIDGET(window.gobj()));
  const Clock::duration spent = meter.runUntil([&] { return seen.painted; });
  if (busy) *busy = spent;
  g_signal_handler_disconnect(clock, handler);
  return seen.at;
}

// The frames' times of the scroll to the end, and what the list holds there.
struct Scroll {
  std::vector<double> frames;
  std::size_t rows = 0;
};

Scroll scrollToEnd(Gtk::Window& window, Gtk::ScrolledWindow& scroller, bench::MainLoopMeter& meter,
                   bool wheel) {
  Scroll scroll;
  const Glib::RefPtr<Gtk::Adjustment> adjustment = scroller.get_vadjustment();
  int atEnd = 0;
  while (atEnd < kEndFrames && scroll.frames.size() < (wheel ? kWheelFrames : 20000)) {
    const double bottom = adjustment->get_upper() - adjustment->get_page_size();
    const bool end = adjustment->get_value() >= bottom - 0.5;
    atEnd = end ? atEnd + 1 : 0;
    const double page = adjustment->get_page_size();
    const double by = wheel ? std::pow(page, 2.0 / 3.0) : page * 0.9;
    const Clock::time_point step = Clock::now();
    if (!end) adjustment->set_value(std::min(adjustment->get_value() + by, bottom));
    const Clock::duration stepped = Clock::now() - step;
    Clock::duration busy{};
    nextFrame(window, meter, &busy);
    scroll.frames.push_back(ms(stepped + busy));
  }
  if (Gtk::Widget* content = scroller.get_child())
    scroll.rows = bench::widgetsBelow(GTK_WIDGET(content->gobj()));
  return scroll;
}

Figures measure(WholeWindow& window, const ListCase& list, int count, bool wheel) {
  bench::MainLoopMeter meter;
  Gtk::Window& frame = window.window();
  Figures figures;
  if (list.phonePage)
    window.container().read(sidebarStateProvider.notifier()).setPhoneSubIndex(*list.phonePage);
  const Clock::time_point start = Clock::now();
  std::function<void()> putBack;
  if (list.open)
    putBack = list.open(window, count);
  else
    window.router().go(list.route);
  Gtk::Widget* row = nullptr;
  const Clock::time_point limit = start + std::chrono::seconds(60);
  while (!row && Clock::now() < limit) {
    const Clock::time_point drawn = nextFrame(frame, meter);
    if ((row = list.row(frame))) figures.firstRowsMs = ms(drawn - start);
  }
  // The first layout settles (estimated rows measured, the rest of the first page taken in); a screen that
  // renders again meanwhile may have put other rows in its place.
  if (row) {
    for (int i = 0; i < 3; ++i) nextFrame(frame, meter);
    row = list.row(frame);
  }
  auto* scroller =
      row ? dynamic_cast<Gtk::ScrolledWindow*>(row->get_ancestor(GTK_TYPE_SCROLLED_WINDOW)) : nullptr;
  if (scroller) {
    Scroll scroll = scrollToEnd(frame, *scroller, meter, wheel);
    std::vector<double>& frames = scroll.frames;
    std::sort(frames.begin(), frames.end());
    figures.shown = true;
    figures.frames = static_cast<int>(frames.size());
    figures.over16Ms =
        static_cast<int>(std::count_if(frames.begin(), frames.end(), [](double f) { return f > 16; }));
    figures.p95Ms =
        frames.empty() ? 0 : frames[static_cast<std::size_t>(0.95 * static_cast<double>(frames.size() - 1))];
    figures.worstMs = frames.empty() ? 0 : frames.back();
    figures.rows = scroll.rows;
  }
  if (putBack) putBack();
  return figures;
}

// One run in a process of its own, which starts GTK with the bridge on or off.
Figures runApart(const ListCase& list, int count, bool bridge, std::size_t oversize, bool wheel) {
  return bench::runApart(
      [&] {
        if (bridge)
          g_unsetenv("NO_AT_BRIDGE");
        else
          g_setenv("NO_AT_BRIDGE", "1", TRUE);
        Figures figures;
        if (!gtk_init_check(nullptr, nullptr)) return figures;
        Gtk::Main::init_gtkmm_internals();
        WholeWindow window({.serve = [&](FakeService& service) {
          serveQuietEvents(service);
          list.serve(service, count, oversize);
        }});
        window.signIn();
        return measure(window, list, count, wheel);
      },
      list.name);
}

// The screen reader that listens while the runs with the bridge on run; 0 when it could not start.
GPid screenReader = 0;

bool startScreenReader() {
  char* argv[] = {const_cast<char*>(SCREEN_READER_PROGRAM), nullptr};
  int out = -1;
  if (!g_spawn_async_with_pipes(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                                &screenReader, nullptr, &out, nullptr, nullptr))
    return false;
  // It says so once it listens (the accessibility bus starts on its first use: some seconds at most).
  std::string said;
  char chunk[64];
  pollfd fd{out, POLLIN, 0};
  while (said.find("listening\n") == std::string::npos && poll(&fd, 1, 20000) > 0) {
    const ssize_t n = read(out, chunk, sizeof chunk);
    if (n <= 0) break;
    said.append(chunk, static_cast<std::size_t>(n));
  }
  close(out);
  if (said.find("listening\n") != std::string::npos) return true;
  kill(screenReader, SIGKILL);
  waitpid(screenReader, nullptr, 0);
  screenReader = 0;
  return false;
}

void runList(benchmark::State& state, const ListCase& list) {
  const int count = static_cast<int>(state.range(0));
  const bool bridge = state.range(1) != 0;
  const auto oversize = static_cast<std::size_t>(state.range(2));
  const bool wheel = state.range(3) != 0;
  for (auto _ : state) {
    if (bridge && !screenReader) {
      state.SkipWithError("no screen reader on the accessibility bus");
      return;
    }
    const Figures figures = runApart(list, count, bridge, oversize, wheel);
    if (!figures.shown) {
      state.SkipWithError("the list's first rows never showed");
      return;
    }
    state.SetIterationTime(figures.firstRowsMs / 1000);
    state.counters["first_rows_ms"] = figures.firstRowsMs;
    state.counters["frames"] = figures.frames;
    state.counters["over_16ms"] = figures.over16Ms;
    state.counters["p95_ms"] = figures.p95Ms;
    state.counters["worst_ms"] = figures.worstMs;
    state.counters["rows"] = static_cast<double>(figures.rows);
  }
}

}  // namespace

int main(int argc, char** argv) {
  velmora::testing::prepareHermeticEnvironment();
  // GTK starts in each run's process, with the bridge as the run asks: here only whether it can.
  if (!g_getenv("DISPLAY")) {
    std::fprintf(stderr, "bench_lists needs a display: run it inside scripts/with-session\n");
    return 1;
  }
  if (!startScreenReader())
    std::fprintf(stderr, "no screen reader: the runs with the bridge on are skipped\n");
  static const std::vector<ListCase> all = lists();
  for (const ListCase& list : all) {
    const int many = manyItems(list.many);
    auto* bench =
        benchmark::RegisterBenchmark(list.name, [&list](benchmark::State& state) { runList(state, list); });
    bench->ArgNames({"items", "bridge", "oversize", "wheel"});
    if (!list.open) bench->Args({kFewItems, 0, 1, 0});
    for (int bridge : {0, 1}) {
      bench->Args({many, bridge, 1, 0});
      if (list.pages) bench->Args({many, bridge, 4, 0});
      bench->Args({many, bridge, 1, 1});
    }
    bench->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (screenReader) {
    kill(screenReader, SIGTERM);
    waitpid(screenReader, nullptr, 0);
  }
  return velmora::testing::finishHermeticEnvironment(0);
}
