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
#include "clientcore/core/calls/voip_state.h"
#include "clientcore/core/calls/voip_transitions.h"
#include "clientcore/core/calls/webrtc_call_service.h"
#include "clientcore/core/events/call_events.h"
#include "clientcore/core/events/numbers_events.h"
#include "clientcore/core/models/first_result_handoff.h"
#include "clientcore/core/models/registered_numbers.h"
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

// The ring's desktop notification with its two actions, in the current catalog's words.
struct IncomingRingAlert {
  std::string callId;
  std::string title;  // "Incoming call"
  std::string body;   // "From " and the caller
  std::string acceptLabel;
  std::string rejectLabel;
};

// A cached contact that matches a number.
struct CallContact {
  std::string id;
  std::string name;
};

// The parts of the desktop the call engine uses without owning them. Each may be left empty.
struct VoIPServiceHooks {
  std::function<void(const IncomingRingAlert&)> showRingAlert;
  std::function<void(const std::string& callId)> dismissRingAlert;
  // The short sound of a second ring while a call is in progress.
  std::function<void()> playWaitingChime;
  // Asks the delivery gate again whether the ring described by `offerBody` (its ring-target members) may
  // ring on this device. Empty: every ring is approved.
  std::function<engine::Task<bool>(nlohmann::json offerBody)> approveRing;
  std::function<std::optional<CallContact>(const std::string& number)> lookupContact;
  // The marker route of a call ("/call") on the navigation stack.
  std::function<void()> pushCallRoute;
  std::function<void()> popCallRoute;
  // The call-waiting banner appears and goes.
  std::function<void(const SecondaryIncomingCall&)> showWaitingBanner;
  std::function<void()> removeWaitingBanner;
  // A connected call that ended with a hand-off to open.
  std::function<void(const FirstResultHandoff&)> openHandoff;
};

struct MakeCallOptions {
  // The caller id the user chose on the keypad; empty for the AI and the special destinations.
  std::optional<std::string> callerId;
  std::optional<std::string> inboundAgentId;
  std::optional<nlohmann::json> jobTest;
  std::optional<FirstResultHandoff> postCallHandoff;
  // A failed start is passed on to the caller (which shows its own message) instead of staying inside.
  bool surfaceStartupErrors = false;
};

struct VoIPServiceOptions {
  std::chrono::milliseconds healthInterval{60000};
  // A health tick while unregistered makes one registration attempt this long after it.
  std::chrono::milliseconds reconnectDelay{2000};
  int maxReconnectAttempts = 3;
  std::chrono::milliseconds registrationPoll{200};
  int registrationPolls = 25;
  std::chrono::milliseconds ringTimeout{90000};
  std::chrono::milliseconds offerPullLimit{3000};
  std::chrono::milliseconds offerPullPause{500};
  std::chrono::milliseconds recordingConfirmLimit{5000};
  std::chrono::milliseconds recordingFallback{6000};
  // A busy meeting-recorder resume is asked again this many times, the n-th time after n steps.
  int meetingResumeRetries = 3;
  std::chrono::milliseconds meetingResumeStep{1000};
  std::chrono::milliseconds dtmfStartDelay{500};
  std::chrono::milliseconds dtmfCommaPause{2000};
  std::chrono::milliseconds dtmfDigitGap{200};
  // A ring's hang-up is sent with the engine's retry: this many attempts, the first wait this long.
  int ringHangupAttempts = 5;
  std::chrono::milliseconds ringHangupDelay{1000};
  std::chrono::milliseconds registeredNumbersLimit{4000};
};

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
  std::size_t pendingRingHangups() const { return ringHangups_; }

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
  struct Ring {
    std::string callId;
    std::optional<std::string> bridgeId;
    std::optional<std::string> sdp;
    std::vector<nlohmann::json> iceServers;
    std::string callerNumber;
    std::string callerName;
    nlohmann::json body;  // the offer as received (its ring-target members)
    std::vector<nlohmann::json> iceBuffer;
  };
  // A ring of the offer `offer`, read from `body` (kept as received).
  static Ring ringOf(const IncomingOfferPayload& offer, const nlohmann::json& body);

  VoIPContext context() const;
  void setState(VoIPState state);
  VoIPTransition step(const VoIPEvent& event);
  void runEffects(const std::vector<VoIPEffect>& effects, const std::optional<std::string>& ringCallId);

  void healthTick();
  engine::Task<void> reconnect();
  std::string callerIdAfterRegistration();
  // registerDevice()'s request and what follows it; registerDevice() turns its failure into false.
  engine::Task<bool> sendRegistration();

  engine::Task<void> startOutgoingCall(std::string destination, MakeCallOptions options);
  engine::Task<void> placeCall(std::string destination, MakeCallOptions options);
  // placeCall's steps.
  engine::Task<std::optional<std::string>> callerIdForCall(bool internal,
                                                           std::optional<std::string> requested);
  std::string dialledAs(const std::string& destination, const std::string& number, bool internal) const;
  void followOutgoingStates();
  bool recordsAutomatically(bool internal, const std::string& callId) const;
  engine::Task<std::optional<std::string>> resolvePstnCallerId(std::optional<std::string> requested);
  engine::Task<std::optional<std::vector<ProfileRegisteredNumber>>> outboundCallerNumbers();
  void onOutgoingState(const engine::LatestWins::Ticket& call, WebRTCCallState state);
  void onIncomingState(const engine::LatestWins::Ticket& call, WebRTCCallState state);
  void reportStartFailure(const std::exception_ptr& failure);
  void pushCallRoute();
  void popCallRoute();
  void resetCallState();
  engine::Task<void> endCall();
  engine::Task<void> answerRing(std::optional<std::string> callId);
  engine::Task<void> declineRing(std::optional<std::string> callId);

  void handleOffer(Ring ring, bool answering);
  void ringAsPrimary(Ring ring, bool answering);
  void handleWaitingOffer(Ring ring);
  void restartRingTimer();
  void onRingTimeout(std::string callId);
  engine::Task<std::optional<nlohmann::json>> fetchPendingOffer(std::string callId, bool dismissMissing);
  engine::Task<void> answerPending();
  engine::Task<void> prefetchOffer(std::string callId);
  void sendRingHangup(std::string callId);
  engine::Task<void> ringHangup(std::string callId);
  engine::Task<void> postRingHangup(std::string callId);
  void clearWaiting();
  void dismissWaitingIfMatches(const std::optional<std::string>& callId,
                               const std::optional<std::string>& bridgeId);
  bool dismissIncomingIfMatchesBridge(const std::optional<std::string>& bridgeId,
                                      const std::optional<std::string>& actorDeviceId,
                                      const std::string& thisDeviceId);
  engine::Task<void> promoteWaitingRing();
  std::string displayNameFor(const std::string& callerName, const std::string& callerNumber,
                             std::optional<std::string>* contactId) const;

  void resetRecordingState();
  bool isMeetingRecorder() const;
  engine::Task<void> processDtmfExtension(std::string extension);
  void afterConnected();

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

  std::optional<Ring> pending_;
  engine::Timer ringTimer_;
  bool answering_ = false;
  std::optional<Ring> waiting_;
  bool acceptingWaiting_ = false;
  bool swapInProgress_ = false;
  std::size_t ringHangups_ = 0;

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
