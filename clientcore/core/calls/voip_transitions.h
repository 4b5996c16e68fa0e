#pragma once

// The softphone's status machine as one pure step: applyVoIPEvent(state, event, context) gives the next state
// and what the engine must do for it (the effects, in order). The softphone service feeds it the user's
// operations (make, answer, hang up), the WebRTC layer's states and the live events, after it has matched
// their call ids; it owns every request, timer and sound that the effects name. Nothing here waits or talks
// to anything, so each row of the machine is a case of a table in the tests.
//
// "Reset" is VoIPState::resetState() followed, when a ring waits, by the effect promoteWaitingRing: the
// engine then checks the waiting ring again and feeds PromoteWaitingRing. Events about calls act only on the
// call or ring they name: an answer, decline or ringing event for another call leaves the state as it is.
//
//   VoIPTransition step = applyVoIPEvent(state, voip::Hangup{}, context);
//   setState(step.state); for (VoIPEffect effect : step.effects) run(effect);

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "clientcore/core/calls/voip_state.h"

namespace velmora {

namespace voip {

// Who and what a call goes to, as the call's screens show it.
struct CallTarget {
  std::string remoteNumber;  // the dialled destination: a number or a special destination ("ai", ...)
  std::optional<std::string> displayName;
  std::optional<std::string> contactId;
  bool isAIOrRecordingCall = false;
};

struct MakeCall {
  CallTarget target;
};
// The device registration a call start waited for is confirmed.
struct DeviceRegistered {};
// The registration failed, or was still missing after the polls.
struct RegistrationFailed {};
// A telephone call found no usable caller id; `refused` is the one asked for, if any.
struct NoUsableCallerId {
  std::optional<std::string> refused;
};
// The caller id was resolved; the call goes out from it.
struct CallerIdResolved {
  std::string callerId;
};
struct CallStarted {
  std::string callId;
  bool isAutoRecording = false;
  std::optional<std::string> pendingDtmfExtension;
};
struct StartFailed {};
// The live "call_ringing" event; `callId` is the call it names, when it names one.
struct LiveRinging {
  std::optional<std::string> callId;
};
// The WebRTC layer's call states of an outgoing call.
struct MediaRinging {};
struct MediaConnected {
  VoIPTimePoint at;
};
struct MediaDisconnected {};
// An incoming offer that the service approved for this device.
struct IncomingOffer {
  SecondaryIncomingCall ring;  // the ring's fields (isQuieted false)
};
struct AnswerCall {
  VoIPTimePoint at;
};
struct RingTimedOut {};
// The ring was answered or declined on another device.
struct RingEndedElsewhere {
  std::optional<std::string> bridgeId;
};
struct Hangup {};
// The waiting ring's checks after a reset.
struct PromoteWaitingRing {
  bool hasOffer = false;
  bool approved = false;
};
struct AcceptSecondaryByEndingActive {};
struct QuietSecondary {};

}  // namespace voip

using VoIPEvent =
    std::variant<voip::MakeCall, voip::DeviceRegistered, voip::RegistrationFailed, voip::NoUsableCallerId,
                 voip::CallerIdResolved, voip::CallStarted, voip::StartFailed, voip::LiveRinging,
                 voip::MediaRinging, voip::MediaConnected, voip::MediaDisconnected, voip::IncomingOffer,
                 voip::AnswerCall, voip::RingTimedOut, voip::RingEndedElsewhere, voip::Hangup,
                 voip::PromoteWaitingRing, voip::AcceptSecondaryByEndingActive, voip::QuietSecondary>;

// What the engine knows beside the state.
struct VoIPContext {
  bool webrtcHoldsCall = false;
  bool webrtcStartingCall = false;
  bool deviceRegistered = false;
  // An incoming ring waits to be answered (its offer is pending or can be pulled).
  bool ringPending = false;
  // The bridge id of the pending primary ring.
  std::optional<std::string> pendingRingBridgeId;
};

enum class VoIPEffect {
  logAlreadyInCall,        // "Already in a call"
  registerDevice,          // register, then poll for the registration
  resolveCallerId,         // pick the caller id (telephone calls) and start the call
  publishRefusedCallerId,  // refusedCallerIdChoiceProvider := the refused id (or nothing)
  reportStartRefusal,      // the call start's refusal reporter
  recordingAndDtmfFollowUp,
  alertAndStartRingTimer,  // ring sound, notification, 90 s timer
  restartRingTimer,
  storeWaitingRing,
  declineRing,        // hang up the ring that was offered (retried until sent)
  answerPendingRing,  // pull the offer when missing, answer
  inboundAutoRecording,
  hangupRing,  // the ring's own hang-up (retried until sent)
  hangupCall,  // the WebRTC hang-up of the current call
  resetRecording,
  stopRing,            // ring sound and notification away
  promoteWaitingRing,  // check the waiting ring, then feed PromoteWaitingRing
  answerWaitingRing,
};

struct VoIPTransition {
  VoIPState state;
  std::vector<VoIPEffect> effects;
};

VoIPTransition applyVoIPEvent(const VoIPState& state, const VoIPEvent& event, const VoIPContext& context);

}  // namespace velmora
