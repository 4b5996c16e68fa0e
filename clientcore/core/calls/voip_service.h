#pragma once

// VoIPService: the softphone. It registers this desktop with the service and keeps that registration
// healthy, places outgoing calls (telephone numbers with their caller id, the AI assistant, the meeting
// recorder, job and receptionist tests), rings, answers and declines incoming calls with one waiting second
// ring, asks the service to record, sends touch tones and mutes. It drives the WebRTC layer
// (WebRTCCallService) for the media and publishes every change as a new VoIPState on voipStateProvider, the
// one record the shell, the phone tab and the call screens read. The status moves only through the pure
// steps of applyVoIPEvent (core/calls/voip_transitions.h); the service runs the effects they name.
//
// Live events reach it through the shell's dispatch, one entry point per event (onWebRTCOffer, onCallEnded,
// ...). Each acts only on the call or ring it names by call id (or bridge id): an event for another call
// never ends or changes the current one. A malformed payload is logged (its event and the failing member,
// never a value) and dropped; the call goes on. During a call the WebRTC layer follows the call's own
// events (its ICE candidates, ringing, connected, ended) and the live budget events itself.
//
// Declining a ring and a ring that times out send that ring's hang-up, retried with back-off until it is
// sent or the attempts run out. A recording the user starts is shown as running once the service confirmed
// it (by its answer or by "recording_started"); the automatic recording of AI and recorder calls runs from
// the connect, a telephone call's from the service's word or, without it, 6 s after the connect. A stop that
// fails ends the recording on this side.
//
// What lies outside the call engine (the ring's notification and sound, the delivery gate, the contacts,
// the call route) comes in through VoIPServiceHooks; a missing hook is skipped. Everything runs on the main
// loop. Log component "VoIPService".
//
//   std::shared_ptr<VoIPService> voip = container.read(voipServiceProvider);
//   voip->start();                                   // health check; registration on its first tick
//   co_await voip->makeCall("+14155550100");
//   co_await voip->hangup();

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "clientcore/core/calls/call_audio_routing.h"
#include "clientcore/core/calls/call_recording.h"
#include "clientcore/core/calls/call_signalling.h"
#include "clientcore/core/calls/voip_outgoing_call.h"
#include "clientcore/core/calls/voip_rings.h"
#include "clientcore/core/calls/voip_service_hooks.h"
#include "clientcore/core/calls/voip_service_options.h"
#include "clientcore/core/calls/voip_state.h"
#include "clientcore/core/calls/voip_transitions.h"
#include "clientcore/core/calls/webrtc_call_service.h"
#include "clientcore/core/events/call_events.h"
#include "clientcore/core/events/numbers_events.h"
#include "clientcore/core/models/capabilities/first_result_handoff.h"
#include "clientcore/core/models/numbers/registered_numbers.h"
#include "engine/async/alive_token.h"
#include "engine/async/broadcast.h"
#include "engine/async/clock.h"
#include "engine/async/latest_wins.h"
#include "engine/async/periodic_timer.h"
#include "engine/async/retry.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/async/timer.h"
#include "engine/state/provider.h"
#include "engine/state/provider_container.h"

namespace velmora {

class ApiClient;

class VoIPService {
 public:
  static constexpr const char* kComponent = "VoIPService";

  // Publishes on `container`'s voipStateProvider and reads the preferences, the device id, the AI numbers,
  // the registered numbers and the catalog from it.
  VoIPService(engine::ProviderContainer& container, std::shared_ptr<ApiClient> api,
              std::shared_ptr<WebRTCCallService> calls, VoIPServiceOptions options = {});
  ~VoIPService();
  VoIPService(const VoIPService&) = delete;
  VoIPService& operator=(const VoIPService&) = delete;

  void setHooks(VoIPServiceHooks hooks);

  // The state to observe: voipStateProvider of the container; this is its current value.
  VoIPState state() const;
  WebRTCCallService& calls() { return *calls_; }
  // This device was registered during the service's life.
  bool isConnected() const { return isConnected_; }
  // A call rings or is connected, or the WebRTC layer holds one.
  bool hasActiveCall() const;
  const std::optional<std::string>& currentCallId() const { return currentCallId_; }
  const std::optional<std::string>& lastRecordingStartFailureCode() const {
    return recording_.lastStartFailureCode();
  }
  bool callRouteActive() const { return callRouteActive_; }
  // Hang-ups of rings still being sent.
  std::size_t pendingRingHangups() const { return rings_.pendingRingHangups(); }

  // Registration: start() begins the health check (one registration attempt 2 s after the start and after
  // each tick while unregistered); stop() ends it. registerDevice() registers now; true when registered.
  void start();
  void stop();
  engine::Task<bool> registerDevice();
  // The application came back to the front: registers when not registered (never during a call).
  engine::Task<void> validateSession();

  // Outgoing calls. makeCall completes when the start has succeeded or failed. The start is the service's
  // own work, as the hang-up is: a screen that asked and went away meanwhile only stops waiting, and a call
  // the service has begun to place is never left half set up.
  engine::Task<void> makeCall(std::string destination, MakeCallOptions options = {});
  engine::Task<void> callInternalAI();
  // Ends whatever call or ring exists and resets; a ring that was offered gets its hang-up. This, the answer
  // and the decline run as the service's own work: a caller that goes away meanwhile only stops waiting.
  engine::Task<void> hangup();

  // Incoming calls.
  // Answers the ringing call; with a call id only when that is the ring (a stale notification's button
  // acts on nothing else).
  engine::Task<void> answerCall(std::optional<std::string> callId = std::nullopt);
  // Declines the ringing call, or the waiting ring the id names (its hang-up is sent, retried on failure).
  engine::Task<void> rejectCall(std::optional<std::string> callId = std::nullopt);
  void declineSecondaryCall();
  engine::Task<void> acceptSecondaryByEndingActive();
  void quietSecondaryCall();

  // In the call.
  void toggleMute();
  engine::Task<void> sendDTMF(std::string tones);
  engine::Task<void> confirmDtmfWait();
  engine::Task<void> toggleRecording();
  engine::Task<bool> startRecording();
  engine::Task<void> pauseRecording();
  engine::Task<void> resumeRecording();
  engine::Task<void> stopRecording();
  engine::Task<void> startMeetingRecording();

  // Call audio. refreshAudioOutputDevices lists the stack's outputs into the state and keeps the choice while
  // its device is listed (else chooses again); selectAudioOutput plays the calls to a listed output. Neither
  // fails: errors are logged and the state stays. While a call is on, an output that comes or goes lists
  // them again; when the chosen one went, the call plays to the desktop's default and audioOutputLost()
  // tells the label of the one that went.
  engine::Task<void> refreshAudioOutputDevices();
  engine::Task<void> selectAudioOutput(std::string deviceId);
  engine::Broadcast<std::string>& audioOutputLost() { return audio_.outputLost(); }

  // The caller id.
  void setPreferredCallerId(std::string number);
  void clearNoCallerIdError();
  void setActiveConversationId(std::string conversationId);

  // The live events, from the shell's dispatch.
  void onWebRTCOffer(const live::WebRTCOffer& event);
  void onWebRTCOfferAvailable(const live::WebRTCOfferAvailable& event);
  void onWebRTCIce(const live::WebRTCIce& event);
  void onCallRinging(const live::CallRinging& event);
  void onCallConnected(const live::CallConnected& event);
  void onCallAnswered(const live::CallAnswered& event, const std::string& thisDeviceId);
  void onCallDeclined(const live::CallDeclined& event, const std::string& thisDeviceId);
  // The hang-up step of "call_ended": only the call or ring it names.
  void onCallEnded(const live::CallEnded& event);
  void onRecordingStarted(const live::RecordingStarted& event);
  void onRecordingStopped(const live::RecordingStopped& event);
  void onRecordingUnavailable(const live::RecordingUnavailable& event);
  void onPreferredNumberChanged(const live::PreferredNumberChanged& event);

  // Ends timers and listening; the state stays as it is.
  void dispose();

 private:
  // The rings and the outgoing set-up work on the call this class holds.
  friend class VoIPRings;
  friend class VoIPOutgoingCall;

  VoIPContext context() const;
  void setState(VoIPState state);
  VoIPTransition step(const VoIPEvent& event);

  void healthTick();
  engine::Task<void> reconnect();
  std::string callerIdAfterRegistration();
  // registerDevice()'s request and what follows it; registerDevice() turns its failure into false.
  engine::Task<bool> sendRegistration();

  void pushCallRoute();
  void popCallRoute();
  void resetCallState();
  engine::Task<void> endCall();

  void resetRecordingState();
  bool isMeetingRecorder() const;
  engine::Task<void> processDtmfExtension(std::string extension);

  engine::ProviderContainer& container_;
  std::shared_ptr<ApiClient> api_;
  std::shared_ptr<WebRTCCallService> calls_;
  VoIPServiceOptions options_;
  VoIPServiceHooks hooks_;

  bool disposed_ = false;
  bool isConnected_ = false;
  bool registering_ = false;
  int reconnectAttempts_ = 0;
  engine::PeriodicTimer health_;
  engine::Timer reconnectTimer_;

  // One round per call (and per ring): a state, timer or hang-up of an earlier call never acts on this one.
  engine::LatestWins callRounds_;
  engine::Subscription callStates_;
  std::optional<std::string> currentCallId_;
  std::optional<std::string> currentDestination_;
  std::optional<FirstResultHandoff> postCallHandoff_;
  bool callConnected_ = false;
  bool callRouteActive_ = false;
  bool resetting_ = false;

  // The ring, the waiting second ring and their hang-ups; the placing of an outgoing call.
  VoIPRings rings_;
  VoIPOutgoingCall outgoing_;

  // The call's recording; it reads the call id and whether the call is the meeting recorder's.
  CallRecording recording_;
  bool meetingStarting_ = false;

  // Where the call's sound goes, and who is speaking.
  CallAudioRouting audio_;

  std::shared_ptr<bool> lifetime_ = std::make_shared<bool>(true);
  engine::AliveToken alive_;
};

namespace detail {
std::shared_ptr<WebRTCCallService> makeWebRTCCallService(engine::Ref& ref);
std::shared_ptr<VoIPService> makeVoIPService(engine::Ref& ref);
}  // namespace detail

// The platform's WebRTC stack: provided by the start-up (the WebRTC plugin); reading it without an override
// fails.
inline const engine::Provider<std::shared_ptr<engine::platform::WebRTCStack>> webrtcStackProvider{
    "webrtcStackProvider", [](engine::Ref&) -> std::shared_ptr<engine::platform::WebRTCStack> {
      throw std::logic_error("webrtcStackProvider is provided by the start-up");
    }};

// The one WebRTC layer, built on first read from the REST client and the stack.
inline const engine::Provider<std::shared_ptr<WebRTCCallService>> webrtcCallServiceProvider{
    "webrtcCallServiceProvider", detail::makeWebRTCCallService};

// The one softphone, built on first read; its registration starts with start().
inline const engine::Provider<std::shared_ptr<VoIPService>> voipServiceProvider{"voipServiceProvider",
                                                                                detail::makeVoIPService};

}  // namespace velmora
