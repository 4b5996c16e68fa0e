/*
 * Decides what a softphone event does to the call: from the state, the event and the context it
 * returns the next state and the effects to run, and runs none itself. std::visit picks the Step
 * overload for the event, which hands the state back unchanged when the event no longer fits it.
 * An outgoing call goes from connecting, with or without ringing, to connected; an incoming one
 * goes from ringing to connected. Slow work returns as a later event: registerDevice is asked for,
 * and DeviceRegistered then asks for resolveCallerId.
 */
#include "clientcore/core/calls/voip_transitions.h"

#include <utility>

namespace velmora {

namespace {

using Status = VoIPCallStatus;
using Effects = std::vector<VoIPEffect>;

VoIPTransition same(const VoIPState& state, Effects effects = {}) { return {state, std::move(effects)}; }

// The idle state after a call, and the check of a ring that waited meanwhile.
VoIPTransition reset(const VoIPState& state, Effects effects) {
  VoIPState next = state.resetState();
  // Appended last, after the effects that end the old call, and only when resetState carried a
  // ring over.
  if (next.secondaryIncoming) effects.push_back(VoIPEffect::promoteWaitingRing);
  return {std::move(next), std::move(effects)};
}

VoIPState withTarget(const VoIPState& state, const voip::CallTarget& target) {
  VoIPState next = state.copyWith({.status = Status::connecting,
                                   .isOutgoingCall = true,
                                   .showNoCallerIdError = false,
                                   .isAIOrRecordingCall = target.isAIOrRecordingCall});
  // Assigned directly because copyWith would keep the previous value wherever the target has none,
  // and the new call would show an old contact.
  next.callRemoteNumber = target.remoteNumber;
  next.callDisplayName = target.displayName;
  next.callContactId = target.contactId;
  return next;
}

// The ring as the primary call: ringing here, incoming.
VoIPState ringingWith(const VoIPState& state, const SecondaryIncomingCall& ring) {
  VoIPState next = state.copyWith({.status = Status::ringing, .isOutgoingCall = false});
  next.activeCallId = ring.callId;
  next.callRemoteNumber = ring.callerNumber;
  next.callDisplayName = ring.displayName;
  next.callContactId = ring.contactId;
  return next;
}

// Status ringing covers both directions, as an outgoing call has it while the far end rings; only
// the direction flag tells them apart.
bool isIncomingRing(const VoIPState& state) {
  return state.status == Status::ringing && !state.isOutgoingCall;
}

// Holds references, so it must not outlive the applyVoIPEvent call; the results own copies.
// std::visit needs an overload for every event type, so a new type without a handler does not
// compile.
struct Step {
  const VoIPState& state;
  const VoIPContext& context;

  VoIPTransition operator()(const voip::MakeCall& e) const {
    // A ring here counts as a call in progress too: a start would talk over it.
    if (state.status == Status::connected || state.status == Status::ringing || context.webrtcHoldsCall)
      return same(state, {VoIPEffect::logAlreadyInCall});
    // Both paths show the target as connecting at once; the unregistered one reaches
    // resolveCallerId through DeviceRegistered.
    if (!context.deviceRegistered) return {withTarget(state, e.target), {VoIPEffect::registerDevice}};
    return {withTarget(state, e.target), {VoIPEffect::resolveCallerId}};
  }
  VoIPTransition operator()(const voip::DeviceRegistered&) const {
    // A hangup during registration has already made the state idle, and the caller id is then not
    // looked up.
    if (state.status != Status::connecting) return same(state);
    return same(state, {VoIPEffect::resolveCallerId});
  }
  VoIPTransition operator()(const voip::RegistrationFailed&) const {
    if (state.status != Status::connecting) return same(state);
    return {state.idleAfterFailedStart(false), {}};
  }
  VoIPTransition operator()(const voip::NoUsableCallerId&) const {
    if (state.status != Status::connecting) return same(state);
    return {state.idleAfterFailedStart(true), {VoIPEffect::publishRefusedCallerId}};
  }
  VoIPTransition operator()(const voip::CallerIdResolved& e) const {
    if (state.status != Status::connecting) return same(state);
    return {state.copyWith({.currentCallerId = e.callerId}), {}};
  }
  VoIPTransition operator()(const voip::CallStarted& e) const {
    if (state.status != Status::connecting) return same(state);
    VoIPState next = state.copyWith({.activeCallId = e.callId, .isAutoRecording = e.isAutoRecording});
    next.pendingDtmfExtension = e.pendingDtmfExtension;
    return {std::move(next), {}};
  }
  VoIPTransition operator()(const voip::StartFailed&) const {
    // A start error does not end a call that WebRTC already holds or is still starting.
    if (state.status != Status::connecting || context.webrtcHoldsCall || context.webrtcStartingCall)
      return same(state);
    return {state.idleAfterFailedStart(false), {VoIPEffect::reportStartRefusal}};
  }
  VoIPTransition operator()(const voip::LiveRinging& e) const {
    if (state.status != Status::connecting) return same(state);
    // Ids are compared only when both are known: an event without one, or one that arrives before
    // CallStarted set activeCallId, is accepted. With active id a1, an event for b2 is ignored.
    if (e.callId && state.activeCallId && *e.callId != *state.activeCallId) return same(state);
    return {state.copyWith({.status = Status::ringing}), {}};
  }
  VoIPTransition operator()(const voip::MediaRinging&) const {
    // A late state of a call that is over never brings it back, nor one of a call that already connected.
    if (!state.isOutgoingCall || (state.status != Status::connecting && state.status != Status::ringing))
      return same(state);
    return {state.copyWith({.status = Status::ringing}), {}};
  }
  VoIPTransition operator()(const voip::MediaConnected& e) const {
    // Incoming calls become connected through AnswerCall instead. A repeated event finds the
    // status connected and is ignored, so callStartTime stays at the first.
    if (!state.isOutgoingCall || (state.status != Status::connecting && state.status != Status::ringing))
      return same(state);
    return {state.copyWith({.status = Status::connected, .callStartTime = e.at}),
            {VoIPEffect::recordingAndDtmfFollowUp}};
  }
  VoIPTransition operator()(const voip::MediaDisconnected&) const {
    // After a hangup the state is already idle, so the end of the media changes nothing unless
    // WebRTC still holds a call.
    if (state.status == Status::disconnected && !context.webrtcHoldsCall) return same(state);
    return reset(state, {VoIPEffect::resetRecording});
  }
  VoIPTransition operator()(const voip::IncomingOffer& e) const {
    const SecondaryIncomingCall& ring = e.ring;
    if (state.status == Status::disconnected && !context.webrtcHoldsCall) {
      VoIPState next = ringingWith(state, ring);
      // The ring that waited is this one: it is the primary ring now.
      if (next.secondaryIncoming && next.secondaryIncoming->callId == ring.callId)
        next = next.copyWithClearedSecondaryIncoming();
      return {std::move(next), {VoIPEffect::alertAndStartRingTimer}};
    }
    // Must come before the plain id check below, which would swallow a repeated offer; here it
    // refreshes the caller's details and restarts the timer.
    if (isIncomingRing(state) && state.activeCallId == ring.callId)
      return {ringingWith(state, ring), {VoIPEffect::restartRingTimer}};
    if (state.activeCallId == ring.callId) return same(state);
    if (!state.secondaryIncoming)
      return {state.copyWith({.secondaryIncoming = ring}), {VoIPEffect::storeWaitingRing}};
    if (state.secondaryIncoming->callId == ring.callId) return same(state);
    // One ring can wait at a time: with call A active and B waiting, an offer C is declined.
    return same(state, {VoIPEffect::declineRing});
  }
  VoIPTransition operator()(const voip::AnswerCall& e) const {
    if (!isIncomingRing(state) || !context.ringPending) return same(state);
    return {state.copyWith({.status = Status::connected, .callStartTime = e.at}),
            {VoIPEffect::stopRing, VoIPEffect::answerPendingRing, VoIPEffect::inboundAutoRecording}};
  }
  VoIPTransition operator()(const voip::RingTimedOut&) const {
    if (!isIncomingRing(state)) return same(state);
    return reset(state, {VoIPEffect::stopRing, VoIPEffect::hangupRing});
  }
  VoIPTransition operator()(const voip::RingEndedElsewhere& e) const {
    // Two absent optionals compare equal, so without this check an event with no bridge id would
    // clear a waiting ring that has none.
    if (!e.bridgeId) return same(state);
    const bool primary = (state.status == Status::ringing || state.status == Status::connecting) &&
                         context.pendingRingBridgeId == e.bridgeId;
    if (primary) return reset(state, {VoIPEffect::stopRing});
    // The waiting ring was taken elsewhere: only its banner goes.
    if (state.secondaryIncoming && state.secondaryIncoming->bridgeId == e.bridgeId)
      return {state.copyWithClearedSecondaryIncoming(), {}};
    return same(state);
  }
  VoIPTransition operator()(const voip::Hangup&) const {
    if (state.status == Status::disconnected) return same(state);
    Effects effects;
    if (isIncomingRing(state)) {
      effects = {VoIPEffect::stopRing, VoIPEffect::hangupRing};
    } else {
      effects = {VoIPEffect::hangupCall};
    }
    // Hanging up a connected call while a ring waits gives hangupCall, resetRecording,
    // promoteWaitingRing, in that order.
    effects.push_back(VoIPEffect::resetRecording);
    return reset(state, std::move(effects));
  }
  VoIPTransition operator()(const voip::PromoteWaitingRing& e) const {
    if (!state.secondaryIncoming) return same(state);
    // Not idle yet: it waits on.
    if (state.status != Status::disconnected || context.webrtcHoldsCall) return same(state);
    const SecondaryIncomingCall& ring = *state.secondaryIncoming;
    // A quieted ring is dropped here rather than made to ring again.
    if (!e.hasOffer || !e.approved || ring.isQuieted) return {state.copyWithClearedSecondaryIncoming(), {}};
    return {ringingWith(state, ring).copyWithClearedSecondaryIncoming(),
            {VoIPEffect::alertAndStartRingTimer}};
  }
  VoIPTransition operator()(const voip::AcceptSecondaryByEndingActive&) const {
    if (state.status != Status::connected || !state.secondaryIncoming) return same(state);
    const SecondaryIncomingCall ring = *state.secondaryIncoming;
    // Built without reset(), which would add promoteWaitingRing for a ring that is already taken
    // here. The state is ringing, not connected, and answering is left to answerWaitingRing.
    VoIPState next = ringingWith(state.resetState(), ring).copyWithClearedSecondaryIncoming();
    return {std::move(next),
            {VoIPEffect::hangupCall, VoIPEffect::resetRecording, VoIPEffect::answerWaitingRing}};
  }
  VoIPTransition operator()(const voip::QuietSecondary&) const {
    if (!state.secondaryIncoming || state.secondaryIncoming->isQuieted) return same(state);
    return {state.copyWith({.secondaryIncoming = state.secondaryIncoming->quieted()}), {}};
  }
};

}  // namespace

VoIPTransition applyVoIPEvent(const VoIPState& state, const VoIPEvent& event, const VoIPContext& context) {
  return std::visit(Step{state, context}, event);
}

}  // namespace velmora
