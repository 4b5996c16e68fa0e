// Live events per second: a body of typical events (job status, transcript chunks cut over several data
// lines, ICE candidates, heartbeats, comments between them) split into lines by the stream's LineSplitter,
// read by SSELineParser and published by SSEService::dispatchEvent as typed records to listeners of their
// domains, as the client reads a stream; against a plain loop that only cuts the same body at its line
// feeds. The difference is what reading, typing and publishing cost per event. The logger's local lines are
// dropped, so the terminal is not measured.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <cstddef>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/bench_folder.h"
#include "bench/support/memory_secure_store.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/auth/device_id_manager.h"
#include "clientcore/core/auth/session_presence.h"
#include "clientcore/core/events/call_events.h"
#include "clientcore/core/events/job_events.h"
#include "clientcore/core/events/sse_line_parser.h"
#include "clientcore/core/events/sse_service.h"
#include "clientcore/core/events/transcript_events.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/http/line_splitter.h"
#include "engine/platform/json_preferences.h"
#include "engine/platform/secure_store.h"
#include "engine/state/provider_container.h"

namespace {

using nlohmann::json;
using velmora::engine::Task;

constexpr int kEventsPerBody = 1000;

// kEventsPerBody events, four kinds in turn, with a comment after every tenth.
const std::string& body() {
  static const std::string text = [] {
    std::string out;
    for (int i = 0; i < kEventsPerBody; ++i) {
      const std::string id = "id: " + std::to_string(i) + "\n";
      switch (i % 4) {
        case 0:
          out += "event: job_status\n" + id + "data: " +
                 json{{"job_id", "J-" + std::to_string(i)},
                      {"status", "completed"},
                      {"objective", "Book a table"}}
                     .dump() +
                 "\n\n";
          break;
        case 1:
          out +=
              "event: transcript_chunk\n" + id +
              "data: {\"call_id\":\"C-1\",\"conversation_id\":\"V-1\",\"text\":\"Good morning, I would like\n"
              "data:  to book a table for four at eight\",\"is_final\":true,\"turn_order\":" +
              std::to_string(i) + ",\"speaker\":\"agent\"}\n\n";
          break;
        case 2:
          out +=
              "event: webrtc_ice\n" + id +
              "data: {\"call_id\":\"C-1\",\"candidate\":\"candidate:1 1 udp 2122260223 192.0.2.1 54321 typ "
              "host\",\"sdp_mid\":\"0\",\"sdp_mline_index\":0}\n\n";
          break;
        default:
          out += "event: heartbeat\n" + id + "data: {}\n\n";
      }
      if (i % 10 == 9) out += ": keep-alive\n";
    }
    return out;
  }();
  return text;
}

void BM_PlainLineSplit(benchmark::State& state) {
  const std::string& text = body();
  for (auto _ : state) {
    std::size_t lines = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      std::string line(rest.substr(0, end));
      benchmark::DoNotOptimize(line.data());
      ++lines;
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations() * kEventsPerBody);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_PlainLineSplit);

void BM_ParseAndDispatch(benchmark::State& state) {
  velmora::setLocalDevLogSink([](const velmora::LocalDevLogEntry&) {});
  const std::string folder = velmora::bench::benchFolder("sse");
  auto store = std::make_shared<velmora::bench::MemorySecureStore>();
  auto preferences = std::make_shared<velmora::engine::platform::JsonPreferences>(folder);
  velmora::AuthTokens tokens(store, preferences);
  velmora::DeviceIdManager deviceIds(*store, folder + "/device_id");
  velmora::SessionPresence presence;
  velmora::engine::ProviderContainer container;
  velmora::SSEService sse({.tokens = tokens,
                           .deviceIds = deviceIds,
                           .presence = presence,
                           .events = container,
                           .baseUrl = "http://127.0.0.1:9/api/v1"});
  std::size_t handled = 0;
  const auto count = [&handled](const auto& record) { handled += record.body.size(); };
  namespace live = velmora::live;
  std::vector<velmora::engine::Subscription> listening;
  listening.push_back(live::jobEvents.on<live::JobStatusChanged>(container, count));
  listening.push_back(live::transcriptEvents.on<live::TranscriptChunk>(container, count));
  listening.push_back(live::callEvents.on<live::WebRTCIce>(container, count));

  const std::string& text = body();
  for (auto _ : state) {
    velmora::engine::http::LineSplitter lines;
    velmora::SSELineParser parser;
    std::optional<std::string> lastEventId;
    lines.feed(text);
    lines.finish();
    while (std::optional<std::string> line = lines.next()) {
      if (std::optional<velmora::SSEWireEvent> event = parser.feed(*line, lastEventId)) {
        sse.dispatchEvent(event->name, event->id, event->data);
      }
    }
    benchmark::DoNotOptimize(handled);
  }
  state.SetItemsProcessed(state.iterations() * kEventsPerBody);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  velmora::setLocalDevLogSink({});
}
BENCHMARK(BM_ParseAndDispatch);

}  // namespace
