/*
 * Pits the clock against real work: each test starts requests, a job or sleeping coroutines, then
 * moves fake time and checks what had happened by then. The FakeTime is the first local in every
 * test, so services, clients and timers are built under the fake clock and destroyed before it
 * goes. Results come back through locals that the coroutines and callbacks write on the main loop.
 */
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
#include "tests/support/fake_service/held_reply.h"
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
  // The lambda captures nothing and takes its state as parameters: parameters live in the
  // coroutine's frame, while the captures of a temporary lambda would be gone after the first
  // suspension.
  engine::spawn(
      [](engine::http::HttpClient& http, bool& done) -> engine::Task<void> {
        co_await http.get("/big");
        done = true;
      }(client, answered),
      "get");
  // Empty means the timer never fired, false that it fired before the answer; a plain bool could
  // not tell the two apart.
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
  // The job takes 30 ms of real time and the timer 1 ms of fake time, so a clock that did not wait
  // would fire the timer first and leave sawRun false.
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
  // On the heap so that the test can destroy it while the client is still alive.
  auto service = std::make_unique<FakeService>();
  service->onGet("/held", [](const RecordedRequest&, FakeReply& reply) { reply.json({}).delay(1h); });
  std::shared_ptr<FakeStream> stream;
  service->onGet("/stream", [&](const RecordedRequest&, FakeReply& reply) { stream = reply.stream(); });
  engine::http::HttpClient client({.baseUrl = service->baseUrl()});
  int ended = 0;
  engine::spawn(
      [](engine::http::HttpClient& http, int& done) -> engine::Task<void> {
        // Only the end of the request counts here, so an error is as good as an answer.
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
  // A request is recorded before its handler runs, so two recorded requests do not yet prove that
  // the stream was handed over; both are checked.
  ASSERT_TRUE(runMainLoopUntil([&] { return service->requests().size() == 2 && stream; }));
  engine::BackgroundQueue queue("fake-time-gate");
  ThreadGate gate;
  queue.post([&gate] { gate.wait(); });
  // With the job at its gate, busy() disregards background jobs underway.
  gate.awaitReached();
  const auto start = clock.now();
  bool fired = false;
  engine::Timer timer;
  timer.start(10s, [&] { fired = true; });
  clock.advance(10s);  // held for the guard's 20 s (and failed) if any of them held it
  EXPECT_TRUE(fired);
  EXPECT_EQ(clock.now() - start, 10s);
  // Opened before the next advance: with no thread at a gate the job counts as work again, and the
  // clock waits for its outcome. The hour that follows brings the stream coroutine's sleep to its
  // end.
  gate.open();
  clock.advance(1h);
  stream.reset();
  service.reset();
  // Both coroutines hold references to client and ended, so they have to finish before these
  // locals go.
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
  // Each sleep is armed only when the one before it has ended, so runUntil finds one timer at a
  // time and steps to 5 s, 10 s and 15 s.
  EXPECT_TRUE(clock.runUntil([&] { return woken == 3; }));
  EXPECT_EQ(clock.now() - start, 15s) << "no further than the last timer";
  // No timer is left to step to, so it waits in real time until the 200 ms guard is over.
  EXPECT_FALSE(clock.runUntil([] { return false; }, 1min, 200ms)) << "nothing left: it ends with the guard";
  EXPECT_LE(clock.now() - start, 15s + 1min);
}

// A held reply waits for the test: the oldest request goes first, with its body or with its connection
// closed, and none holds the clock while it waits.
TEST(HeldReply, LetsTheHeldRequestsGoOldestFirst) {
  FakeTime clock;
  FakeService service;
  HeldReply held;
  service.onGet("/held", [held](const RecordedRequest&, FakeReply& reply) { held.hold(reply, 409); });
  engine::http::HttpClient client({.baseUrl = service.baseUrl()});
  std::vector<std::string> ended;
  const auto get = [](engine::http::HttpClient& http, std::vector<std::string>& out) -> engine::Task<void> {
    try {
      co_await http.get("/held");
      out.push_back("answered");
    } catch (const engine::http::HttpError& error) {
      // Kind, status and body in one string; without a response the status is 0 and the body
      // empty, which leaves a trailing space.
      out.push_back(std::string(engine::http::kindName(error.kind())) + " " +
                    std::to_string(error.statusCode().value_or(0)) + " " +
                    (error.response() ? error.response()->text() : ""));
    }
  };
  EXPECT_FALSE(held.arrived());
  engine::spawn(get(client, ended), "first");
  ASSERT_TRUE(runMainLoopUntil([&] { return held.arrived(); }));
  // Started only once the first is held, which fixes their order in the queue.
  engine::spawn(get(client, ended), "second");
  ASSERT_TRUE(runMainLoopUntil([&] { return held.waiting() == 2; }));
  clock.advance(30s);  // within the client's own time limit for an answer
  EXPECT_TRUE(ended.empty()) << "a held request was let go by itself: " << ::testing::PrintToString(ended);

  // Goes to the first request with the held status 409, which the client reports as a badResponse
  // error.
  held.answer({{"error", "Taken"}});
  ASSERT_TRUE(runMainLoopUntil([&] { return ended.size() == 1; }));
  EXPECT_EQ(ended[0], R"(badResponse 409 {"error":"Taken"})");
  EXPECT_EQ(held.waiting(), 1u);
  held.drop();
  ASSERT_TRUE(runMainLoopUntil([&] { return ended.size() == 2; }));
  EXPECT_EQ(ended[1], "connectionError 0 ");
  EXPECT_FALSE(held.arrived());
}

}  // namespace
}  // namespace velmora::testing
