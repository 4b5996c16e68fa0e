// The live events of calls reach the softphone as the start-up joins them: through the real event stream from
// the fake service, the real dispatch and the real softphone on the GStreamer stack with test elements. An
// event acts only on the ring or call it names: a table of events, each after an incoming ring, says whether
// the ring goes on. The notification's Reject sends that ring's hang-up; its Accept answers the ring with the
// offer a second webrtcbin peer made. An answer from the notification that still waits on the service when
// the container goes goes with the container's softphone.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/app/live_event_dispatch.h"
#include "clientcore/app/softphone_wiring.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/calls/voip_state_provider.h"
#include "plugins/webrtc/gst_webrtc_stack.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/clientcore/core/events/sse_stream_fixture.h"

namespace velmora {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// A live sine tone takes the microphone's place and a fake sink that keeps to the clock takes the
// speaker's, so the real stack runs without sound hardware. With watchDevices off, the machine's
// own devices play no part in a test.
plugins::GstWebRTCStack::Options testElements() {
  plugins::GstWebRTCStack::Options options;
  options.source = "audiotestsrc is-live=true wave=sine volume=0.3 freq=440";
  options.sink = "fakesink sync=true";
  options.watchDevices = false;
  return options;
}

// The base constructor already needs the stack override, before any member here exists, so the
// override is built from the free function testElements() alone. The handlers registered in the
// constructor body capture this and touch the members only when a request comes in.
class SoftphoneEventsTest : public testing::SSEStreamTest {
 protected:
  SoftphoneEventsTest()
      : SSEStreamTest({engine::overrideWithValue(
            webrtcStackProvider, std::shared_ptr<engine::platform::WebRTCStack>(
                                     std::make_shared<plugins::GstWebRTCStack>(testElements())))}) {
    // The hang-up and answer handlers record ids in order of arrival. Tests compare the whole
    // vector, so a request for another call, or a second one for the same call, would not match
    // either.
    service.onPost("/api/v1/me/webrtc/calls/:id/hangup",
                   [this](const RecordedRequest& request, FakeReply& reply) {
                     hungUp.push_back(request.params.at("id"));
                     reply.json(json::object());
                   });
    service.onPost("/api/v1/me/webrtc/calls/:id/answer",
                   [this](const RecordedRequest& request, FakeReply& reply) {
                     answered.push_back(request.params.at("id"));
                     reply.json(json::object());
                   });
    // offerSdp is read when the request comes in, not when the handler is registered. A test that
    // replaces it before ringing therefore gets the same SDP in the ring event and in this reply.
    service.onGet("/api/v1/me/webrtc/calls/:id/offer",
                  [this](const RecordedRequest& request, FakeReply& reply) {
                    reply.json(offer(request.params.at("id"), offerSdp));
                  });
    // The callbacks are set up before the stream connects, so no event can arrive without a
    // handler. The null argument leaves the dispatch without notification services.
    dispatch = std::make_unique<LiveEventDispatch>(wired.container, nullptr);
    dispatch->setupCallbacks();
    connectAndWait();
  }
  // The call is hung up first, while the container and the fake service still stand. The stream is
  // closed before the dispatch goes, so no event is delivered to handlers that are being
  // destroyed.
  ~SoftphoneEventsTest() override {
    if (const auto voip = softphoneOf(wired.container)) runUntilDone(voip->hangup());
    sse->disconnect();
    dispatch.reset();
  }

  // The bridge id follows from the call id: "ring-1" gives "bridge-ring-1", which the answered and
  // declined events in the table below must repeat to name the same ring.
  json offer(const std::string& callId, const std::string& sdp) const {
    return {{"call_id", callId},           {"sdp", sdp},
            {"sdp_type", "offer"},         {"caller_number", "+13125550111"},
            {"caller_name", "Maya"},       {"bridge_id", "bridge-" + callId},
            {"ice_servers", json::array()}};
  }

  VoIPState state() { return wired.container.read(voipStateProvider); }
  // All three conditions are judged on one copy of the state. An outgoing call with the same id
  // does not count as a ring.
  bool ringing(const std::string& callId) {
    const VoIPState now = state();
    return now.status == VoIPCallStatus::ringing && now.activeCallId == callId && !now.isOutgoingCall;
  }
  void ring(const std::string& callId) {
    pushEventAndWait("webrtc_offer", offer(callId, offerSdp));
    ASSERT_TRUE(runMainLoopUntil([&] { return ringing(callId); })) << "the offer did not ring";
  }

  // Session lines without any media section are enough to make the softphone ring. A test that
  // really answers must put a full offer here before it calls ring().
  std::string offerSdp = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n";
  std::unique_ptr<LiveEventDispatch> dispatch;
  std::vector<std::string> hungUp;
  std::vector<std::string> answered;
};

TEST_F(SoftphoneEventsTest, AnEventActsOnlyOnTheRingItNames) {
  // Each event is pushed while "ring-1" rings. For example, call_ended with call_id "call-other"
  // leaves it ringing, while the same event with "ring-1", under call_id or call_session_id, ends
  // it. The malformed candidate carries the number 7 where a string belongs, and the ring must
  // survive that too.
  const struct {
    const char* what;
    const char* event;
    json data;
    bool ringGoesOn;
  } cases[] = {
      {"an end of another call", "call_ended", {{"call_id", "call-other"}}, true},
      {"the end of the ring", "call_ended", {{"call_id", "ring-1"}}, false},
      {"the end of the ring by its session id", "call_ended", {{"call_session_id", "ring-1"}}, false},
      {"another ring answered elsewhere",
       "call_answered",
       {{"call_id", "call-other"}, {"bridge_id", "bridge-call-other"}, {"answered_device_id", "elsewhere"}},
       true},
      {"the ring answered elsewhere",
       "call_answered",
       {{"call_id", "ring-1"}, {"bridge_id", "bridge-ring-1"}, {"answered_device_id", "elsewhere"}},
       false},
      {"the ring declined elsewhere",
       "call_declined",
       {{"call_id", "ring-1"}, {"bridge_id", "bridge-ring-1"}, {"declined_device_id", "elsewhere"}},
       false},
      {"ringing of another call", "call_ringing", {{"call_id", "call-other"}}, true},
      {"recording of another call", "recording_started", {{"rtc_call_id", "call-other"}}, true},
      {"a candidate of the ring before it is answered",
       "webrtc_ice",
       {{"call_id", "ring-1"},
        {"candidate", "candidate:1 1 UDP 1 127.0.0.1 9 typ host"},
        {"sdp_mid", "0"},
        {"sdp_mline_index", 0}},
       true},
      {"a malformed candidate", "webrtc_ice", {{"call_id", "ring-1"}, {"candidate", 7}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ring("ring-1");
    pushEventAndWait(c.event, c.data);
    // A ring that goes on gives no change to wait for, so the pending work is run first; a wrongly
    // ended ring would then show in the check.
    testing::drainMainLoop();
    if (c.ringGoesOn) {
      EXPECT_TRUE(ringing("ring-1"));
    } else {
      EXPECT_TRUE(runMainLoopUntil([&] { return state().status == VoIPCallStatus::disconnected; }));
    }
    // Every case reuses "ring-1", so the softphone must be idle before the next one. A leftover
    // ring would satisfy the wait in ring() at once, and the next case would test the old ring.
    if (const auto voip = softphoneOf(wired.container)) runUntilDone(voip->hangup());
    ASSERT_EQ(state().status, VoIPCallStatus::disconnected);
  }
  // The candidate pushed in the table holds a network address, and no log line of the whole run
  // may repeat it.
  for (const std::string& line : log.lines) EXPECT_EQ(line.find("candidate:1"), std::string::npos) << line;
}

TEST_F(SoftphoneEventsTest, ThePreferredNumberBecomesTheCallerIdUnlessItIsAGeneratedCredential) {
  pushEventAndWait("preferred_number_changed", {{"phone_number", "+13125550147"}});
  EXPECT_EQ(state().currentCallerId, "+13125550147");
  // The generated credential must leave the earlier number standing. Both checks read the state as
  // soon as the push returns, without a further wait.
  pushEventAndWait("preferred_number_changed", {{"phone_number", "gencred-42"}});
  EXPECT_EQ(state().currentCallerId, "+13125550147");
}

TEST_F(SoftphoneEventsTest, RejectFromTheNotificationSendsThatRingsHangUp) {
  // The slots are taken before anything rings, yet callActive() follows the ring's start and end,
  // so they look at the softphone when called rather than when made.
  const NotificationCallSlots slots = softphoneCallSlots(wired.container);
  ring("ring-1");
  EXPECT_TRUE(slots.callActive());
  slots.rejectCall("ring-other");  // a stale notification's button
  testing::drainMainLoop();
  EXPECT_TRUE(ringing("ring-1"));
  slots.rejectCall("ring-1");
  // A hang-up sent for "ring-other" above would also be in the vector and keep this wait from
  // succeeding.
  ASSERT_TRUE(runMainLoopUntil([&] { return hungUp == std::vector<std::string>{"ring-1"}; }));
  EXPECT_EQ(state().status, VoIPCallStatus::disconnected);
  EXPECT_FALSE(slots.callActive());
}

TEST_F(SoftphoneEventsTest, AcceptFromTheNotificationAnswersTheRingWithItsOffer) {
  // The service's side: a second webrtcbin peer makes the offer.
  plugins::GstWebRTCStack serviceStack(testElements());
  std::shared_ptr<engine::platform::PeerConnection> peer = serviceStack.createPeerConnection({});
  // The audio stream is added before the offer is created, so that the offer describes it.
  peer->addStream(runUntilDone(serviceStack.getUserMedia(json::object())));
  const engine::platform::SessionDescription made = runUntilDone(peer->createOffer());
  runUntilDone(peer->setLocalDescription(made));
  // This has to happen before ring(), since the ring event copies the SDP when it is pushed.
  offerSdp = made.sdp;

  const NotificationCallSlots slots = softphoneCallSlots(wired.container);
  ring("ring-1");
  slots.answerCall("ring-1");
  ASSERT_TRUE(runMainLoopUntil([&] { return answered == std::vector<std::string>{"ring-1"}; }));
  // The peer is never given the app's answer, so reaching connected here does not depend on media
  // passing between the two.
  EXPECT_TRUE(runMainLoopUntil([&] { return state().status == VoIPCallStatus::connected; }));
  EXPECT_EQ(state().activeCallId, "ring-1");
  runUntilDone(peer->close());
}

// The Accept button only waits for the softphone's own work. The softphone, and the answer with it, go with
// their container even while the service has not answered yet; nothing of the answer is left to run on
// against the container that went once the service does answer.
TEST(SoftphoneLifetime, AnAnswerStillWaitingOnTheServiceGoesWithTheContainer) {
  // Declared before the container, the service outlives it, and the request is still open when the
  // container goes.
  testing::FakeService service;
  // With an hour's delay the reply does not come during the test, which holds the answer at this
  // request.
  service.onGet("/api/v1/me/webrtc/calls/:id/offer", [](const RecordedRequest&, FakeReply& reply) {
    reply.delay(std::chrono::hours(1)).json(json::object());
  });
  auto wired = std::make_unique<testing::AuthTestContainer>(
      service, std::vector<engine::Override>{
                   engine::overrideWithValue(apiClientSettingsProvider,
                                             std::make_shared<const ApiClientSettings>(
                                                 ApiClientSettings{service.baseUrl() + "/api/v1"})),
                   engine::overrideWithValue(
                       webrtcStackProvider, std::shared_ptr<engine::platform::WebRTCStack>(
                                                std::make_shared<plugins::GstWebRTCStack>(testElements())))});
  runUntilDone(wired->keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
  // Only a weak reference leaves the block below. A shared one kept here would hold the softphone
  // alive and make the final check fail.
  std::weak_ptr<VoIPService> softphone;
  if (const std::shared_ptr<VoIPService> voip = softphoneOf(wired->container)) {
    softphone = voip;
    // The offer is handed straight to the softphone, as this test has no event stream or dispatch.
    voip->onWebRTCOffer(
        live::WebRTCOffer::fromJson({{"call_id", "ring-1"},
                                     {"sdp", "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"},
                                     {"sdp_type", "offer"},
                                     {"caller_number", "+13125550111"}}));
  }
  // The local shared pointer is gone by now, so this shows that the container's side keeps the
  // softphone alive.
  ASSERT_FALSE(softphone.expired());
  ASSERT_EQ(wired->container.read(voipStateProvider).status, VoIPCallStatus::ringing);

  softphoneCallSlots(wired->container).answerCall("ring-1");
  // Waiting until the request has arrived makes sure the answer is under way, not merely
  // scheduled, when the container is destroyed.
  ASSERT_TRUE(runMainLoopUntil([&] {
    return std::any_of(service.requests().begin(), service.requests().end(), [](const RecordedRequest& r) {
      return r.path == "/api/v1/me/webrtc/calls/ring-1/offer";
    });
  })) << "the answer never asked the service";
  wired.reset();
  // The main loop does not turn between the reset and this check, so the softphone has to go
  // together with the container, not at some later turn.
  EXPECT_TRUE(softphone.expired()) << "the answer kept the softphone past its container";
}

}  // namespace
}  // namespace velmora
