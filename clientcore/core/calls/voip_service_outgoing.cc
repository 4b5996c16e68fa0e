#include <algorithm>
#include <cctype>
#include <exception>
#include <iomanip>
#include <sstream>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/prepaid_refusal.h"
#include "clientcore/core/auth/account_profile_preferences.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/caller_id_preferences.h"
#include "clientcore/core/auth/device_id_manager_provider.h"
#include "clientcore/core/calls/call_audio_routing.h"
#include "clientcore/core/calls/call_failure_kind.h"
#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/calls/voip_service_parts.h"
#include "clientcore/core/calls/voip_state_provider.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/i18n/device_locales.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/i18n/text_direction.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/caller_id_choice.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "engine/async/errors.h"
#include "engine/async/idle.h"
#include "engine/async/run_owned.h"
#include "engine/async/settle.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "engine/async/with_timeout.h"
#include "engine/http/http_error.h"
#include "engine/http/uri_encoding.h"

// The softphone's outgoing calls: placing, the caller id they use, their connect and end.

namespace velmora {

using namespace voip_parts;

// ---------------------------------------------------------------------------------------------------------
// Outgoing calls.

engine::Task<void> VoIPService::callInternalAI() { co_await makeCall("ai", MakeCallOptions{}); }

engine::Task<void> VoIPService::makeCall(std::string destination, MakeCallOptions options) {
  return engine::runOwned(alive_, startOutgoingCall(std::move(destination), std::move(options)), "make call");
}

engine::Task<void> VoIPService::startOutgoingCall(std::string destination, MakeCallOptions options) {
  log(std::string("makeCall called (jobTest=") + (options.jobTest ? "true" : "false") +
      " inboundAgent=" + (options.inboundAgentId ? "true" : "false") +
      " handoff=" + (options.postCallHandoff ? "true" : "false") + ")");
  if (disposed_) co_return;

  // The destination as the call's screens show it.
  const auto [number, extension] = PhoneNumberService::splitDtmfExtension(destination);
  std::optional<std::string> aiType;
  if (!isSpecialDestination(destination)) {
    try {
      aiType = container_.read(aiNumbersCacheProvider)->getTypeForNumber(number);
    } catch (...) {
      warn("AI numbers unavailable: " + callFailureKind(std::current_exception()));
    }
  }
  voip::CallTarget target;
  target.remoteNumber = destination;
  target.isAIOrRecordingCall = isSpecialDestination(destination) || aiType.has_value();
  const std::string kind = aiType ? *aiType : destination;
  const auto texts = container_.read(i18n::appLocalizationsProvider);
  if (kind == "ai") {
    target.displayName = texts->profileSpeakWithAi();
  } else if (kind == "recording") {
    target.displayName = texts->voipServiceCallerVoiceMemo();
  } else if (kind == "job_test") {
    target.displayName = texts->jobsTestCallDisplayName();
  } else if (kind == "inbound_agent_test") {
    target.displayName = texts->inboundAgentDetailTitle();
  } else {
    std::optional<std::string> contactId;
    target.displayName = displayNameFor("", number, &contactId);
    target.contactId = contactId;
  }

  const VoIPTransition started = step(voip::MakeCall{target});
  if (has(started, VoIPEffect::logAlreadyInCall)) {
    log("Already in a call");
    co_return;
  }
  if (has(started, VoIPEffect::registerDevice)) {
    reconnectAttempts_ = 0;
    const bool registered = co_await registerDevice();
    for (int poll = 0; registered && !isConnected_ && poll < options_.registrationPolls; ++poll)
      co_await engine::sleepFor(options_.registrationPoll);
    if (!registered || !isConnected_) {
      step(voip::RegistrationFailed{});
      co_return;
    }
    if (!has(step(voip::DeviceRegistered{}), VoIPEffect::resolveCallerId)) co_return;
  }
  co_await placeCall(std::move(destination), std::move(options));
}

engine::Task<std::optional<std::vector<ProfileRegisteredNumber>>> VoIPService::outboundCallerNumbers() {
  engine::Task<RegisteredNumbersData> reading =
      engine::withTimeout(container_.future(registeredNumbersProvider), options_.registeredNumbersLimit);
  engine::JobOutcome<RegisteredNumbersData> numbers = co_await engine::settle(std::move(reading));
  if (!numbers.failed()) co_return numbers.take().registeredNumbers;
  warn("PSTN call - registered numbers unavailable: " + callFailureKind(numbers.error()));
  co_return std::nullopt;
}

engine::Task<std::optional<std::string>> VoIPService::resolvePstnCallerId(
    std::optional<std::string> requested) {
  auto preferences = container_.read(preferencesProvider);
  CallerIdPickInput input;
  input.requested = std::move(requested);
  input.saved = preferences->getString(kPreferredCallerIdKey);
  const auto current = state().currentCallerId;
  if (current && !current->empty() && current->front() == '+') input.current = current;
  input.knownRefused =
      preferences->getStringList(kPrepaidRefusedCallerIdsKey).value_or(std::vector<std::string>{});
  input.registered = co_await outboundCallerNumbers();
  const OutboundCallerIdPick pick = pickOutboundCallerId(input);
  log(std::string("PSTN call - caller ID resolved (numbers known=") + (input.registered ? "true" : "false") +
      ")");
  if (pick.callerId && pickIsRememberedAsPreferred(input, pick)) {
    if (!preferences->setString(kPreferredCallerIdKey, *pick.callerId))
      warn("Could not store the preferred caller ID");
  }
  if (!pick.callerId) {
    container_.read(refusedCallerIdChoiceProvider.notifier()).set(pick.refusedCallerId);
    co_return std::nullopt;
  }
  co_return pick.callerId;
}

// The caller id a call is placed with: none for the assistant, the recorder and the test calls; nothing at
// all (after the state was told) when a telephone call has no caller id it may use.
engine::Task<std::optional<std::string>> VoIPService::callerIdForCall(bool internal,
                                                                      std::optional<std::string> requested) {
  if (internal) {
    log("AI/Recording call - no caller ID needed");
    co_return std::string();
  }
  engine::Task<std::optional<std::string>> resolving = resolvePstnCallerId(std::move(requested));
  const std::optional<std::string> picked = co_await std::move(resolving);
  if (!picked) {
    warn("ERROR: No selectable caller ID for PSTN call");
    step(voip::NoUsableCallerId{container_.read(refusedCallerIdChoiceProvider)});
    co_return std::nullopt;
  }
  step(voip::CallerIdResolved{*picked});
  co_return picked;
}

// What the WebRTC layer dials: a special destination as it is, an AI number as its type, a telephone number
// as its dial identity.
std::string VoIPService::dialledAs(const std::string& destination, const std::string& number,
                                   bool internal) const {
  if (isSpecialDestination(destination)) return destination;
  if (internal) {
    std::optional<std::string> type;
    try {
      type = container_.read(aiNumbersCacheProvider)->getTypeForNumber(number);
    } catch (...) {
    }
    const std::string dial = type.value_or("ai");
    log("AI number dialled as " + dial);
    return dial;
  }
  const std::string dial = PhoneNumberService::webRTCDialIdentity(number);
  if (dial.empty()) throw StateError("The number cannot be dialled");
  return dial;
}

// The call's states are followed from before the start, so that none is missed. A start while another is
// being set up is refused by the WebRTC layer and leaves that one's listener in place.
void VoIPService::followOutgoingStates() {
  if (calls_->isStartingCall() || calls_->currentCall()) return;
  const engine::LatestWins::Ticket call = callRounds_.begin();
  callConnected_ = false;
  callStates_ =
      calls_->stateStream().listen([this, call](const WebRTCCallState& s) { onOutgoingState(call, s); });
}

// The assistant's and the recorder's calls are always recorded; a telephone call when the user asked for it
// and the service has not said that it cannot record this call.
bool VoIPService::recordsAutomatically(bool internal, const std::string& callId) const {
  if (internal) return true;
  return container_.read(preferencesProvider)->getBool("auto_recording_outbound_enabled").value_or(false) &&
         !recording_.unavailableFor(callId);
}

engine::Task<void> VoIPService::placeCall(std::string destination, MakeCallOptions options) {
  const VoIPState before = state();
  const bool internal = before.isAIOrRecordingCall;
  std::exception_ptr failure;
  try {
    engine::Task<std::optional<std::string>> choosing = callerIdForCall(internal, options.callerId);
    const std::optional<std::string> callerId = co_await std::move(choosing);
    if (!callerId) co_return;
    const std::string identity = PhoneNumberService::webRTCDialIdentity(*callerId);
    if (!identity.empty() && state().currentCallerId != identity) {
      log("Switching caller ID");
      setState(state().copyWith({.currentCallerId = identity}));
    }
    const auto [number, extension] = PhoneNumberService::splitDtmfExtension(destination);
    const std::string dial = dialledAs(destination, number, internal);
    audio_.noteCallType(internal);
    postCallHandoff_ = options.postCallHandoff;
    pushCallRoute();
    followOutgoingStates();
    log("Starting WebRTC call");
    const std::optional<std::string> from =
        identity.empty() ? state().currentCallerId : std::optional<std::string>(identity);
    // The task is built first: GCC 12 destroys argument temporaries inside a co_await expression twice.
    engine::Task<std::string> starting =
        calls_->startCall(internal ? std::nullopt : from, dial, options.inboundAgentId, options.jobTest);
    const std::string callId = co_await std::move(starting);
    currentCallId_ = callId;
    currentDestination_ = destination;
    const bool autoRecording = recordsAutomatically(internal, callId);
    step(voip::CallStarted{callId, autoRecording,
                           extension.empty() ? std::nullopt : std::optional<std::string>(extension)});
    audio_.routeForCallType(internal);
    log("WebRTC call started: " + callId);
    // The call may have connected while it was being started.
    if (calls_->currentCall() && state().status == Status::connected && !callConnected_) afterConnected();
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  postCallHandoff_.reset();
  warn("Error placing call: " + callFailureKind(failure));
  step(voip::StartFailed{});
  const bool idle = state().status == Status::disconnected;
  reportStartFailure(failure);
  if (idle || options.surfaceStartupErrors) popCallRoute();
  if (options.surfaceStartupErrors) std::rethrow_exception(failure);
}

void VoIPService::reportStartFailure(const std::exception_ptr& failure) {
  if (std::optional<PrepaidRefusal> refusal = PrepaidRefusal::fromError(failure)) {
    log("Call start refused by billing");
    container_.read(callStartRefusalProvider.notifier()).set(std::move(refusal));
  }
}

void VoIPService::onOutgoingState(const engine::LatestWins::Ticket& call, WebRTCCallState s) {
  if (disposed_ || !call.current()) return;
  switch (s) {
    case WebRTCCallState::ringing:
      step(voip::MediaRinging{});
      break;
    case WebRTCCallState::connected:
      if (has(step(voip::MediaConnected{wallNow()}), VoIPEffect::recordingAndDtmfFollowUp)) {
        log("WebRTC call connected");
        if (currentCallId_) afterConnected();
      }
      break;
    case WebRTCCallState::disconnected:
      if (state().status == Status::disconnected && !callRouteActive_ && !pending_) return;
      log("WebRTC call disconnected");
      resetRecordingState();
      resetCallState();
      break;
    case WebRTCCallState::connecting:
      break;
  }
}

void VoIPService::afterConnected() {
  callConnected_ = true;
  const VoIPState now = state();
  // The service records every AI and recorder call from the moment it connects, so the indicator runs at
  // once; a telephone call's automatic recording waits for the service's word, or for the fallback timer.
  if (now.isAutoRecording && !now.isRecording) {
    if (now.isAIOrRecordingCall) {
      recording_.confirmStarted();
    } else if (now.isOutgoingCall) {
      recording_.startFallbackTimer();
    }
  }
  if (now.pendingDtmfExtension && !now.pendingDtmfExtension->empty()) {
    engine::spawn(
        [](VoIPService* self, engine::LatestWins::Ticket call) -> engine::Task<void> {
          co_await engine::sleepFor(self->options_.dtmfStartDelay);
          if (!call.current()) co_return;
          const VoIPState later = self->state();
          if (later.status != Status::connected || !later.pendingDtmfExtension) co_return;
          co_await self->processDtmfExtension(*later.pendingDtmfExtension);
        }(this, callRounds_.join()),
        alive_, "DTMF extension");
  }
}

void VoIPService::pushCallRoute() {
  if (callRouteActive_) {
    log("Call route already active, skipping push");
    return;
  }
  if (!hooks_.pushCallRoute) {
    log("No navigator context available for /call route");
    return;
  }
  try {
    hooks_.pushCallRoute();
    callRouteActive_ = true;
    log("Pushed /call route for trace context");
  } catch (...) {
    warn("Failed to push /call route: " + callFailureKind(std::current_exception()));
  }
}

void VoIPService::popCallRoute() {
  if (!callRouteActive_) {
    log("Call route not active, skipping pop");
    return;
  }
  callRouteActive_ = false;
  try {
    if (hooks_.popCallRoute) hooks_.popCallRoute();
    log("Popped /call route");
  } catch (...) {
    warn("Failed to pop /call route: " + callFailureKind(std::current_exception()));
  }
}

// The call's end, its answer and a declined ring are the service's own work: the screen or notification
// that asked may be gone a moment later (the call layer removes the in-call screen as soon as the state is
// disconnected), and the service must still hear of the hang-up, or the call set-up must still end.
engine::Task<void> VoIPService::hangup() { return engine::runOwned(alive_, endCall(), "hang up"); }

engine::Task<void> VoIPService::answerCall(std::optional<std::string> callId) {
  return engine::runOwned(alive_, answerRing(std::move(callId)), "answer");
}

engine::Task<void> VoIPService::rejectCall(std::optional<std::string> callId) {
  return engine::runOwned(alive_, declineRing(std::move(callId)), "decline");
}

engine::Task<void> VoIPService::endCall() {
  const VoIPState now = state();
  log(std::string("hangup() called (webrtc call=") + (calls_->currentCall() ? "true" : "false") +
      " status=" + std::string(voipCallStatusName(now.status)) + ")");
  const VoIPTransition ending = applyVoIPEvent(now, voip::Hangup{}, context());
  if (has(ending, VoIPEffect::hangupRing)) {
    // A ring that was offered here and never answered: the service hears that it was declined.
    const std::optional<std::string> ringId = pending_ ? std::optional(pending_->callId) : now.activeCallId;
    if (ringId) sendRingHangup(*ringId);
  }
  const engine::LatestWins::Ticket call = callRounds_.join();
  engine::Task<void> hangingUp = calls_->hangup();
  const engine::JobOutcome<void> hungUp = co_await engine::settle(std::move(hangingUp));
  if (hungUp.failed()) warn("Error ending call: " + callFailureKind(hungUp.error()));
  // The call's own end may have reset already and rung a waiting call meanwhile: that one stays.
  if (call.current()) {
    resetRecordingState();
    resetCallState();
  }
  log("hangup() completed");
}

void VoIPService::resetCallState() {
  if (resetting_) {
    log("resetCallState already in progress, skipping");
    return;
  }
  const VoIPState now = state();
  if (now.status == Status::disconnected && !pending_ && !calls_->currentCall() && !callRouteActive_) {
    log("resetCallState called but already disconnected, skipping");
    return;
  }
  resetting_ = true;
  std::optional<FirstResultHandoff> handoff = callConnected_ ? postCallHandoff_ : std::nullopt;
  postCallHandoff_.reset();
  // The media goes with the state, before a waiting ring is promoted (which waits for the media to be free):
  // a call that exists, and one still being set up (an answer under way when the caller gave up), which
  // would otherwise stay hidden, hold the microphone and refuse every later call.
  if (calls_->currentCall()) {
    log("Safety cleanup: WebRTC still active during resetCallState");
    calls_->cleanupResources();
  } else if (calls_->isStartingCall()) {
    log("Ending the call set-up with the ring");
    calls_->cleanupResources();
  }
  if (now.activeCallId && hooks_.dismissRingAlert) hooks_.dismissRingAlert(*now.activeCallId);
  ringTimer_.cancel();
  popCallRoute();
  resetRecordingState();
  callConnected_ = false;
  pending_.reset();
  log("Resetting state to disconnected");
  audio_.resetSpeech();
  setState(state().resetState());
  log("State reset complete");
  resetting_ = false;
  engine::spawn(promoteWaitingRing(), alive_, "promote waiting ring");
  if (handoff && hooks_.openHandoff) {
    hooks_.openHandoff(*handoff);
    log("Opened first result in Activity");
  }
}

}  // namespace velmora
