/*
 * Takes an outgoing call from its destination to the follow-up work of a connected call.
 * startOutgoingCall builds the call's target and asks the state machine, placeCall chooses the
 * caller id and starts the media, and the state listener reports what happens after that. The
 * effects returned by voip_.step decide whether a stage goes on. A connect may be reported before
 * or after startCall returns, so both placeCall and onOutgoingState can run afterConnected, and
 * callConnected_ keeps placeCall from repeating it.
 */
#include "clientcore/core/calls/voip_outgoing_call.h"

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

namespace velmora {

using namespace voip_parts;

// A refusal before placeCall, such as a call already held or a failed registration, ends the
// coroutine normally even when options.surfaceStartupErrors is set. That option is looked at only
// on placeCall's failure path.
engine::Task<void> VoIPOutgoingCall::startOutgoingCall(std::string destination, MakeCallOptions options) {
  log(std::string("makeCall called (jobTest=") + (options.jobTest ? "true" : "false") +
      " inboundAgent=" + (options.inboundAgentId ? "true" : "false") +
      " handoff=" + (options.postCallHandoff ? "true" : "false") + ")");
  if (voip_.disposed_) co_return;

  // The destination as the call's screens show it.
  const auto [number, extension] = PhoneNumberService::splitDtmfExtension(destination);
  // The type is looked up for the number without its extension. A failed lookup leaves aiType
  // empty, so the destination is then handled as an ordinary telephone number instead of stopping
  // the call.
  std::optional<std::string> aiType;
  if (!isSpecialDestination(destination)) {
    try {
      aiType = voip_.container_.read(aiNumbersCacheProvider)->getTypeForNumber(number);
    } catch (...) {
      warn("AI numbers unavailable: " + callFailureKind(std::current_exception()));
    }
  }
  voip::CallTarget target;
  target.remoteNumber = destination;
  // placeCall takes its `internal` from the state's flag of the same name. It settles whether a
  // caller id is chosen, how the number is dialled and whether recording is automatic.
  target.isAIOrRecordingCall = isSpecialDestination(destination) || aiType.has_value();
  // An AI number is named by its type and anything else by itself, so the destination "recording"
  // and a number whose type is "recording" get the same title below.
  const std::string kind = aiType ? *aiType : destination;
  const auto texts = voip_.container_.read(i18n::appLocalizationsProvider);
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
    // displayNameFor fills contactId through the pointer, so the target can take the id only after
    // this call.
    target.displayName = displayNameFor(voip_.hooks_, "", number, &contactId);
    target.contactId = contactId;
  }

  const VoIPTransition started = voip_.step(voip::MakeCall{target});
  if (has(started, VoIPEffect::logAlreadyInCall)) {
    log("Already in a call");
    co_return;
  }
  if (has(started, VoIPEffect::registerDevice)) {
    voip_.reconnectAttempts_ = 0;
    const bool registered = co_await voip_.registerDevice();
    // A successful registerDevice does not yet mean a connection, so the flag is polled. The wait
    // is at most registrationPolls times registrationPoll: 10 polls of 500 ms, for example, would
    // give up after 5 s.
    for (int poll = 0; registered && !voip_.isConnected_ && poll < voip_.options_.registrationPolls; ++poll)
      co_await engine::sleepFor(voip_.options_.registrationPoll);
    if (!registered || !voip_.isConnected_) {
      voip_.step(voip::RegistrationFailed{});
      co_return;
    }
    // The attempt may have been ended during the wait, so placeCall runs only if the state machine
    // still asks for a caller id.
    if (!has(voip_.step(voip::DeviceRegistered{}), VoIPEffect::resolveCallerId)) co_return;
  }
  co_await placeCall(std::move(destination), std::move(options));
}

// Gives nullopt when the numbers could not be read in time, and a list, possibly empty, when they
// could. Keep the two apart: the picker must be able to tell "not known" from "has none". settle
// turns the failure into a value, so a slow or failing lookup does not throw into the call's
// set-up.
engine::Task<std::optional<std::vector<ProfileRegisteredNumber>>> VoIPOutgoingCall::outboundCallerNumbers() {
  engine::Task<RegisteredNumbersData> reading = engine::withTimeout(
      voip_.container_.future(registeredNumbersProvider), voip_.options_.registeredNumbersLimit);
  engine::JobOutcome<RegisteredNumbersData> numbers = co_await engine::settle(std::move(reading));
  if (!numbers.failed()) co_return numbers.take().registeredNumbers;
  warn("PSTN call - registered numbers unavailable: " + callFailureKind(numbers.error()));
  co_return std::nullopt;
}

// Collects the candidates and leaves the choice to pickOutboundCallerId. When there is no pick,
// the refused id goes to refusedCallerIdChoiceProvider before the return, because callerIdForCall
// reads it from there for its NoUsableCallerId event.
engine::Task<std::optional<std::string>> VoIPOutgoingCall::resolvePstnCallerId(
    std::optional<std::string> requested) {
  auto preferences = voip_.container_.read(preferencesProvider);
  CallerIdPickInput input;
  input.requested = std::move(requested);
  input.saved = preferences->getString(kPreferredCallerIdKey);
  const auto current = voip_.state().currentCallerId;
  // Only an id with a leading plus is offered as the current one: "+15550100" is taken, "15550100"
  // is left out.
  if (current && !current->empty() && current->front() == '+') input.current = current;
  input.knownRefused =
      preferences->getStringList(kPrepaidRefusedCallerIdsKey).value_or(std::vector<std::string>{});
  input.registered = co_await outboundCallerNumbers();
  const OutboundCallerIdPick pick = pickOutboundCallerId(input);
  log(std::string("PSTN call - caller ID resolved (numbers known=") + (input.registered ? "true" : "false") +
      ")");
  // Remembering the pick serves later calls, so a failed write is only logged and this call still
  // goes out with it.
  if (pick.callerId && pickIsRememberedAsPreferred(input, pick)) {
    if (!preferences->setString(kPreferredCallerIdKey, *pick.callerId))
      warn("Could not store the preferred caller ID");
  }
  if (!pick.callerId) {
    voip_.container_.read(refusedCallerIdChoiceProvider.notifier()).set(pick.refusedCallerId);
    co_return std::nullopt;
  }
  co_return pick.callerId;
}

// The caller id a call is placed with: none for the assistant, the recorder and the test calls; nothing at
// all (after the state was told) when a telephone call has no caller id it may use.
engine::Task<std::optional<std::string>> VoIPOutgoingCall::callerIdForCall(
    bool internal, std::optional<std::string> requested) {
  // An empty string and nullopt mean different things to placeCall: the first goes on without a
  // caller id, the second stops the call quietly.
  if (internal) {
    log("AI/Recording call - no caller ID needed");
    co_return std::string();
  }
  engine::Task<std::optional<std::string>> resolving = resolvePstnCallerId(std::move(requested));
  const std::optional<std::string> picked = co_await std::move(resolving);
  if (!picked) {
    warn("ERROR: No selectable caller ID for PSTN call");
    voip_.step(voip::NoUsableCallerId{voip_.container_.read(refusedCallerIdChoiceProvider)});
    co_return std::nullopt;
  }
  voip_.step(voip::CallerIdResolved{*picked});
  co_return picked;
}

// What the WebRTC layer dials: a special destination as it is, an AI number as its type, a telephone number
// as its dial identity.
std::string VoIPOutgoingCall::dialledAs(const std::string& destination, const std::string& number,
                                        bool internal) const {
  if (isSpecialDestination(destination)) return destination;
  if (internal) {
    std::optional<std::string> type;
    try {
      type = voip_.container_.read(aiNumbersCacheProvider)->getTypeForNumber(number);
    } catch (...) {
    }
    // `internal` was settled earlier, so a type that can no longer be read must not turn the call
    // into a telephone call without a caller id. It is dialled as "ai" instead.
    const std::string dial = type.value_or("ai");
    log("AI number dialled as " + dial);
    return dial;
  }
  const std::string dial = PhoneNumberService::webRTCDialIdentity(number);
  // The exception lands in placeCall's handler, which steps the state through StartFailed. Nothing
  // has been started on the WebRTC layer by then.
  if (dial.empty()) throw StateError("The number cannot be dialled");
  return dial;
}

// The call's states are followed from before the start, so that none is missed. A start while another is
// being set up is refused by the WebRTC layer and leaves that one's listener in place.
void VoIPOutgoingCall::followOutgoingStates() {
  if (voip_.calls_->isStartingCall() || voip_.calls_->currentCall()) return;
  // The ticket stands for this call's round. When a later call or ring begins or resets the
  // rounds, the ticket is no longer current and onOutgoingState drops late events of this call.
  const engine::LatestWins::Ticket call = voip_.callRounds_.begin();
  // Cleared before the listener exists, so that a connect it reports is not wiped out afterwards.
  voip_.callConnected_ = false;
  voip_.callStates_ = voip_.calls_->stateStream().listen(
      [this, call](const WebRTCCallState& s) { onOutgoingState(call, s); });
}

// The assistant's and the recorder's calls are always recorded; a telephone call when the user asked for it
// and the service has not said that it cannot record this call.
bool VoIPOutgoingCall::recordsAutomatically(bool internal, const std::string& callId) const {
  if (internal) return true;
  // A setting that was never stored counts as off.
  return voip_.container_.read(preferencesProvider)
             ->getBool("auto_recording_outbound_enabled")
             .value_or(false) &&
         !voip_.recording_.unavailableFor(callId);
}

// The set-up can stop in two ways. Without a usable caller id it returns quietly, as
// callerIdForCall has already told the state; an exception is carried out of the handler to the
// clean-up below the try block.
engine::Task<void> VoIPOutgoingCall::placeCall(std::string destination, MakeCallOptions options) {
  const VoIPState before = voip_.state();
  // Read once before the first suspension, so that every later step treats the call as the same
  // sort even if the state changes during a wait.
  const bool internal = before.isAIOrRecordingCall;
  std::exception_ptr failure;
  try {
    engine::Task<std::optional<std::string>> choosing = callerIdForCall(internal, options.callerId);
    const std::optional<std::string> callerId = co_await std::move(choosing);
    if (!callerId) co_return;
    const std::string identity = PhoneNumberService::webRTCDialIdentity(*callerId);
    // When no identity comes out of the caller id, the one in the state stays as it is.
    if (!identity.empty() && voip_.state().currentCallerId != identity) {
      log("Switching caller ID");
      voip_.setState(voip_.state().copyWith({.currentCallerId = identity}));
    }
    const auto [number, extension] = PhoneNumberService::splitDtmfExtension(destination);
    const std::string dial = dialledAs(destination, number, internal);
    voip_.audio_.noteCallType(internal);
    // Set before the start and reset on the failure path, so that a call that never began leaves
    // no hand-off behind.
    voip_.postCallHandoff_ = options.postCallHandoff;
    voip_.pushCallRoute();
    followOutgoingStates();
    log("Starting WebRTC call");
    // A telephone call whose caller id gives no dial identity falls back on the one in the state.
    // For an internal call this value is not passed on.
    const std::optional<std::string> from =
        identity.empty() ? voip_.state().currentCallerId : std::optional<std::string>(identity);
    // The task is built first: GCC 12 destroys argument temporaries inside a co_await expression twice.
    engine::Task<std::string> starting = voip_.calls_->startCall(internal ? std::nullopt : from, dial,
                                                                 options.inboundAgentId, options.jobTest);
    const std::string callId = co_await std::move(starting);
    // From here on onOutgoingState finds a call id and runs the follow-up itself. A connect that
    // came earlier may have been passed over there for want of the id; the check after
    // routeForCallType makes up for it.
    voip_.currentCallId_ = callId;
    voip_.currentDestination_ = destination;
    const bool autoRecording = recordsAutomatically(internal, callId);
    // This must precede the connected check, since afterConnected reads the recording flag and the
    // extension from the state. An extension of "42" is only kept here; its tones wait for the
    // connect.
    voip_.step(voip::CallStarted{callId, autoRecording,
                                 extension.empty() ? std::nullopt : std::optional<std::string>(extension)});
    voip_.audio_.routeForCallType(internal);
    log("WebRTC call started: " + callId);
    // The call may have connected while it was being started.
    if (voip_.calls_->currentCall() && voip_.state().status == Status::connected && !voip_.callConnected_)
      afterConnected();
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  voip_.postCallHandoff_.reset();
  warn("Error placing call: " + callFailureKind(failure));
  voip_.step(voip::StartFailed{});
  // Read after StartFailed. If the state is not disconnected, another call may still need the call
  // screen, so the route is closed only when the caller asked for the errors.
  const bool idle = voip_.state().status == Status::disconnected;
  reportStartFailure(failure);
  if (idle || options.surfaceStartupErrors) voip_.popCallRoute();
  if (options.surfaceStartupErrors) std::rethrow_exception(failure);
}

void VoIPOutgoingCall::reportStartFailure(const std::exception_ptr& failure) {
  // Only a failure that PrepaidRefusal recognises reaches the provider; placeCall has already
  // logged the others.
  if (std::optional<PrepaidRefusal> refusal = PrepaidRefusal::fromError(failure)) {
    log("Call start refused by billing");
    voip_.container_.read(callStartRefusalProvider.notifier()).set(std::move(refusal));
  }
}

void VoIPOutgoingCall::onOutgoingState(const engine::LatestWins::Ticket& call, WebRTCCallState s) {
  if (voip_.disposed_ || !call.current()) return;
  switch (s) {
    case WebRTCCallState::ringing:
      voip_.step(voip::MediaRinging{});
      break;
    case WebRTCCallState::connected:
      // The effect decides, not the event: a connect that the state machine does not accept starts
      // neither recording nor tones.
      if (has(voip_.step(voip::MediaConnected{wallNow()}), VoIPEffect::recordingAndDtmfFollowUp)) {
        log("WebRTC call connected");
        if (voip_.currentCallId_) afterConnected();
      }
      break;
    case WebRTCCallState::disconnected:
      // With no call in the state, no open route and no ring, there is nothing left to reset.
      if (voip_.state().status == Status::disconnected && !voip_.callRouteActive_ && !voip_.rings_.hasRing())
        return;
      log("WebRTC call disconnected");
      voip_.resetRecordingState();
      voip_.resetCallState();
      break;
    case WebRTCCallState::connecting:
      break;
  }
}

void VoIPOutgoingCall::afterConnected() {
  // Set first, so that placeCall's own check does not run this follow-up again.
  voip_.callConnected_ = true;
  const VoIPState now = voip_.state();
  // The service records every AI and recorder call from the moment it connects, so the indicator runs at
  // once; a telephone call's automatic recording waits for the service's word, or for the fallback timer.
  if (now.isAutoRecording && !now.isRecording) {
    if (now.isAIOrRecordingCall) {
      voip_.recording_.confirmStarted();
    } else if (now.isOutgoingCall) {
      voip_.recording_.startFallbackTimer();
    }
  }
  if (now.pendingDtmfExtension && !now.pendingDtmfExtension->empty()) {
    // The lambda captures nothing on purpose: a coroutine's parameters are copied into its frame,
    // whereas captures would be gone with the closure after this statement. The ticket joins the
    // running round, because beginning a new one would outdate the listener's ticket.
    engine::spawn(
        [](VoIPOutgoingCall* self, engine::LatestWins::Ticket call) -> engine::Task<void> {
          co_await engine::sleepFor(self->voip_.options_.dtmfStartDelay);
          if (!call.current()) co_return;
          // The extension may have been sent or cleared during the delay, so the state is read
          // afresh rather than taken from `now`.
          const VoIPState later = self->voip_.state();
          if (later.status != Status::connected || !later.pendingDtmfExtension) co_return;
          co_await self->voip_.processDtmfExtension(*later.pendingDtmfExtension);
        }(this, voip_.callRounds_.join()),
        voip_.alive_, "DTMF extension");
  }
}

}  // namespace velmora
