// The event stream client against the fake service's streams on loopback, on a fake clock: the request it
// sends, reading and resuming, backoff, the watchdog and the health ticker, the 401 refresh, and the end of a
// session.
#include "clientcore/core/events/sse_service.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/events/job_events.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/events/sse_stream_fixture.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using engine::http::QueryParameters;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;
using State = SSEConnectionState;

class SSEServiceTest : public testing::SSEStreamTest {
 protected:
  // Every state the client publishes from now on.
  void recordStates() {
    states_ = sse->connectionStates().listen([this](const State& state) { states.push_back(state); });
  }
  std::vector<State> states;
  engine::Subscription states_;
};

TEST_F(SSEServiceTest, opensTheStreamWithTheDeviceTheTokenAndNoResumeIdAtFirst) {
  recordStates();
  connectAndWait();
  const std::vector<RecordedRequest> sent = streamRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[0].query,
            (QueryParameters{{"device_id", deviceId()}, {"context", "app"}, {"checks_banners", "1"}}));
  EXPECT_EQ(sent[0].headers.get("Authorization"), "Bearer access-1");
  EXPECT_EQ(sent[0].headers.get("Accept"), "text/event-stream");
  EXPECT_EQ(sent[0].headers.get("Cache-Control"), "no-cache");
  EXPECT_EQ(states, (std::vector<State>{State::connecting, State::connected}));
  EXPECT_EQ(log.count("Connecting to SSE"), 1);
  EXPECT_EQ(log.count("SSE connected successfully"), 1);
  for (const std::string& line : log.lines) {
    EXPECT_EQ(line.find("access-1"), std::string::npos) << "the token reached a log line: " << line;
  }

  sse->connect();
  EXPECT_EQ(log.count("SSE already connected or connecting"), 1);
  testing::drainMainLoop();
  EXPECT_EQ(streamRequests().size(), 1u) << "a second connect opened a second stream";
}

TEST_F(SSEServiceTest, resumesAfterTheLastIdSeenWhenTheStreamDrops) {
  connectAndWait();
  pushAndWait("event: heartbeat\nid: 7\ndata: {}\n\n");
  // Not dispatched (no name), but its id counts for the resume.
  stream().push("id: 8\ndata: {\"orphan\":true}\n\n");
  ASSERT_TRUE(runMainLoopUntil([&] { return sse->lastEventId() == "8"; }));
  stream().end();
  ASSERT_TRUE(reaches(State::reconnecting));
  EXPECT_EQ(log.count("SSE stream ended"), 1);
  EXPECT_EQ(reconnectDelays(), std::vector<int>{1});
  clock.advance(1s);
  ASSERT_TRUE(reaches(State::connected));
  const std::vector<RecordedRequest> sent = streamRequests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(
      sent[1].query,
      (QueryParameters{
          {"device_id", deviceId()}, {"context", "app"}, {"checks_banners", "1"}, {"last_event_id", "8"}}));
}

TEST_F(SSEServiceTest, everyKindOfFailureReconnectsAfterOneSecond) {
  struct Failure {
    const char* name;
    std::function<void()> cause;
    bool headTimesOut;
    const char* logged;
  };
  const std::vector<Failure> failures = {
      {"a refused status", [this] { statuses = {403}; }, false, "SSE connection failed: 403"},
      {"a server error", [this] { statuses = {503}; }, false, "SSE connection failed: 503"},
      {"no response head within 10 s",
       [this] {
         service.onGet(kStreamPath,
                       [](const RecordedRequest&, FakeReply& reply) { reply.json({}).delay(1h); });
       },
       true, "TimeoutError"},
      {"a dropped connection",
       [this] { service.onGet(kStreamPath, [](const RecordedRequest&, FakeReply& reply) { reply.drop(); }); },
       false, "HttpError.connectionError"},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.name);
    log.lines.clear();
    failure.cause();
    const std::size_t before = streamRequests().size();
    sse->connect();
    if (failure.headTimesOut) {
      ASSERT_TRUE(runMainLoopUntil([&] { return streamRequests().size() == before + 1; }));
      clock.advance(10s - 1ms);
      EXPECT_EQ(sse->state(), State::connecting);
      clock.advance(1ms);
    }
    ASSERT_TRUE(reaches(State::reconnecting));
    EXPECT_EQ(log.count("SSE connection error"), 1);
    EXPECT_EQ(log.count("SSE error"), 1);
    EXPECT_GE(log.count(failure.logged), 1);
    EXPECT_EQ(reconnectDelays(), std::vector<int>{1});
    sse->disconnect();
  }
}

TEST_F(SSEServiceTest, aBrokenStreamReconnectsAndTheEventsBeforeTheBreakStillCount) {
  int jobs = 0;
  engine::Subscription heard = live::jobEvents.on<live::JobStatusChanged>(
      wired.container, [&](const live::JobStatusChanged&) { ++jobs; });
  connectAndWait();
  pushEventAndWait("job_status", {{"job_id", "J-1"}});
  stream().push("event: job_status\ndata: \xFF\xFE\n\n");
  ASSERT_TRUE(reaches(State::reconnecting));
  EXPECT_EQ(log.count("SSE error"), 1) << "malformed UTF-8 is a stream error";
  EXPECT_EQ(jobs, 1);
  clock.advance(1s);
  ASSERT_TRUE(reaches(State::connected));
}

TEST_F(SSEServiceTest, consecutiveFailuresBackOffToThirtySecondsAndASuccessStartsAgainAtOne) {
  statuses = {503, 503, 503, 503, 503, 503, 503};
  recordStates();
  sse->connect();
  // The first waits, while the health ticker (every 30 s) cannot cut in: nothing before the delay is up.
  for (int delay : {1, 2, 4, 8}) {
    ASSERT_TRUE(reaches(State::reconnecting));
    ASSERT_EQ(reconnectDelays().back(), delay);
    states.clear();
    clock.advance(std::chrono::seconds(delay) - 1ms);
    EXPECT_TRUE(states.empty()) << "reconnected before " << delay << " s";
    clock.advance(1ms);
    ASSERT_FALSE(states.empty()) << "no reconnect after " << delay << " s";
    EXPECT_EQ(states.front(), State::connecting);
  }
  // From here on the health ticker may be the one that connects; the delays grow all the same.
  while (true) {
    ASSERT_TRUE(runMainLoopUntil([&] { return sse->state() != State::connecting; }));
    if (sse->state() == State::connected) break;
    clock.advance(std::chrono::seconds(reconnectDelays().back()));
  }
  EXPECT_EQ(reconnectDelays(), (std::vector<int>{1, 2, 4, 8, 16, 30, 30}));
  ASSERT_TRUE(reaches(State::connected));
  ASSERT_TRUE(runMainLoopUntil([&] { return !streams.empty(); }));
  pushEventAndWait("heartbeat", nlohmann::json::object());
  stream().end();
  ASSERT_TRUE(reaches(State::reconnecting));
  EXPECT_EQ(reconnectDelays().back(), 1) << "a connection that carried an event did not reset the backoff";
  EXPECT_EQ(log.count("(attempt 1)"), 2);
}

// A stream that opens and fails before it carried anything is no success: the back-off goes on growing, so
// that a service whose streams break at once is asked every 30 s instead of every second. The service's
// greeting is nothing either; a stream that stayed open for 30 s is a success whatever it carried.
TEST_F(SSEServiceTest, onlyAStreamThatCarriedAnEventOrStayedOpenResetsTheBackoff) {
  struct Break {
    const char* name;
    std::string before;  // pushed before the stream ends
    std::vector<int> delays;
    std::chrono::seconds openFor{0};  // between the push and the end
  };
  const std::string greeting = "event: connected\ndata: {}\n\n";
  const std::vector<int> growing = {1, 2, 4, 8, 16, 30, 30, 30};
  const std::vector<int> reset = {1, 1, 1, 1, 1, 1, 1, 1};
  const std::vector<Break> breaks = {
      {"ends at once", "", growing},
      {"a comment, then the end", ": hello\n\n", growing},
      {"an event without data, then the end", "event: heartbeat\n\n", growing},
      {"the greeting, then the end", greeting, growing},
      {"the greeting, 29 s, then the end", greeting, growing, 29s},
      {"the greeting, 30 s, then the end", greeting, reset, 30s},
      {"nothing, 30 s, then the end", "", reset, 30s},
      {"the greeting and an event, then the end", greeting + "event: heartbeat\ndata: {}\n\n", reset},
      {"an event, then the end", "event: heartbeat\ndata: {}\n\n", reset},
  };
  for (const Break& one : breaks) {
    SCOPED_TRACE(one.name);
    log.lines.clear();
    sse->connect();
    for (std::size_t cycle = 0; cycle < one.delays.size(); ++cycle) {
      ASSERT_TRUE(reaches(State::connected));
      ASSERT_TRUE(runMainLoopUntil([&] { return streams.size() == streamRequests().size(); }));
      if (!one.before.empty()) {
        const std::string lastId = "cycle-" + std::to_string(cycle);
        stream().push(one.before + "id: " + lastId + "\n\n");
        ASSERT_TRUE(runMainLoopUntil([&] { return sse->lastEventId() == lastId; }));
      }
      clock.advance(one.openFor);
      ASSERT_EQ(sse->state(), State::connected);
      stream().end();
      ASSERT_TRUE(reaches(State::reconnecting));
      // Fake time stops once the next connection is open (the reconnect timer's, or the health ticker's
      // when it comes first), so that each connection is open for exactly `openFor`.
      ASSERT_TRUE(clock.runUntil([&] { return sse->state() == State::connected; }));
    }
    EXPECT_EQ(reconnectDelays(), one.delays);
    sse->disconnect();
  }
}

TEST_F(SSEServiceTest, theWatchdogReconnectsAfterFortyFiveSilentSecondsAndOnlyEventsKeepItQuiet) {
  struct KeepAlive {
    const char* name;
    std::string bytes;  // pushed every 10 s
    bool reconnects;
  };
  const std::vector<KeepAlive> keepAlives = {
      {"a comment and an undispatched id", ": keep-alive\nid: ping\n\n", true},
      {"an event without data", "event: heartbeat\nid: ping\n\n", true},
      {"a heartbeat event", "event: heartbeat\nid: ping\ndata: {}\n\n", false},
  };
  for (const KeepAlive& keepAlive : keepAlives) {
    SCOPED_TRACE(keepAlive.name);
    log.lines.clear();
    connectAndWait();
    const std::size_t requests = streamRequests().size();
    for (int second = 10; second <= 120 && sse->state() == State::connected; second += 10) {
      clock.advance(10s);
      if (sse->state() != State::connected) break;
      const std::string id = "ping-" + std::to_string(second);
      std::string bytes = keepAlive.bytes;
      bytes.replace(bytes.find("ping"), 4, id);
      stream().push(bytes);
      ASSERT_TRUE(runMainLoopUntil([&] { return sse->lastEventId() == id; }));
    }
    if (keepAlive.reconnects) {
      EXPECT_EQ(sse->state(), State::reconnecting);
      EXPECT_EQ(log.count("SSE watchdog: stale stream (no events for 60s), forcing reconnect"), 1);
      EXPECT_EQ(reconnectDelays(), std::vector<int>{1});
      clock.advance(1s);
      ASSERT_TRUE(reaches(State::connected));
      EXPECT_EQ(streamRequests().size(), requests + 1);
    } else {
      EXPECT_EQ(sse->state(), State::connected);
      EXPECT_EQ(log.count("SSE watchdog"), 0);
      EXPECT_EQ(streamRequests().size(), requests);
    }
    sse->disconnect();
  }
}

TEST_F(SSEServiceTest, theHealthTickerConnectsAgainUntilTheStreamIsDisconnected) {
  connectAndWait();
  statuses = {401};  // the next connection is refused and no refresh is set: the client stays down
  stream().end();
  ASSERT_TRUE(reaches(State::reconnecting));
  clock.advance(1s);
  ASSERT_TRUE(reaches(State::disconnected));
  EXPECT_EQ(streamRequests().size(), 2u);
  clock.advance(29s);  // 30 s after the first connect
  ASSERT_TRUE(reaches(State::connected));
  EXPECT_EQ(log.count("SSE health ticker: state=SSEConnectionState.disconnected, attempting connect"), 1);
  EXPECT_EQ(streamRequests().size(), 3u);

  sse->disconnect();
  EXPECT_EQ(log.count("SSE disconnecting"), 1);
  clock.advance(5min);
  testing::drainMainLoop();
  EXPECT_EQ(streamRequests().size(), 3u) << "something reconnected after disconnect";
  EXPECT_EQ(clock.pendingTimers(), 0u) << "a timer was left running";
}

// A refresh the test decides, called through onAuthRefresh.
engine::Task<std::optional<bool>> answer(std::optional<bool> result, int& calls) {
  ++calls;
  co_return result;
}

TEST_F(SSEServiceTest, a401AsksForOneRefreshAndReconnectsAtOnceOnlyWhenItSucceeded) {
  struct Refresh {
    const char* name;
    bool slotSet;
    std::optional<bool> result;
    bool reconnects;
  };
  const std::vector<Refresh> refreshes = {
      {"refreshed", true, true, true},
      {"not refreshed", true, false, false},
      {"no answer", true, std::nullopt, false},
      {"no refresh slot", false, std::nullopt, false},
  };
  for (const Refresh& refresh : refreshes) {
    SCOPED_TRACE(refresh.name);
    log.lines.clear();
    const std::size_t before = streamRequests().size();
    int calls = 0;
    sse->onAuthRefresh = nullptr;
    if (refresh.slotSet) sse->onAuthRefresh = [&] { return answer(refresh.result, calls); };
    statuses = {401};
    sse->connect();
    if (refresh.reconnects) {
      ASSERT_TRUE(reaches(State::connected));
      EXPECT_EQ(streamRequests().size(), before + 2) << "reconnected without waiting for the clock";
    } else {
      ASSERT_TRUE(runMainLoopUntil([&] { return streamRequests().size() == before + 1; }));
      ASSERT_TRUE(reaches(State::disconnected));
      testing::drainMainLoop();
      EXPECT_EQ(streamRequests().size(), before + 1);
    }
    EXPECT_EQ(calls, refresh.slotSet ? 1 : 0);
    EXPECT_TRUE(reconnectDelays().empty()) << "a 401 went through the backoff";
    sse->disconnect();
  }
  sse->onAuthRefresh = nullptr;
}

// Every failed connection is cleaned up whole: a stream that opens and breaks again and again, for hours,
// keeps no memory per attempt. What the test itself records (requests, streams, log lines) is dropped as it
// goes, so that only the client's heap is counted.
TEST_F(SSEServiceTest, manyFailedConnectionsKeepNoMemory) {
  const auto cycle = [&] {
    ASSERT_TRUE(reaches(State::connected));
    ASSERT_TRUE(runMainLoopUntil([&] { return !streams.empty(); }));
    streams.back()->end();
    ASSERT_TRUE(reaches(State::reconnecting));
    streams.clear();
    service.clearRequests();
    log.lines.clear();
    testing::drainMainLoop();
    clock.advance(30s);
  };
  sse->connect();
  for (int i = 0; i < 40; ++i) ASSERT_NO_FATAL_FAILURE(cycle());
  const std::size_t before = mallinfo2().uordblks;
  constexpr int kCycles = 300;
  for (int i = 0; i < kCycles; ++i) ASSERT_NO_FATAL_FAILURE(cycle());
  const std::size_t after = mallinfo2().uordblks;
  const double perCycle = after > before ? static_cast<double>(after - before) / kCycles : 0.0;
  EXPECT_LT(perCycle, 256.0) << "bytes kept per failed connection";
  sse->disconnect();
}

engine::Task<std::optional<bool>> refreshThroughTheAccount(std::shared_ptr<AuthService> auth) {
  std::optional<AuthTokenResponse> session = co_await auth->refreshSession();
  co_return session.has_value();
}

// The account's refresh "succeeds" within its cooldown by handing back the tokens it has, which the stream
// refuses again: one refresh per outage is all a 401 gets, and the stream then waits for the health ticker.
TEST_F(SSEServiceTest, aStreamThatAlwaysAnswers401IsAskedAFewTimesAMinute) {
  int refreshes = 0;
  service.onPost("/api/v1/auth/refresh", [&](const RecordedRequest&, FakeReply& reply) {
    ++refreshes;
    reply.json(sessionBody("U-1", "access-2", "refresh-2"));
  });
  service.onGet(kStreamPath, [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "refused"}}, 401);
  });
  sse->onAuthRefresh = [auth = auth()] { return refreshThroughTheAccount(auth); };
  recordStates();
  const auto settled = [&](int outages) {
    return runMainLoopUntil(
        [&] {
          return log.count("SSE still unauthorized after a refresh") == outages &&
                 sse->state() == State::disconnected;
        },
        2s);
  };
  sse->connect();
  ASSERT_TRUE(settled(1)) << streamRequests().size() << " stream requests";
  for (int second = 1; second <= 60; ++second) {
    clock.advance(1s);
    ASSERT_TRUE(settled(1 + second / 30)) << "at " << second << " s";
  }
  // Long enough for a loop that does not wait to show itself.
  (void)runMainLoopUntil([] { return false; }, 200ms);
  EXPECT_EQ(streamRequests().size(), 6u) << "two requests at 0, 30 and 60 s";
  EXPECT_LE(refreshes, 3);
  EXPECT_TRUE(reconnectDelays().empty()) << "nothing but the health ticker reconnects";
  EXPECT_EQ(log.count("SSE health ticker: state=SSEConnectionState.disconnected, attempting connect"), 2);
  sse->onAuthRefresh = nullptr;
}

TEST_F(SSEServiceTest, theReconnectAfterARefreshCarriesTheNewToken) {
  service.onPost("/api/v1/auth/refresh", [](const RecordedRequest&, FakeReply& reply) {
    reply.json(sessionBody("U-1", "access-2", "refresh-2"));
  });
  sse->onAuthRefresh = [auth = auth()] { return refreshThroughTheAccount(auth); };
  statuses = {401};
  sse->connect();
  ASSERT_TRUE(reaches(State::connected));
  const std::vector<RecordedRequest> sent = streamRequests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].headers.get("Authorization"), "Bearer access-1");
  EXPECT_EQ(sent[1].headers.get("Authorization"), "Bearer access-2");
}

TEST_F(SSEServiceTest, signingOutClosesTheStreamAndTheNextSignInStartsWithoutAResumeId) {
  recordStates();
  connectAndWait();
  pushAndWait("event: heartbeat\nid: 41\ndata: {}\n\n");
  ASSERT_EQ(sse->lastEventId(), "41");

  runUntilDone(auth()->logout());
  EXPECT_EQ(sse->state(), State::disconnected);
  EXPECT_EQ(sse->lastEventId(), std::nullopt);
  ASSERT_TRUE(runMainLoopUntil([&] { return !stream().open(); })) << "the stream stayed open";
  sse->connect();
  EXPECT_EQ(sse->state(), State::disconnected) << "connected while signed out";
  clock.advance(2min);
  testing::drainMainLoop();
  EXPECT_EQ(streamRequests().size(), 1u);

  signIn();
  connectAndWait();
  const std::vector<RecordedRequest> sent = streamRequests();
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& [name, value] : sent[1].query) EXPECT_NE(name, "last_event_id");
}

TEST_F(SSEServiceTest, disconnectingWhileTheResponseIsAwaitedEndsTheAttemptQuietly) {
  service.onGet(kStreamPath, [](const RecordedRequest&, FakeReply& reply) { reply.json({}).delay(100ms); });
  recordStates();
  sse->connect();
  ASSERT_TRUE(runMainLoopUntil([&] { return !streamRequests().empty(); }));
  sse->disconnect();
  testing::drainMainLoop();
  EXPECT_EQ(clock.pendingTimers(), 0u) << "the head's time limit outlived the attempt";
  // Long enough for the late answer to have arrived, had the request not been aborted.
  (void)runMainLoopUntil([] { return false; }, 300ms);
  EXPECT_EQ(states, (std::vector<State>{State::connecting, State::disconnected}));
  EXPECT_EQ(log.count("SSE error"), 0);
  EXPECT_EQ(log.count("SSE connection error"), 0);
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(SSEServiceTest, withoutATokenTheClientStaysDownAndTheHealthTickerTriesAgain) {
  recordStates();
  // The token goes while the session stays signed in: the stream finds none to send.
  ASSERT_TRUE(runUntilDone(wired.container.read(authTokensProvider)->clearSecureAuthFields()));
  sse->connect();
  ASSERT_TRUE(reaches(State::disconnected));
  EXPECT_TRUE(streamRequests().empty());
  EXPECT_EQ(states, (std::vector<State>{State::connecting, State::disconnected}));
  runUntilDone(wired.keyring->write("auth_token", "access-1"));
  clock.advance(30s);
  ASSERT_TRUE(reaches(State::connected));
  EXPECT_EQ(streamRequests().size(), 1u);
}

// A second client of the stream on the same session, opened at `baseUrl`.
std::unique_ptr<SSEService> streamAt(testing::AuthTestContainer& wired, std::string baseUrl) {
  return std::make_unique<SSEService>(
      SSEServiceContext{.tokens = *wired.container.read(authTokensProvider),
                        .deviceIds = *wired.deviceIds,
                        .presence = *wired.container.read(sessionPresenceProvider),
                        .events = wired.container,
                        .baseUrl = std::move(baseUrl)});
}

// The REST client's rule: the bare origin and the origin with "/api/v1" open the same stream.
TEST_F(SSEServiceTest, theStreamOpensUnderTheApiRoutesHoweverTheOriginIsConfigured) {
  for (const std::string& configured : {service.baseUrl(), service.baseUrl() + "/",
                                        service.baseUrl() + "/api/v1", service.baseUrl() + "/api/v1/"}) {
    SCOPED_TRACE(configured);
    const std::size_t before = streamRequests().size();
    std::unique_ptr<SSEService> other = streamAt(wired, configured);
    other->connect();
    ASSERT_TRUE(runMainLoopUntil([&] { return other->state() == State::connected; }));
    EXPECT_EQ(streamRequests().size(), before + 1);
    other->disconnect();
  }
}

// Plain http to a host that is not loopback (127.0.0.2 is not, for the guard) is refused before anything
// is sent: however often the stream tries, the token never reaches it.
TEST_F(SSEServiceTest, aRefusedOriginGetsNothingFromTheStream) {
  testing::FakeService refused("127.0.0.2");
  std::unique_ptr<SSEService> other = streamAt(wired, refused.baseUrl() + "/api/v1");
  EXPECT_EQ(log.count("The service address was refused; no request will be sent"), 1);
  other->connect();
  for (int second = 0; second < 120; ++second) {
    clock.advance(1s);
    testing::drainMainLoop();
  }
  (void)runMainLoopUntil([] { return false; }, 100ms);
  EXPECT_NE(other->state(), State::connected);
  EXPECT_GE(log.count("The service address was refused: "), 1) << "the stream never tried";
  EXPECT_TRUE(refused.requests().empty())
      << refused.requests().size() << " requests reached a refused origin";
  other->disconnect();
}

// A flood of events never starves the main loop: a redraw that every event asks for (at GTK's redraw
// priority, below the sockets' default one) still runs every few events, counted in frames, not time.
TEST_F(SSEServiceTest, aFloodOfEventsLeavesTurnsToTheMainLoop) {
  constexpr int kEvents = 3000;
  int dispatched = 0;
  int frames = 0;
  guint frameSource = 0;
  engine::Subscription heard =
      live::jobEvents.on<live::JobStatusChanged>(wired.container, [&](const live::JobStatusChanged&) {
        ++dispatched;
        if (frameSource != 0) return;
        frameSource = g_idle_add_full(
            G_PRIORITY_HIGH_IDLE + 20,
            [](gpointer data) -> gboolean {
              auto* state = static_cast<std::pair<int*, guint*>*>(data);
              ++*state->first;
              *state->second = 0;
              return G_SOURCE_REMOVE;
            },
            new std::pair<int*, guint*>(&frames, &frameSource),
            [](gpointer data) { delete static_cast<std::pair<int*, guint*>*>(data); });
      });
  connectAndWait();
  std::string flood;
  for (int i = 0; i < kEvents; ++i)
    flood += "event: job_status\ndata: {\"job_id\":\"J-" + std::to_string(i) + "\"}\n\n";
  stream().push(flood);
  ASSERT_TRUE(runMainLoopUntil([&] { return dispatched == kEvents; }));
  // Three lines an event: one turn of the loop for every kLinesPerTurn lines at the most.
  const int perTurn = static_cast<int>(SSEService::kLinesPerTurn) / 3 + 1;
  EXPECT_GE(frames, kEvents / perTurn - 1)
      << "the window drew " << frames << " frames for " << kEvents << " events";
  if (frameSource != 0) g_source_remove(frameSource);
}

}  // namespace
}  // namespace velmora
