// What the remote log service costs the main loop and memory.
//
// BM_DevLog/no_remote_side and BM_DevLog/remote_side_buffer_full time one devLog call (a message and a small
// payload, the local line written to nowhere) without a remote side, and with the remote log service as the
// remote side, a user signed in, the network gone and the buffer at its bound of 1,000 records, so that every
// call also builds a record, drops the oldest and starts a flush that finds nothing to do. The difference is
// what capture adds per line.
//
// BM_BufferThroughAnHourOfFailingSends logs 20 records a second for an hour of fake time against a server on
// loopback that answers every batch with 503, and reports the most records the buffer held, the send
// attempts the backoff let through, and the growth of the process's resident memory.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "bench/support/bench_folder.h"
#include "bench/support/loopback_server.h"
#include "bench/support/process_memory.h"
#include "clientcore/core/apm/remote_log_service.h"
#include "clientcore/core/apm/telemetry_auth_boundary.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/fake_clock.h"
#include "engine/async/spawn.h"
#include "engine/platform/connectivity.h"

namespace {

using velmora::RemoteLogService;
using velmora::engine::platform::ConnectivityState;

// A network monitor the benchmark sets.
class SetConnectivity final : public velmora::engine::platform::Connectivity {
 public:
  ConnectivityState state() const override { return state_; }
  velmora::engine::Broadcast<ConnectivityState>& changes() override { return changes_; }
  void set(ConnectivityState state) {
    state_ = state;
    changes_.emit(state);
  }

 private:
  ConnectivityState state_ = ConnectivityState::full;
  velmora::engine::Broadcast<ConnectivityState> changes_;
};

// Answers every request with 503 and counts them.
class FailingServer {
 public:
  const std::string& url() const { return server_.url(); }
  int requests() const { return requests_; }

 private:
  static void serve(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer self) {
    ++static_cast<FailingServer*>(self)->requests_;
    soup_server_message_set_status(message, 503, nullptr);
  }

  int requests_ = 0;
  velmora::bench::LocalServer server_{&FailingServer::serve, this};
};

void runUntil(const std::function<bool()>& done) {
  while (!done()) g_main_context_iteration(nullptr, TRUE);
}

// A signed-in service with its account's handles, initialised.
std::unique_ptr<RemoteLogService> signedInService(const std::string& baseUrl,
                                                  std::shared_ptr<SetConnectivity> connectivity,
                                                  const std::string& folder) {
  auto service = std::make_unique<RemoteLogService>();
  velmora::RemoteLogSettings settings;
  settings.apiBaseUrl = baseUrl;
  settings.connectivity = std::move(connectivity);
  settings.databaseDirectory = folder + "/databases";
  velmora::RemoteLogAccount account;
  account.accessToken = []() -> velmora::engine::Task<std::optional<std::string>> {
    co_return "bench-token";
  };
  account.userId = []() -> velmora::engine::Task<std::optional<std::string>> { co_return "U-1"; };
  service->configure(std::move(settings), std::move(account));
  bool done = false;
  velmora::engine::spawn(
      [](RemoteLogService& s, bool& flag) -> velmora::engine::Task<void> {
        co_await s.initialize("1.0.0", "bench-device");
        flag = true;
      }(*service, done),
      "initialize");
  runUntil([&] { return done; });
  return service;
}

void logOneLine(int i) {
  velmora::devLog(
      "Bench line", "Bench",
      {.level = velmora::LogLevel::info, .payload = velmora::LogPayload{{"index", i}, {"path", "/me"}}});
}

void BM_DevLog(benchmark::State& state) {
  const bool remote = state.range(0) != 0;
  velmora::setLocalDevLogSink([](const velmora::LocalDevLogEntry&) {});
  const std::string folder = velmora::bench::benchFolder("remote-log");
  auto connectivity = std::make_shared<SetConnectivity>();
  std::unique_ptr<RemoteLogService> service;
  if (remote) {
    service = signedInService("http://127.0.0.1:9", connectivity, folder);
    connectivity->set(ConnectivityState::none);
    RemoteLogService* target = service.get();
    velmora::setRemoteDevLogSink([target](const velmora::DevLogRecord& record) { target->log(record); });
    for (std::size_t i = 0; i < RemoteLogService::kMaxBufferedRecords; ++i) logOneLine(static_cast<int>(i));
  } else {
    velmora::setRemoteDevLogSink({});
  }
  int i = 0;
  for (auto _ : state) logOneLine(++i);
  state.SetItemsProcessed(state.iterations());
  if (service) state.counters["buffered"] = static_cast<double>(service->bufferedCount());
  velmora::setRemoteDevLogSink({});
  service.reset();
  velmora::TelemetryAuthBoundary::clear();
  velmora::setLocalDevLogSink({});
}
BENCHMARK(BM_DevLog)->ArgName("remote_side_buffer_full")->Arg(0)->Arg(1);

void BM_BufferThroughAnHourOfFailingSends(benchmark::State& state) {
  velmora::setLocalDevLogSink([](const velmora::LocalDevLogEntry&) {});
  const std::string folder = velmora::bench::benchFolder("remote-log");
  for (auto _ : state) {
    state.PauseTiming();
    FailingServer server;
    velmora::engine::FakeClock clock;
    velmora::engine::ScopedClockOverride useClock(clock);
    std::unique_ptr<RemoteLogService> service =
        signedInService(server.url(), std::make_shared<SetConnectivity>(), folder);
    RemoteLogService* target = service.get();
    velmora::setRemoteDevLogSink([target](const velmora::DevLogRecord& record) { target->log(record); });
    const long before = velmora::bench::residentKiB();
    long peak = before;
    std::size_t mostBuffered = 0;
    state.ResumeTiming();

    int line = 0;
    for (int second = 0; second < 3600; ++second) {
      for (int i = 0; i < 20; ++i) logOneLine(++line);
      clock.advance(std::chrono::seconds(1));
      runUntil([&] { return service->sendsInFlight() == 0; });
      mostBuffered = std::max(mostBuffered, service->bufferedCount());
      if (second % 60 == 0) peak = std::max(peak, velmora::bench::residentKiB());
    }

    state.PauseTiming();
    peak = std::max(peak, velmora::bench::residentKiB());
    state.counters["buffered_max"] = static_cast<double>(mostBuffered);
    state.counters["send_attempts"] = static_cast<double>(server.requests());
    state.counters["rss_growth_kib"] = static_cast<double>(peak - before);
    velmora::setRemoteDevLogSink({});
    service.reset();
    velmora::TelemetryAuthBoundary::clear();
    state.ResumeTiming();
  }
  velmora::setLocalDevLogSink({});
}
BENCHMARK(BM_BufferThroughAnHourOfFailingSends)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
