/*
 * Keeps this desktop registered for calls and runs its one call from ring or dialling to the final
 * reset. Call events are judged by applyVoIPEvent against the stored VoIPState plus the live facts
 * from context(); the state itself sits in voipStateProvider, and setState writes it. Rings,
 * outgoing calls, recording and audio are handed to rings_, outgoing_, recording_ and audio_,
 * which work on the service's shared fields or read them through callbacks. hangup() leads to
 * resetCallState(), which clears media, route, recording and ring in a fixed order before a
 * waiting ring may take over. After dispose() no state is written.
 */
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

namespace velmora {

using namespace voip_parts;

// Members are initialised in the order the class declares them, whatever order stands here, so
// options_, api_ and calls_ must be declared before recording_ and audio_, which read them. The
// parameters are moved from, so later initialisers use the members. CallRecording gets callbacks,
// not values, because the call id and destination change with each call.
VoIPService::VoIPService(engine::ProviderContainer& container, std::shared_ptr<ApiClient> api,
                         std::shared_ptr<WebRTCCallService> calls, VoIPServiceOptions options)
    : container_(container),
      api_(std::move(api)),
      calls_(std::move(calls)),
      options_(std::move(options)),
      rings_(*this),
      outgoing_(*this),
      recording_(container_, api_,
                 CallRecordingOptions{.confirmLimit = options_.recordingConfirmLimit,
                                      .fallback = options_.recordingFallback,
                                      .meetingResumeRetries = options_.meetingResumeRetries,
                                      .meetingResumeStep = options_.meetingResumeStep},
                 CallRecordingCall{.callId = [this] { return currentCallId_; },
                                   .isMeetingRecorder = [this] { return isMeetingRecorder(); }}),
      audio_(container_, calls_) {
  // The state lives in the container and not in this object, so a new service replaces whatever
  // the provider held before.
  setState(VoIPState{});
}

VoIPService::~VoIPService() { dispose(); }

// A hook may be left empty: the calls in this file test it first and then skip that step.
void VoIPService::setHooks(VoIPServiceHooks hooks) { hooks_ = std::move(hooks); }

VoIPState VoIPService::state() const { return container_.read(voipStateProvider); }

void VoIPService::setState(VoIPState next) {
  // A coroutine can resume after dispose(); its late write is dropped here instead of reaching the
  // provider.
  if (disposed_) return;
  container_.read(voipStateProvider.notifier()).set(std::move(next));
}

// Collects the facts a transition depends on that VoIPState does not carry. It is built anew for
// each event, since the WebRTC call, the registration and the pending ring change independently of
// the state.
VoIPContext VoIPService::context() const {
  VoIPContext context;
  context.webrtcHoldsCall = calls_->currentCall().has_value();
  context.webrtcStartingCall = calls_->isStartingCall();
  context.deviceRegistered = isConnected_;
  context.ringPending = rings_.pending_.has_value();
  if (rings_.pending_) context.pendingRingBridgeId = rings_.pending_->bridgeId;
  return context;
}

// Stores the new state but carries out none of the transition's effects; those are left to the
// caller, which gets them in the returned value. endCall() calls applyVoIPEvent directly because
// it wants the effects without storing the state.
VoIPTransition VoIPService::step(const VoIPEvent& event) {
  VoIPTransition next = applyVoIPEvent(state(), event, context());
  setState(next.state);
  return next;
}

// Asks both the state and the WebRTC layer, so a call that only one of them knows of still counts.
// A call still being set up counts only once the state says ringing or connected or the layer
// holds a call.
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
  // The idle job may run after the service is gone. The weak pointer then no longer locks, and the
  // captured this is not touched.
  engine::runWhenIdle([this, alive] {
    if (alive.lock()) healthTick();
  });
}

// A reconnect already in its delay is not interrupted; it finds health_ no longer running when it
// wakes and sends nothing.
void VoIPService::stop() {
  health_.stop();
  reconnectTimer_.cancel();
}

// registering_ stays set through the delay and the request, so a tick that falls in between does
// not start a second reconnect.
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
  // Checked again after the delay: validateSession() may have registered the device meanwhile, or
  // stop() may have ended the health timer. In both cases the request is skipped and no failure is
  // logged.
  if (!isConnected_ && health_.running() && !co_await registerDevice())
    log("Reconnect attempt " + std::to_string(attempt) + " failed");
  // Reached after a failed attempt too, because registerDevice() turns errors into false. If the
  // flag stayed set, healthTick() would return early at every later tick.
  registering_ = false;
}

// Takes the preferred caller id, or "sipNumber" when that is missing or empty, and gives an empty
// text when neither is stored. A value with a letter in it is returned as stored. Otherwise ten or
// more digits are joined behind a plus: "1 (555) 010-0199" has eleven and becomes "+15550100199",
// while "1234" has four and stays "1234".
std::string VoIPService::callerIdAfterRegistration() {
  auto preferences = container_.read(preferencesProvider);
  std::string stored = preferences->getString(kPreferredCallerIdKey).value_or("");
  if (stored.empty()) stored = preferences->getString("sipNumber").value_or("");
  if (stored.empty()) return stored;
  // The lambda takes unsigned char because isalpha is undefined for negative values, which bytes
  // of non-ASCII text can be where char is signed.
  const bool letters =
      std::any_of(stored.begin(), stored.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
  if (letters) return stored;
  std::string digits;
  for (const char c : stored)
    if (c >= '0' && c <= '9') digits.push_back(c);
  return digits.size() >= 10 ? "+" + digits : stored;
}

// Turns a failure of sendRegistration() into a warning and false, so reconnect() and
// validateSession() need only the result. An existing registration counts as success without a
// request.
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
  // Without a language chosen in the app, the device's resolved locale is sent. The system locale
  // is worked out separately, from the first entry of the process environment, with the same
  // fallback.
  if (appLocale.empty()) appLocale = deviceLocale;
  const auto locales = i18n::deviceLocales(i18n::processEnvironment());
  const std::string osLocale = locales.empty() ? deviceLocale : locales.front().tag();
  engine::Task<nlohmann::json> registering =
      api_->registerDevice(appLocale, deviceId, osLocale, "production");
  (void)co_await std::move(registering);
  // The service may have been disposed while the request was under way; nothing is stored then,
  // and the attempt counts as not registered.
  if (disposed_) co_return false;
  container_.invalidate(profileProvider);
  // A failed write only warns: the service has accepted the device, so this session goes on as
  // registered.
  if (!preferences->setBool(kDeviceRegisteredKey, true)) warn("Could not store device_registered");
  const std::string callerId = callerIdAfterRegistration();
  isConnected_ = true;
  setState(state().copyWith({.currentCallerId = callerId}));
  log("Registration complete (pending calls: 0)");
  co_return true;
}

// Registers at once, without the reconnect delay, and leaves everything alone while a call is on.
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
// Incoming calls: the service's VoIPRings.

void VoIPService::onWebRTCOffer(const live::WebRTCOffer& event) { rings_.onWebRTCOffer(event); }

void VoIPService::onWebRTCOfferAvailable(const live::WebRTCOfferAvailable& event) {
  rings_.onWebRTCOfferAvailable(event);
}

void VoIPService::onWebRTCIce(const live::WebRTCIce& event) { rings_.onWebRTCIce(event); }

void VoIPService::onCallAnswered(const live::CallAnswered& event, const std::string& thisDeviceId) {
  rings_.onCallAnswered(event, thisDeviceId);
}

void VoIPService::onCallDeclined(const live::CallDeclined& event, const std::string& thisDeviceId) {
  rings_.onCallDeclined(event, thisDeviceId);
}

void VoIPService::onCallEnded(const live::CallEnded& event) { rings_.onCallEnded(event); }

void VoIPService::declineSecondaryCall() { rings_.declineSecondaryCall(); }

engine::Task<void> VoIPService::acceptSecondaryByEndingActive() {
  return rings_.acceptSecondaryByEndingActive();
}

void VoIPService::quietSecondaryCall() { rings_.quietSecondaryCall(); }

// ---------------------------------------------------------------------------------------------------------
// Outgoing calls (placed by the service's VoIPOutgoingCall), the call route and the call's end.

engine::Task<void> VoIPService::callInternalAI() { co_await makeCall("ai", MakeCallOptions{}); }

// The task belongs to the service and not to the caller, as with hangup() below. Errors that
// startOutgoingCall() lets out are what startMeetingRecording() catches around this call.
engine::Task<void> VoIPService::makeCall(std::string destination, MakeCallOptions options) {
  return engine::runOwned(alive_, outgoing_.startOutgoingCall(std::move(destination), std::move(options)),
                          "make call");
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
    // Set only after the hook has returned: if it throws, the route counts as not shown, so a
    // later push tries again and popCallRoute() does not remove a route that was never added.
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
  // Cleared before the hook runs, so a hook that throws does not leave the route marked as shown,
  // which would block the next push.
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
  return engine::runOwned(alive_, rings_.answerRing(std::move(callId)), "answer");
}

engine::Task<void> VoIPService::rejectCall(std::optional<std::string> callId) {
  return engine::runOwned(alive_, rings_.declineRing(std::move(callId)), "decline");
}

engine::Task<void> VoIPService::endCall() {
  const VoIPState now = state();
  log(std::string("hangup() called (webrtc call=") + (calls_->currentCall() ? "true" : "false") +
      " status=" + std::string(voipCallStatusName(now.status)) + ")");
  // Only the effects are used here, to learn whether a ring must be declined. The state changes
  // later, in resetCallState().
  const VoIPTransition ending = applyVoIPEvent(now, voip::Hangup{}, context());
  if (has(ending, VoIPEffect::hangupRing)) {
    // A ring that was offered here and never answered: the service hears that it was declined.
    const std::optional<std::string> ringId =
        rings_.pending_ ? std::optional(rings_.pending_->callId) : now.activeCallId;
    // Done before the await below, because a reset that runs during it clears both pending_ and
    // the active call id, the two places the ring's id comes from.
    if (ringId) rings_.sendRingHangup(*ringId);
  }
  // Taken before the await so that it stands for the call being ended; the check afterwards can
  // then tell whether a newer round has replaced it.
  const engine::LatestWins::Ticket call = callRounds_.join();
  engine::Task<void> hangingUp = calls_->hangup();
  const engine::JobOutcome<void> hungUp = co_await engine::settle(std::move(hangingUp));
  // A failed hang-up does not stop the reset, or the softphone would stay in a call the user has
  // left.
  if (hungUp.failed()) warn("Error ending call: " + callFailureKind(hungUp.error()));
  // The call's own end may have reset already and rung a waiting call meanwhile: that one stays.
  if (call.current()) {
    // Called here as well as inside resetCallState(), which returns early when the call's own end
    // has already brought the state to disconnected.
    resetRecordingState();
    resetCallState();
  }
  log("hangup() completed");
}

void VoIPService::resetCallState() {
  // Cleaning up the media or popping the route can lead back here while the first reset is still
  // working; the nested one is turned away and the first finishes the job.
  if (resetting_) {
    log("resetCallState already in progress, skipping");
    return;
  }
  const VoIPState now = state();
  // The status alone is not enough: a ring, a WebRTC call or a shown call route left over under a
  // disconnected state still has to be cleared.
  if (now.status == Status::disconnected && !rings_.pending_ && !calls_->currentCall() && !callRouteActive_) {
    log("resetCallState called but already disconnected, skipping");
    return;
  }
  resetting_ = true;
  // Only a call that was connected hands over its result, so this must be read before
  // callConnected_ is cleared below. The stored handoff is dropped either way and cannot turn up
  // after a later call.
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
  // Uses the state copied at the start, since the clean-up above may already have changed the
  // stored one.
  if (now.activeCallId && hooks_.dismissRingAlert) hooks_.dismissRingAlert(*now.activeCallId);
  // Stopped with its ring, so that it does not fire for a ring that is gone or run on into the
  // next one.
  rings_.ringTimer_.cancel();
  popCallRoute();
  resetRecordingState();
  callConnected_ = false;
  rings_.pending_.reset();
  log("Resetting state to disconnected");
  audio_.resetSpeech();
  setState(state().resetState());
  log("State reset complete");
  // Lowered before the promotion and the handoff: either may start something that needs a reset of
  // its own, which would be skipped while this is set.
  resetting_ = false;
  engine::spawn(rings_.promoteWaitingRing(), alive_, "promote waiting ring");
  // Comes last, when the call route is popped and the state is disconnected, so what the hook
  // opens is not taken away by this reset.
  if (handoff && hooks_.openHandoff) {
    hooks_.openHandoff(*handoff);
    log("Opened first result in Activity");
  }
}

void VoIPService::onCallRinging(const live::CallRinging& event) {
  // An event whose body does not read as a call phase gives no value and changes nothing.
  const auto phase = readSignalling<CallPhasePayload>("call_ringing", event.body);
  if (!phase) return;
  step(voip::LiveRinging{phase->callId});
}

void VoIPService::onCallConnected(const live::CallConnected& event) {
  // The WebRTC layer turns the named call's "call_connected" into its connected state; here it is only
  // checked and logged.
  const auto phase = readSignalling<CallPhasePayload>("call_connected", event.body);
  if (!phase) return;
  // With no active call the id is empty and differs from every named call, so that case is logged
  // too.
  if (state().activeCallId != phase->callId) log("call_connected for another call, ignoring");
}

void VoIPService::onPreferredNumberChanged(const live::PreferredNumberChanged& event) {
  const auto found = event.body.find("phone_number");
  if (found == event.body.end() || !found->is_string()) {
    // A missing phone_number is passed over silently; one of another type is logged as dropped.
    // Either way the caller id stays as it is.
    if (found != event.body.end())
      logDroppedSignalling("preferred_number_changed", "phone_number: not a text");
    return;
  }
  const std::string number = found->get<std::string>();
  // rfind with position 0 looks only at the start of the text, so this tests for the prefix
  // without searching the rest.
  if (number.empty() || number.rfind(std::string(kGeneratedCredentialPrefix), 0) == 0) return;
  setPreferredCallerId(number);
}

// ---------------------------------------------------------------------------------------------------------
// Caller id.

void VoIPService::setPreferredCallerId(std::string number) {
  // Checked here too, because callers other than the live event can pass a generated credential,
  // which must not become the caller id.
  if (number.rfind(std::string(kGeneratedCredentialPrefix), 0) == 0) {
    log("Refusing to save gencred as preferred_caller_id");
    return;
  }
  // Stored before the state changes: if the write fails, the state keeps the old number and still
  // agrees with the preferences.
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
  // The qualified name is needed: inside the class the plain one finds this member function, which
  // takes no arguments.
  velmora::clearNoCallerIdError(container_);
}

void VoIPService::setActiveConversationId(std::string conversationId) {
  // An empty id is ignored, so this cannot clear the conversation, and an unchanged id causes no
  // state write.
  if (conversationId.empty() || state().activeConversationId == conversationId) return;
  setState(state().copyWith({.activeConversationId = conversationId}));
}

// ---------------------------------------------------------------------------------------------------------
// Mute and tones.

void VoIPService::toggleMute() {
  const bool muted = !state().isMuted;
  try {
    // The microphone goes first. If it throws, the state is not touched and keeps showing the mute
    // that is really in force.
    calls_->setMicrophoneMuted(muted);
    setState(state().copyWith({.isMuted = muted}));
    log(std::string("Mute toggled to: ") + (muted ? "true" : "false"));
  } catch (...) {
    warn("Error toggling mute: " + callFailureKind(std::current_exception()));
  }
}

// Failures are logged and not thrown, so processDtmfExtension() goes on with the next tone after
// one that failed.
engine::Task<void> VoIPService::sendDTMF(std::string tones) {
  engine::Task<void> sending = calls_->sendDTMF(std::move(tones));
  const engine::JobOutcome<void> sent = co_await engine::settle(std::move(sending));
  if (sent.failed()) {
    warn("Error sending DTMF (" + callFailureKind(sent.error()) + ")");
  } else {
    log("DTMF sent");
  }
}

// Plays an extension one character at a time. With "12,3;45#" it sends 1 and 2, pauses for the
// comma, sends 3, then at the semicolon stores "45#" as pending and returns. confirmDtmfWait()
// calls it again with "45#". Characters that are neither a tone nor a pause mark, such as spaces
// or dashes, are skipped.
engine::Task<void> VoIPService::processDtmfExtension(std::string extension) {
  if (extension.empty() || !calls_->currentCall()) co_return;
  log("Processing DTMF extension");
  for (std::size_t i = 0; i < extension.size(); ++i) {
    // Checked before every character, since the call can end during a pause or a send.
    if (state().status != Status::connected) co_return;
    const char c = extension[i];
    if (c == ',') {
      co_await engine::sleepFor(options_.dtmfCommaPause);
    } else if (c == ';') {
      // For a semicolon at the very end, i + 1 equals the size, which substr allows and answers
      // with an empty text. The confirmation is still asked for, but nothing is left pending.
      const std::string rest = extension.substr(i + 1);
      VoIPState next = rest.empty() ? state().copyWithClearedPendingDtmfExtension()
                                    : state().copyWith({.pendingDtmfExtension = rest});
      // The rest and the waiting flag are written together, so no reader sees the one without the
      // other.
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
  // Lowered before the rest is played, because a further semicolon in it raises the flag again.
  // The copy in now still holds the pending text.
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
  // Cleared with the recording because CallRecording reads both through its callbacks: a leftover
  // destination of "recording" would make the next call pass for a meeting recorder.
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
  // The service's own destination is asked first and the WebRTC call's second, so either one is
  // enough. An empty optional never equals the text.
  if (currentDestination_ == "recording") return true;
  const std::optional<WebRTCCall>& call = calls_->currentCall();
  return call && call->destination == "recording";
}

engine::Task<void> VoIPService::startMeetingRecording() {
  // Returns without an error when a call exists or is being set up. meetingStarting_ covers the
  // time before the state or the WebRTC layer shows the new call, so a second request cannot start
  // another.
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
  // Rethrown only after the flag is lowered, so the caller hears of the failure and a new start is
  // possible.
  if (failure) std::rethrow_exception(failure);
}

// ---------------------------------------------------------------------------------------------------------
// Call audio: the call's CallAudioRouting.

engine::Task<void> VoIPService::refreshAudioOutputDevices() { return audio_.refreshOutputs(); }

engine::Task<void> VoIPService::selectAudioOutput(std::string deviceId) {
  return audio_.selectOutput(std::move(deviceId));
}

// May be called more than once: the destructor calls it again after an explicit dispose(), and the
// second call does nothing.
void VoIPService::dispose() {
  if (disposed_) return;
  health_.stop();
  reconnectTimer_.cancel();
  rings_.ringTimer_.cancel();
  recording_.dispose();
  audio_.dispose();
  callStates_ = {};
  // Set last, so a state change made through setState() while the parts above shut down is still
  // stored; later ones are dropped.
  disposed_ = true;
}

}  // namespace velmora
