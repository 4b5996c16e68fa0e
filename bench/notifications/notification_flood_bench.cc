// A working day of job events in ten seconds: 10,000 finished jobs, each its own job_status event, published
// at 1,000 a second to the presentation of live events, against a delivery gate on loopback that answers
// every request after a 20 ms round trip. Two shapes in the same run, each day in a fresh container and gate
// client:
//
//   line       the presentation's listen(): the gate's line, a few requests out, waiting notifications of
//              one kind asked about together
//   per-event  the former shape: every event starts one unawaited gate request of its own
//   quiet      no events at all for as long: the main loop's lateness on this machine when it has nothing to
//   do
//
// Each run of a shape is a process of its own (forked before any thread or main loop exists), so that one
// shape's heap is never another's. It works two days in a row and reports the second: the first pays for
// what a process does once (the catalog, the HTTP session, the code's pages), so the second's kept memory is
// what every further day would keep.
// For each day: the resident memory the day added at its peak and what it kept once its work was done (the
// presentation and the gate still there, as in the running program), the main loop's lateness (a 10 ms timer
// that runs all day: how late each tick came, p99 and worst), the notifications shown and the requests the
// gate got, and how long after the last event the work ended (a day is cut off 10 s after its last event;
// "out" counts what was still under way then). Each figure is the median of the runs.
//
//   build-rel/bench/bench_notification_flood [runs]        (5 runs by default)
#include <glib.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/bench_flags.h"
#include "bench/support/loopback_server.h"
#include "bench/support/run_apart.h"
#include "bench/support/run_figures.h"
#include "clientcore/core/events/job_events.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/notifications/notification_delivery.h"
#include "clientcore/core/notifications/notification_presentation.h"
#include "engine/async/alive_token.h"
#include "engine/async/spawn.h"
#include "engine/state/provider_container.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace engine = velmora::engine;
namespace live = velmora::live;

constexpr int kEvents = 10'000;
constexpr int kPerSecond = 1'000;
constexpr std::chrono::milliseconds kRoundTrip = 20ms;
constexpr std::chrono::milliseconds kTick = 10ms;
constexpr std::chrono::seconds kCutOff = 10s;

// One turn of the main loop, or a short nap when it had nothing to do.
void step() {
  if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(200);
}

void turn(Clock::duration span) {
  const Clock::time_point end = Clock::now() + span;
  while (Clock::now() < end) step();
}

// The gate: {"allowed": true} for every request, one round trip after it arrived.
class SlowGate {
 public:
  const std::string& url() const { return server_.url(); }
  int requests() const { return requests_; }
  void reset() { requests_ = 0; }

 private:
  static void serve(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer self) {
    ++static_cast<SlowGate*>(self)->requests_;
    soup_server_message_pause(message);
    g_object_ref(message);
    g_timeout_add(
        static_cast<guint>(kRoundTrip.count()),
        [](gpointer data) -> gboolean {
          auto* answered = static_cast<SoupServerMessage*>(data);
          static const char body[] = R"({"allowed":true})";
          soup_server_message_set_status(answered, 200, nullptr);
          soup_server_message_set_response(answered, "application/json", SOUP_MEMORY_STATIC, body,
                                           sizeof body - 1);
          soup_server_message_unpause(answered);
          g_object_unref(answered);
          return G_SOURCE_REMOVE;
        },
        message);
  }

  int requests_ = 0;
  velmora::bench::LocalServer server_{&SlowGate::serve, this};
};

velmora::NotificationDeliverySettings gateSettings(const std::string& url) {
  velmora::NotificationDeliverySettings settings;
  settings.apiBaseUrl = url + "/api/v1";
  settings.accessToken = []() -> engine::Task<std::optional<std::string>> { co_return "bench-token"; };
  settings.currentUser = []() -> engine::Task<std::optional<std::string>> { co_return "U-1"; };
  settings.deviceId = []() -> engine::Task<std::string> { co_return "D-1"; };
  return settings;
}

enum class Shape { line, perEvent, quiet };

struct Day {
  double peakMb = 0;
  double keptMb = 0;
  double p99Ms = 0;
  double worstMs = 0;
  double shown = 0;
  double requests = 0;
  double endSeconds = 0;  // after the last event
  double out = 0;         // still under way at the cut-off
};

// Counts the former shape's requests under way.
engine::Task<void> counted(engine::Task<void> inner, int& out) {
  struct Count {
    int& n;
    ~Count() { --n; }
  } count{++out};
  co_await std::move(inner);
}

Day runDay(Shape shape, SlowGate& gate) {
  gate.reset();
  Day day;
  const double before = velmora::bench::residentMb();
  double peak = before;
  std::vector<double> lateness;
  {
    engine::ProviderContainer container;
    velmora::NotificationDelivery delivery(gateSettings(gate.url()));
    int shown = 0;
    velmora::SseNotificationPresentation presentation(
        delivery, [&shown](std::string, std::string, std::optional<std::string>, std::optional<std::string>) {
          ++shown;
        });
    const std::shared_ptr<const velmora::AppLocalizations> english =
        velmora::i18n::lookupAppLocalizations(velmora::i18n::Locale("en"));
    engine::AliveToken alive;
    int perEventOut = 0;
    std::vector<engine::Subscription> subscriptions;
    if (shape == Shape::quiet) {
      // Nothing listens and nothing is published: only the clock runs.
    } else if (shape == Shape::line) {
      subscriptions = presentation.listen(
          container, [] { return std::optional<std::string>("U-1"); }, [english] { return english; });
    } else {
      subscriptions.push_back(
          live::jobEvents.on<live::JobStatusChanged>(container, [&](const live::JobStatusChanged& record) {
            engine::spawn(counted(presentation.handle(record, std::string("U-1"), english), perEventOut),
                          alive, "notification event");
          }));
    }
    const auto busy = [&] {
      return shape == Shape::perEvent
                 ? perEventOut > 0
                 : presentation.gateRequestsOut() > 0 || presentation.waitingNotifications() > 0;
    };

    // The clock of the main loop's lateness, and the flood itself, both on the loop.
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

    const Clock::time_point start = Clock::now();
    int published = 0;
    while (published < kEvents) {
      const auto due = std::min<long long>(
          kEvents, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count() *
                       kPerSecond / 1000);
      for (; published < due; ++published) {
        if (shape == Shape::quiet) continue;
        live::jobEvents.publish(
            container, live::JobStatusChanged::fromJson(
                           {{"job_id", "J-" + std::to_string(published)},
                            {"status", "completed"},
                            {"objective", "Call the restaurant about table " + std::to_string(published)}}));
      }
      step();
    }
    const Clock::time_point last = Clock::now();
    while (busy() && Clock::now() - last < kCutOff) step();
    day.endSeconds = std::chrono::duration<double>(Clock::now() - last).count();
    day.out = shape == Shape::perEvent
                  ? perEventOut
                  : presentation.gateRequestsOut() + static_cast<double>(presentation.waitingNotifications());
    // The work is done; what the day still holds is what the running program would keep.
    turn(500ms);
    g_source_remove(clock);
    day.keptMb = velmora::bench::residentMb() - before;
    day.shown = shown;
    day.requests = gate.requests();
  }
  turn(200ms);
  day.peakMb = peak - before;
  std::sort(lateness.begin(), lateness.end());
  if (!lateness.empty()) {
    day.p99Ms = lateness[static_cast<std::size_t>(0.99 * static_cast<double>(lateness.size() - 1))];
    day.worstMs = lateness.back();
  }
  return day;
}

void print(const char* name, const std::vector<Day>& days) {
  const auto of = [&days](double Day::*field) { return velmora::bench::medianOf(days, field); };
  std::printf("%-10s %9.1f %9.1f %9.1f %10.1f %8.0f %9.0f %9.2f %7.0f\n", name, of(&Day::peakMb),
              of(&Day::keptMb), of(&Day::p99Ms), of(&Day::worstMs), of(&Day::shown), of(&Day::requests),
              of(&Day::endSeconds), of(&Day::out));
}

// One day in a child process of its own; its figures come back through a pipe.
Day runDayApart(Shape shape) {
  return velmora::bench::runApart(
      [shape] {
        // The library's log lines are not the subject here.
        g_log_set_handler(
            "velmora-engine", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK),
            [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
        SlowGate gate;
        (void)runDay(shape, gate);
        return runDay(shape, gate);
      },
      "a day");
}

}  // namespace

int main(int argc, char** argv) {
  const velmora::bench::BenchFlags flags = velmora::bench::readBenchFlags(argc, argv);
  const int runs = flags.runs(flags.number(0).value_or(5));
  std::vector<Day> line;
  std::vector<Day> perEvent;
  std::vector<Day> quiet;
  for (int run = 0; run < runs; ++run) {
    for (const Shape shape : flags.ordered(std::vector<Shape>{Shape::line, Shape::perEvent, Shape::quiet})) {
      std::vector<Day>& into = shape == Shape::line ? line : shape == Shape::perEvent ? perEvent : quiet;
      into.push_back(runDayApart(shape));
    }
    std::fprintf(stderr, "run %d of %d done\n", run + 1, runs);
  }
  std::printf("%d job_status events at %d/s, gate round trip %lld ms; medians of %d runs\n", kEvents,
              kPerSecond, static_cast<long long>(kRoundTrip.count()), runs);
  std::printf("%-10s %9s %9s %9s %10s %8s %9s %9s %7s\n", "shape", "peak MB", "kept MB", "p99 ms", "worst ms",
              "shown", "requests", "end s", "out");
  print("line", line);
  print("per-event", perEvent);
  print("quiet", quiet);
  return 0;
}
