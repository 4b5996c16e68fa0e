// Real calls on loopback: the call session on the GStreamer stack against a second webrtcbin peer that plays
// the service: it answers the offer posted to the fake service, trickles its candidates through the event
// stream, takes the session's candidates from their posts and sends a tone back. The call connects, audio
// flows both ways, DTMF reaches the service, hanging up tears everything down and a second call works.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/calls/webrtc_call_service.h"
#include "engine/async/spawn.h"
#include "plugins/webrtc/gst_webrtc_stack.h"
#include "tests/clientcore/core/events/sse_stream_fixture.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using engine::platform::IceCandidate;
using nlohmann::json;
using testing::FakeReply;
using testing::FakeStream;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// Builds the options of one side of the loopback. The live test source stands in for a microphone
// and gives a continuous sine at the given frequency, so a level above silence at the far end
// shows that audio arrived. No sound hardware is opened, and device watching is off, so the
// machine's own devices play no part.
plugins::GstWebRTCStack::Options tone(int frequency) {
  plugins::GstWebRTCStack::Options options;
  options.source = "audiotestsrc is-live=true wave=sine volume=0.4 freq=" + std::to_string(frequency);
  // With sync=true the sink takes buffers at the pace of the pipeline's clock, as a real output
  // would, and not as fast as they come.
  options.sink = "fakesink sync=true";
  options.watchDevices = false;
  return options;
}

// Holds both ends of a call in one process. The session under test posts to the routes set up in
// the constructor, and those drive `peer`, the service's end. What the service says unasked goes
// back through stream(). `peer` and `currentId` belong to the latest call and are replaced
// together by answer() or ringFromService(), so the routes compare the id in the path before they
// touch the peer.
class WebRTCCallLoopback : public testing::SSEStreamTest {
 protected:
  WebRTCCallLoopback() {
    service.onGet("/api/v1/me/webrtc/ice-servers", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"ice_servers", json::array({{{"urls", json::array({"stun:127.0.0.1:3478"})}}})}});
    });
    service.onPost("/api/v1/me/webrtc/calls", [this](const RecordedRequest& request, FakeReply& reply) {
      // The answer goes out once the service's peer has made it.
      auto body = reply.stream("application/json");
      // Counts from one, so the first call is "call-1" and the second "call-2". The tests build
      // the ids they expect from the round number in the same way.
      const std::string callId = "call-" + std::to_string(++callsCreated);
      // The handler returns while the reply is still open, and answer() finishes it through
      // `body`. The offer is copied out of the request here because the coroutine goes on after
      // the handler has returned.
      engine::spawn(answer(callId, request.json()["sdp"].get<std::string>(), body), alive, "service answer");
    });
    service.onPost("/api/v1/me/webrtc/calls/:id/ice", [this](const RecordedRequest& request,
                                                             FakeReply& reply) {
      const json c = request.json();
      // A late candidate of an earlier call is acknowledged but kept from the new peer. Before the
      // first call there is no peer at all.
      if (peer && request.params.at("id") == currentId) {
        peer->addIceCandidate(IceCandidate{c["candidate"].get<std::string>(), c["sdp_mid"].get<std::string>(),
                                           c["sdp_mline_index"].get<int>()});
      }
      reply.json(json::object());
    });
    service.onPost("/api/v1/me/webrtc/calls/:id/dtmf",
                   [this](const RecordedRequest& request, FakeReply& reply) {
                     digits += request.json()["digits"].get<std::string>();
                     reply.json(json::object());
                   });
    service.onPost("/api/v1/me/webrtc/calls/:id/hangup",
                   [this](const RecordedRequest& request, FakeReply& reply) {
                     hungUp.push_back(request.params.at("id"));
                     reply.json(json::object());
                   });
    service.onPut("/api/v1/me/device", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"ok", true}});
    });
    service.onGet("/api/v1/me/webrtc/calls/:id/offer",
                  [this](const RecordedRequest& request, FakeReply& reply) {
                    // Until ringFromService() has stored an offer, or when the id is not the
                    // ringing call's, the route says not found.
                    if (request.params.at("id") != currentId || !incomingOffer) {
                      reply.json({{"code", "not_found"}}, 404);
                      return;
                    }
                    reply.json(*incomingOffer);
                  });
    service.onPost(
        "/api/v1/me/webrtc/calls/:id/answer", [this](const RecordedRequest& request, FakeReply& reply) {
          if (peer && request.params.at("id") == currentId) {
            engine::platform::SessionDescription answer{"answer", request.json()["sdp"].get<std::string>()};
            // The post is acknowledged without waiting for the peer to take the description; the
            // connection itself is what the test waits for.
            engine::spawn(peer->setRemoteDescription(std::move(answer)), alive, "service takes the answer");
          }
          reply.json(json::object());
        });
    // The event stream has to be up before any call, since answer() and ringFromService() push
    // candidates into it.
    connectAndWait();
    calls = std::make_shared<WebRTCCallService>(wired.container.read(apiClientProvider), clientStack,
                                                wired.container);
    watch.push_back(calls->stateStream().listen([this](const WebRTCCallState& s) { states.push_back(s); }));
    // The flags latch: one sample above 0.05 sets them and nothing here clears them. A test with
    // several rounds must reset them itself, or the second round would pass on the audio of the
    // first.
    watch.push_back(calls->audioLevelsStream().listen([this](const AudioLevels& l) {
      if (l.micLevel > 0.05) heardMic = true;
      if (l.speakerLevel > 0.05) heardService = true;
    }));
  }
  ~WebRTCCallLoopback() override {
    // The softphone was built over the call session, so it goes first. The service's peer is
    // closed last, and the main loop has to run for that because close() is a coroutine.
    voip.reset();
    calls.reset();
    if (peer) runUntilDone(peer->close());
  }

  // Parameters are taken by value because the coroutine is spawned and suspends: references to the
  // handler's locals would dangle after the first co_await.
  engine::Task<void> answer(std::string callId, std::string offer, std::shared_ptr<FakeStream> body) {
    // The peer of the previous round is still open after its hang-up and is closed here, before
    // the new one takes its place.
    if (peer) co_await peer->close();
    currentId = callId;
    peer = serviceStack.createPeerConnection({});
    peerMic = co_await serviceStack.getUserMedia(json::object());
    // The tone has to be added before createAnswer(), so that the answer describes a side that
    // sends audio as well as receives it.
    peer->addStream(peerMic);
    peerWatch.clear();
    // Listening starts before setLocalDescription(), which sets off gathering, so no early
    // candidate is missed. Candidates go out at once and may overtake the answer, so the session
    // can get them before it has learnt the call's id.
    peerWatch.push_back(peer->localCandidates().listen([this, callId](const IceCandidate& c) {
      stream().pushEvent("webrtc_ice", {{"call_id", callId},
                                        {"candidate", c.candidate},
                                        {"sdp_mid", c.sdpMid.value_or("0")},
                                        {"sdp_mline_index", c.sdpMLineIndex.value_or(0)}});
    }));
    engine::platform::SessionDescription remote;
    remote.type = "offer";
    remote.sdp = offer;
    // An answer can only be made to a remote offer already applied, and local candidates follow
    // once the answer is set as the local description.
    co_await peer->setRemoteDescription(std::move(remote));
    const auto made = co_await peer->createAnswer();
    co_await peer->setLocalDescription(made);
    // The budget fields are needed along with the description: the session refuses a call whose
    // answer has no budget. For "call-1" the reservation is "res-call-1", good for 600 seconds.
    json reply = {{"call_id", callId},
                  {"sdp", made.sdp},
                  {"sdp_type", "answer"},
                  {"reservation_id", "res-" + callId},
                  {"reserved_credits", 5},
                  {"max_duration_seconds", 600},
                  {"deadline", "2099-01-01T00:00:00Z"}};
    body->push(reply.dump());
    body->end();
  }

  // The service rings this desktop: its peer makes the offer, which goes out as "webrtc_offer" with the
  // candidates after it.
  engine::Task<void> ringFromService(std::string callId) {
    if (peer) co_await peer->close();
    currentId = callId;
    peer = serviceStack.createPeerConnection({});
    peerMic = co_await serviceStack.getUserMedia(json::object());
    peer->addStream(peerMic);
    peerWatch.clear();
    // Both are shared pointers because the candidate listener keeps them after this coroutine has
    // finished and its frame is gone.
    auto held = std::make_shared<std::vector<IceCandidate>>();
    auto offered = std::make_shared<bool>(false);
    const auto send = [this, callId](const IceCandidate& c) {
      stream().pushEvent("webrtc_ice", {{"call_id", callId},
                                        {"candidate", c.candidate},
                                        {"sdp_mid", c.sdpMid.value_or("0")},
                                        {"sdp_mline_index", c.sdpMLineIndex.value_or(0)}});
    };
    // Candidates found before the offer has been pushed are held; later ones go straight out. A
    // candidate event ahead of the offer would name a call the desktop has not heard of.
    peerWatch.push_back(peer->localCandidates().listen([held, offered, send](const IceCandidate& c) {
      if (*offered) {
        send(c);
      } else {
        held->push_back(c);
      }
    }));
    const auto made = co_await peer->createOffer();
    co_await peer->setLocalDescription(made);
    // The stored offer is both the event's payload and the reply of the offer route, so the two
    // cannot differ.
    incomingOffer = {{"call_id", callId},
                     {"sdp", made.sdp},
                     {"sdp_type", "offer"},
                     {"caller_number", "+14155550123"},
                     {"ice_servers", json::array()},
                     {"reservation_id", "res-" + callId},
                     {"reserved_credits", 5},
                     {"max_duration_seconds", 600},
                     {"deadline", "2099-01-01T00:00:00Z"}};
    // The order matters: first the offer, then the switch to direct sending, then the held
    // candidates. There is no suspension point between these steps.
    stream().pushEvent("webrtc_offer", *incomingOffer);
    *offered = true;
    for (const auto& c : *held) send(c);
  }

  // The softphone over the same session, with the shell's dispatch of the call events it takes.
  void withSoftphone() {
    // Shares `calls` with the fixture, so the listeners on the session's states and levels also
    // see the calls the softphone makes.
    voip = std::make_shared<VoIPService>(wired.container, wired.container.read(apiClientProvider), calls);
    watch.push_back(live::callEvents.on<live::WebRTCOffer>(
        wired.container, [this](const auto& e) { voip->onWebRTCOffer(e); }));
    watch.push_back(live::callEvents.on<live::WebRTCIce>(wired.container,
                                                         [this](const auto& e) { voip->onWebRTCIce(e); }));
  }

  // The service's side of the call hears the session's microphone.
  double serviceHears() {
    // Takes a fresh statistics report on each call. No peer, no inbound stream yet or no level in
    // the report all read as silence, so a caller waiting for a level simply goes on polling.
    if (!peer) return 0;
    for (const auto& report : runUntilDone(peer->stats()))
      if (report.type == "inbound-rtp") return report.audioLevel.value_or(0);
    return 0;
  }

  engine::AliveToken alive;
  std::shared_ptr<plugins::GstWebRTCStack> clientStack = std::make_shared<plugins::GstWebRTCStack>(tone(440));
  // Declared before `peer` and `peerMic`, so it is destroyed after the objects it made. Its tone
  // differs from the session's: 660 Hz against 440 Hz.
  plugins::GstWebRTCStack serviceStack{tone(660)};
  std::shared_ptr<engine::platform::PeerConnection> peer;
  std::shared_ptr<engine::platform::LocalAudioStream> peerMic;
  // Subscriptions to the current peer, cleared with each new one; those in `watch` last as long as
  // the fixture.
  std::vector<engine::Subscription> peerWatch;
  std::string currentId;
  int callsCreated = 0;
  std::string digits;
  std::vector<std::string> hungUp;
  std::shared_ptr<WebRTCCallService> calls;
  std::shared_ptr<VoIPService> voip;
  std::optional<json> incomingOffer;
  std::vector<engine::Subscription> watch;
  std::vector<WebRTCCallState> states;
  bool heardMic = false;
  bool heardService = false;
};

TEST_F(WebRTCCallLoopback, ConnectsCarriesAudioBothWaysSendsDigitsAndHangsUpTwice) {
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("call " + std::to_string(round));
    states.clear();
    heardMic = heardService = false;
    const std::string id = runUntilDone(calls->startCall(std::nullopt, "ai"));
    EXPECT_EQ(id, "call-" + std::to_string(round));
    ASSERT_TRUE(runMainLoopUntil(clock, [&] {
      return !states.empty() && states.back() == WebRTCCallState::connected;
    })) << "the call never connected";
    ASSERT_TRUE(runMainLoopUntil(clock, [&] { return heardService && heardMic; }))
        << "the session did not hear the service's tone or its own microphone";
    ASSERT_TRUE(runMainLoopUntil(clock, [&] { return serviceHears() > 0.05; }))
        << "the service did not hear the session";
    // Whether a candidate arrives before or after the session is ready for it depends on timing,
    // so either message will do.
    EXPECT_GE(log.count("Added server ICE candidate") + log.count("Added buffered server ICE candidate"), 1);

    runUntilDone(calls->sendDTMF("7#"));
    // The route appends to `digits`, so the second round's "7#" leaves "7#7#".
    EXPECT_EQ(digits, round == 1 ? "7#" : "7#7#");

    runUntilDone(calls->hangup());
    EXPECT_EQ(hungUp.back(), id);
    EXPECT_FALSE(calls->currentCall());
    EXPECT_EQ(states.back(), WebRTCCallState::disconnected);
    // The next round depends on this: a clean-up step still pending would make the session refuse
    // a new call.
    EXPECT_EQ(calls->pendingCleanupSteps(), 0u);
  }
  // Runs after both rounds, so it covers the log of set-up, call and hang-up twice over.
  for (const auto& line : log.lines) {
    EXPECT_EQ(line.find("a=ice-pwd"), std::string::npos) << line;
    EXPECT_EQ(line.find("a=fingerprint"), std::string::npos) << line;
    EXPECT_EQ(line.find("candidate:"), std::string::npos) << line;
  }
}

TEST_F(WebRTCCallLoopback, TheSoftphoneCallsTheAssistantWithAudioBothWaysAndTonesTwice) {
  withSoftphone();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("call " + std::to_string(round));
    heardMic = heardService = false;
    runUntilDone(voip->callInternalAI());
    // Waits on the softphone's own state, which has to follow the session's, and not on the
    // session's stream.
    ASSERT_TRUE(runMainLoopUntil(clock, [&] { return voip->state().status == VoIPCallStatus::connected; }))
        << "the call never connected";
    EXPECT_EQ(voip->state().activeCallId, "call-" + std::to_string(round));
    ASSERT_TRUE(runMainLoopUntil(clock, [&] { return heardService && heardMic; }));
    ASSERT_TRUE(runMainLoopUntil(clock, [&] { return serviceHears() > 0.05; }))
        << "the service did not hear the session";
    runUntilDone(voip->sendDTMF("5"));
    runUntilDone(voip->hangup());
    EXPECT_EQ(hungUp.back(), "call-" + std::to_string(round));
    EXPECT_EQ(voip->state().status, VoIPCallStatus::disconnected);
    EXPECT_FALSE(calls->currentCall());
  }
  EXPECT_EQ(digits, "55");
}

TEST_F(WebRTCCallLoopback, TheSoftphoneAnswersARingWithAudioBothWays) {
  withSoftphone();
  // The device is registered before the service rings, and the fake service's reply must be taken
  // as success.
  ASSERT_TRUE(runUntilDone(voip->registerDevice()));
  // Returns once the offer and the held candidates have been pushed. The softphone hears of them
  // through the event stream, hence the wait for ringing.
  runUntilDone(ringFromService("in-1"));
  ASSERT_TRUE(runMainLoopUntil(clock, [&] { return voip->state().status == VoIPCallStatus::ringing; }))
      << "it never rang";
  runUntilDone(voip->answerCall(std::string("in-1")));
  ASSERT_TRUE(runMainLoopUntil(clock, [&] {
    return !states.empty() && states.back() == WebRTCCallState::connected;
  })) << "the answered call never connected";
  EXPECT_EQ(voip->state().status, VoIPCallStatus::connected);
  ASSERT_TRUE(runMainLoopUntil(clock, [&] { return heardService && heardMic; }));
  ASSERT_TRUE(runMainLoopUntil(clock, [&] { return serviceHears() > 0.05; }))
      << "the service did not hear the session";
  runUntilDone(voip->hangup());
  // The hang-up must carry the id the service chose for its ring, since this call never went
  // through the route that numbers calls.
  EXPECT_EQ(hungUp.back(), "in-1");
  EXPECT_EQ(voip->state().status, VoIPCallStatus::disconnected);
  for (const auto& line : log.lines) {
    EXPECT_EQ(line.find("a=ice-pwd"), std::string::npos) << line;
    EXPECT_EQ(line.find("candidate:"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace velmora
