// A flood of every feature's live events at 1,000 a second through the start-up's handlers of the live
// events (LiveEventDispatch, without desktop notifications), against the fake service on loopback that
// answers every request after a 20 ms round trip. Three shapes in the same run, each a process of its own
// (forked before any thread or main loop exists), so that one shape's heap is never another's:
//
//   open     the state of every screen that listens is open: the actions lists and an active action search,
//            the calendar month, the conversations feed and one conversation's detail, the jobs list and one
//            job's detail, the SMS list and an open thread, the recents, the phone's live transcript, the
//            contacts cache, the billing state and the numbers
//   closed   the same handlers with every screen closed (what the handlers themselves start)
//   quiet    no events at all for as long: the main loop's lateness on this machine when it has nothing to do
//
// The events go round the kinds: the action items (created, updated, deleted, synced), the calendar's
// events (created, updated, deleted), the subscription, the contacts (rising versions), the conversations
// (created, updated, voicemails), the transcript (chunks with gaps, tool activity), the jobs' statuses, the
// texts (received, sent) and the calls (ended, phase changed). Each kind names one of a few keys in turn (a
// job, a conversation, a number), as a busy account's events do; created records have ids of their own.
//
// For each shape, after a short flood and quiet that leave out what a process and the handlers make once: the
// requests the service got during the flood and the 5 s after it (in all, and the most that one path, a key,
// got), the resident memory the flood added at its peak and what was kept 5 s after it, and the main loop's
// lateness (a 10 ms timer that runs all along: how late each tick came, p99 and worst). Then a burst: every
// kind 100 times, published within one round trip of the service (1.5 s for it), and the requests it cost
// (in all, and the most that one path got: one in flight and one queued make two). Each figure is the median
// of the runs. The service's record of the requests is in the same process and counts in its memory.
//
//   build/bench/bench_live_event_flood [seconds] [runs]        (10 s and 1 run by default)
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/bench_flags.h"
#include "bench/support/bench_folder.h"
#include "bench/support/memory_secure_store.h"
#include "bench/support/run_apart.h"
#include "bench/support/run_figures.h"
#include "clientcore/app/live_event_dispatch.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/auth/device_id_manager.h"
#include "clientcore/core/auth/device_id_manager_provider.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/contacts/contacts_cache_store.h"
#include "clientcore/core/events/live_event_routes.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/features/actions/state/actions_search_notifier.h"
#include "clientcore/features/calendar/state/calendar_notifier.h"
#include "clientcore/features/conversations/state/conversation_detail_notifier.h"
#include "clientcore/features/conversations/state/conversation_live_events.h"
#include "clientcore/features/conversations/state/conversations_notifier.h"
#include "clientcore/features/jobs/state/job_detail_notifier.h"
#include "clientcore/features/jobs/state/jobs_list_notifier.h"
#include "clientcore/features/phone/in_call/state/live_transcript_notifier.h"
#include "clientcore/features/phone/state/messages_notifier.h"
#include "clientcore/features/phone/state/recents_notifier.h"
#include "engine/async/alive_token.h"
#include "engine/async/spawn.h"
#include "engine/platform/json_preferences.h"
#include "engine/state/provider_container.h"
#include "tests/support/fake_service/fake_service.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using nlohmann::json;
namespace engine = velmora::engine;
using velmora::testing::FakeReply;
using velmora::testing::FakeService;
using velmora::testing::RecordedRequest;

constexpr int kPerSecond = 1'000;
constexpr std::chrono::milliseconds kRoundTrip = 20ms;
// The service's round trip of the burst: longer than the burst takes to publish, so that the whole burst
// comes while the first requests it starts are on their way.
constexpr std::chrono::milliseconds kBurstRoundTrip = 1500ms;
constexpr int kBurstRounds = 100;
std::chrono::milliseconds roundTrip = kRoundTrip;
constexpr std::chrono::milliseconds kTick = 10ms;
constexpr std::chrono::seconds kAfter = 5s;
constexpr int kKeys = 8;
constexpr const char* kThread = "+14155550134";

// One turn of the main loop, or a short nap when it had nothing to do.
void step() {
  if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(200);
}

void turn(Clock::duration span) {
  const Clock::time_point end = Clock::now() + span;
  while (Clock::now() < end) step();
}

json actionItem(const std::string& id) {
  return {{"type", "action"},   {"id", id},         {"title", "Call back about " + id},
          {"category", "Work"}, {"status", "open"}, {"created_at", "2026-12-01T10:00:00Z"}};
}

json conversation(const std::string& id) {
  return {{"ConversationId", id},
          {"Title", "Lunch order " + id},
          {"conversation_type", "phone_call"},
          {"CreatedAt", "2026-12-01T10:00:00Z"}};
}

json calendarEvent(const std::string& id, const std::string& key) {
  return {{"type", "event"},
          {"id", id},
          {"title", "Dentist"},
          {"call_sid", "CA" + key},
          {"start_time", "2026-12-29T10:00:00Z"},
          {"end_time", "2026-12-29T11:00:00Z"},
          {"created_at", "2026-12-01T10:00:00Z"}};
}

// The service: every path the handlers and the open screens ask for, each answered one round trip later.
void serve(FakeService& service) {
  const auto answer = [&service](const char* path, json body) {
    service.onGet(path,
                  [body](const RecordedRequest&, FakeReply& reply) { reply.json(body).delay(roundTrip); });
  };
  answer("/api/v1/me/actions", {{"items", json::array({actionItem("a0")})}, {"next_cursor", nullptr}});
  answer("/api/v1/me/actions/categorized", {{"items", json::array({actionItem("a0")})}, {"has_more", false}});
  answer("/api/v1/me/actions/search/unified", {{"items", json::array()}, {"total_hits", 0}});
  answer("/api/v1/me/calendar/events", {{"items", json::array()}});
  answer("/api/v1/me/subscriptions", json::object());
  answer("/api/v1/me/billing/wallet", json::object());
  answer("/api/v1/me/bundles", json::array());
  answer("/api/v1/me/credit-packs", json::array());
  answer("/api/v1/me/credit-rates", json::array());
  answer("/api/v1/me/numbers", {{"registered_numbers", json::array()}});
  answer("/api/v1/me/contacts", {{"contacts", json::array()}, {"next_cursor", nullptr}});
  answer("/api/v1/me/conversations",
         {{"items", json::array({conversation("c0")})}, {"next_cursor", nullptr}});
  answer("/api/v1/me/conversations/:id/live-transcript", {{"active", true}, {"chunks", json::array()}});
  service.onGet("/api/v1/me/conversations/:id", [](const RecordedRequest& request, FakeReply& reply) {
    json body = conversation(request.params.at("id"));
    body["conversation_type"] = "voice_mail";
    reply.json(body).delay(roundTrip);
  });
  answer("/api/v1/me/jobs", {{"jobs", json::array()}});
  service.onGet("/api/v1/me/jobs/:id", [](const RecordedRequest& request, FakeReply& reply) {
    reply.json({{"job_id", request.params.at("id")}, {"status", "completed"}}).delay(roundTrip);
  });
  answer("/api/v1/me/sms", {{"conversations", json::array()}});
  answer("/api/v1/me/sms/:phone", {{"messages", json::array()}, {"next_cursor", nullptr}});
  answer("/api/v1/me/call-history", {{"items", json::array()}});
}

// The n-th event of the flood: its name and payload.
std::pair<const char*, json> event(long n) {
  const std::string key = std::to_string(n % kKeys);
  const std::string own = std::to_string(n);
  switch (n % 22) {
    case 0:
      return {"action_created", actionItem("new-" + own)};
    case 1:
      return {"action_updated", actionItem("a" + key)};
    case 2:
      return {"action_deleted", {{"item_id", "new-" + std::to_string(n - 2)}}};
    case 3:
      return {"items_sync", {{"action_count", 1}, {"call_sid", "CA" + key}}};
    case 4:
      return {"event_created", calendarEvent("ev-" + own, key)};
    case 5:
      return {"event_updated", calendarEvent("ev-" + key, key)};
    case 6:
      return {"event_deleted", {{"item_id", "ev-" + std::to_string(n - 2)}}};
    case 7:
      return {"subscription_updated", {{"action", "change_applied"}}};
    case 8:
      return {"contact_updated", {{"version", n}}};
    case 9:
      return {"conversation_created", conversation("new-" + own)};
    case 10:
      return {"conversation_updated", conversation("c" + key)};
    case 11:
      return {"voicemail_received", {{"conversation_id", "vm" + key}, {"caller_number", "+14155550100"}}};
    case 12:
    case 13:
      // Chunks of the open conversation, each leaving a gap after the one before.
      return {"transcript_chunk",
              {{"conversation_id", "c0"},
               {"seq", n},
               {"turn_order", n},
               {"text", "turn " + own},
               {"is_final", true},
               {"speaker", "1"}}};
    case 14:
      return {"transcript_tool_activity",
              {{"conversation_id", "c0"},
               {"tool_call_id", "t" + key},
               {"tool_name", "lookup"},
               {"status", "ok"}}};
    case 15:
      return {"job_status", {{"job_id", "J-" + key}, {"status", "in_progress"}, {"total_targets", 3}}};
    case 16:
      return {"sms_received",
              {{"from", n % 2 ? kThread : "+1650555" + std::to_string(1000 + n % 5000)},
               {"to", "+14155550100"},
               {"text", "Running late " + own},
               {"message_id", "m-" + own}}};
    case 17:
      return {"sms_sent",
              {{"from", "+14155550100"}, {"to", kThread}, {"text", "OK " + own}, {"message_id", "s-" + own}}};
    case 18:
      return {"call_ended",
              {{"call_id", "call-" + own},
               {"call_session_id", "s-" + own},
               {"from_phone", "+14155550100"},
               {"to_phone", "+14155550177"},
               {"direction", "outbound"}}};
    case 19:
      return {"transcript_chunk",
              {{"call_id", "call-" + key}, {"turn_order", n}, {"text", "live " + own}, {"is_final", true}}};
    case 20:
      return {"call_phase_changed", {{"call_id", "call-" + key}, {"phase", "ai_active"}}};
    default:
      return {"conversation_deleted", {{"item_id", "new-" + std::to_string(n - 12)}}};
  }
}

enum class Shape { open, closed, quiet };

struct Run {
  double events = 0;
  double malformed = 0;
  double requests = 0;
  double paths = 0;
  double mostOnePath = 0;
  double peakMb = 0;
  double keptMb = 0;
  double p99Ms = 0;
  double worstMs = 0;
  double burstEvents = 0;
  double burstRequests = 0;
  double burstMostOnePath = 0;
};

// The screens that listen, open on the container (their notifiers listened to, as their views do).
struct OpenScreens {
  std::vector<engine::Subscription> listening;
  engine::AliveToken alive;

  template <typename P>
  void listen(engine::ProviderContainer& container, const P& provider) {
    listening.push_back(container.listen(provider, [](const auto&, const auto&) {}));
  }

  void open(engine::ProviderContainer& c) {
    listen(c, velmora::actionsFeedProvider);
    listen(c, velmora::categorizedActionsProvider);
    listen(c, velmora::actions::actionsSearchProvider);
    c.read(velmora::actions::actionsSearchProvider.notifier()).setFullTextQuery("dentist");
    listen(c, velmora::calendar::calendarProvider);
    engine::spawn(
        c.read(velmora::calendar::calendarProvider.notifier()).loadMonth(std::chrono::system_clock::now()),
        alive, "bench calendar");
    listen(c, velmora::conversations::conversationsProvider);
    c.read(velmora::conversations::openedConversationsProvider)->insert("c0");
    listen(c, velmora::conversations::conversationDetailProvider("c0"));
    listen(c, velmora::jobs::jobsListProvider);
    c.read(velmora::jobs::jobsListProvider.notifier()).attach(std::nullopt);
    listen(c, velmora::jobs::jobDetailProvider("J-0"));
    c.read(velmora::jobs::jobDetailProvider("J-0").notifier()).start();
    listen(c, velmora::phone::messagesProvider);
    engine::spawn(c.read(velmora::phone::messagesProvider.notifier()).selectConversation(kThread), alive,
                  "bench thread");
    listen(c, velmora::phone::recentsProvider);
    listen(c, velmora::phone::liveTranscriptProvider);
    listen(c, velmora::contactsCacheProvider);
    listen(c, velmora::subscriptionsProvider);
    listen(c, velmora::bundlesProvider);
    listen(c, velmora::creditPacksProvider);
    listen(c, velmora::creditRatesProvider);
    listen(c, velmora::registeredNumbersProvider);
  }
};

Run runFlood(Shape shape, std::chrono::seconds length) {
  FakeService service;
  serve(service);
  Run run;
  std::vector<double> lateness;
  double before = 0;
  double peak = 0;
  velmora::bench::MemorySecureStore deviceKeyring;
  {
    engine::ProviderContainer container{{
        engine::overrideWithValue(
            velmora::deviceIdManagerProvider,
            std::make_shared<velmora::DeviceIdManager>(
                deviceKeyring, velmora::bench::benchFolder("flood-device") + "/device_id")),
        engine::overrideWithValue(
            velmora::secureStoreProvider,
            std::shared_ptr<engine::platform::SecureStore>(
                std::make_shared<velmora::bench::MemorySecureStore>(std::map<std::string, std::string>{
                    {std::string(velmora::AuthTokens::kAccessTokenKey), "bench-access-token"},
                    {std::string(velmora::AuthTokens::kUserIdKey), "user_1"}}))),
        engine::overrideWithValue(velmora::preferencesProvider,
                                  std::shared_ptr<engine::platform::Preferences>(
                                      std::make_shared<engine::platform::JsonPreferences>(
                                          velmora::bench::benchFolder("flood-preferences")))),
        engine::overrideWithValue(velmora::apiClientSettingsProvider,
                                  std::make_shared<const velmora::ApiClientSettings>(
                                      velmora::ApiClientSettings{service.baseUrl() + "/api/v1"})),
        engine::override(velmora::contactsCacheStorageProvider,
                         [](engine::Ref&) {
                           return velmora::ContactsCacheStore::openStorage(
                               velmora::bench::benchFolder("flood-contacts"));
                         }),
    }};
    velmora::LiveEventDispatch dispatch(container, nullptr);
    if (shape != Shape::quiet) dispatch.setupCallbacks();
    const velmora::LiveEventRoutes routes(container);
    OpenScreens screens;
    if (shape == Shape::open) screens.open(container);
    long published = 0;
    const auto publish = [&] {
      const auto [name, payload] = event(published++);
      try {
        routes.publish(name, payload);
      } catch (...) {
        ++run.malformed;
      }
    };
    const auto flood = [&](std::chrono::milliseconds span) {
      const long total = static_cast<long>(span.count()) * kPerSecond / 1000;
      const Clock::time_point start = Clock::now();
      for (long sent = 0; sent < total;) {
        const long due = std::min<long>(
            total, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count() *
                       kPerSecond / 1000);
        for (; sent < due; ++sent) {
          if (shape != Shape::quiet) publish();
        }
        step();
      }
      return shape == Shape::quiet ? 0 : total;
    };
    const auto byPath = [&service] {
      std::map<std::string, int> counts;
      for (const RecordedRequest& request : service.requests()) ++counts[request.path];
      return counts;
    };
    // The first loads of the open screens, and what the handlers make once (their notifiers, the contacts
    // store), come before the figures: a short flood, then quiet.
    turn(2s);
    (void)flood(1s);
    turn(3s);
    service.clearRequests();
    before = velmora::bench::residentMb();
    peak = before;

    struct Ticks {
      Clock::time_point last = Clock::now();
      std::vector<double>* lateness;
      double* peak;
    } ticks{Clock::now(), &lateness, &peak};
    const guint clock = g_timeout_add(
        static_cast<guint>(kTick.count()),
        [](gpointer data) -> gboolean {
          auto* state = static_cast<Ticks*>(data);
          const Clock::time_point now = Clock::now();
          state->lateness->push_back(
              std::max(0.0, std::chrono::duration<double, std::milli>(now - state->last - kTick).count()));
          state->last = now;
          *state->peak = std::max(*state->peak, velmora::bench::residentMb());
          return G_SOURCE_CONTINUE;
        },
        &ticks);
    run.events = static_cast<double>(flood(std::chrono::duration_cast<std::chrono::milliseconds>(length)));
    turn(kAfter);
    g_source_remove(clock);
    run.keptMb = velmora::bench::residentMb() - before;
    const std::map<std::string, int> flooded = byPath();
    run.requests = static_cast<double>(service.requests().size());
    run.paths = static_cast<double>(flooded.size());
    for (const auto& [path, count] : flooded)
      run.mostOnePath = std::max(run.mostOnePath, static_cast<double>(count));
    const char* name = shape == Shape::open ? "open" : shape == Shape::closed ? "closed" : "quiet";
    const bool listPaths = std::getenv("VELMORA_BENCH_PATHS") != nullptr;
    if (listPaths) {
      std::fprintf(stderr, "%s, the flood:\n", name);
      for (const auto& [path, count] : flooded) std::fprintf(stderr, "  %6d %s\n", count, path.c_str());
    }

    // A burst: every kind 100 times, a few kinds a turn, all within one round trip of the service.
    service.clearRequests();
    roundTrip = kBurstRoundTrip;
    if (shape != Shape::quiet) {
      for (int i = 0; i < kBurstRounds * 22; ++i) {
        publish();
        if (i % 4 == 3) step();
      }
      run.burstEvents = kBurstRounds * 22;
    }
    turn(2 * kBurstRoundTrip + 2s);
    roundTrip = kRoundTrip;
    const std::map<std::string, int> burst = byPath();
    run.burstRequests = static_cast<double>(service.requests().size());
    for (const auto& [path, count] : burst)
      run.burstMostOnePath = std::max(run.burstMostOnePath, static_cast<double>(count));
    if (listPaths) {
      std::fprintf(stderr, "%s, the burst:\n", name);
      for (const auto& [path, count] : burst) std::fprintf(stderr, "  %6d %s\n", count, path.c_str());
    }
  }
  run.peakMb = peak - before;
  std::sort(lateness.begin(), lateness.end());
  if (!lateness.empty()) {
    run.p99Ms = lateness[static_cast<std::size_t>(0.99 * static_cast<double>(lateness.size() - 1))];
    run.worstMs = lateness.back();
  }
  return run;
}

void print(const char* name, const std::vector<Run>& runs) {
  const auto of = [&runs](double Run::*field) { return velmora::bench::medianOf(runs, field); };
  std::printf("%-7s %8.0f %9.0f %9.0f %6.0f %10.0f %8.1f %8.1f %7.1f %9.1f %7.0f %9.0f %10.0f\n", name,
              of(&Run::events), of(&Run::malformed), of(&Run::requests), of(&Run::paths),
              of(&Run::mostOnePath), of(&Run::peakMb), of(&Run::keptMb), of(&Run::p99Ms), of(&Run::worstMs),
              of(&Run::burstEvents), of(&Run::burstRequests), of(&Run::burstMostOnePath));
}

// One run in a child process of its own; its figures come back through a pipe.
Run runApart(Shape shape, std::chrono::seconds length) {
  return velmora::bench::runApart(
      [shape, length] {
        // The library's and the client's log lines are not the subject here.
        g_log_set_default_handler([](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
        velmora::setLocalDevLogSink([](const velmora::LocalDevLogEntry&) {});
        return runFlood(shape, length);
      },
      "a run");
}

}  // namespace

int main(int argc, char** argv) {
  const velmora::bench::BenchFlags flags = velmora::bench::readBenchFlags(argc, argv);
  const std::chrono::seconds length(std::max(1, flags.number(0).value_or(10)));
  const int runs = flags.runs(flags.number(1).value_or(1));
  std::vector<Run> open;
  std::vector<Run> closed;
  std::vector<Run> quiet;
  for (int run = 0; run < runs; ++run) {
    for (const Shape shape : flags.ordered(std::vector<Shape>{Shape::open, Shape::closed, Shape::quiet})) {
      std::vector<Run>& into = shape == Shape::open ? open : shape == Shape::closed ? closed : quiet;
      into.push_back(runApart(shape, length));
    }
    std::fprintf(stderr, "run %d of %d done\n", run + 1, runs);
  }
  std::printf("live events at %d/s for %lld s, service round trip %lld ms; medians of %d runs\n", kPerSecond,
              static_cast<long long>(length.count()), static_cast<long long>(kRoundTrip.count()), runs);
  std::printf("%-7s %8s %9s %9s %6s %10s %8s %8s %7s %9s %7s %9s %10s\n", "shape", "events", "malformed",
              "requests", "paths", "most/path", "peak MB", "kept MB", "p99 ms", "worst ms", "burst",
              "requests", "most/path");
  print("open", open);
  print("closed", closed);
  print("quiet", quiet);
  return 0;
}
