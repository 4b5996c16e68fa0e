// The softphone's state record and its status machine: copies that keep or clear fields, the two idle states,
// the chosen output, and every row of the machine as a case of one table (status before, event, what the
// engine knows, status after, the effects in order), with the call-waiting rows and events for other calls.
#include "clientcore/core/calls/voip_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "clientcore/core/calls/voip_transitions.h"

namespace velmora {
namespace {

using Status = VoIPCallStatus;
using E = VoIPEffect;
using Effects = std::vector<VoIPEffect>;

// A fixed, nonzero instant shared by the helpers and the events. Being constant, it lets a stored
// start time be checked by exact equality, and it cannot be confused with a default time point,
// which sits at the clock's epoch.
const VoIPTimePoint kAt = VoIPTimePoint{} + std::chrono::hours(500000);

// Builds a ring whose number, names and arrival time are always the same, so two rings made with
// the same ids differ only in what a test then changes. callerName is left empty on purpose of
// contrast with displayName, which is the text later expected in the call's own display name.
SecondaryIncomingCall ring(std::string callId, std::string bridgeId) {
  return {.callId = std::move(callId),
          .bridgeId = std::move(bridgeId),
          .callerNumber = "+14155550177",
          .callerName = "",
          .displayName = "+1 415-555-0177",
          .receivedAt = kAt};
}

// The common base of the states below. The caller id set here is the value the table loop looks
// for after every event, so a state built without this helper would fail that check.
VoIPState idle() { return VoIPState{}.copyWith({.currentCallerId = "+14155550100"}); }
// Leaves isOutgoingCall alone and so relies on its default being true. The call id is already set
// even for connecting, which is what lets a live ringing event for call-out match while one for
// call-x does not.
VoIPState outgoing(Status status) {
  return idle().copyWith({.status = status, .activeCallId = "call-out", .callRemoteNumber = "+14155550123"});
}
// The direction has to be set by hand, because the default is outgoing. The state carries the call
// id but not the ring's bridge id; in the table that comes from the context, as bridge-1.
VoIPState incoming() {
  return idle().copyWith({.status = Status::ringing,
                          .activeCallId = "call-in",
                          .callRemoteNumber = "+14155550177",
                          .isOutgoingCall = false});
}
// Built on the ringing state, so it keeps call-in and the inbound direction. Only the status and
// the start time differ.
VoIPState connectedIn() { return incoming().copyWith({.status = Status::connected, .callStartTime = kAt}); }
// Adds call-2 as the waiting ring without touching the status or the active call, so it serves a
// busy line as well as an idle one. quieted() returns a changed copy, hence the assignment back.
VoIPState withWaiting(VoIPState state, bool quieted = false) {
  SecondaryIncomingCall waiting = ring("call-2", "bridge-2");
  if (quieted) waiting = waiting.quieted();
  return state.copyWith({.secondaryIncoming = waiting});
}

TEST(VoIPState, copiesKeepWhatTheyAreNotGivenAndDedicatedCopiesClear) {
  const VoIPState initial;
  EXPECT_EQ(initial.status, Status::disconnected);
  EXPECT_TRUE(initial.isOutgoingCall) << "idle is outgoing";
  EXPECT_EQ(voipCallStatusName(Status::ringing), "VoIPCallStatus.ringing");

  // Sets the recording flag, its start time, the pending digits and the waiting ring together, so
  // that each clearing copy below has something to remove and something else to leave alone.
  VoIPState state =
      withWaiting(connectedIn())
          .copyWith({.isRecording = true, .recordingStartTime = kAt, .pendingDtmfExtension = ",,12"});
  // A nullopt handed to copyWith reads as "not given", so the active call stays call-in while
  // isMuted changes. Code that needs an empty optional has to use a dedicated copy or a reset.
  const VoIPState kept = state.copyWith({.isMuted = true, .activeCallId = std::nullopt});
  EXPECT_EQ(kept.activeCallId, "call-in") << "copyWith cannot clear an optional field";
  EXPECT_TRUE(kept.isMuted);
  EXPECT_EQ(kept.recordingStartTime, kAt);

  EXPECT_EQ(state.copyWithNullRecordingStartTime().recordingStartTime, std::nullopt);
  // Clearing the start time does not switch recording off. The flag and the time are separate
  // fields, and a caller that wants both gone must change both.
  EXPECT_TRUE(state.copyWithNullRecordingStartTime().isRecording);
  EXPECT_EQ(state.copyWithClearedSecondaryIncoming().secondaryIncoming, std::nullopt);
  EXPECT_EQ(state.copyWithClearedPendingDtmfExtension().pendingDtmfExtension, std::nullopt);
  EXPECT_EQ(state.copyWithClearedPendingDtmfExtension().activeCallId, "call-in");

  // A reset ends the call but not the session: call id, recording and direction return to idle
  // values, while the caller id stays. The waiting ring also has to stay, since a call that ends
  // with one waiting asks for its promotion next, and promotion takes the ring from the state.
  const VoIPState reset = state.resetState();
  EXPECT_EQ(reset.status, Status::disconnected);
  EXPECT_TRUE(reset.isOutgoingCall);
  EXPECT_FALSE(reset.isRecording);
  EXPECT_EQ(reset.activeCallId, std::nullopt);
  EXPECT_EQ(reset.currentCallerId, "+14155550100");
  EXPECT_EQ(reset.secondaryIncoming, state.secondaryIncoming) << "a reset keeps the waiting ring";

  // The argument becomes showNoCallerIdError as given. Unlike resetState, this copy also removes
  // the waiting ring.
  const VoIPState failed = state.idleAfterFailedStart(true);
  EXPECT_EQ(failed.currentCallerId, "+14155550100");
  EXPECT_EQ(failed.secondaryIncoming, std::nullopt) << "a failed start drops the waiting ring";
  EXPECT_TRUE(failed.showNoCallerIdError);
  EXPECT_TRUE(failed.isOutgoingCall);
  EXPECT_FALSE(state.idleAfterFailedStart(false).showNoCallerIdError);

  const SecondaryIncomingCall waiting = ring("call-2", "bridge-2");
  // Equality of rings takes in the quieted flag, so a listener that compares old and new state
  // sees the change although the call id is the same.
  EXPECT_NE(waiting, waiting.quieted()) << "quieting a ring is a change the banner hears";
  EXPECT_EQ(waiting.quieted().callId, waiting.callId);
  // quieted() only makes a copy and does not enter the call in the shared DismissedRings instance.
  // That instance outlives a single test, so this holds only while nothing earlier in the process
  // has dismissed call-2.
  EXPECT_FALSE(DismissedRings::instance().contains("call-2"));
}

TEST(VoIPState, theChosenOutputFallsBackToTheFirstDevice) {
  const std::vector<AudioOutputDevice> devices{{"hdmi", "HDMI", AudioOutputType::wired},
                                               {"usb", "Headset", AudioOutputType::wired}};
  struct Case {
    std::vector<AudioOutputDevice> devices;
    std::optional<std::string> selected;
    std::optional<std::string> expected;
  };
  // No selection gives no device even when two are present. A selected id that matches neither
  // hdmi nor usb falls back to hdmi, the first entry, and with an empty list the same id yields
  // nothing, so callers must handle an empty result.
  const Case cases[] = {
      {devices, std::nullopt, std::nullopt},
      {devices, "usb", "usb"},
      {devices, "gone", "hdmi"},  // unplugged: the first device
      {{}, "gone", std::nullopt},
  };
  for (const Case& c : cases) {
    VoIPState state = VoIPState{}.copyWith({.audioOutputDevices = c.devices});
    // Assigned directly rather than through copyWith, which would take a nullopt as "not given".
    // The field then holds exactly what the row says.
    state.selectedAudioOutputId = c.selected;
    const std::optional<AudioOutputDevice> chosen = state.selectedAudioOutput();
    EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, c.expected) << c.selected.value_or("(none)");
  }
  // Name and type differ here and the devices still compare equal, so equality cannot be used to
  // notice a renamed device or a changed output type.
  EXPECT_EQ((AudioOutputDevice{"a", "One", AudioOutputType::wired}),
            (AudioOutputDevice{"a", "Other", AudioOutputType::bluetooth}))
      << "devices are the same by id";
}

TEST(VoIPTransitions, everyRowOfTheMachine) {
  const voip::CallTarget phone{.remoteNumber = "+14155550123", .displayName = "Ana"};
  const voip::CallTarget ai{.remoteNumber = "ai", .isAIOrRecordingCall = true};
  // Registered with nothing held: the free line. An offer arriving on an idle state here rings at
  // once, and a new call goes straight to resolving the caller id instead of registering first.
  const VoIPContext registered{.deviceRegistered = true};
  // The media layer still holds a call, which makes the line busy whatever the status says. With
  // an idle state, a new call is refused, an offer is stored as waiting, and a waiting ring is not
  // promoted yet.
  const VoIPContext holding{.webrtcHoldsCall = true, .deviceRegistered = true};
  // A ring that can be answered here, known by bridge-1. Answering needs ringPending: the same
  // incoming state under the registered context stays ringing. An end reported for bridge-1 stops
  // the ring, while bridge-9 or no id at all leaves it ringing.
  const VoIPContext pending{.deviceRegistered = true, .ringPending = true, .pendingRingBridgeId = "bridge-1"};
  // The rows are filled by position, so reordering these members means reordering every row.
  struct Case {
    const char* name;
    VoIPState from;
    VoIPEvent event;
    VoIPContext context;
    Status to;
    Effects effects;
  };
  // Rows that differ in one input sit side by side to show what decides the outcome. A failed
  // start returns to disconnected when nothing is held, but stays connecting when the media layer
  // has the call. Hanging up a connected call gives hangupCall then resetRecording; hanging up an
  // unanswered ring gives stopRing, hangupRing, resetRecording. Late events, such as ringing after
  // connecting or after the end, change nothing.
  const std::vector<Case> cases{
      {"make while connected is ignored",
       connectedIn(),
       voip::MakeCall{phone},
       registered,
       Status::connected,
       {E::logAlreadyInCall}},
      {"make while the media layer holds a call",
       idle(),
       voip::MakeCall{phone},
       holding,
       Status::disconnected,
       {E::logAlreadyInCall}},
      {"make while a ring rings here",
       incoming(),
       voip::MakeCall{phone},
       registered,
       Status::ringing,
       {E::logAlreadyInCall}},
      {"make unregistered registers first",
       idle(),
       voip::MakeCall{ai},
       {},
       Status::connecting,
       {E::registerDevice}},
      {"make registered resolves the caller id",
       idle(),
       voip::MakeCall{phone},
       registered,
       Status::connecting,
       {E::resolveCallerId}},
      {"registration confirmed",
       outgoing(Status::connecting),
       voip::DeviceRegistered{},
       registered,
       Status::connecting,
       {E::resolveCallerId}},
      {"registration failed",
       outgoing(Status::connecting),
       voip::RegistrationFailed{},
       {},
       Status::disconnected,
       {}},
      {"no caller id",
       outgoing(Status::connecting),
       voip::NoUsableCallerId{"+14155550101"},
       registered,
       Status::disconnected,
       {E::publishRefusedCallerId}},
      {"call started",
       outgoing(Status::connecting),
       voip::CallStarted{"call-9", true, ",,1"},
       registered,
       Status::connecting,
       {}},
      {"start failed",
       outgoing(Status::connecting),
       voip::StartFailed{},
       registered,
       Status::disconnected,
       {E::reportStartRefusal}},
      {"start failed while the media layer still holds it",
       outgoing(Status::connecting),
       voip::StartFailed{},
       holding,
       Status::connecting,
       {}},
      {"live ringing of this call",
       outgoing(Status::connecting),
       voip::LiveRinging{"call-out"},
       holding,
       Status::ringing,
       {}},
      {"live ringing of another call",
       outgoing(Status::connecting),
       voip::LiveRinging{"call-x"},
       holding,
       Status::connecting,
       {}},
      {"live ringing once connected",
       outgoing(Status::connected),
       voip::LiveRinging{"call-out"},
       holding,
       Status::connected,
       {}},
      {"media ringing", outgoing(Status::connecting), voip::MediaRinging{}, holding, Status::ringing, {}},
      {"media ringing after the end", idle(), voip::MediaRinging{}, {}, Status::disconnected, {}},
      {"media ringing once connected",
       outgoing(Status::connected),
       voip::MediaRinging{},
       holding,
       Status::connected,
       {}},
      {"media connected",
       outgoing(Status::ringing),
       voip::MediaConnected{kAt},
       holding,
       Status::connected,
       {E::recordingAndDtmfFollowUp}},
      {"media disconnected",
       outgoing(Status::connected),
       voip::MediaDisconnected{},
       holding,
       Status::disconnected,
       {E::resetRecording}},
      {"media disconnected with a ring waiting",
       withWaiting(outgoing(Status::connected)),
       voip::MediaDisconnected{},
       holding,
       Status::disconnected,
       {E::resetRecording, E::promoteWaitingRing}},
      {"offer on an idle line",
       idle(),
       voip::IncomingOffer{ring("call-in", "bridge-1")},
       registered,
       Status::ringing,
       {E::alertAndStartRingTimer}},
      {"the same offer again",
       incoming(),
       voip::IncomingOffer{ring("call-in", "bridge-1")},
       pending,
       Status::ringing,
       {E::restartRingTimer}},
      {"an offer during a call waits",
       outgoing(Status::connected),
       voip::IncomingOffer{ring("call-2", "bridge-2")},
       holding,
       Status::connected,
       {E::storeWaitingRing}},
      {"a third call is declined",
       withWaiting(outgoing(Status::connected)),
       voip::IncomingOffer{ring("call-3", "bridge-3")},
       holding,
       Status::connected,
       {E::declineRing}},
      {"the waiting call's offer again",
       withWaiting(outgoing(Status::connected)),
       voip::IncomingOffer{ring("call-2", "bridge-2")},
       holding,
       Status::connected,
       {}},
      {"an offer while the last call still tears down waits",
       idle(),
       voip::IncomingOffer{ring("call-2", "b")},
       holding,
       Status::disconnected,
       {E::storeWaitingRing}},
      {"answer",
       incoming(),
       voip::AnswerCall{kAt},
       pending,
       Status::connected,
       {E::stopRing, E::answerPendingRing, E::inboundAutoRecording}},
      {"answer without a pending ring", incoming(), voip::AnswerCall{kAt}, registered, Status::ringing, {}},
      {"answer an outgoing call",
       outgoing(Status::ringing),
       voip::AnswerCall{kAt},
       pending,
       Status::ringing,
       {}},
      {"ring timeout",
       incoming(),
       voip::RingTimedOut{},
       pending,
       Status::disconnected,
       {E::stopRing, E::hangupRing}},
      {"ring timeout of an outgoing call",
       outgoing(Status::ringing),
       voip::RingTimedOut{},
       holding,
       Status::ringing,
       {}},
      {"answered elsewhere",
       incoming(),
       voip::RingEndedElsewhere{"bridge-1"},
       pending,
       Status::disconnected,
       {E::stopRing}},
      {"another ring answered elsewhere",
       incoming(),
       voip::RingEndedElsewhere{"bridge-9"},
       pending,
       Status::ringing,
       {}},
      {"answered elsewhere without a bridge id",
       incoming(),
       voip::RingEndedElsewhere{},
       pending,
       Status::ringing,
       {}},
      {"answered elsewhere once connected",
       connectedIn(),
       voip::RingEndedElsewhere{"bridge-1"},
       pending,
       Status::connected,
       {}},
      {"hang up a call",
       outgoing(Status::connected),
       voip::Hangup{},
       holding,
       Status::disconnected,
       {E::hangupCall, E::resetRecording}},
      {"hang up a ring declines it",
       incoming(),
       voip::Hangup{},
       pending,
       Status::disconnected,
       {E::stopRing, E::hangupRing, E::resetRecording}},
      {"hang up on an idle line", idle(), voip::Hangup{}, {}, Status::disconnected, {}},
      {"the waiting ring becomes the ring",
       withWaiting(idle()),
       voip::PromoteWaitingRing{true, true},
       registered,
       Status::ringing,
       {E::alertAndStartRingTimer}},
      {"a waiting ring without its offer is dropped",
       withWaiting(idle()),
       voip::PromoteWaitingRing{false, true},
       registered,
       Status::disconnected,
       {}},
      {"a quieted waiting ring is dropped",
       withWaiting(idle(), true),
       voip::PromoteWaitingRing{true, true},
       registered,
       Status::disconnected,
       {}},
      {"a waiting ring waits while the line is busy",
       withWaiting(idle()),
       voip::PromoteWaitingRing{true, true},
       holding,
       Status::disconnected,
       {}},
      {"accept the waiting call by ending this one",
       withWaiting(connectedIn()),
       voip::AcceptSecondaryByEndingActive{},
       holding,
       Status::ringing,
       {E::hangupCall, E::resetRecording, E::answerWaitingRing}},
      {"accept with nothing waiting",
       connectedIn(),
       voip::AcceptSecondaryByEndingActive{},
       holding,
       Status::connected,
       {}},
  };
  for (const Case& c : cases) {
    // Each row starts from its own state and context, so rows do not depend on one another and can
    // be added or moved freely.
    const VoIPTransition step = applyVoIPEvent(c.from, c.event, c.context);
    EXPECT_EQ(step.state.status, c.to) << c.name;
    // Vector equality checks order as well as content, so a missing, extra or swapped effect fails
    // the row. Order matters when a waiting call is accepted: hangupCall must come before
    // answerWaitingRing.
    EXPECT_EQ(step.effects, c.effects) << c.name;
    EXPECT_EQ(step.state.currentCallerId, "+14155550100") << c.name << ": the caller id survives every step";
    // Rows that begin with an incoming ring start with the flag false, so a ring timeout, for
    // instance, has to turn it back to the idle value along with the status.
    if (step.state.status == Status::disconnected) {
      EXPECT_TRUE(step.state.isOutgoingCall) << c.name;
    }
  }
}

TEST(VoIPTransitions, theFieldsEachStepSets) {
  const VoIPContext registered{.deviceRegistered = true};
  const VoIPContext holding{.webrtcHoldsCall = true, .deviceRegistered = true};

  // The first half feeds each result into the next event, as a real call would: make, started,
  // connected. Fields set by one step must therefore survive the following ones.
  VoIPState state =
      applyVoIPEvent(idle(), voip::MakeCall{{.remoteNumber = "ai", .isAIOrRecordingCall = true}}, registered)
          .state;
  EXPECT_EQ(state.callRemoteNumber, "ai");
  EXPECT_TRUE(state.isAIOrRecordingCall);
  // The event's three values land in the call id, the auto-recording flag and the pending digits.
  // The status does not move on this event, as the table's matching row shows.
  state = applyVoIPEvent(state, voip::CallStarted{"call-9", true, ";4"}, registered).state;
  EXPECT_EQ(state.activeCallId, "call-9");
  EXPECT_TRUE(state.isAutoRecording);
  EXPECT_EQ(state.pendingDtmfExtension, ";4");
  state = applyVoIPEvent(state, voip::MediaConnected{kAt}, holding).state;
  // The start time is the one carried by the event, which keeps the machine free of clock reads
  // here and the result exact.
  EXPECT_EQ(state.callStartTime, kAt);

  // A failed start for want of a caller id raises the flag the shell's dialog follows.
  const VoIPState refused =
      applyVoIPEvent(withWaiting(outgoing(Status::connecting)), voip::NoUsableCallerId{}, registered).state;
  EXPECT_TRUE(refused.showNoCallerIdError);
  // The refusal takes the same shape as idleAfterFailedStart(true), so a ring waiting during the
  // failed start is lost with it.
  EXPECT_EQ(refused.secondaryIncoming, std::nullopt);
  // The next start clears it.
  EXPECT_FALSE(
      applyVoIPEvent(refused, voip::MakeCall{{.remoteNumber = "+1"}}, registered).state.showNoCallerIdError);

  const VoIPState rung =
      applyVoIPEvent(idle(), voip::IncomingOffer{ring("call-in", "bridge-1")}, registered).state;
  // The direction matters beyond display: the table shows that answer and ring timeout do nothing
  // to an outgoing call, so an offer that left this true could not be answered or time out.
  EXPECT_FALSE(rung.isOutgoingCall);
  EXPECT_EQ(rung.activeCallId, "call-in");
  // Taken from the ring's displayName, since callerName is empty in this ring.
  EXPECT_EQ(rung.callDisplayName, "+1 415-555-0177");

  const VoIPState waiting =
      applyVoIPEvent(outgoing(Status::connected), voip::IncomingOffer{ring("call-2", "bridge-2")}, holding)
          .state;
  EXPECT_EQ(waiting.activeCallId, "call-out") << "a waiting ring never replaces the call";
  // A hard assertion, because the next line dereferences the optional.
  ASSERT_TRUE(waiting.secondaryIncoming);
  EXPECT_EQ(waiting.secondaryIncoming->callId, "call-2");
  const VoIPState quiet = applyVoIPEvent(waiting, voip::QuietSecondary{}, holding).state;
  // The ring stays in its slot and is only marked. The mark counts later: the table drops a
  // quieted ring at promotion instead of letting it alert.
  EXPECT_TRUE(quiet.secondaryIncoming->isQuieted);
  // The waiting ring taken on another device leaves the call alone and drops the banner.
  const VoIPState taken = applyVoIPEvent(waiting, voip::RingEndedElsewhere{"bridge-2"}, holding).state;
  // The context names no pending ring, so bridge-2 is matched against the waiting ring held in the
  // state. The connected call is left as it was.
  EXPECT_EQ(taken.status, Status::connected);
  EXPECT_EQ(taken.secondaryIncoming, std::nullopt);

  const VoIPState promoted =
      applyVoIPEvent(withWaiting(idle()), voip::PromoteWaitingRing{true, true}, registered).state;
  // Promotion moves the ring from the waiting slot into the active call and empties the slot, so
  // the same ring cannot be promoted twice.
  EXPECT_EQ(promoted.activeCallId, "call-2");
  EXPECT_FALSE(promoted.isOutgoingCall);
  EXPECT_EQ(promoted.secondaryIncoming, std::nullopt);

  // The swap happens in one step: call-in ends and call-2 takes its place without a media
  // disconnect in between. The status becomes ringing, not connected, as the table's row shows,
  // until the answer goes through.
  const VoIPState swapped = applyVoIPEvent(withWaiting(connectedIn().copyWith({.isRecording = true})),
                                           voip::AcceptSecondaryByEndingActive{}, holding)
                                .state;
  EXPECT_EQ(swapped.activeCallId, "call-2");
  EXPECT_FALSE(swapped.isRecording) << "the ended call's recording state goes with it";
  // The old start time must not carry over, or the new call's duration would count from the ended
  // call.
  EXPECT_EQ(swapped.callStartTime, std::nullopt);
}

}  // namespace
}  // namespace velmora
