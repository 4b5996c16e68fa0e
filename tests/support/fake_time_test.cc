#include "tests/support/fake_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/async/background_queue.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "engine/async/timer.h"
#include "engine/http/http_client.h"
#include "engine/http/http_error.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"
#include "tests/support/thread_gate.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

TEST(FakeTime, AnAnswerOnItsWayArrivesBeforeTheNextTimer) {
  FakeTime clock;
  FakeService service;
  // Large enough that the client parses it on its decoding thread: the answer needs real time, off the loop.
  service.onGet("/big", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"text", std::string(600 * 1024, 'x')}});
  });
  engine::http::HttpClient client({.baseUrl = service.baseUrl()});
  bool answered = false;
  engine::spawn(
      [](engine::http::HttpClient& http, bool& done) -> engine::Task<void> {
        co_await http.get("/big");
        done = true;
      }(client, answered),
      "get");
  std::optional<bool> sawAnswer;
  engine::Timer timer;
  timer.start(1ms, [&] { sawAnswer = answered; });
  clock.advance(1s);
  ASSERT_TRUE(sawAnswer.has_value());
  EXPECT_TRUE(*sawAnswer) << "fake time ran past an answer that was on its way";
}

TEST(FakeTime, ABackgroundJobEndsBeforeTheNextTimer) {
  FakeTime clock;
  engine::BackgroundQueue queue("fake-time-test");
  bool ran = false;
  queue.post([] { std::this_thread::sleep_for(30ms); }, [&](engine::JobOutcome<void>) { ran = true; });
  std::optional<bool> sawRun;
  engine::Timer timer;
  timer.start(1ms, [&] { sawRun = ran; });
  clock.advance(1s);
  ASSERT_TRUE(sawRun.has_value());
  EXPECT_TRUE(*sawRun) << "fake time ran past a job's outcome";
}

TEST(FakeTime, WorkThatWaitsOnPurposeDoesNotHoldIt) {
  FakeTime clock;
  auto service = std::make_unique<FakeService>();
  service->onGet("/held", [](const RecordedRequest&, FakeReply& reply) { reply.json({}).delay(1h); });
  std::shared_ptr<FakeStream> stream;
  service->onGet("/stream", [&](const RecordedRequest&, FakeReply& reply) { stream = reply.stream(); });
  engine::http::HttpClient client({.baseUrl = service->baseUrl()});
  int ended = 0;
  engine::spawn(
      [](engine::http::HttpClient& http, int& done) -> engine::Task<void> {
        try {
          co_await http.get("/held");
        } catch (const engine::http::HttpError&) {
        }
        ++done;
      }(client, ended),
      "held");
  engine::spawn(
      [](engine::http::HttpClient& http, int& done) -> engine::Task<void> {
        engine::http::HttpOptions options;
        options.responseType = engine::http::ResponseType::stream;
        engine::http::HttpResponse response = co_await http.get("/stream", options);
        co_await engine::sleepFor(1h);  // keeps the stream open meanwhile
        ++done;
      }(client, ended),
      "stream");
  ASSERT_TRUE(runMainLoopUntil([&] { return service->requests().size() == 2 && stream; }));
  engine::BackgroundQueue queue("fake-time-gate");
  ThreadGate gate;
  queue.post([&gate] { gate.wait(); });
  gate.awaitReached();
  const auto start = clock.now();
  bool fired = false;
  engine::Timer timer;
  timer.start(10s, [&] { fired = true; });
  clock.advance(10s);  // held for the guard's 20 s (and failed) if any of them held it
  EXPECT_TRUE(fired);
  EXPECT_EQ(clock.now() - start, 10s);
  gate.open();
  clock.advance(1h);
  stream.reset();
  service.reset();
  EXPECT_TRUE(runMainLoopUntil([&] { return ended == 2; }));
}

TEST(FakeTime, RunUntilPassesFromTimerToTimer) {
  FakeTime clock;
  const auto start = clock.now();
  int woken = 0;
  engine::spawn(
      [](int& count) -> engine::Task<void> {
        for (int i = 0; i < 3; ++i) {
          co_await engine::sleepFor(5s);
          ++count;
        }
      }(woken),
      "sleeps");
  EXPECT_TRUE(clock.runUntil([&] { return woken == 3; }));
  EXPECT_EQ(clock.now() - start, 15s) << "no further than the last timer";
  EXPECT_FALSE(clock.runUntil([] { return false; }, 1min, 200ms)) << "nothing left: it ends with the guard";
  EXPECT_LE(clock.now() - start, 15s + 1min);
}

}  // namespace
}  // namespace velmora::testing
