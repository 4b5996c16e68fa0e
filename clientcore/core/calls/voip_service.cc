#include "clientcore/core/calls/voip_service.h"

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

namespace velmora {

namespace {

using Status = VoIPCallStatus;
constexpr const char* kComponent = VoIPService::kComponent;

void log(const std::string& message) { devLog(message, kComponent); }
void warn(const std::string& message) { devWarn(message, kComponent); }

bool has(const VoIPTransition& step, VoIPEffect effect) {
  return std::find(step.effects.begin(), step.effects.end(), effect) != step.effects.end();
}

bool isSpecialDestination(const std::string& destination) {
  return destination == "ai" || destination == "recording" || destination == "job_test" ||
         destination == "inbound_agent_test";
}

std::string callPath(const std::string& callId, const char* endpoint) {
  return "/me/webrtc/calls/" + engine::http::encodePathSegment(callId) + endpoint;
}

VoIPTimePoint wallNow() { return std::chrono::system_clock::now(); }

}  // namespace

VoIPService::VoIPService(engine::ProviderContainer& container, std::shared_ptr<ApiClient> api,
                         std::shared_ptr<WebRTCCallService> calls, VoIPServiceOptions options)
    : container_(container),
      api_(std::move(api)),
      calls_(std::move(calls)),
      options_(std::move(options)),
      recording_(container_, api_,
                 CallRecordingOptions{.confirmLimit = options_.recordingConfirmLimit,
                                      .fallback = options_.recordingFallback,
                                      .meetingResumeRetries = options_.meetingResumeRetries,
                                      .meetingResumeStep = options_.meetingResumeStep},
                 CallRecordingCall{.callId = [this] { return currentCallId_; },
                                   .isMeetingRecorder = [this] { return isMeetingRecorder(); }}),
      audio_(container_, calls_) {
  setState(VoIPState{});
}

VoIPService::~VoIPService() { dispose(); }

void VoIPService::setHooks(VoIPServiceHooks hooks) { hooks_ = std::move(hooks); }

VoIPState VoIPService::state() const { return container_.read(voipStateProvider); }

void VoIPService::setState(VoIPState next) {
  if (disposed_) return;
  container_.read(voipStateProvider.notifier()).set(std::move(next));
}

VoIPContext VoIPService::context() const {
  VoIPContext context;
  context.webrtcHoldsCall = calls_->currentCall().has_value();
  context.webrtcStartingCall = calls_->isStartingCall();
  context.deviceRegistered = isConnected_;
  context.ringPending = pending_.has_value();
  if (pending_) context.pendingRingBridgeId = pending_->bridgeId;
  return context;
}

VoIPTransition VoIPService::step(const VoIPEvent& event) {
  VoIPTransition next = applyVoIPEvent(state(), event, context());
  setState(next.state);
  return next;
}

bool VoIPService::hasActiveCall() const {
  const VoIPState now = state();
  return now.status == Status::connected || now.status == Status::ringing || calls_->currentCall();
}

// ---------------------------------------------------------------------------------------------------------
// Registration and health.

void VoIPService::start() {
  if (disposed_) return;
  log("Starting VoIP health check timer");
  health_.start(options_.healthInterval, [this] { healthTick(); });
  // The first registration does not wait a minute for the first tick: the caller id the keypad offers
  // comes with it.
  std::weak_ptr<bool> alive = lifetime_;
  engine::runWhenIdle([this, alive] {
    if (alive.lock()) healthTick();
  });
}

void VoIPService::stop() {
  health_.stop();
  reconnectTimer_.cancel();
}

void VoIPService::healthTick() {
  if (disposed_ || isConnected_ || registering_) return;
  log("Health check: Disconnected but supposedly registered. Attempting reconnect...");
  reconnectAttempts_ = 0;
  engine::spawn(reconnect(), alive_, "VoIP reconnect");
}

engine::Task<void> VoIPService::reconnect() {
  // Each tick while unregistered makes one attempt, n x the reconnect delay after it (the count starts over
  // at every tick, so that is the delay itself); a device the service keeps refusing is asked again a tick
  // later, never in a burst.
  if (reconnectAttempts_ >= options_.maxReconnectAttempts) {
    log("Max retries reached (" + std::to_string(options_.maxReconnectAttempts) +
        "), giving up until manual action or health check");
    co_return;
  }
  registering_ = true;
  const int attempt = ++reconnectAttempts_;
  const auto wait = options_.reconnectDelay * attempt;
  log("Reconnect attempt " + std::to_string(attempt) + " in " + std::to_string(wait.count()) + " ms");
  co_await engine::sleepFor(wait);
  if (!isConnected_ && health_.running() && !co_await registerDevice())
    log("Reconnect attempt " + std::to_string(attempt) + " failed");
  registering_ = false;
}

std::string VoIPService::callerIdAfterRegistration() {
  auto preferences = container_.read(preferencesProvider);
  std::string stored = preferences->getString(kPreferredCallerIdKey).value_or("");
  if (stored.empty()) stored = preferences->getString("sipNumber").value_or("");
  if (stored.empty()) return stored;
  const bool letters =
      std::any_of(stored.begin(), stored.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
  if (letters) return stored;
  std::string digits;
  for (const char c : stored)
    if (c >= '0' && c <= '9') digits.push_back(c);
  return digits.size() >= 10 ? "+" + digits : stored;
}

engine::Task<bool> VoIPService::registerDevice() {
  if (isConnected_) {
    log("Already connected - skipping registration");
    co_return true;
  }
  log("Starting registration");
  engine::Task<bool> registering = sendRegistration();
  const engine::JobOutcome<bool> registered = co_await engine::settle(std::move(registering));
  if (!registered.failed()) co_return registered.value();
  warn("Error during registration: " + callFailureKind(registered.error()));
  co_return false;
}

engine::Task<bool> VoIPService::sendRegistration() {
  auto preferences = container_.read(preferencesProvider);
  const std::string deviceId = co_await container_.read(deviceIdManagerProvider)->getOrCreateDeviceId();
  log("Skipping FCM token registration - not supported on this platform");
  std::string appLocale = preferences->getString("app_locale").value_or("");
  const std::string deviceLocale = i18n::resolvedDeviceLocale().tag();
  if (appLocale.empty()) appLocale = deviceLocale;
  const auto locales = i18n::deviceLocales(i18n::processEnvironment());
  const std::string osLocale = locales.empty() ? deviceLocale : locales.front().tag();
  engine::Task<nlohmann::json> registering =
      api_->registerDevice(appLocale, deviceId, osLocale, "production");
  (void)co_await std::move(registering);
  if (disposed_) co_return false;
  container_.invalidate(profileProvider);
  if (!preferences->setBool(kDeviceRegisteredKey, true)) warn("Could not store device_registered");
  const std::string callerId = callerIdAfterRegistration();
  isConnected_ = true;
  setState(state().copyWith({.currentCallerId = callerId}));
  log("Registration complete (pending calls: 0)");
  co_return true;
}

engine::Task<void> VoIPService::validateSession() {
  if (calls_->currentCall()) {
    log("Skipping session validation - active call in progress");
    co_return;
  }
  if (isConnected_) {
    log("VoIP session is valid.");
    co_return;
  }
  log("Not connected - attempting registration");
  engine::Task<bool> registering = registerDevice();
  const engine::JobOutcome<bool> registered = co_await engine::settle(std::move(registering));
  if (registered.failed()) warn("Error validating session: " + callFailureKind(registered.error()));
}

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

engine::Task<void> VoIPService::placeCall(std::string destination, MakeCallOptions options) {
  const VoIPState before = state();
  const bool internal = before.isAIOrRecordingCall;
  std::exception_ptr failure;
  try {
    std::string callerId;
    if (internal) {
      log("AI/Recording call - no caller ID needed");
    } else {
      const std::optional<std::string> picked = co_await resolvePstnCallerId(options.callerId);
      if (!picked) {
        warn("ERROR: No selectable caller ID for PSTN call");
        step(voip::NoUsableCallerId{container_.read(refusedCallerIdChoiceProvider)});
        co_return;
      }
      callerId = *picked;
      step(voip::CallerIdResolved{callerId});
    }
    const std::string identity = PhoneNumberService::webRTCDialIdentity(callerId);
    if (!identity.empty() && state().currentCallerId != identity) {
      log("Switching caller ID");
      setState(state().copyWith({.currentCallerId = identity}));
    }
    const auto [number, extension] = PhoneNumberService::splitDtmfExtension(destination);
    std::string dial;
    if (isSpecialDestination(destination)) {
      dial = destination;
    } else if (internal) {
      std::optional<std::string> type;
      try {
        type = container_.read(aiNumbersCacheProvider)->getTypeForNumber(number);
      } catch (...) {
      }
      dial = type.value_or("ai");
      log("AI number dialled as " + dial);
    } else {
      dial = PhoneNumberService::webRTCDialIdentity(number);
      if (dial.empty()) throw StateError("The number cannot be dialled");
    }
    audio_.noteCallType(internal);
    postCallHandoff_ = options.postCallHandoff;
    pushCallRoute();

    // The call's states are followed from before the start, so that none is missed. A start while another
    // is being set up is refused by the WebRTC layer and leaves that one's listener in place.
    if (!calls_->isStartingCall() && !calls_->currentCall()) {
      const engine::LatestWins::Ticket call = callRounds_.begin();
      callConnected_ = false;
      callStates_ =
          calls_->stateStream().listen([this, call](const WebRTCCallState& s) { onOutgoingState(call, s); });
    }
    log("Starting WebRTC call");
    const std::optional<std::string> from =
        identity.empty() ? state().currentCallerId : std::optional<std::string>(identity);
    // The task is built first: GCC 12 destroys argument temporaries inside a co_await expression twice.
    engine::Task<std::string> starting =
        calls_->startCall(internal ? std::nullopt : from, dial, options.inboundAgentId, options.jobTest);
    const std::string callId = co_await std::move(starting);
    currentCallId_ = callId;
    currentDestination_ = destination;
    bool autoRecording = true;
    if (!internal) {
      autoRecording =
          container_.read(preferencesProvider)->getBool("auto_recording_outbound_enabled").value_or(false) &&
          !recording_.unavailableFor(callId);
    }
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

// ---------------------------------------------------------------------------------------------------------
// Incoming calls.

std::string VoIPService::displayNameFor(const std::string& callerName, const std::string& callerNumber,
                                        std::optional<std::string>* contactId) const {
  std::optional<CallContact> contact;
  if (hooks_.lookupContact && !callerNumber.empty()) contact = hooks_.lookupContact(callerNumber);
  if (contactId && contact) *contactId = contact->id;
  if (!callerName.empty()) return callerName;
  if (contact && !contact->name.empty()) return contact->name;
  return PhoneNumberService::formatForDisplay(callerNumber);
}

void VoIPService::onWebRTCOffer(const live::WebRTCOffer& event) {
  const auto offer = readSignalling<IncomingOfferPayload>("webrtc_offer", event.body);
  if (!offer) return;
  handleOffer(ringOf(*offer, event.body), false);
}

VoIPService::Ring VoIPService::ringOf(const IncomingOfferPayload& offer, const nlohmann::json& body) {
  Ring ring;
  ring.callId = offer.callId;
  ring.bridgeId = offer.bridgeId;
  ring.sdp = offer.sdp;
  ring.iceServers = offer.iceServers;
  ring.callerNumber = offer.callerNumber;
  ring.callerName = offer.callerName;
  ring.body = body;
  return ring;
}

void VoIPService::handleOffer(Ring ring, bool answering) {
  if (disposed_) return;
  log("Received incoming WebRTC offer: " + ring.callId + " (sdp " +
      std::to_string(ring.sdp ? ring.sdp->size() : 0) + " bytes, " + std::to_string(ring.iceServers.size()) +
      " ICE servers)");
  if (!answering && DismissedRings::instance().contains(ring.callId)) {
    log("Offer for a dismissed ring, ignoring");
    return;
  }
  const bool samePending = pending_ && pending_->callId == ring.callId;
  const bool idle = !calls_->currentCall() && state().status == Status::disconnected;
  if (samePending || idle) {
    ringAsPrimary(std::move(ring), answering);
  } else {
    handleWaitingOffer(std::move(ring));
  }
}

void VoIPService::ringAsPrimary(Ring ring, bool answering) {
  SecondaryIncomingCall shown;
  shown.callId = ring.callId;
  shown.bridgeId = ring.bridgeId;
  shown.callerNumber = ring.callerNumber;
  shown.callerName = ring.callerName;
  shown.displayName = displayNameFor(ring.callerName, ring.callerNumber, &shown.contactId);
  shown.receivedAt = wallNow();
  // Candidates that came before the offer stay with the ring.
  if (pending_ && pending_->callId == ring.callId) {
    ring.iceBuffer = std::move(pending_->iceBuffer);
    if (!ring.bridgeId) ring.bridgeId = pending_->bridgeId;
  }
  pending_ = std::move(ring);
  currentCallId_ = pending_->callId;
  // A late state of the call before this ring never ends it.
  callRounds_.reset();
  callStates_ = {};
  const VoIPState now = state();
  if (answering) {
    VoIPState next = now.copyWith({.status = Status::ringing,
                                   .activeCallId = shown.callId,
                                   .callDisplayName = shown.displayName,
                                   .callRemoteNumber = shown.callerNumber,
                                   .isOutgoingCall = false,
                                   .isAIOrRecordingCall = false});
    next.callContactId = shown.contactId;
    setState(std::move(next));
    return;
  }
  const VoIPTransition rings = step(voip::IncomingOffer{shown});
  if (!has(rings, VoIPEffect::alertAndStartRingTimer) && !has(rings, VoIPEffect::restartRingTimer)) return;
  if (has(rings, VoIPEffect::alertAndStartRingTimer) && hooks_.showRingAlert) {
    const auto texts = container_.read(i18n::appLocalizationsProvider);
    hooks_.showRingAlert({shown.callId, texts->notificationIncomingCallTitle(),
                          texts->notificationFromCaller(i18n::isolateForText(shown.displayName)),
                          texts->fcmNotificationAccept(), texts->fcmNotificationReject()});
  }
  restartRingTimer();
}

void VoIPService::restartRingTimer() {
  ringTimer_.cancel();
  if (!pending_) return;
  const std::string callId = pending_->callId;
  ringTimer_.start(options_.ringTimeout, [this, callId] { onRingTimeout(callId); });
}

void VoIPService::onRingTimeout(std::string callId) {
  const VoIPState now = state();
  if (now.status != Status::ringing || now.isOutgoingCall || now.activeCallId != callId) return;
  log("Incoming call ring timeout — auto-declining " + callId + " after " +
      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(options_.ringTimeout).count()) + " s");
  engine::spawn(endCall(), alive_, "ring timeout");
}

void VoIPService::handleWaitingOffer(Ring ring) {
  if (waiting_ && waiting_->callId == ring.callId) {
    if (!waiting_->sdp) waiting_->sdp = ring.sdp;
    if (waiting_->iceServers.empty()) waiting_->iceServers = ring.iceServers;
    if (!waiting_->bridgeId) waiting_->bridgeId = ring.bridgeId;
    log("Secondary offer dedupe — same callId, refreshed SDP/ICE");
    return;
  }
  SecondaryIncomingCall shown;
  shown.callId = ring.callId;
  shown.bridgeId = ring.bridgeId;
  shown.callerNumber = ring.callerNumber;
  shown.callerName = ring.callerName;
  shown.displayName = displayNameFor(ring.callerName, ring.callerNumber, &shown.contactId);
  shown.receivedAt = wallNow();
  const VoIPTransition waits = step(voip::IncomingOffer{shown});
  if (has(waits, VoIPEffect::declineRing)) {
    log("Third incoming call while secondary pending — auto-declining");
    sendRingHangup(ring.callId);
    return;
  }
  if (!has(waits, VoIPEffect::storeWaitingRing)) return;
  waiting_ = std::move(ring);
  if (hooks_.playWaitingChime) hooks_.playWaitingChime();
  if (hooks_.showWaitingBanner) {
    hooks_.showWaitingBanner(shown);
  } else {
    log("Secondary banner skipped — no navigator context");
  }
  log("Secondary incoming call banner queued");
}

void VoIPService::onWebRTCOfferAvailable(const live::WebRTCOfferAvailable& event) {
  const auto hint = readSignalling<CallPhasePayload>("webrtc_offer_available", event.body);
  if (!hint) return;
  if (!pending_ || pending_->callId != hint->callId) {
    log("Ignoring offer-available hint for unrelated call");
    return;
  }
  if (pending_->sdp) return;
  engine::spawn(prefetchOffer(hint->callId), alive_, "offer prefetch");
}

engine::Task<void> VoIPService::prefetchOffer(std::string callId) {
  log("Prefetching pending offer after SSE hint");
  const std::optional<nlohmann::json> body = co_await fetchPendingOffer(callId, false);
  if (!body) co_return;
  const auto offer = readSignalling<IncomingOfferPayload>("webrtc_offer", *body);
  if (!offer || offer->callId != callId) co_return;
  const bool approved = hooks_.approveRing ? co_await hooks_.approveRing(*body) : true;
  if (!approved || !pending_ || pending_->callId != callId || pending_->sdp) co_return;
  handleOffer(ringOf(*offer, *body), false);
}

engine::Task<std::optional<nlohmann::json>> VoIPService::fetchPendingOffer(std::string callId,
                                                                           bool dismissMissing) {
  engine::http::HttpOptions limits;
  limits.sendTimeout = options_.offerPullLimit;
  limits.receiveTimeout = options_.offerPullLimit;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    try {
      engine::Task<engine::http::HttpResponse> pulling =
          api_->httpClient().get(callPath(callId, "/offer"), limits);
      const auto response = co_await std::move(pulling);
      if (!response.isJson() || !response.json().is_object()) co_return std::nullopt;
      co_return response.json();
    } catch (const engine::CancelledError&) {
      throw;
    } catch (const engine::http::HttpError& error) {
      warn("Pull offer attempt " + std::to_string(attempt) + " for " + callId +
           " failed: " + callFailureKind(std::current_exception()));
      if (error.statusCode() == 404) {
        if (dismissMissing && pending_ && pending_->callId == callId) resetCallState();
        co_return std::nullopt;
      }
    } catch (...) {
      warn("Pull offer unexpected error: " + callFailureKind(std::current_exception()));
      co_return std::nullopt;
    }
    if (attempt == 1) co_await engine::sleepFor(options_.offerPullPause);
  }
  co_return std::nullopt;
}

engine::Task<void> VoIPService::answerRing(std::optional<std::string> callId) {
  if (callId && (!pending_ || pending_->callId != *callId)) {
    log("Answer for a call that is not ringing here, ignoring");
    co_return;
  }
  if (answering_) {
    log("answerCall() already in progress, ignoring");
    co_return;
  }
  if (!pending_) {
    log("No pending incoming callId, cannot answer");
    co_return;
  }
  answering_ = true;
  std::exception_ptr failure;
  std::string answered = pending_->callId;
  try {
    co_await answerPending();
  } catch (...) {
    failure = std::current_exception();
  }
  answering_ = false;
  if (failure) {
    warn("Error answering call: " + callFailureKind(failure));
    if (!pending_ || pending_->callId == answered || currentCallId_ == answered) {
      resetRecordingState();
      resetCallState();
    }
  }
}

engine::Task<void> VoIPService::answerPending() {
  const std::string callId = pending_->callId;
  if (!pending_->sdp) {
    log("Pending offer missing, pulling from server");
    const std::optional<nlohmann::json> body = co_await fetchPendingOffer(callId, true);
    if (!pending_ || pending_->callId != callId) co_return;
    const auto offer = body ? readSignalling<IncomingOfferPayload>("webrtc_offer", *body) : std::nullopt;
    if (!offer || offer->callId != callId) {
      log("Failed to pull pending offer, aborting answer");
      resetCallState();
      co_return;
    }
    handleOffer(ringOf(*offer, *body), true);
  }
  if (hooks_.dismissRingAlert) hooks_.dismissRingAlert(callId);
  ringTimer_.cancel();
  if (!pending_ || pending_->callId != callId) co_return;

  const VoIPTransition answered = step(voip::AnswerCall{wallNow()});
  if (!has(answered, VoIPEffect::answerPendingRing)) co_return;
  log("Answering incoming call via WebRTC");
  nlohmann::json iceServers = nlohmann::json::array();
  for (const auto& server : pending_->iceServers) iceServers.push_back(server);
  const std::string sdp = *pending_->sdp;
  const engine::LatestWins::Ticket call = callRounds_.begin();
  callStates_ =
      calls_->stateStream().listen([this, call](const WebRTCCallState& s) { onIncomingState(call, s); });
  engine::Task<void> answering = calls_->answerIncomingCall(callId, std::move(iceServers), sdp);
  co_await std::move(answering);
  if (!pending_ || pending_->callId != callId) {
    // The ring ended while its media was being answered: nobody is on the other end of this connection.
    log("The ring ended during the answer, ending its media");
    co_await calls_->hangup();
    co_return;
  }
  std::vector<nlohmann::json> buffered = std::exchange(pending_->iceBuffer, {});
  if (!buffered.empty())
    log("Draining " + std::to_string(buffered.size()) + " buffered server ICE candidates");
  for (const auto& candidate : buffered) calls_->addServerICECandidate(candidate);
  currentCallId_ = callId;
  pending_.reset();
  callConnected_ = true;
  audio_.routeForCallType(false);
  const bool autoRecording =
      container_.read(preferencesProvider)->getBool("auto_recording_inbound_enabled").value_or(false) &&
      !recording_.unavailableFor(callId);
  setState(state().copyWith({.isAutoRecording = autoRecording}));
  log(std::string("Call answered (autoRecordInbound=") + (autoRecording ? "true" : "false") + ")");
  if (autoRecording) {
    log("Auto recording enabled for inbound calls - waiting for backend notification");
    recording_.startFallbackTimer();
  }
}

void VoIPService::onIncomingState(const engine::LatestWins::Ticket& call, WebRTCCallState s) {
  if (disposed_ || !call.current() || s != WebRTCCallState::disconnected) return;
  if (state().status == Status::disconnected && !pending_ && !callRouteActive_) return;
  log("Incoming WebRTC call disconnected");
  resetRecordingState();
  resetCallState();
}

engine::Task<void> VoIPService::declineRing(std::optional<std::string> callId) {
  if (callId && waiting_ && waiting_->callId == *callId) {
    declineSecondaryCall();
    co_return;
  }
  const VoIPState now = state();
  const bool ringing = now.status == Status::ringing && !now.isOutgoingCall && pending_;
  if (!ringing || (callId && pending_->callId != *callId)) {
    log("Reject for a call that is not ringing here, ignoring");
    co_return;
  }
  co_await endCall();
}

void VoIPService::sendRingHangup(std::string callId) {
  ++ringHangups_;
  engine::spawn(ringHangup(std::move(callId)), alive_, "ring hang-up");
}

// Whether a failed hang-up is worth another attempt: not for a ring the service no longer knows.
static bool ringHangupRetryable(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const engine::http::HttpError& error) {
    const auto status = error.statusCode();
    return !status || *status >= 500 || *status == 408 || *status == 429;
  } catch (...) {
    return true;
  }
}

engine::Task<void> VoIPService::ringHangup(std::string callId) {
  // Retried with the engine's back-off until sent or the attempts run out.
  engine::RetryPolicy policy;
  policy.initialDelay = options_.ringHangupDelay;
  std::exception_ptr failure;
  for (int attempt = 1; attempt <= options_.ringHangupAttempts; ++attempt) {
    failure = nullptr;
    try {
      co_await postRingHangup(callId);
      log("Posted hangup for ring " + callId);
      break;
    } catch (const engine::CancelledError&) {
      --ringHangups_;
      throw;
    } catch (...) {
      failure = std::current_exception();
    }
    if (!ringHangupRetryable(failure) || attempt == options_.ringHangupAttempts) break;
    warn("Ring hang-up for " + callId + " failed (attempt " + std::to_string(attempt) + ", " +
         callFailureKind(failure) + "); retrying");
    co_await engine::sleepFor(engine::backoffDelay(policy, attempt, engine::detail::retryRandom(policy)));
  }
  if (failure) warn("Hangup POST failed for ring " + callId + " — gave up: " + callFailureKind(failure));
  --ringHangups_;
}

engine::Task<void> VoIPService::postRingHangup(std::string callId) {
  engine::http::HttpOptions limits;
  limits.sendTimeout = std::chrono::seconds(3);
  limits.receiveTimeout = std::chrono::seconds(3);
  engine::Task<engine::http::HttpResponse> telling =
      api_->httpClient().post(callPath(callId, "/hangup"), {}, limits);
  (void)co_await std::move(telling);
}

void VoIPService::clearWaiting() {
  if (hooks_.removeWaitingBanner) hooks_.removeWaitingBanner();
  waiting_.reset();
  setState(state().copyWithClearedSecondaryIncoming());
}

void VoIPService::declineSecondaryCall() {
  if (!waiting_) return;
  log("Declining secondary call");
  sendRingHangup(waiting_->callId);
  clearWaiting();
}

void VoIPService::quietSecondaryCall() {
  if (!waiting_) return;
  if (has(step(voip::QuietSecondary{}), VoIPEffect::logAlreadyInCall)) return;
  log("Quieting secondary call");
}

engine::Task<void> VoIPService::acceptSecondaryByEndingActive() {
  if (acceptingWaiting_) {
    log("acceptSecondaryByEndingActive already in progress");
    co_return;
  }
  if (!waiting_) co_return;
  acceptingWaiting_ = true;
  swapInProgress_ = true;
  try {
    Ring ring = std::move(*waiting_);
    log("Accepting secondary by ending active");
    if (hooks_.removeWaitingBanner) hooks_.removeWaitingBanner();
    waiting_.reset();
    setState(state().copyWithClearedSecondaryIncoming());
    co_await hangup();
    ringAsPrimary(std::move(ring), true);
    co_await answerCall();
  } catch (const engine::CancelledError&) {
    acceptingWaiting_ = swapInProgress_ = false;
    throw;
  } catch (...) {
    warn("Error accepting secondary by ending active: " + callFailureKind(std::current_exception()));
  }
  acceptingWaiting_ = false;
  swapInProgress_ = false;
}

void VoIPService::dismissWaitingIfMatches(const std::optional<std::string>& callId,
                                          const std::optional<std::string>& bridgeId) {
  if (!waiting_) return;
  const bool byId = callId && !callId->empty() && *callId == waiting_->callId;
  const bool byBridge = bridgeId && !bridgeId->empty() && waiting_->bridgeId == bridgeId;
  if (!byId && !byBridge) return;
  log("Dismissing secondary banner (matched by id/bridge)");
  clearWaiting();
}

bool VoIPService::dismissIncomingIfMatchesBridge(const std::optional<std::string>& bridgeId,
                                                 const std::optional<std::string>& actorDeviceId,
                                                 const std::string& thisDeviceId) {
  if (!bridgeId || bridgeId->empty() || !pending_ || pending_->bridgeId != bridgeId) return false;
  if (actorDeviceId && !actorDeviceId->empty() && *actorDeviceId == thisDeviceId) {
    log("bridge_id matched but actor is this device — ignoring");
    return false;
  }
  const VoIPTransition ended = applyVoIPEvent(state(), voip::RingEndedElsewhere{bridgeId}, context());
  if (!has(ended, VoIPEffect::stopRing)) {
    log("bridge_id matched but call not ringing — skipping dismiss");
    return false;
  }
  log("Dismissing incoming call (other device acted): bridge_id matched");
  resetRecordingState();
  resetCallState();
  return true;
}

void VoIPService::onCallAnswered(const live::CallAnswered& event, const std::string& thisDeviceId) {
  const auto outcome = readSignalling<RingOutcomePayload>("call_answered", event.body);
  if (!outcome) return;
  // Answered here: nothing to dismiss.
  if (outcome->actingDeviceId && !outcome->actingDeviceId->empty() &&
      *outcome->actingDeviceId == thisDeviceId)
    return;
  dismissWaitingIfMatches(outcome->callId, outcome->bridgeId);
  dismissIncomingIfMatchesBridge(outcome->bridgeId, outcome->actingDeviceId, thisDeviceId);
  if (outcome->callId && hooks_.dismissRingAlert && state().activeCallId != outcome->callId)
    hooks_.dismissRingAlert(*outcome->callId);
}

void VoIPService::onCallDeclined(const live::CallDeclined& event, const std::string& thisDeviceId) {
  const auto outcome = readSignalling<RingOutcomePayload>("call_declined", event.body);
  if (!outcome) return;
  dismissWaitingIfMatches(outcome->callId, outcome->bridgeId);
  dismissIncomingIfMatchesBridge(outcome->bridgeId, outcome->actingDeviceId, thisDeviceId);
  if (outcome->callId && hooks_.dismissRingAlert && state().activeCallId != outcome->callId)
    hooks_.dismissRingAlert(*outcome->callId);
}

void VoIPService::onCallEnded(const live::CallEnded& event) {
  const auto ended = readSignalling<CallEndedPayload>("call_ended", event.body);
  if (!ended) return;
  if (waiting_ && waiting_->callId == ended->callId) {
    dismissWaitingIfMatches(ended->callId, std::nullopt);
    return;
  }
  // Only the call or ring it names.
  const bool ours = state().activeCallId == ended->callId || currentCallId_ == ended->callId ||
                    (pending_ && pending_->callId == ended->callId) ||
                    (calls_->currentCall() && calls_->currentCall()->callId == ended->callId);
  if (!ours) {
    log("call_ended for another call, ignoring");
    return;
  }
  // A ring that the caller gave up needs no hang-up of ours.
  if (pending_ && pending_->callId == ended->callId && !calls_->currentCall()) {
    log("The ringing call ended on the service");
    resetRecordingState();
    resetCallState();
    return;
  }
  if (hasActiveCall()) engine::spawn(endCall(), alive_, "call ended");
}

void VoIPService::onCallRinging(const live::CallRinging& event) {
  const auto phase = readSignalling<CallPhasePayload>("call_ringing", event.body);
  if (!phase) return;
  step(voip::LiveRinging{phase->callId});
}

void VoIPService::onCallConnected(const live::CallConnected& event) {
  // The WebRTC layer turns the named call's "call_connected" into its connected state; here it is only
  // checked and logged.
  const auto phase = readSignalling<CallPhasePayload>("call_connected", event.body);
  if (!phase) return;
  if (state().activeCallId != phase->callId) log("call_connected for another call, ignoring");
}

void VoIPService::onWebRTCIce(const live::WebRTCIce& event) {
  const auto candidate = readSignalling<IceCandidatePayload>("webrtc_ice", event.body);
  if (!candidate) return;
  if (waiting_ && waiting_->callId == candidate->callId) {
    waiting_->iceBuffer.push_back(event.body);
    log("Buffered server ICE candidate for secondary callId");
    return;
  }
  const std::optional<std::string> owner = pending_ ? std::optional(pending_->callId) : state().activeCallId;
  if (!owner || *owner != candidate->callId) return;
  const auto& call = calls_->currentCall();
  if (!call || call->callId != candidate->callId) {
    if (pending_) {
      pending_->iceBuffer.push_back(event.body);
      log("Buffered server ICE candidate (PC not ready) for " + candidate->callId);
    }
    return;
  }
  // The WebRTC layer follows its call's candidates itself while it holds the call.
}

void VoIPService::onPreferredNumberChanged(const live::PreferredNumberChanged& event) {
  const auto found = event.body.find("phone_number");
  if (found == event.body.end() || !found->is_string()) {
    if (found != event.body.end())
      logDroppedSignalling("preferred_number_changed", "phone_number: not a text");
    return;
  }
  const std::string number = found->get<std::string>();
  if (number.empty() || number.rfind(std::string(kGeneratedCredentialPrefix), 0) == 0) return;
  setPreferredCallerId(number);
}

engine::Task<void> VoIPService::promoteWaitingRing() {
  if (swapInProgress_ || !waiting_) co_return;
  if (!waiting_->sdp) {
    log("Promote skipped — secondary has no SDP yet; clearing seed and waiting for SSE");
    clearWaiting();
    co_return;
  }
  const std::string callId = waiting_->callId;
  const bool approved = hooks_.approveRing ? co_await hooks_.approveRing(waiting_->body) : true;
  if (!waiting_ || waiting_->callId != callId || swapInProgress_) co_return;
  const bool idle = state().status == Status::disconnected && !calls_->currentCall();
  const VoIPTransition promoted =
      applyVoIPEvent(state(), voip::PromoteWaitingRing{true, approved}, context());
  if (!has(promoted, VoIPEffect::alertAndStartRingTimer)) {
    if (idle) dismissWaitingIfMatches(callId, std::nullopt);
    co_return;
  }
  log("Promoting secondary to primary after active call ended");
  if (hooks_.removeWaitingBanner) hooks_.removeWaitingBanner();
  Ring ring = std::move(*waiting_);
  waiting_.reset();
  setState(state().copyWithClearedSecondaryIncoming());
  std::vector<nlohmann::json> buffered = std::move(ring.iceBuffer);
  ring.iceBuffer.clear();
  handleOffer(std::move(ring), false);
  if (pending_ && pending_->callId == callId) {
    log("Moved " + std::to_string(buffered.size()) + " buffered candidates to the ring");
    for (auto& candidate : buffered) pending_->iceBuffer.push_back(std::move(candidate));
  }
}

// ---------------------------------------------------------------------------------------------------------
// Caller id.

void VoIPService::setPreferredCallerId(std::string number) {
  if (number.rfind(std::string(kGeneratedCredentialPrefix), 0) == 0) {
    log("Refusing to save gencred as preferred_caller_id");
    return;
  }
  if (!container_.read(preferencesProvider)->setString(kPreferredCallerIdKey, number)) {
    warn("Could not store the preferred caller ID");
    return;
  }
  if (state().currentCallerId != number) {
    setState(state().copyWith({.currentCallerId = number}));
    log("Updated preferred caller ID");
  }
}

void VoIPService::clearNoCallerIdError() {
  container_.read(refusedCallerIdChoiceProvider.notifier()).set(std::nullopt);
  velmora::clearNoCallerIdError(container_);
}

void VoIPService::setActiveConversationId(std::string conversationId) {
  if (conversationId.empty() || state().activeConversationId == conversationId) return;
  setState(state().copyWith({.activeConversationId = conversationId}));
}

// ---------------------------------------------------------------------------------------------------------
// Mute and tones.

void VoIPService::toggleMute() {
  const bool muted = !state().isMuted;
  try {
    calls_->setMicrophoneMuted(muted);
    setState(state().copyWith({.isMuted = muted}));
    log(std::string("Mute toggled to: ") + (muted ? "true" : "false"));
  } catch (...) {
    warn("Error toggling mute: " + callFailureKind(std::current_exception()));
  }
}

engine::Task<void> VoIPService::sendDTMF(std::string tones) {
  engine::Task<void> sending = calls_->sendDTMF(std::move(tones));
  const engine::JobOutcome<void> sent = co_await engine::settle(std::move(sending));
  if (sent.failed()) {
    warn("Error sending DTMF (" + callFailureKind(sent.error()) + ")");
  } else {
    log("DTMF sent");
  }
}

engine::Task<void> VoIPService::processDtmfExtension(std::string extension) {
  if (extension.empty() || !calls_->currentCall()) co_return;
  log("Processing DTMF extension");
  for (std::size_t i = 0; i < extension.size(); ++i) {
    if (state().status != Status::connected) co_return;
    const char c = extension[i];
    if (c == ',') {
      co_await engine::sleepFor(options_.dtmfCommaPause);
    } else if (c == ';') {
      const std::string rest = extension.substr(i + 1);
      VoIPState next = rest.empty() ? state().copyWithClearedPendingDtmfExtension()
                                    : state().copyWith({.pendingDtmfExtension = rest});
      setState(next.copyWith({.isWaitingForDtmfConfirmation = true}));
      log("DTMF extension waiting for confirmation");
      co_return;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#') {
      co_await sendDTMF(std::string(1, c));
      co_await engine::sleepFor(options_.dtmfDigitGap);
    }
  }
  setState(state().copyWithClearedPendingDtmfExtension().copyWith({.isWaitingForDtmfConfirmation = false}));
}

engine::Task<void> VoIPService::confirmDtmfWait() {
  const VoIPState now = state();
  setState(now.copyWith({.isWaitingForDtmfConfirmation = false}));
  if (now.pendingDtmfExtension && !now.pendingDtmfExtension->empty()) {
    co_await processDtmfExtension(*now.pendingDtmfExtension);
  } else {
    setState(state().copyWithClearedPendingDtmfExtension());
  }
}

// ---------------------------------------------------------------------------------------------------------
// Recording: the call's CallRecording.

void VoIPService::resetRecordingState() {
  currentCallId_.reset();
  currentDestination_.reset();
  recording_.reset();
}

engine::Task<void> VoIPService::toggleRecording() { return recording_.toggle(); }

engine::Task<bool> VoIPService::startRecording() { return recording_.start(); }

engine::Task<void> VoIPService::pauseRecording() { return recording_.pause(); }

engine::Task<void> VoIPService::resumeRecording() { return recording_.resume(); }

engine::Task<void> VoIPService::stopRecording() { return recording_.stop(); }

void VoIPService::onRecordingStarted(const live::RecordingStarted& event) { recording_.onStarted(event); }

void VoIPService::onRecordingStopped(const live::RecordingStopped& event) { recording_.onStopped(event); }

void VoIPService::onRecordingUnavailable(const live::RecordingUnavailable& event) {
  recording_.onUnavailable(event);
}

bool VoIPService::isMeetingRecorder() const {
  if (currentDestination_ == "recording") return true;
  const std::optional<WebRTCCall>& call = calls_->currentCall();
  return call && call->destination == "recording";
}

engine::Task<void> VoIPService::startMeetingRecording() {
  if (disposed_ || meetingStarting_ || state().status != Status::disconnected || calls_->currentCall() ||
      calls_->isStartingCall())
    co_return;
  meetingStarting_ = true;
  std::exception_ptr failure;
  try {
    MakeCallOptions options;
    options.callerId = "";
    options.surfaceStartupErrors = true;
    co_await makeCall("recording", std::move(options));
  } catch (...) {
    failure = std::current_exception();
  }
  meetingStarting_ = false;
  if (failure) std::rethrow_exception(failure);
}

// ---------------------------------------------------------------------------------------------------------
// Call audio: the call's CallAudioRouting.

engine::Task<void> VoIPService::refreshAudioOutputDevices() { return audio_.refreshOutputs(); }

engine::Task<void> VoIPService::selectAudioOutput(std::string deviceId) {
  return audio_.selectOutput(std::move(deviceId));
}

void VoIPService::dispose() {
  if (disposed_) return;
  health_.stop();
  reconnectTimer_.cancel();
  ringTimer_.cancel();
  recording_.dispose();
  audio_.dispose();
  callStates_ = {};
  disposed_ = true;
}

namespace detail {

std::shared_ptr<WebRTCCallService> makeWebRTCCallService(engine::Ref& ref) {
  auto calls = std::make_shared<WebRTCCallService>(ref.watch(apiClientProvider),
                                                   ref.watch(webrtcStackProvider), ref.container());
  // The receptionist's test calls are journaled under the signed-in account as they are placed.
  std::weak_ptr<AuthTokens> tokens = ref.watch(authTokensProvider);
  calls->setPreviewJournal({ref.watch(receptionistPreviewRecoveryStoreProvider),
                            [tokens]() -> engine::Task<std::optional<std::string>> {
                              const std::shared_ptr<AuthTokens> held = tokens.lock();
                              if (!held) co_return std::nullopt;
                              engine::Task<std::optional<std::string>> reading = held->getUserId();
                              co_return co_await std::move(reading);
                            }});
  return calls;
}

std::shared_ptr<VoIPService> makeVoIPService(engine::Ref& ref) {
  return std::make_shared<VoIPService>(ref.container(), ref.watch(apiClientProvider),
                                       ref.watch(webrtcCallServiceProvider));
}

}  // namespace detail

}  // namespace velmora
