// The call session's signalling and life cycle against the fake service and the real event stream on a fake
// clock, over a scripted WebRTC stack whose connection states the test drives: the set-up's requests, the
// phases of AI and phone calls, candidates held and applied by call id, the ICE grace period, the end of a
// call by event, budget stop and expiry, clean-up steps that hang and are retried, the hang-up's identity
// rule, bad signalling dropped without ending a call, and no SDP or candidate text in any log line.

#include "clientcore/core/calls/webrtc_call_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "engine/async/alive_token.h"
#include "engine/async/spawn.h"
#include "engine/async/wakeup.h"
#include "tests/clientcore/core/calls/scripted_webrtc_stack.h"
#include "tests/clientcore/core/events/sse_stream_fixture.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using engine::platform::IceCandidate;
using engine::platform::PeerConnectionState;
using nlohmann::json;
using testing::FakeReply;
using testing::FakeStream;
using testing::kSecret;
using testing::kServerCandidate;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;
using testing::ScriptedPeer;
using testing::ScriptedStack;
using testing::ScriptedStream;

// Gives only the budget part of a reply. Tests add "sdp" and "sdp_type" to make a full call
// answer, use it alone as the data of a budget event, or leave the description out on purpose to
// make set-up fail.
json budgetOf(const std::string& callId, int maxSeconds = 600) {
  return {{"call_id", callId},
          {"reservation_id", "res-" + callId},
          {"reserved_credits", 5},
          {"max_duration_seconds", maxSeconds},
          {"deadline", "2099-01-01T00:00:00Z"}};
}

// Puts the session between a recording service and a scripted stack that carries no media. A test
// sets what the service will say (`createAnswer`, `nextCallId`, `maxSeconds`, `iceServers`) before
// start(), then moves the call by peer().become(), event() or the fake clock. It reads the outcome
// from `posted`, `states` and `budgets`. The routes read those fields at each request, so changing
// one between calls is enough.
class WebRTCCallSession : public testing::SSEStreamTest {
 protected:
  WebRTCCallSession() {
    service.onGet("/api/v1/me/webrtc/ice-servers", [this](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"ice_servers", iceServers}});
    });
    service.onPost("/api/v1/me/webrtc/calls", [this](const RecordedRequest& request, FakeReply& reply) {
      created.push_back(request);
      // A value set by the test is sent just as it is, however malformed. Only null gives the good
      // answer built from `nextCallId` and `maxSeconds`.
      json answer = createAnswer;
      if (answer.is_null()) {
        answer = budgetOf(nextCallId, maxSeconds);
        answer["sdp"] = "v=0 service answer";
        answer["sdp_type"] = "answer";
        answer["call_id"] = nextCallId;
      }
      reply.json(answer);
    });
    for (const char* step : {"ice", "hangup", "dtmf", "answer"}) {
      // The lambda keeps `step` by value. It points to a string literal, so it stays valid long
      // after the loop has ended.
      service.onPost(std::string("/api/v1/me/webrtc/calls/:id/") + step,
                     [this, step](const RecordedRequest& request, FakeReply& reply) {
                       posted[step].push_back({request.params.at("id"), request.json()});
                       reply.json(json::object());
                     });
    }
    // The stream is connected before the session is made, so events pushed by a test have a way in
    // from the start.
    connectAndWait();
    calls =
        std::make_unique<WebRTCCallService>(wired.container.read(apiClientProvider), stack, wired.container);
    subscriptions.push_back(
        calls->stateStream().listen([this](const WebRTCCallState& s) { states.push_back(s); }));
    subscriptions.push_back(
        calls->budgetStream().listen([this](const std::optional<CallBudget>& b) { budgets.push_back(b); }));
  }
  ~WebRTCCallSession() override {
    // The session goes while the stack, the service and the recording fields still exist; drain()
    // then lets work it left on the main loop run before they are destroyed.
    calls.reset();
    drain();
  }

  struct Posted {
    std::string id;
    json body;
  };

  void drain() {
    // The condition is never true, so the loop runs for the whole 30 ms. Tests use this where they
    // must show that something did not happen and so have no event to wait for.
    runMainLoopUntil([] { return false; }, 30ms);
  }
  // The next connection gathers a local candidate before the call exists.
  std::string peerGathering() {
    // Returns the text as well, so that a test can compare it with what the session posts.
    stack->gather = "candidate:1 1 udp 2122 10.0.0.1 4000 typ host";
    return *stack->gather;
  }
  // The message of the FormatError or StateError that `body` throws, or "" when it throws none.
  static std::string formatOrStateError(const std::function<void()>& body) {
    // Any other exception type passes through and fails the test, so a wrong kind of error is not
    // mistaken for a wrong message.
    try {
      body();
    } catch (const FormatError& e) {
      return e.what();
    } catch (const StateError& e) {
      return e.what();
    }
    return "";
  }
  std::string start(const std::string& destination = "ai", std::optional<std::string> callerId = {}) {
    // Runs the main loop until set-up is over and returns the service's call id. Connecting comes
    // later, when the test moves the peer. A set-up error is thrown from here.
    return runUntilDone(calls->startCall(std::move(callerId), destination));
  }
  // The newest connection, so after a second start() it means the second call's. At least one call
  // must have got as far as making a connection, since back() on an empty list is undefined; the
  // same holds for microphone().
  ScriptedPeer& peer() { return *stack->peers.back(); }
  ScriptedStream& microphone() { return *stack->streams.back(); }
  void event(const std::string& name, const json& data) { pushEventAndWait(name, data); }
  std::size_t hangups(const std::string& id) {
    std::size_t n = 0;
    // Each comparison adds 0 or 1. When nothing was hung up yet, the lookup makes an empty list
    // and the count is 0.
    for (const auto& p : posted["hangup"]) n += p.id == id;
    return n;
  }
  void noSecretsLogged() {
    // Looks for four marks: the password planted in the descriptions, the server's candidate, the
    // tail of a local candidate and the first line of any SDP. It covers the log so far, so it
    // belongs at the end of a test.
    for (const auto& line : log.lines) {
      EXPECT_EQ(line.find("SECRETPWD"), std::string::npos) << line;
      EXPECT_EQ(line.find(kServerCandidate), std::string::npos) << line;
      EXPECT_EQ(line.find("typ host"), std::string::npos) << line;
      EXPECT_EQ(line.find("v=0"), std::string::npos) << line;
    }
  }

  // Shared with the session: the test drives the same stack object that the session makes its
  // connections from.
  std::shared_ptr<ScriptedStack> stack = std::make_shared<ScriptedStack>();
  std::unique_ptr<WebRTCCallService> calls;
  json iceServers = json::array({{{"urls", json::array({"stun:127.0.0.1:3478"})}}});
  json createAnswer;  // null: a good answer for nextCallId
  std::string nextCallId = "call-1";
  int maxSeconds = 600;
  std::vector<RecordedRequest> created;
  // Keyed by the last part of the path: "ice", "hangup", "dtmf" or "answer". Requests that create
  // a call are kept apart in `created`.
  std::map<std::string, std::vector<Posted>> posted;
  std::vector<WebRTCCallState> states;
  std::vector<std::optional<CallBudget>> budgets;
  std::vector<engine::Subscription> subscriptions;
};

TEST_F(WebRTCCallSession, AnAICallIsSetUpAndConnectsWithItsConnection) {
  // A local candidate gathered before the call exists is held, then posted.
  const auto gathered = peerGathering();
  EXPECT_EQ(start("ai", "+15550001111"), "call-1");
  ASSERT_EQ(created.size(), 1u);
  const json body = created[0].json();
  EXPECT_EQ(body["sdp_type"], "offer");
  EXPECT_EQ(body["destination"], "ai");
  EXPECT_EQ(body["caller_id"], "+15550001111");
  // The posted offer does hold the password, which gives the log check at the end something to
  // find if the session ever logged a description.
  EXPECT_NE(body["sdp"].get<std::string>().find("SECRETPWD"), std::string::npos);
  EXPECT_FALSE(created[0].headers.get("Idempotency-Key").value_or("").empty());
  ASSERT_EQ(peer().config.iceServers.size(), 1u);
  EXPECT_EQ(peer().config.iceServers[0].urls, std::vector<std::string>{"stun:127.0.0.1:3478"});
  EXPECT_TRUE(peer().config.bundleMax);
  EXPECT_FALSE(peer().config.tcpCandidates);
  EXPECT_EQ(peer().remote, std::vector<std::string>{"answer"});
  ASSERT_TRUE(calls->currentCall());
  EXPECT_FALSE(calls->currentCall()->isPSTNCall());
  // Set-up can return before the held candidate has been posted, so the test waits. The post has
  // to carry "call-1", an id unknown when the candidate was gathered.
  ASSERT_TRUE(runMainLoopUntil([&] { return posted["ice"].size() == 1; }));
  EXPECT_EQ(posted["ice"][0].id, "call-1");
  EXPECT_EQ(posted["ice"][0].body["candidate"], gathered);
  EXPECT_EQ(posted["ice"][0].body["sdp_mid"], "0");
  EXPECT_EQ(posted["ice"][0].body["sdp_mline_index"], 0);
  ASSERT_TRUE(calls->currentBudget());
  EXPECT_EQ(calls->currentBudget()->callId(), "call-1");

  // An exact comparison: set-up gives one state and no more, and subscribing did not replay an
  // earlier one.
  EXPECT_EQ(states, std::vector<WebRTCCallState>{WebRTCCallState::connecting});
  peer().become(PeerConnectionState::connected);
  EXPECT_EQ(states.back(), WebRTCCallState::connected);
  // Levels are sampled from the connection's statistics.
  std::vector<AudioLevels> levels;
  auto heard = calls->audioLevelsStream().listen([&](const AudioLevels& l) { levels.push_back(l); });
  // One step of 50 ms on the fake clock is enough for a sample. The statistics are read
  // asynchronously, so the main loop has to turn before the level is there.
  clock.advance(50ms);
  ASSERT_TRUE(runMainLoopUntil([&] { return !levels.empty(); }));
  EXPECT_EQ(levels.back(), (AudioLevels{0.25, 0.5}));

  // A local candidate of the established call goes out at once.
  peer().candidates.emit(IceCandidate{"candidate:2 1 udp 1 10.0.0.2 5000 typ host", "0", 0});
  ASSERT_TRUE(runMainLoopUntil([&] { return posted["ice"].size() == 2; }));

  runUntilDone(calls->sendDTMF("12#"));
  ASSERT_EQ(posted["dtmf"].size(), 1u);
  EXPECT_EQ(posted["dtmf"][0].body, (json{{"digits", "12#"}}));
  // Muting switches the track off and on again but does not stop it, so the same microphone stream
  // is used after unmuting.
  calls->setMicrophoneMuted(true);
  EXPECT_FALSE(microphone().enabled);
  calls->setMicrophoneMuted(false);
  EXPECT_TRUE(microphone().enabled);

  runUntilDone(calls->hangup());
  EXPECT_EQ(states.back(), WebRTCCallState::disconnected);
  EXPECT_FALSE(calls->currentCall());
  EXPECT_TRUE(peer().closed);
  EXPECT_TRUE(microphone().stopped);
  EXPECT_TRUE(microphone().disposed);
  EXPECT_EQ(hangups("call-1"), 1u);
  ASSERT_TRUE(budgets.back());
  // A hang-up by the user still publishes a last budget, now with a stop reason. The levels below
  // fall back to zero, so a meter does not stay at the last sample.
  EXPECT_EQ(budgets.back()->stopReason(), "connection_closed");
  EXPECT_EQ(levels.back(), AudioLevels{});

  // The next call works, and the first one's events reach it no more.
  nextCallId = "call-2";
  EXPECT_EQ(start(), "call-2");
  // An end for "call-1" that arrives late must be matched by id, or it would end "call-2".
  event("call_ended", {{"call_session_id", "call-1"}});
  EXPECT_TRUE(calls->currentCall());
  noSecretsLogged();
}

// A receptionist test call is journaled before its set-up and marked sent just before the post, which carries
// the journal's request id as its Idempotency-Key; a set-up that fails first leaves the entry unsent, and
// without a signed-in account nothing is journaled or sent.
TEST_F(WebRTCCallSession, AReceptionistTestCallIsJournaledBeforeItIsSent) {
  auto store = std::make_shared<ReceptionistPreviewRecoveryStore>(
      std::make_shared<SQLiteRecordStorage>(
          "preview.db", SQLiteRecordStorage::Options{.directory = testing::makeTempDir("j")}),
      "http://127.0.0.1/api/v1");
  std::optional<std::string> user;
  calls->setPreviewJournal(
      {store, [&user]() -> engine::Task<std::optional<std::string>> { co_return user; }});
  EXPECT_EQ(
      formatOrStateError([&] { runUntilDone(calls->startCall(std::nullopt, "inbound_agent_test", "a1")); }),
      "A signed-in account is required.");
  EXPECT_TRUE(created.empty());

  user = "user_1";
  // Registering the path again takes the place of the fixture's route. Set-up asks for the ICE
  // servers before it posts the call, so an error here stops it between the journal entry and the
  // post.
  service.onGet("/api/v1/me/webrtc/ice-servers", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "down"}}, 500);
  });
  EXPECT_ANY_THROW(runUntilDone(calls->startCall(std::nullopt, "inbound_agent_test", "a1")));
  std::vector<ReceptionistPreviewReference> entries = runUntilDone(store->read("user_1"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FALSE(entries[0].attempted()) << "the set-up failed before the post";
  EXPECT_TRUE(created.empty());

  service.onGet("/api/v1/me/webrtc/ice-servers", [this](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"ice_servers", iceServers}});
  });
  EXPECT_EQ(runUntilDone(calls->startCall("+15550001111", "inbound_agent_test", "a1")), "call-1");
  entries = runUntilDone(store->read("user_1"));
  // The entry of the failed try stays, so there are two: the first unsent, the second the one just
  // posted.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[1].attempted());
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].headers.get("Idempotency-Key"), entries[1].requestId());
  EXPECT_EQ(created[0].json()["inbound_agent_id"], "a1");
  // A caller id was passed to startCall() above, but for a test call it must not reach the
  // service.
  EXPECT_FALSE(created[0].json().contains("caller_id"));
  runUntilDone(calls->hangup());
}

TEST_F(WebRTCCallSession, APhoneCallWaitsForTheServiceToSayItIsConnected) {
  start("+15557654321");
  ASSERT_TRUE(calls->currentCall()->isPSTNCall());
  // For an AI call this state alone would mean connected. For a phone number it says only that the
  // media path to the service is up, while the far end may not even be ringing.
  peer().become(PeerConnectionState::connected);
  EXPECT_EQ(states.back(), WebRTCCallState::connecting);
  event("call_ringing", {{"call_id", "call-1"}});
  EXPECT_EQ(states.back(), WebRTCCallState::ringing);
  event("call_connected", {{"call_id", "other-call"}});
  EXPECT_EQ(states.back(), WebRTCCallState::ringing);
  event("call_connected", {{"call_id", "call-1"}});
  EXPECT_EQ(states.back(), WebRTCCallState::connected);
  // An end that names the call only under "call_id" is not this slot's.
  event("call_ended", {{"call_id", "call-1"}});
  EXPECT_TRUE(calls->currentCall());
  event("call_ended", {{"call_session_id", "call-1"}});
  // The end arrives as an event and the clean-up runs on the main loop, so the test waits for the
  // call to go.
  ASSERT_TRUE(runMainLoopUntil([&] { return !calls->currentCall(); }));
  EXPECT_EQ(states.back(), WebRTCCallState::disconnected);
  EXPECT_TRUE(peer().closed);
}

TEST_F(WebRTCCallSession, ServerCandidatesAreAppliedByCallIdAndBadOnesDroppedWithoutEndingTheCall) {
  start();
  event("webrtc_ice",
        {{"call_id", "call-1"}, {"candidate", kServerCandidate}, {"sdp_mid", "0"}, {"sdp_mline_index", 0}});
  // One good candidate is applied first. The cases below then check that the number stays at 1,
  // which shows both that nothing bad was added and that the connection was in place to take it.
  EXPECT_EQ(peer().applied, std::vector<std::string>{kServerCandidate});
  struct Case {
    const char* name;
    json payload;
  };
  // The refused text holds the planted password, so an error message copied into the log would be
  // caught at the end. The huge index is a floating-point number in JSON; it and the negative one
  // must be turned down before they reach the stack.
  const Case bad[] = {
      {"another call's", {{"call_id", "call-7"}, {"candidate", kServerCandidate}}},
      {"no candidate", {{"call_id", "call-1"}, {"sdp_mid", "0"}}},
      {"a number for a candidate", {{"call_id", "call-1"}, {"candidate", 5}}},
      {"text the stack refuses", {{"call_id", "call-1"}, {"candidate", "garbage a=ice-pwd:SECRETPWD"}}},
      {"a huge m-line index",
       {{"call_id", "call-1"}, {"candidate", kServerCandidate}, {"sdp_mline_index", 1e9}}},
      {"a negative m-line index",
       {{"call_id", "call-1"}, {"candidate", kServerCandidate}, {"sdp_mline_index", -1}}},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    event("webrtc_ice", c.payload);
    EXPECT_EQ(peer().applied.size(), 1u);
    EXPECT_TRUE(calls->currentCall());
  }
  // A lower bound: at least four of the six cases have to leave this line.
  EXPECT_GE(log.count("WebRTC dropped a server ICE candidate"), 4);
  EXPECT_NE(states.back(), WebRTCCallState::disconnected);
  noSecretsLogged();
}

TEST_F(WebRTCCallSession, AFloodOfCandidatesDuringSetUpHoldsABoundedNumber) {
  // The service answers the set-up only after the flood came.
  std::shared_ptr<testing::FakeStream> held;
  // Keeps the reply open in `held`, so the session stays in set-up with no call id until the test
  // sends the answer.
  service.onPost("/api/v1/me/webrtc/calls", [&](const RecordedRequest& request, FakeReply& reply) {
    created.push_back(request);
    held = reply.stream("application/json");
  });
  std::optional<std::string> started;
  engine::AliveToken alive;
  // The lambda takes its arguments as parameters and captures nothing. The closure is a temporary
  // that is gone when this statement ends, while the coroutine is still suspended; captures would
  // be destroyed with it, whereas parameters live in the coroutine's frame.
  engine::spawn(
      [](WebRTCCallService& service, std::optional<std::string>& id) -> engine::Task<void> {
        id = co_await service.startCall(std::nullopt, "ai");
      }(*calls, started),
      alive, "call set-up");
  ASSERT_TRUE(runMainLoopUntil([&] { return held != nullptr; }));
  std::string flood;
  for (int i = 0; i < 500; ++i) {
    // Each candidate is one event in stream format: a name line, a data line and a blank line to
    // end it. All 500 go out in a single push.
    flood +=
        "event: webrtc_ice\ndata: " +
        json{{"call_id", "call-1"}, {"candidate", kServerCandidate}, {"sdp_mid", "0"}, {"sdp_mline_index", 0}}
            .dump() +
        "\n\n";
  }
  // Waits until all 500 events have been seen, so the answer below cannot overtake any of them.
  pushAndWait(flood, 500);
  json answer = budgetOf("call-1");
  answer["sdp"] = "v=0 service answer";
  answer["sdp_type"] = "answer";
  held->push(answer.dump());
  held->end();
  ASSERT_TRUE(runMainLoopUntil([&] { return started.has_value(); }));
  // Exactly the limit is applied once the id is known, and the overflow is logged once, not once
  // for each dropped candidate.
  EXPECT_EQ(peer().applied.size(), WebRTCCallService::kMaxSetupCandidates);
  EXPECT_EQ(log.count("WebRTC dropped server ICE candidates past the most held during set-up"), 1);
}

TEST_F(WebRTCCallSession, ABriefDisconnectEndsTheCallOnlyAfterTheGracePeriod) {
  start();
  peer().become(PeerConnectionState::connected);
  peer().become(PeerConnectionState::disconnected);
  // One millisecond short of the five-second grace period. The state still reads connected, so a
  // brief drop is not shown to the user.
  clock.advance(4999ms);
  EXPECT_TRUE(calls->currentCall());
  EXPECT_EQ(states.back(), WebRTCCallState::connected);
  peer().become(PeerConnectionState::connected);
  // Twice the grace period: a timer left running after the recovery would end the call here.
  clock.advance(10s);
  EXPECT_TRUE(calls->currentCall()) << "a connection that recovered was ended";
  EXPECT_EQ(log.count("WebRTC connection recovered"), 1);

  peer().become(PeerConnectionState::disconnected);
  // The second drop gets a full period of its own, and the call ends at its fifth second.
  clock.advance(5s);
  ASSERT_TRUE(runMainLoopUntil([&] { return !calls->currentCall(); }));
  EXPECT_EQ(states.back(), WebRTCCallState::disconnected);
  EXPECT_TRUE(peer().closed);

  // Failed and closed end a call at once.
  for (const auto end : {PeerConnectionState::failed, PeerConnectionState::closed}) {
    SCOPED_TRACE(engine::platform::stateName(end));
    nextCallId = std::string("call-") + engine::platform::stateName(end);
    start();
    peer().become(PeerConnectionState::connected);
    // The clock is not advanced after this, so an end that waited for the grace period would never
    // come.
    peer().become(end);
    ASSERT_TRUE(runMainLoopUntil([&] { return !calls->currentCall(); }));
  }
}

TEST_F(WebRTCCallSession, AHangingCleanUpStepIsRetriedAndBlocksCallsUntilItSucceeds) {
  stack->hangNextStop = true;
  start();
  // Kept by shared pointer because microphone() will mean another stream once the next call
  // starts, and this one has to be released later.
  auto first = stack->streams.back();
  bool done = false;
  // Spawned and not awaited in place: the stop hangs until the fake clock moves, and only the test
  // can move it.
  engine::spawn([](WebRTCCallService& c, bool& d) -> engine::Task<void> {
    co_await c.hangup();
    d = true;
  }(*calls, done));
  drain();
  EXPECT_FALSE(done);
  clock.advance(3s);  // the bound of one step
  ASSERT_TRUE(runMainLoopUntil([&] { return done; }));
  // The step that timed out is kept for another try, while hangup() itself returns and the later
  // steps, such as closing the connection, have run.
  EXPECT_EQ(calls->pendingCleanupSteps(), 1u);
  EXPECT_TRUE(log.count("WebRTC stop track unconfirmed: TimeoutError"));
  EXPECT_TRUE(peer().closed) << "the steps after the hanging one did not run";
  EXPECT_EQ(formatOrStateError([&] { start(); }), "A call is already active or being created");

  first->hangStop = false;
  // There is no call left to hang up; this second hangup() tries the pending step again. With the
  // stop no longer hanging it succeeds, and the next start() is let through.
  runUntilDone(calls->hangup());
  EXPECT_EQ(calls->pendingCleanupSteps(), 0u);
  EXPECT_TRUE(first->stopped);
  nextCallId = "call-2";
  EXPECT_EQ(start(), "call-2");
}

TEST_F(WebRTCCallSession, AFailedSetUpHangsUpOnlyAnIdentityTheServiceMayBeSent) {
  struct Case {
    std::string id;
    bool posted;
  };
  // The ids try the rule at its edges: 256 characters pass and 257 do not; colon, dot, underscore
  // and hyphen pass, while a space or a slash does not. The id goes into the request's path, where
  // a slash would change the route.
  const Case cases[] = {
      {"call-9", true},
      {"call:9.a_b-c", true},
      {std::string(256, 'c'), true},
      {std::string(257, 'c'), false},
      {"call 9", false},
      {"call/9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The service has already made the call when its answer proves unusable, so the session must
    // hang it up there as well as clean up its own side.
    createAnswer = {{"call_id", c.id}, {"sdp", "v=0"}, {"sdp_type", "answer"}};  // no budget
    EXPECT_EQ(formatOrStateError([&] { start(); }), "Missing server call budget");
    // The hang-up may still be on its way when the error is thrown. The wait also gives a post
    // that must not be sent time to show itself.
    drain();
    EXPECT_EQ(hangups(c.id), c.posted ? 1u : 0u);
    EXPECT_EQ(states.back(), WebRTCCallState::disconnected);
    EXPECT_FALSE(calls->isStartingCall());
    EXPECT_FALSE(calls->currentCall());
  }
  // An answer without the service's description fails the set-up too, and lets go of the media.
  createAnswer = budgetOf("call-5");
  EXPECT_EQ(formatOrStateError([&] { start(); }), "The call answer has no session description");
  drain();
  EXPECT_EQ(hangups("call-5"), 1u);
  EXPECT_TRUE(stack->streams.back()->disposed);
  EXPECT_TRUE(peer().closed);
}

TEST_F(WebRTCCallSession, TheBudgetStopsOrExpiresTheCall) {
  maxSeconds = 60;
  start();
  peer().become(PeerConnectionState::connected);
  // A warning for this very call has to leave it running; only a stop or the expiry ends it.
  json warning = budgetOf("call-1", 60);
  event("budget_warning", warning);
  EXPECT_TRUE(calls->currentCall());
  event("budget_stopped", {{"call_id", "other"}, {"stop_reason", "insufficient_funds"}});
  EXPECT_TRUE(calls->currentCall()) << "another call's budget event ended this call";
  // The service's heartbeats keep the stream from going stale while the fake minute passes.
  for (int i = 0; i < 5; ++i) {
    clock.advance(10s);
    event("heartbeat", json::object());
  }
  clock.advance(9s);
  EXPECT_TRUE(calls->currentCall());
  clock.advance(1s);
  // The expiry is noticed by the session, not told by the service, so the service has to be sent a
  // hang-up too. The budget stays readable afterwards with its stop reason.
  ASSERT_TRUE(runMainLoopUntil([&] { return !calls->currentCall() && hangups("call-1") == 1; }));
  EXPECT_EQ(calls->currentBudget()->stopReason(), "budget_expired");
  EXPECT_EQ(states.back(), WebRTCCallState::disconnected);

  nextCallId = "call-2";
  maxSeconds = 600;
  start();
  // The stop event carries the whole budget of the call plus the reason. It takes effect without
  // any move of the clock, long before the 600 seconds are up.
  json stop = budgetOf("call-2");
  stop["stop_reason"] = "insufficient_funds";
  event("budget_stopped", stop);
  ASSERT_TRUE(runMainLoopUntil([&] { return !calls->currentCall(); }));
  EXPECT_EQ(calls->currentBudget()->stopReason(), "insufficient_funds");
  EXPECT_EQ(states.back(), WebRTCCallState::disconnected);
}

TEST_F(WebRTCCallSession, AnIncomingCallIsAnsweredWithTheRingsOffer) {
  service.onGet("/api/v1/me/webrtc/calls/:id/offer", [](const RecordedRequest&, FakeReply& reply) {
    json offer = budgetOf("ring-1");
    offer["sdp_type"] = "offer";
    offer["sdp"] = "v=0";
    reply.json(offer);
  });
  const auto gathered = peerGathering();
  // The description is passed in directly, with the planted password for the log check, and the
  // list of ICE servers is empty. No budget is passed, so the one checked at the end has to come
  // from the offer route.
  runUntilDone(calls->answerIncomingCall("ring-1", json::array(), std::string("v=0 offer ") + kSecret));
  ASSERT_TRUE(calls->currentCall());
  EXPECT_EQ(calls->currentCall()->destination, "");
  // The roles are reversed here: the remote side's description is the offer, and the session posts
  // the answer.
  EXPECT_EQ(peer().remote, std::vector<std::string>{"offer"});
  ASSERT_EQ(posted["answer"].size(), 1u);
  EXPECT_EQ(posted["answer"][0].id, "ring-1");
  EXPECT_EQ(posted["answer"][0].body["sdp_type"], "answer");
  // No ICE servers from the ring: the configured public STUN server.
  ASSERT_EQ(peer().config.iceServers.size(), 1u);
  EXPECT_EQ(peer().config.iceServers[0].urls,
            std::vector<std::string>{WebRTCCallServiceOptions{}.fallbackStunUrl});
  // As with an outgoing call, the candidate gathered early is posted under the call's id, here
  // "ring-1".
  ASSERT_TRUE(runMainLoopUntil([&] { return posted["ice"].size() == 1; }));
  EXPECT_EQ(posted["ice"][0].body["candidate"], gathered);
  EXPECT_EQ(calls->currentBudget()->callId(), "ring-1");
  noSecretsLogged();
}

}  // namespace
}  // namespace velmora
