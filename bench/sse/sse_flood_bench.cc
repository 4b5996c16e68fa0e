// A flood on the wire: the real event stream client against a server on loopback in the same process and
// main loop that sends a body of `range(0)` job status events at once, as a service in trouble might. It
// measures the events the client reads and publishes per second, end to end (socket, body stream, lines,
// parsing, publishing), and counts the turns the main loop still gets meanwhile: a one-shot idle at GTK's
// redraw priority that every event asks for stands in for the window's redraw. "frames_per_1k_events"
// staying high is what keeps the window responsive under a flood; the throughput is what that costs.
// "stall_ms" is the longest the main loop went without a turn while a flood was read (goal: under 100 ms).
#include <benchmark/benchmark.h>
#include <glib.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/support/bench_folder.h"
#include "bench/support/loopback_server.h"
#include "bench/support/memory_secure_store.h"
#include "bench/support/stall_meter.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/auth/device_id_manager.h"
#include "clientcore/core/auth/session_presence.h"
#include "clientcore/core/events/job_events.h"
#include "clientcore/core/events/sse_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/spawn.h"
#include "engine/platform/json_preferences.h"
#include "engine/state/provider_container.h"

namespace {

// Answers the stream's path with the whole flood and then ends the body.
class FloodServer {
 public:
  explicit FloodServer(int events) {
    for (int i = 0; i < events; ++i) {
      body_ += "event: job_status\nid: " + std::to_string(i) + "\ndata: {\"job_id\":\"J-" +
               std::to_string(i) + "\",\"status\":\"running\"}\n\n";
    }
  }
  const std::string& url() const { return server_.url(); }
  std::size_t bytes() const { return body_.size(); }

 private:
  static void serve(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer self) {
    const std::string& body = static_cast<FloodServer*>(self)->body_;
    soup_server_message_set_status(message, 200, nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
    soup_message_headers_replace(headers, "Content-Type", "text/event-stream");
    SoupMessageBody* out = soup_server_message_get_response_body(message);
    soup_message_body_append(out, SOUP_MEMORY_STATIC, body.data(), body.size());
    soup_message_body_complete(out);
  }

  std::string body_;
  velmora::bench::LocalServer server_{&FloodServer::serve, this};
};

void BM_StreamFlood(benchmark::State& state) {
  const int events = static_cast<int>(state.range(0));
  velmora::setLocalDevLogSink([](const velmora::LocalDevLogEntry&) {});
  const std::string folder = velmora::bench::benchFolder("sse-flood");
  auto store = std::make_shared<velmora::bench::MemorySecureStore>();
  auto preferences = std::make_shared<velmora::engine::platform::JsonPreferences>(folder);
  velmora::AuthTokens tokens(store, preferences);
  velmora::DeviceIdManager deviceIds(*store, folder + "/device_id");
  velmora::SessionPresence presence;
  presence.set(true);
  velmora::engine::spawn(store->write(std::string(velmora::AuthTokens::kAccessTokenKey), "bench-token"));
  velmora::engine::spawn(store->write(std::string(velmora::AuthTokens::kUserIdKey), "U-1"));
  FloodServer server(events);
  velmora::engine::ProviderContainer container;
  velmora::SSEService sse({.tokens = tokens,
                           .deviceIds = deviceIds,
                           .presence = presence,
                           .events = container,
                           .baseUrl = server.url() + "/api/v1"});
  int dispatched = 0;
  int frames = 0;
  guint frame = 0;
  namespace live = velmora::live;
  velmora::engine::Subscription heard =
      live::jobEvents.on<live::JobStatusChanged>(container, [&](const live::JobStatusChanged&) {
        ++dispatched;
        if (frame != 0) return;
        frame = g_idle_add_full(
            G_PRIORITY_HIGH_IDLE + 20,
            [](gpointer data) -> gboolean {
              auto* counts = static_cast<std::pair<int*, guint*>*>(data);
              ++*counts->first;
              *counts->second = 0;
              return G_SOURCE_REMOVE;
            },
            new std::pair<int*, guint*>(&frames, &frame),
            [](gpointer data) { delete static_cast<std::pair<int*, guint*>*>(data); });
      });

  std::int64_t totalEvents = 0;
  std::int64_t totalFrames = 0;
  double stall = 0;
  for (auto _ : state) {
    dispatched = 0;
    frames = 0;
    velmora::bench::StallMeter stalls;
    sse.connect();
    while (dispatched < events) g_main_context_iteration(nullptr, TRUE);
    stalls.stop();
    state.PauseTiming();
    stall = std::max(stall, stalls.ms());
    sse.disconnect();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    totalEvents += dispatched;
    totalFrames += frames;
    state.ResumeTiming();
  }
  if (frame != 0) g_source_remove(frame);
  state.SetItemsProcessed(totalEvents);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(server.bytes()));
  state.counters["frames_per_1k_events"] =
      totalEvents > 0 ? 1000.0 * static_cast<double>(totalFrames) / static_cast<double>(totalEvents) : 0.0;
  state.counters["stall_ms"] = stall;
  velmora::setLocalDevLogSink({});
}
BENCHMARK(BM_StreamFlood)->Arg(10000)->Arg(14000)->Unit(benchmark::kMillisecond);

}  // namespace
