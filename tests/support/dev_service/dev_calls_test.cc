// The demo account's calls through the real call session, event stream and REST client, with real media on
// loopback: a placed call is answered by the service's peer, its tone reaches the app, the call's ring,
// answer, recording and budget events arrive, and the far end hangs up after the call's length; a second call
// works. The demo caller rings once after sign-in with an offer the softphone's reader takes, and the ring is
// answered (and carries the tone) or declined.

#include "tests/support/dev_service/dev_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clientcore/core/calls/call_signalling.h"
#include "clientcore/core/calls/webrtc_call_service.h"
#include "clientcore/core/events/call_events.h"
#include "clientcore/core/events/sse_service.h"
#include "engine/async/fake_clock.h"
#include "plugins/webrtc/gst_webrtc_stack.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/dev_service/dev_account.h"
#include "tests/support/fake_time.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::DevAccount;
using testing::DevCalls;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// The app's side of the media without any devices: a live 440 Hz test tone takes the place of the
// microphone, and the sink discards the sound but keeps to the clock, so playback runs at real
// speed. Device watching is off because nothing here depends on what is plugged in.
plugins::GstWebRTCStack::Options appAudio() {
  plugins::GstWebRTCStack::Options options;
  options.source = "audiotestsrc is-live=true wave=sine volume=0.4 freq=440";
  options.sink = "fakesink sync=true";
  options.watchDevices = false;
  return options;
}

// Signs in, subscribes and connects the event stream before a test body runs, so a test starts
// with a live stream and reads what arrived from the vectors below.
class DevCallsTest : public testing::ApiClientTest {
 protected:
  DevCallsTest() {
    runUntilDone(wired.container.read(authServiceProvider)->signIn("demo@velmora.test", "demo password"));
    // Listening starts before the stream connects, so an event sent right after the connection is
    // not missed.
    heard.push_back(live::callEvents.listen(wired.container, [this](const live::CallEvent& event) {
      if (const auto* offer = std::get_if<live::WebRTCOffer>(&event)) {
        offers.push_back(*offer);
      } else if (const auto* candidate = std::get_if<live::WebRTCIce>(&event)) {
        candidates.push_back(candidate->body);
      } else {
        const nlohmann::json& body =
            std::visit([](const auto& e) -> const nlohmann::json& { return e.body; }, event);
        // Events name their call under one of two keys; with neither present, the text ends after
        // the space.
        const char* key = body.contains("rtc_call_id") ? "rtc_call_id" : "call_id";
        // The variant's index picks the name, so kNames must keep the order of live::CallEvent's
        // alternatives: index 8 gives "ended dev-call-1". An alternative added in the middle
        // shifts the names after it.
        events.push_back(kNames[event.index()] + " " + body.value(key, ""));
      }
    }));
    sse.connect();
    EXPECT_TRUE(runMainLoopUntil([this] { return sse.state() == SSEConnectionState::connected; }));
    watch.push_back(calls.stateStream().listen([this](const WebRTCCallState& s) { states.push_back(s); }));
    watch.push_back(calls.audioLevelsStream().listen([this](const AudioLevels& l) {
      // The flag latches: one level above 0.05 sets it for good, so a test that waits for a second
      // call's tone must clear it first.
      if (l.speakerLevel > 0.05) heardTheService = true;
    }));
  }
  ~DevCallsTest() override {
    // A test that stops at a failed ASSERT can leave its call running; it is ended here, while the
    // members it needs still exist.
    if (calls.currentCall()) runUntilDone(calls.hangup());
    sse.disconnect();
  }

  // The call events by their place in live::CallEvent.
  static inline const std::vector<std::string> kNames = {"offer",
                                                         "ice",
                                                         "offer available",
                                                         "incoming",
                                                         "ringing",
                                                         "connected",
                                                         "answered",
                                                         "declined",
                                                         "ended",
                                                         "phase",
                                                         "ai added",
                                                         "ai dropped",
                                                         "recording",
                                                         "recording stopped",
                                                         "recording unavailable",
                                                         "budget",
                                                         "budget stopped"};

  // Looks at the latest state, not at whether a connection was ever made, and is false before the
  // first state arrives.
  bool connected() const { return !states.empty() && states.back() == WebRTCCallState::connected; }
  // Matches a substring in the lines announced so far, so the text has to name the call where an
  // earlier one could match too.
  bool announcedWith(const std::string& text) const {
    return std::any_of(announced.begin(), announced.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }

  // Declared before the account and the stream, so the fake time is in place when they are
  // constructed.
  velmora::testing::FakeTime clock;
  std::vector<std::string> announced;
  // The password must equal the one the constructor signs in with.
  DevAccount account{service, {.password = "demo password", .announce = [this](const std::string& line) {
                                 announced.push_back(line);
                               }}};
  // Both pointers are members ahead of the stream, because its options dereference them when it is
  // constructed.
  std::shared_ptr<AuthTokens> tokens = wired.container.read(authTokensProvider);
  std::shared_ptr<SessionPresence> presence = wired.container.read(sessionPresenceProvider);
  SSEService sse{{.tokens = *tokens,
                  .deviceIds = *wired.deviceIds,
                  .presence = *presence,
                  .events = wired.container,
                  .baseUrl = apiUrl("")}};
  WebRTCCallService calls{api, std::make_shared<plugins::GstWebRTCStack>(appAudio()), wired.container};
  std::vector<engine::Subscription> heard;
  std::vector<engine::Subscription> watch;
  std::vector<live::WebRTCOffer> offers;
  std::vector<nlohmann::json> candidates;
  std::vector<std::string> events;
  std::vector<WebRTCCallState> states;
  bool heardTheService = false;
};

TEST_F(
    DevCallsTest,
    APlacedCallCarriesTheToneAndItsEventsUntilTheFarEndHangsUpTheNextIsRefusedForCreditsAndTheOneAfterWorks) {
  const std::string first = runUntilDone(calls.startCall(std::nullopt, "ai"));
  EXPECT_EQ(first, "dev-call-1");
  ASSERT_TRUE(runMainLoopUntil([&] { return connected(); })) << "the call never connected";
  ASSERT_TRUE(runMainLoopUntil(clock, [&] { return heardTheService; }))
      << "the service's tone never reached the app";

  // Moves the fake clock by a whole call, so the far end's hang-up falls due without a real wait
  // of that length.
  clock.advance(DevCalls::kCallLength);
  ASSERT_TRUE(runMainLoopUntil([&] { return !calls.currentCall(); })) << "the far end's end did not end it";
  // The whole list is compared, so an extra, missing or reordered event fails the test. Offers and
  // ICE candidates do not show here, as the listener puts them in vectors of their own.
  EXPECT_EQ(events,
            (std::vector<std::string>{"ringing dev-call-1", "connected dev-call-1", "recording dev-call-1",
                                      "phase dev-call-1", "recording unavailable dev-call-1",
                                      "budget dev-call-1", "ended dev-call-1"}));
  EXPECT_EQ(states.back(), WebRTCCallState::disconnected);
  // The length is written out here, so a change of kCallLength needs this text changed with it.
  EXPECT_TRUE(announcedWith("Call dev-call-1 hung up by the far end after 20 s"));

  // The second start of the run is refused for credits; the next one goes through.
  EXPECT_THROW(runUntilDone(calls.startCall(std::nullopt, "+13125550123")), engine::http::HttpError);
  EXPECT_TRUE(announcedWith("Call start refused: insufficient credits"));
  // The first call left the flag set; without this reset the wait below would pass before the new
  // call carried any sound.
  heardTheService = false;
  const std::string third = runUntilDone(calls.startCall(std::nullopt, "+13125550123"));
  // The refused start used up no number, so the third start gets the second id.
  EXPECT_EQ(third, "dev-call-2");
  ASSERT_TRUE(runMainLoopUntil(clock, [&] { return heardTheService; })) << "the next call carried no tone";
  runUntilDone(calls.sendDTMF("42#"));
  runUntilDone(calls.hangup());
  EXPECT_TRUE(announcedWith("Call dev-call-2 hung up in the app"));
  EXPECT_TRUE(announcedWith("Tones on dev-call-2: 42#"));
  EXPECT_EQ(calls.pendingCleanupSteps(), 0u);
}

TEST_F(DevCallsTest, TheDemoCallerRingsOnceAfterSignInAndTheAnsweredRingCarriesTheTone) {
  clock.advance(DevCalls::kRingDelay);
  // The answer below needs the offer, and the loop after it needs at least one candidate to hand
  // over.
  ASSERT_TRUE(runMainLoopUntil([&] { return offers.size() == 1 && !candidates.empty(); }));
  const std::optional<IncomingOfferPayload> offer =
      readSignalling<IncomingOfferPayload>("webrtc_offer", offers[0].body);
  // ASSERT rather than EXPECT, because the lines below dereference the optional.
  ASSERT_TRUE(offer) << "the softphone's reader refused the demo offer";
  EXPECT_EQ(offer->callerName, DevCalls::kCallerName);
  EXPECT_EQ(offer->callerNumber, DevCalls::kCallerNumber);
  EXPECT_TRUE(offer->bridgeId);

  runUntilDone(calls.answerIncomingCall(offer->callId, nlohmann::json(offer->iceServers), offer->sdp));
  // The candidates came as events before there was a call to take them, so they are kept and
  // handed over once the answer is done. Those that arrived while the answer was awaited are in
  // the vector too.
  for (const nlohmann::json& candidate : candidates) calls.addServerICECandidate(candidate);
  ASSERT_TRUE(runMainLoopUntil(clock, [&] { return heardTheService; }))
      << "the answered ring carried no tone";
  ASSERT_TRUE(runMainLoopUntil([&] { return !events.empty(); }));
  EXPECT_EQ(events[0], "answered " + offer->callId);
  runUntilDone(calls.hangup());
  EXPECT_TRUE(announcedWith("answered in the app"));

  // Once per run: a new connection of the stream brings no second ring.
  sse.disconnect();
  sse.connect();
  ASSERT_TRUE(runMainLoopUntil([this] { return sse.state() == SSEConnectionState::connected; }));
  // Twice the delay after the new connection, so a ring started by it would be due by now.
  clock.advance(DevCalls::kRingDelay * 2);
  // Lets a queued offer reach the listener; without it the count below could be read too early.
  testing::drainMainLoop();
  EXPECT_EQ(offers.size(), 1u);
}

TEST_F(DevCallsTest, ADeclinedRingEndsAndItsOfferIsGone) {
  clock.advance(DevCalls::kRingDelay);
  ASSERT_TRUE(runMainLoopUntil([&] { return offers.size() == 1; }));
  const std::string id = offers[0].callId;
  // Shows that the offer can be fetched while the call rings, which gives the failure of the same
  // request at the end its meaning.
  EXPECT_EQ(runUntilDone(api->get("/me/webrtc/calls/" + id + "/offer")).json().at("call_id"), id);

  // The ring was not answered through the call service, so the hang-up is posted directly.
  runUntilDone(api->httpClient().post("/me/webrtc/calls/" + id + "/hangup", nlohmann::json::object()));
  ASSERT_TRUE(runMainLoopUntil([&] { return !events.empty(); }));
  // A declined ring brings one event, its end, with no "answered" or "declined" beside it.
  EXPECT_EQ(events, std::vector<std::string>{"ended " + id});
  EXPECT_TRUE(announcedWith("declined in the app"));
  EXPECT_THROW(runUntilDone(api->get("/me/webrtc/calls/" + id + "/offer")), engine::http::HttpError);
}

}  // namespace
}  // namespace velmora
