// The softphone against the fake service and the real event stream on a fake clock, over the scripted WebRTC
// stack: registration and its health check, outgoing calls with tones and hang-up, incoming rings answered,
// declined and timed out (their hang-ups retried), call waiting, recording (automatic and manual, the
// fallback indicator, the meeting recorder's busy resume, a late answer overtaken by a newer request), the
// speaker per call type, call events and candidates acting only on the call they name, malformed events
// dropped without ending a call, and fifty calls in a row.

#include "clientcore/core/calls/voip_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/caller_id_preferences.h"
#include "clientcore/core/calls/receptionist_preview_recovery_store.h"
#include "clientcore/core/calls/voip_state_provider.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "tests/clientcore/core/calls/scripted_webrtc_stack.h"
#include "tests/clientcore/core/events/sse_stream_fixture.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;
using testing::ScriptedPeer;
using testing::ScriptedStack;
using Status = VoIPCallStatus;

json budgetOf(const std::string& callId) {
  return {{"call_id", callId},
          {"reservation_id", "res-" + callId},
          {"reserved_credits", 5},
          {"max_duration_seconds", 600},
          {"deadline", "2099-01-01T00:00:00Z"}};
}

json offerOf(const std::string& callId, const std::string& caller = "+14155550123",
             std::optional<std::string> bridge = std::nullopt) {
  json offer = budgetOf(callId);
  offer["sdp"] = "v=0 incoming offer a=ice-pwd:SECRETPWD";
  offer["sdp_type"] = "offer";
  offer["caller_number"] = caller;
  offer["caller_name"] = "";
  offer["ice_servers"] = json::array({{{"urls", "stun:127.0.0.1:3478"}}});
  if (bridge) offer["bridge_id"] = *bridge;
  return offer;
}

class Softphone : public testing::SSEStreamTest {
 protected:
  Softphone() {
    service.onPut("/api/v1/me/device", [this](const RecordedRequest& request, FakeReply& reply) {
      registrations.push_back(request.json());
      if (failRegistrations > 0) {
        --failRegistrations;
        reply.json({{"code", "unavailable"}}, 503);
        return;
      }
      reply.json({{"ok", true}});
    });
    service.onGet("/api/v1/me/webrtc/ice-servers", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"ice_servers", json::array({{{"urls", json::array({"stun:127.0.0.1:3478"})}}})}});
    });
    service.onPost("/api/v1/me/webrtc/calls", [this](const RecordedRequest& request, FakeReply& reply) {
      created.push_back(request.json());
      createdKeys.push_back(request.headers.get("Idempotency-Key").value_or(""));
      const std::string id = "call-" + std::to_string(created.size());
      json answer = budgetOf(id);
      answer["sdp"] = "v=0 service answer";
      answer["sdp_type"] = "answer";
      reply.json(answer);
    });
    service.onGet("/api/v1/me/webrtc/calls/:id/offer",
                  [this](const RecordedRequest& request, FakeReply& reply) {
                    const auto found = offers.find(request.params.at("id"));
                    if (found == offers.end()) {
                      reply.json({{"code", "not_found"}}, 404);
                      return;
                    }
                    reply.json(found->second);
                  });
    for (const char* step : {"ice", "dtmf", "answer"}) {
      service.onPost(std::string("/api/v1/me/webrtc/calls/:id/") + step,
                     [this, step](const RecordedRequest& request, FakeReply& reply) {
                       posted[step].push_back(request.params.at("id"));
                       if (std::string(step) == "dtmf") digits += request.json()["digits"].get<std::string>();
                       reply.json(json::object());
                     });
    }
    service.onPost("/api/v1/me/webrtc/calls/:id/hangup",
                   [this](const RecordedRequest& request, FakeReply& reply) {
                     posted["hangup"].push_back(request.params.at("id"));
                     if (failHangups > 0) {
                       --failHangups;
                       reply.json({{"code", "unavailable"}}, 503);
                       return;
                     }
                     reply.json(json::object());
                   });
    for (const char* path :
         {"/api/v1/call/record", "/api/v1/call/record-pause", "/api/v1/call/record-stop"}) {
      service.onPost(path, [this, path](const RecordedRequest& request, FakeReply& reply) {
        recordingRequests.push_back({path, request.json()["callSid"].get<std::string>()});
        recordingRequestTimes.push_back(engine::Clock::current().now());
        json answer = recordingAnswers.count(path) ? recordingAnswers[path] : json{{"status", "pending"}};
        if (!recordingQueue[path].empty()) {
          answer = recordingQueue[path].front();
          recordingQueue[path].pop_front();
        }
        if (answer.contains("http")) {
          reply.json(answer.value("body", json{{"code", "failed"}}), answer["http"].get<int>());
          return;
        }
        if (answer.value("held", false)) {
          heldRecordingAnswer = {reply.stream("application/json"), answer["body"]};
          return;
        }
        reply.json(answer);
      });
    }
    connectAndWait();
    calls =
        std::make_shared<WebRTCCallService>(wired.container.read(apiClientProvider), stack, wired.container);
    VoIPServiceOptions options;
    options.ringHangupDelay = 1s;
    voip = std::make_shared<VoIPService>(wired.container, wired.container.read(apiClientProvider), calls,
                                         options);
    hooks.showRingAlert = [this](const IncomingRingAlert& alert) {
      alerts.push_back(alert.callId);
      alertBodies.push_back(alert.body);
    };
    hooks.dismissRingAlert = [this](const std::string& callId) { dismissed.push_back(callId); };
    hooks.showWaitingBanner = [this](const SecondaryIncomingCall& ring) { banners.push_back(ring.callId); };
    voip->setHooks(hooks);
    dispatchCallEvents();
  }
  ~Softphone() override {
    voip.reset();
    calls.reset();
    runMainLoopUntil([] { return false; }, 30ms);
  }

  // The shell's dispatch: every call event to its entry point.
  void dispatchCallEvents() {
    auto& c = wired.container;
    watch.push_back(
        live::callEvents.on<live::WebRTCOffer>(c, [this](const auto& e) { voip->onWebRTCOffer(e); }));
    watch.push_back(live::callEvents.on<live::WebRTCIce>(c, [this](const auto& e) { voip->onWebRTCIce(e); }));
    watch.push_back(
        live::callEvents.on<live::CallRinging>(c, [this](const auto& e) { voip->onCallRinging(e); }));
    watch.push_back(live::callEvents.on<live::CallAnswered>(
        c, [this](const auto& e) { voip->onCallAnswered(e, deviceId()); }));
    watch.push_back(live::callEvents.on<live::CallDeclined>(
        c, [this](const auto& e) { voip->onCallDeclined(e, deviceId()); }));
    watch.push_back(live::callEvents.on<live::CallEnded>(c, [this](const auto& e) { voip->onCallEnded(e); }));
    watch.push_back(live::callEvents.on<live::RecordingStarted>(
        c, [this](const auto& e) { voip->onRecordingStarted(e); }));
    watch.push_back(live::callEvents.on<live::RecordingStopped>(
        c, [this](const auto& e) { voip->onRecordingStopped(e); }));
    watch.push_back(live::callEvents.on<live::RecordingUnavailable>(
        c, [this](const auto& e) { voip->onRecordingUnavailable(e); }));
  }

  VoIPState state() { return voip->state(); }
  ScriptedPeer& peer() { return *stack->peers.back(); }
  void event(const std::string& name, const json& data) { pushEventAndWait(name, data); }
  // Runs the loop with the fake clock moving.
  bool spin(const std::function<bool()>& done, std::chrono::milliseconds step = 50ms) {
    for (int i = 0; i < 400; ++i) {
      if (runMainLoopUntil(done, 25ms)) return true;
      clock.advance(step);
    }
    return false;
  }
  void settle() {
    for (int i = 0; i < 5; ++i) runMainLoopUntil([] { return false; }, 5ms);
  }
  std::size_t count(const std::string& step, const std::string& id) {
    std::size_t n = 0;
    for (const auto& p : posted[step]) n += p == id;
    return n;
  }
  void registerNow() { ASSERT_TRUE(runUntilDone(voip->registerDevice())); }
  // An AI call placed and connected; its call id.
  std::string connectedAICall() {
    runUntilDone(voip->makeCall("ai"));
    EXPECT_TRUE(state().activeCallId);
    peer().become(engine::platform::PeerConnectionState::connected);
    EXPECT_TRUE(spin([&] { return state().status == Status::connected; }));
    return state().activeCallId.value_or("");
  }
  // An incoming ring pushed through the event stream.
  void ring(const std::string& callId, std::optional<std::string> bridge = std::nullopt) {
    offers[callId] = offerOf(callId, "+14155550123", bridge);
    event("webrtc_offer", offers[callId]);
  }
  void noSecretsLogged() {
    for (const auto& line : log.lines) {
      EXPECT_EQ(line.find("SECRETPWD"), std::string::npos) << line;
      EXPECT_EQ(line.find("typ host"), std::string::npos) << line;
    }
  }

  std::shared_ptr<ScriptedStack> stack = std::make_shared<ScriptedStack>();
  std::shared_ptr<WebRTCCallService> calls;
  std::shared_ptr<VoIPService> voip;
  VoIPServiceHooks hooks;
  std::vector<engine::Subscription> watch;
  std::vector<json> registrations;
  int failRegistrations = 0;
  int failHangups = 0;
  std::vector<json> created;
  std::vector<std::string> createdKeys;
  std::map<std::string, json> offers;
  std::map<std::string, std::vector<std::string>> posted;
  std::string digits;
  std::vector<std::pair<std::string, std::string>> recordingRequests;
  std::map<std::string, json> recordingAnswers;
  // Answers given once each, in order, before recordingAnswers.
  std::map<std::string, std::deque<json>> recordingQueue;
  std::vector<engine::Clock::TimePoint> recordingRequestTimes;
  // An answer {"held": true, "body": ...} is sent only when the test releases it.
  struct HeldAnswer {
    std::shared_ptr<testing::FakeStream> stream;
    json body;
    void release() {
      stream->push(body.dump());
      stream->end();
    }
  };
  std::optional<HeldAnswer> heldRecordingAnswer;
  std::vector<std::string> alerts;
  std::vector<std::string> alertBodies;
  std::vector<std::string> dismissed;
  std::vector<std::string> banners;
};

// ---------------------------------------------------------------------------------------------------------
// Registration.

TEST_F(Softphone, RegistrationSendsTheDeviceAndTakesTheStoredCallerId) {
  struct Case {
    std::optional<std::string> preferred;
    std::optional<std::string> sip;
    std::string callerId;
  };
  const std::vector<Case> cases = {
      {"(415) 555-0100", std::nullopt, "+4155550100"},   // ten digits: E.164
      {"555-0100", std::nullopt, "555-0100"},            // too few digits: as stored
      {"sip:ann", std::nullopt, "sip:ann"},              // letters: as stored
      {std::nullopt, "1 415 555 0199", "+14155550199"},  // the SIP number without a preferred one
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preferred.value_or(c.sip.value_or("none")));
    wired.preferences->remove(kPreferredCallerIdKey);
    wired.preferences->remove("sipNumber");
    if (c.preferred) wired.preferences->setString(kPreferredCallerIdKey, *c.preferred);
    if (c.sip) wired.preferences->setString("sipNumber", *c.sip);
    voip = std::make_shared<VoIPService>(wired.container, wired.container.read(apiClientProvider), calls);
    registerNow();
    EXPECT_EQ(state().currentCallerId, c.callerId);
  }
  ASSERT_EQ(registrations.size(), cases.size());
  const json& body = registrations.back();
  EXPECT_EQ(body["device_id"], deviceId());
  EXPECT_EQ(body["platform"], "linux");
  EXPECT_EQ(body["push_env"], "production");
  EXPECT_EQ(body["app_locale_rule"], "ui");
  EXPECT_FALSE(body["app_locale"].get<std::string>().empty());
  EXPECT_EQ(wired.preferences->getBool("device_registered"), true);
  // Registered once: a second registration sends nothing.
  registerNow();
  EXPECT_EQ(registrations.size(), cases.size());
}

// While unregistered, the start and every health tick (60 s) lead to one registration attempt 2 s later: a
// refused device is asked again a tick later, never in a burst; once registered the ticks send nothing.
TEST_F(Softphone, EachHealthTickWhileUnregisteredMakesOneRegistrationAttemptTwoSecondsLater) {
  failRegistrations = 2;
  const auto attempts = [&](std::size_t n) {
    return runMainLoopUntil([&] { return registrations.size() >= n; }, 2s) && registrations.size() == n;
  };
  const auto refusals = [&](std::size_t n) {
    return runMainLoopUntil(
        [&] { return static_cast<std::size_t>(log.count("Reconnect attempt 1 failed")) == n; }, 2s);
  };
  voip->start();
  settle();
  clock.advance(1900ms);
  settle();
  EXPECT_TRUE(registrations.empty()) << "nothing before the wait";
  clock.advance(100ms);
  EXPECT_TRUE(attempts(1));
  EXPECT_TRUE(refusals(1));
  clock.advance(55s);  // 57 s
  settle();
  EXPECT_EQ(registrations.size(), 1u) << "no second attempt within the tick";
  // The tick at 60 s, its attempt at 62 s; the tick at 120 s, its attempt at 122 s.
  clock.advance(4s);
  settle();
  EXPECT_EQ(registrations.size(), 1u) << "the attempt waits 2 s after the tick";
  clock.advance(1500ms);
  EXPECT_TRUE(attempts(2));
  EXPECT_TRUE(refusals(2)) << "the count starts over at every tick";
  clock.advance(58s);
  settle();
  EXPECT_EQ(registrations.size(), 2u);
  clock.advance(2s);
  EXPECT_TRUE(attempts(3));
  EXPECT_TRUE(runMainLoopUntil([&] { return voip->isConnected(); }, 2s));
  clock.advance(130s);
  settle();
  EXPECT_EQ(registrations.size(), 3u) << "registered: the ticks send nothing";
  voip->stop();
}

// ---------------------------------------------------------------------------------------------------------
// Outgoing calls.

TEST_F(Softphone, AnAICallConnectsSendsTonesHangsUpAndASecondCallWorks) {
  std::vector<Status> seen;
  watch.push_back(
      wired.container.listen(voipStateProvider, [&](const std::optional<VoIPState>&, const VoIPState& s) {
        if (seen.empty() || seen.back() != s.status) seen.push_back(s.status);
      }));
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("call " + std::to_string(round));
    seen.clear();
    const std::string id = connectedAICall();
    EXPECT_EQ(id, "call-" + std::to_string(round));
    EXPECT_EQ(created.back()["destination"], "ai");
    EXPECT_TRUE(state().isAIOrRecordingCall);
    EXPECT_EQ(state().callDisplayName, "AI assistant");
    EXPECT_TRUE(state().callStartTime);
    runUntilDone(voip->sendDTMF("1#"));
    voip->toggleMute();
    EXPECT_TRUE(state().isMuted);
    runUntilDone(voip->hangup());
    EXPECT_EQ(count("hangup", id), 1u);
    EXPECT_EQ(state().status, Status::disconnected);
    EXPECT_FALSE(state().activeCallId);
    EXPECT_FALSE(calls->currentCall());
    EXPECT_EQ(seen, (std::vector<Status>{Status::connecting, Status::connected, Status::disconnected}));
  }
  EXPECT_EQ(digits, "1#1#");
  EXPECT_EQ(registrations.size(), 1u) << "the first call registers the device, the second does not";
  noSecretsLogged();
}

// The in-call screen's End: the call layer removes the screen as soon as the state says disconnected, which
// happens inside the hang-up; the service still hears of it, once, and the next call starts.
TEST_F(Softphone, AHangUpAskedByAScreenThatGoesAtOnceStillReachesTheService) {
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("call " + std::to_string(round));
    const std::string id = connectedAICall();
    auto screen = std::make_unique<engine::AliveToken>();
    engine::spawn(voip->hangup(), *screen, "the End button");
    EXPECT_EQ(state().status, Status::disconnected);
    screen.reset();
    EXPECT_TRUE(spin([&] { return count("hangup", id) == 1; }));
    settle();
    EXPECT_EQ(count("hangup", id), 1u);
    EXPECT_FALSE(calls->currentCall());
  }
}

// A call started from a screen that goes before the start has ended (the first-use guide, replaced as the
// call screen covers the window): the start is the service's, the call is placed and can be ended.
TEST_F(Softphone, ACallStartedByAScreenThatGoesAtOnceIsStillPlaced) {
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("call " + std::to_string(round));
    const std::size_t before = created.size();
    auto screen = std::make_unique<engine::AliveToken>();
    engine::spawn(voip->makeCall("ai"), *screen, "the guide's AI row");
    screen.reset();
    ASSERT_TRUE(spin([&] { return state().activeCallId.has_value(); })) << "the start was dropped";
    EXPECT_EQ(created.size(), before + 1);
    peer().become(engine::platform::PeerConnectionState::connected);
    EXPECT_TRUE(spin([&] { return state().status == Status::connected; }));
    const std::string id = state().activeCallId.value_or("");
    runUntilDone(voip->hangup());
    EXPECT_EQ(count("hangup", id), 1u);
    EXPECT_EQ(state().status, Status::disconnected);
  }
}

// The receptionist's test call is journaled by the WebRTC layer that posts it: on record before anything is
// set up, marked sent before the post, which carries the record's request id.
TEST_F(Softphone, AReceptionistTestCallIsJournaledAndPostedUnderItsRecordsRequestId) {
  auto store = std::make_shared<ReceptionistPreviewRecoveryStore>(
      std::make_shared<SQLiteRecordStorage>(
          "preview.db", SQLiteRecordStorage::Options{.directory = testing::makeTempDir("preview")}),
      "http://127.0.0.1/api/v1");
  calls->setPreviewJournal({store, []() -> engine::Task<std::optional<std::string>> { co_return "user_1"; }});
  MakeCallOptions options;
  options.inboundAgentId = "agent-7";
  options.surfaceStartupErrors = true;
  runUntilDone(voip->makeCall("inbound_agent_test", options));
  const std::vector<ReceptionistPreviewReference> entries = runUntilDone(store->read("user_1"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].attempted());
  ASSERT_FALSE(created.empty());
  EXPECT_EQ(created.back()["destination"], "inbound_agent_test");
  EXPECT_EQ(created.back()["inbound_agent_id"], "agent-7");
  EXPECT_EQ(createdKeys.back(), entries[0].requestId());
  EXPECT_EQ(state().callDisplayName, "Receptionist");
  runUntilDone(voip->hangup());
}

TEST_F(Softphone, ATelephoneCallWithoutAUsableCallerIdDoesNotStart) {
  service.onGet("/api/v1/me/numbers", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"user_id", "U-1"}, {"registered_numbers", json::array()}});
  });
  registerNow();
  runUntilDone(voip->makeCall("+14155550100"));
  EXPECT_EQ(state().status, Status::disconnected);
  EXPECT_TRUE(state().showNoCallerIdError);
  EXPECT_TRUE(created.empty());
  voip->clearNoCallerIdError();
  EXPECT_FALSE(state().showNoCallerIdError);
}

TEST_F(Softphone, TheServiceEndingTheCallResetsItButAnEndForAnotherCallDoesNot) {
  const std::string id = connectedAICall();
  event("call_ended", {{"call_id", "someone-else"}});
  settle();
  EXPECT_EQ(state().status, Status::connected);
  // Malformed events are logged and dropped; the call goes on.
  event("webrtc_ice", {{"call_id", id}, {"candidate", 42}});
  event("call_ringing", {{"call_id", json::array()}});
  settle();
  EXPECT_EQ(state().status, Status::connected);
  EXPECT_GE(log.count("webrtc_ice"), 1);
  event("call_ended", {{"call_id", id}});
  ASSERT_TRUE(spin([&] { return state().status == Status::disconnected; }));
  EXPECT_FALSE(calls->currentCall());
  noSecretsLogged();
}

// ---------------------------------------------------------------------------------------------------------
// Incoming calls.

TEST_F(Softphone, ARingIsAnsweredWithItsEarlyCandidatesAndOnlyItsOwn) {
  registerNow();
  ring("in-1");
  ASSERT_EQ(state().status, Status::ringing);
  EXPECT_FALSE(state().isOutgoingCall);
  EXPECT_EQ(state().activeCallId, "in-1");
  EXPECT_EQ(alerts, std::vector<std::string>{"in-1"});
  // A candidate of the ring before the answer is held; one of another call is not.
  event("webrtc_ice", {{"call_id", "in-1"},
                       {"candidate", testing::kServerCandidate},
                       {"sdp_mid", "0"},
                       {"sdp_mline_index", 0}});
  event("webrtc_ice", {{"call_id", "other"},
                       {"candidate", "candidate:7 1 udp 1 192.0.2.9 1 typ host"},
                       {"sdp_mid", "0"},
                       {"sdp_mline_index", 0}});
  runUntilDone(voip->answerCall(std::string("in-1")));
  EXPECT_EQ(state().status, Status::connected);
  EXPECT_EQ(count("answer", "in-1"), 1u);
  EXPECT_EQ(peer().applied, std::vector<std::string>{testing::kServerCandidate});
  EXPECT_EQ(dismissed.back(), "in-1");
  runUntilDone(voip->hangup());
  EXPECT_EQ(count("hangup", "in-1"), 1u);
  EXPECT_EQ(state().status, Status::disconnected);
  noSecretsLogged();
}

// The caller's number inside the alert's sentence is one left-to-right run, so that a right-to-left catalog
// ("من {caller}") keeps its "+" and dashes in order.
TEST_F(Softphone, TheRingAlertIsolatesTheCallersNumberInsideItsText) {
  registerNow();
  ring("in-1");
  EXPECT_EQ(alertBodies, std::vector<std::string>{"From \u2066+1 415-555-0123\u2069"});
}

TEST_F(Softphone, ADeclinedRingSendsItsHangUpRetriedUntilItIsSent) {
  ring("in-2");
  failHangups = 2;
  runUntilDone(voip->rejectCall(std::string("in-2")));
  EXPECT_EQ(state().status, Status::disconnected);
  ASSERT_TRUE(spin([&] { return voip->pendingRingHangups() == 0; }, 250ms));
  EXPECT_EQ(count("hangup", "in-2"), 3u);
  EXPECT_EQ(log.count("Posted hangup for ring in-2"), 1);
}

TEST_F(Softphone, ARingNobodyAnswersTimesOutAndSendsItsHangUp) {
  ring("in-3");
  clock.advance(89s);
  settle();
  EXPECT_EQ(state().status, Status::ringing);
  clock.advance(2s);
  ASSERT_TRUE(spin([&] { return count("hangup", "in-3") == 1; }));
  EXPECT_EQ(state().status, Status::disconnected);
  EXPECT_EQ(dismissed.back(), "in-3");
}

TEST_F(Softphone, ARingThatEndsElsewhereStopsHereButNotOneAnsweredHere) {
  ring("in-4", "bridge-4");
  event("call_answered",
        {{"call_id", "in-4"}, {"bridge_id", "bridge-4"}, {"answered_device_id", deviceId()}});
  EXPECT_EQ(state().status, Status::ringing);
  event("call_answered",
        {{"call_id", "in-4"}, {"bridge_id", "bridge-4"}, {"answered_device_id", "dev-other"}});
  EXPECT_EQ(state().status, Status::disconnected);
  EXPECT_EQ(count("hangup", "in-4"), 0u) << "the other device has the call";

  // A ring the caller gave up stops, and needs no hang-up of ours.
  ring("in-5");
  event("call_ended", {{"call_id", "someone-else"}});
  EXPECT_EQ(state().status, Status::ringing);
  event("call_ended", {{"call_id", "in-5"}});
  EXPECT_EQ(state().status, Status::disconnected);
  settle();
  EXPECT_EQ(count("hangup", "in-5"), 0u);
}

// The caller gives up while the answer is being set up, asked for by the in-call screen (which the call layer
// removes as soon as the ring has ended) or by the desktop notification (which nothing removes): the answer
// ends with the ring, nothing holds the microphone afterwards, and the next ring is answered and connects.
TEST_F(Softphone, TheCallerGivingUpDuringTheAnswerLeavesTheNextCallFree) {
  struct Case {
    const char* name;
    bool fromScreen;
  };
  const Case cases[] = {{"in-call screen", true}, {"notification", false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    registerNow();
    const std::string first = "gone-" + std::to_string(++n);
    const std::string next = "next-" + std::to_string(n);
    service.onPost("/api/v1/me/webrtc/calls/:id/answer",
                   [this](const RecordedRequest& request, FakeReply& reply) {
                     posted["answer"].push_back(request.params.at("id"));
                     reply.delay(200ms).json(json::object());
                   });
    ring(first);
    ASSERT_EQ(state().status, Status::ringing);
    auto screen = std::make_unique<engine::AliveToken>();
    if (c.fromScreen) {
      engine::spawn(voip->answerCall(first), *screen, "answer from the screen");
    } else {
      engine::spawn(voip->answerCall(first), "answer from the notification");
    }
    ASSERT_TRUE(spin([&] { return count("answer", first) == 1; }));
    event("call_ended", {{"call_id", first}});
    EXPECT_EQ(state().status, Status::disconnected);
    screen.reset();  // the call layer lets the in-call screen go with the ring
    ASSERT_TRUE(spin([&] { return !calls->isStartingCall() && !calls->currentCall(); }));
    settle();
    EXPECT_FALSE(calls->currentCall());
    for (const auto& stream : stack->streams) EXPECT_TRUE(stream->stopped && stream->disposed);

    ring(next);
    ASSERT_EQ(state().status, Status::ringing);
    EXPECT_EQ(state().activeCallId, next);
    runUntilDone(voip->answerCall(next));
    EXPECT_EQ(state().status, Status::connected);
    ASSERT_TRUE(calls->currentCall());
    EXPECT_EQ(calls->currentCall()->callId, next);
    runUntilDone(voip->hangup());
    EXPECT_EQ(state().status, Status::disconnected);
  }
}

// ---------------------------------------------------------------------------------------------------------
// Call waiting.

TEST_F(Softphone, CallWaiting) {
  struct Case {
    const char* name;
    // What happens to the waiting ring while the call goes on, then whether the call ends.
    std::function<void()> meanwhile;
    Status after;                      // the status once the active call ended
    std::optional<std::string> rings;  // the call that rings afterwards
  };
  const std::vector<Case> cases = {
      {"promoted when the call ends", [] {}, Status::ringing, "wait-1"},
      {"quieted: dropped", [this] { voip->quietSecondaryCall(); }, Status::disconnected, std::nullopt},
      {"declined", [this] { voip->declineSecondaryCall(); }, Status::disconnected, std::nullopt},
      {"ended by the service",
       [this] {
         event("call_ended", {{"call_id", "wait-1"}});
       },
       Status::disconnected, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    posted.clear();
    const std::string active = connectedAICall();
    ring("wait-1");
    ASSERT_TRUE(state().secondaryIncoming);
    EXPECT_EQ(state().secondaryIncoming->callId, "wait-1");
    EXPECT_EQ(state().status, Status::connected) << "a waiting ring leaves the call as it is";
    // A third ring is declined at once.
    ring("third");
    ASSERT_TRUE(spin([&] { return count("hangup", "third") == 1; }));
    EXPECT_EQ(state().secondaryIncoming->callId, "wait-1");
    c.meanwhile();
    settle();
    EXPECT_EQ(state().status, Status::connected);
    runUntilDone(voip->hangup());
    settle();
    EXPECT_EQ(state().status, c.after);
    EXPECT_EQ(state().activeCallId, c.rings);
    EXPECT_FALSE(state().secondaryIncoming);
    if (c.rings) runUntilDone(voip->rejectCall());
    ASSERT_TRUE(spin([&] { return voip->pendingRingHangups() == 0; }));
    EXPECT_EQ(state().status, Status::disconnected);
  }
}

TEST_F(Softphone, AWaitingRingKeepsItsCandidatesUntilItIsPromotedAndAnswered) {
  const std::string active = connectedAICall();
  ring("wait-3");
  event("webrtc_ice", {{"call_id", "wait-3"},
                       {"candidate", testing::kServerCandidate},
                       {"sdp_mid", "0"},
                       {"sdp_mline_index", 0}});
  EXPECT_TRUE(peer().applied.empty()) << "the active call never gets the waiting ring's candidates";
  runUntilDone(voip->hangup());
  ASSERT_EQ(state().status, Status::ringing);
  EXPECT_EQ(state().activeCallId, "wait-3");
  EXPECT_EQ(alerts.back(), "wait-3");
  runUntilDone(voip->answerCall(std::string("wait-3")));
  EXPECT_EQ(state().status, Status::connected);
  EXPECT_EQ(peer().applied, std::vector<std::string>{testing::kServerCandidate});
  runUntilDone(voip->hangup());
}

TEST_F(Softphone, AcceptingTheWaitingRingEndsTheActiveCallAndAnswersIt) {
  const std::string active = connectedAICall();
  ring("wait-2");
  runUntilDone(voip->acceptSecondaryByEndingActive());
  EXPECT_EQ(count("hangup", active), 1u);
  EXPECT_EQ(count("answer", "wait-2"), 1u);
  EXPECT_EQ(state().status, Status::connected);
  EXPECT_EQ(state().activeCallId, "wait-2");
  EXPECT_FALSE(state().isOutgoingCall);
  runUntilDone(voip->hangup());
}

// ---------------------------------------------------------------------------------------------------------
// Recording.

// The service records every AI call from its connect: the indicator runs at once, and the service's later
// word only confirms it.
TEST_F(Softphone, AnAICallsAutomaticRecordingRunsFromTheConnect) {
  const std::string id = connectedAICall();
  EXPECT_TRUE(state().isAutoRecording);
  EXPECT_TRUE(state().isRecording);
  ASSERT_TRUE(state().recordingStartTime);
  const VoIPTimePoint started = *state().recordingStartTime;
  clock.advance(7s);
  settle();
  event("recording_started", {{"rtc_call_id", id}});
  EXPECT_TRUE(state().isRecording);
  EXPECT_EQ(state().recordingStartTime, started) << "the confirmation does not restart the timer";
  EXPECT_TRUE(recordingRequests.empty());
  // A tap on an automatic recording pauses it.
  recordingAnswers["/api/v1/call/record-pause"] = {{"status", "paused"}};
  runUntilDone(voip->toggleRecording());
  EXPECT_TRUE(state().isPaused);
  EXPECT_TRUE(state().isRecording);
  runUntilDone(voip->hangup());
  EXPECT_FALSE(state().isRecording);
}

TEST_F(Softphone, AManualRecordingStartsOnConfirmationAndAFailedStopEndsIt) {
  ring("in-rec");
  runUntilDone(voip->answerCall());
  ASSERT_EQ(state().status, Status::connected);
  EXPECT_FALSE(state().isAutoRecording);

  EXPECT_TRUE(runUntilDone(voip->startRecording()));
  EXPECT_FALSE(state().isRecording) << "a pending answer is no confirmation";
  EXPECT_TRUE(state().isRecordingTogglePending);
  runUntilDone(voip->toggleRecording());  // a tap while pending does nothing
  EXPECT_EQ(recordingRequests.size(), 1u);
  event("recording_started", {{"rtc_call_id", "in-rec"}});
  EXPECT_TRUE(state().isRecording);
  EXPECT_FALSE(state().isRecordingTogglePending);

  recordingAnswers["/api/v1/call/record-stop"] = {{"status", "recording_stopped"}};
  runUntilDone(voip->toggleRecording());
  EXPECT_FALSE(state().isRecording);
  EXPECT_FALSE(state().recordingStartTime);
  // A stop that fails ends the recording on this side all the same.
  recordingAnswers["/api/v1/call/record"] = {{"status", "recording_started"}};
  EXPECT_TRUE(runUntilDone(voip->startRecording()));
  EXPECT_TRUE(state().isRecording);
  recordingAnswers["/api/v1/call/record-stop"] = {{"http", 500}};
  runUntilDone(voip->stopRecording());
  EXPECT_FALSE(state().isRecording);
  EXPECT_FALSE(state().isPaused);
  EXPECT_FALSE(state().isRecordingTogglePending);
  for (const auto& [path, callSid] : recordingRequests) EXPECT_EQ(callSid, "in-rec") << path;

  // A start the service refuses leaves the recording off.
  recordingAnswers["/api/v1/call/record"] = {{"http", 500}};
  EXPECT_FALSE(runUntilDone(voip->startRecording()));
  EXPECT_FALSE(state().isRecording);
  EXPECT_FALSE(state().isRecordingTogglePending);
  runUntilDone(voip->hangup());
}

// A start whose answer comes only after the service confirmed it on the event stream and the user paused
// the recording is overtaken by the pause: its late answer is dropped and never undoes the pause.
TEST_F(Softphone, AStartAnswerThatComesAfterANewerPauseIsDropped) {
  ASSERT_TRUE(wired.container.read(preferencesProvider)->setBool("auto_recording_inbound_enabled", true));
  ring("in-late");
  runUntilDone(voip->answerCall());
  ASSERT_EQ(state().status, Status::connected);
  ASSERT_TRUE(state().isAutoRecording);
  recordingAnswers["/api/v1/call/record"] = {{"held", true}, {"body", {{"status", "recording_started"}}}};
  bool started = true;
  bool done = false;
  engine::spawn(
      [](VoIPService& v, bool& s, bool& d) -> engine::Task<void> {
        s = co_await v.startRecording();
        d = true;
      }(*voip, started, done),
      "late start");
  ASSERT_TRUE(runMainLoopUntil([&] { return heldRecordingAnswer.has_value(); }));
  event("recording_started", {{"rtc_call_id", "in-late"}});
  ASSERT_TRUE(state().isRecording);
  ASSERT_FALSE(state().isRecordingTogglePending);
  recordingAnswers["/api/v1/call/record-pause"] = {{"status", "paused"}};
  runUntilDone(voip->toggleRecording());
  ASSERT_TRUE(state().isPaused);

  heldRecordingAnswer->release();
  ASSERT_TRUE(runMainLoopUntil([&] { return done; }));
  EXPECT_FALSE(started) << "the late answer is not taken as a start";
  EXPECT_TRUE(state().isRecording);
  EXPECT_TRUE(state().isPaused);
  EXPECT_FALSE(state().isRecordingTogglePending);
  runUntilDone(voip->hangup());
}

// A telephone call's automatic recording waits for the service's word; without it the indicator runs 6 s
// after the answer, and "recording_unavailable" for the call withdraws it and turns automatic recording off.
// A notice for another call changes nothing here.
TEST_F(Softphone, ATelephoneCallsAutomaticRecordingFallsBackAfterSixSecondsUntilItIsUnavailable) {
  ASSERT_TRUE(wired.container.read(preferencesProvider)->setBool("auto_recording_inbound_enabled", true));
  ring("in-auto");
  runUntilDone(voip->answerCall());
  ASSERT_EQ(state().status, Status::connected);
  EXPECT_TRUE(state().isAutoRecording);
  EXPECT_FALSE(state().isRecording);
  clock.advance(5900ms);
  settle();
  EXPECT_FALSE(state().isRecording);
  clock.advance(200ms);
  ASSERT_TRUE(spin([&] { return state().isRecording; }));
  EXPECT_TRUE(state().recordingStartTime);
  EXPECT_FALSE(state().isPaused);

  event("recording_unavailable", {{"call_id", "someone-else"}, {"reason", "subscription_required"}});
  EXPECT_TRUE(state().isRecording);
  event("recording_unavailable", {{"call_id", "in-auto"}, {"reason", "subscription_required"}});
  EXPECT_FALSE(state().isRecording);
  EXPECT_FALSE(state().recordingStartTime);
  EXPECT_FALSE(state().isAutoRecording);
  runUntilDone(voip->hangup());
}

// The meeting recorder's resume that the service holds up ("funds_reserved", busy) is asked again after 1, 2
// and 3 s; a plain "ok" then counts as started and the time continues where the pause left it. A fourth
// refusal ends the start with its code; held credits are not asked again.
TEST_F(Softphone, AMeetingRecorderResumeThatIsBusyIsRetriedAfterOneTwoAndThreeSeconds) {
  const json busy = {{"http", 409}, {"body", {{"code", "funds_reserved"}, {"reason", "busy"}}}};
  const json held = {{"http", 409}, {"body", {{"code", "funds_reserved"}, {"reason", "credits_held"}}}};
  runUntilDone(voip->startMeetingRecording());
  peer().become(engine::platform::PeerConnectionState::connected);
  ASSERT_TRUE(spin([&] { return state().status == Status::connected; }));
  EXPECT_TRUE(state().isRecording) << "the recorder records from its connect";
  const auto pauseAt = [&](std::chrono::seconds after) {
    clock.advance(after);
    recordingAnswers["/api/v1/call/record-pause"] = {{"status", "ok"}};
    runUntilDone(voip->toggleRecording());
    ASSERT_TRUE(state().isPaused);
  };
  const auto resume = [&] {
    recordingRequests.clear();
    recordingRequestTimes.clear();
    bool done = false;
    bool started = false;
    engine::spawn(
        [](VoIPService& v, bool& d, bool& s) -> engine::Task<void> {
          s = co_await v.startRecording();
          d = true;
        }(*voip, done, started),
        "resume");
    EXPECT_TRUE(spin([&] { return done; }));
    return started;
  };

  pauseAt(40s);
  recordingQueue["/api/v1/call/record"] = {busy, busy, busy};
  recordingAnswers["/api/v1/call/record"] = {{"status", "ok"}};
  EXPECT_TRUE(resume());
  ASSERT_EQ(recordingRequestTimes.size(), 4u);
  for (std::size_t n = 1; n < 4; ++n) {
    const auto gap = recordingRequestTimes[n] - recordingRequestTimes[n - 1];
    EXPECT_GE(gap, std::chrono::seconds(n)) << "retry " << n;
    EXPECT_LT(gap, std::chrono::seconds(n) + 500ms) << "retry " << n;
  }
  EXPECT_FALSE(state().isPaused);
  EXPECT_TRUE(state().isRecording);
  EXPECT_FALSE(state().isRecordingTogglePending);
  ASSERT_TRUE(state().recordingStartTime);
  const auto shown = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now() -
                                                                      *state().recordingStartTime);
  EXPECT_GE(shown, 40s) << "the paused time continues";

  pauseAt(1s);
  recordingQueue["/api/v1/call/record"] = {busy, busy, busy, busy};
  EXPECT_FALSE(resume());
  EXPECT_EQ(recordingRequests.size(), 4u);
  EXPECT_EQ(voip->lastRecordingStartFailureCode(), std::optional<std::string>("funds_reserved"));
  EXPECT_TRUE(state().isPaused);
  EXPECT_FALSE(state().isRecordingTogglePending);

  recordingQueue["/api/v1/call/record"] = {held};
  EXPECT_FALSE(resume());
  EXPECT_EQ(recordingRequests.size(), 1u);
  EXPECT_EQ(voip->lastRecordingStartFailureCode(), std::optional<std::string>("credits_held"));
  runUntilDone(voip->hangup());
}

// AI and recorder calls start on the speaker, telephone calls on the receiver.
TEST_F(Softphone, TheSpeakerFollowsTheCallType) {
  connectedAICall();
  EXPECT_TRUE(state().isSpeakerOn);
  runUntilDone(voip->hangup());
  EXPECT_FALSE(state().isSpeakerOn);
  ring("in-speaker");
  runUntilDone(voip->answerCall());
  ASSERT_EQ(state().status, Status::connected);
  EXPECT_FALSE(state().isSpeakerOn);
  runUntilDone(voip->hangup());
}

// ---------------------------------------------------------------------------------------------------------

// Who is speaking follows the call's levels as the statistics report them every 50 ms: the assistant (the far
// end) is heard one sample after the first loud one, the user one sample later still; in silence the user
// stops one sample before the assistant; levels in between keep both; the call's end forgets both.
TEST_F(Softphone, WhoIsSpeakingFollowsTheLevelsOfTheCall) {
  using Flags = std::pair<bool, bool>;
  std::vector<std::pair<int, Flags>> changes;
  int tick = 0;
  watch.push_back(wired.container.listen(
      voipStateProvider, [&](const std::optional<VoIPState>& before, const VoIPState& s) {
        const Flags now{s.isUserSpeaking, s.isAssistantSpeaking};
        if (!before || Flags{before->isUserSpeaking, before->isAssistantSpeaking} != now)
          changes.push_back({tick, now});
      }));
  const auto levels = [&](double mic, double speaker) {
    peer().micLevel = mic;
    peer().speakerLevel = speaker;
  };
  // One sample of the statistics.
  const auto sample = [&] {
    ++tick;
    clock.advance(50ms);
    settle();
  };
  runUntilDone(voip->makeCall("ai"));
  levels(0.001, 0.001);
  peer().become(engine::platform::PeerConnectionState::connected);
  ASSERT_TRUE(spin([&] { return state().status == Status::connected; }));
  for (int i = 0; i < 4; ++i) sample();
  EXPECT_TRUE(changes.empty());

  levels(0.02, 0.02);
  const int loud = tick;
  for (int i = 0; i < 6; ++i) sample();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].second, (Flags{false, true}));
  EXPECT_EQ(changes[1].second, (Flags{true, true}));
  EXPECT_EQ(changes[1].first - changes[0].first, 1) << "the user 40 ms later than the assistant";
  EXPECT_LE(changes[0].first - loud, 3);

  // In between the thresholds: nothing changes.
  levels(0.005, 0.005);
  for (int i = 0; i < 8; ++i) sample();
  EXPECT_EQ(changes.size(), 2u);

  levels(0.001, 0.001);
  for (int i = 0; i < 10; ++i) sample();
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_EQ(changes[2].second, (Flags{false, true}));
  EXPECT_EQ(changes[3].second, (Flags{false, false}));
  EXPECT_EQ(changes[3].first - changes[2].first, 1) << "the assistant 50 ms later than the user";

  levels(0.02, 0.02);
  for (int i = 0; i < 6; ++i) sample();
  EXPECT_TRUE(state().isUserSpeaking);
  EXPECT_TRUE(state().isAssistantSpeaking);
  runUntilDone(voip->hangup());
  EXPECT_FALSE(state().isAssistantSpeaking);
  EXPECT_FALSE(state().isUserSpeaking);
}

TEST_F(Softphone, FiftyCallsInARow) {
  for (int round = 1; round <= 50; ++round) {
    const std::string id = connectedAICall();
    ASSERT_EQ(id, "call-" + std::to_string(round));
    runUntilDone(voip->hangup());
    ASSERT_EQ(state().status, Status::disconnected);
    ASSERT_EQ(calls->pendingCleanupSteps(), 0u);
  }
  EXPECT_EQ(posted["hangup"].size(), 50u);
  EXPECT_FALSE(voip->callRouteActive());
}

}  // namespace
}  // namespace velmora
