/*
 * Handles incoming calls from the first offer until the ring is answered, declined or ended
 * elsewhere. pending_ holds the ring that is ringing or being answered, and waiting_ one that came
 * while the line was busy. Events are matched to them by call id or bridge id. A completed answer
 * uses up pending_, while promoteWaitingRing and acceptSecondaryByEndingActive move the waiting
 * ring into its place. answerPending, prefetchOffer and promoteWaitingRing compare the call id
 * again after a wait, because the ring can end or be replaced meanwhile.
 */
#include "clientcore/core/calls/voip_rings.h"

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

void VoIPRings::onWebRTCOffer(const live::WebRTCOffer& event) {
  const auto offer = readSignalling<IncomingOfferPayload>("webrtc_offer", event.body);
  if (!offer) return;
  handleOffer(ringOf(*offer, event.body), false);
}

VoIPRings::Ring VoIPRings::ringOf(const IncomingOfferPayload& offer, const nlohmann::json& body) {
  Ring ring;
  ring.callId = offer.callId;
  ring.bridgeId = offer.bridgeId;
  ring.sdp = offer.sdp;
  ring.iceServers = offer.iceServers;
  ring.callerNumber = offer.callerNumber;
  ring.callerName = offer.callerName;
  // The raw body is kept because promoteWaitingRing gives it to the approval hook, long after the
  // event itself is gone.
  ring.body = body;
  return ring;
}

// `answering` is true only from answerPending, which fetched the offer for a ring the user has
// already accepted. Such an offer is not held back by the dismissed rings and raises no new alert.
void VoIPRings::handleOffer(Ring ring, bool answering) {
  if (voip_.disposed_) return;
  log("Received incoming WebRTC offer: " + ring.callId + " (sdp " +
      std::to_string(ring.sdp ? ring.sdp->size() : 0) + " bytes, " + std::to_string(ring.iceServers.size()) +
      " ICE servers)");
  if (!answering && DismissedRings::instance().contains(ring.callId)) {
    log("Offer for a dismissed ring, ignoring");
    return;
  }
  // A repeated offer for the pending ring completes that ring and never becomes a second one. With
  // ring A pending, another offer for A goes to ringAsPrimary, while an offer for B finds the line
  // busy and goes to handleWaitingOffer.
  const bool samePending = pending_ && pending_->callId == ring.callId;
  const bool idle = !voip_.calls_->currentCall() && voip_.state().status == Status::disconnected;
  if (samePending || idle) {
    ringAsPrimary(std::move(ring), answering);
  } else {
    handleWaitingOffer(std::move(ring));
  }
}

// What a ring shows of itself: its call, its caller as the contacts name them, and when it came.
SecondaryIncomingCall VoIPRings::shownRing(const Ring& ring) const {
  SecondaryIncomingCall shown;
  shown.callId = ring.callId;
  shown.bridgeId = ring.bridgeId;
  shown.callerNumber = ring.callerNumber;
  shown.callerName = ring.callerName;
  shown.displayName = displayNameFor(voip_.hooks_, ring.callerName, ring.callerNumber, &shown.contactId);
  shown.receivedAt = wallNow();
  return shown;
}

void VoIPRings::ringAsPrimary(Ring ring, bool answering) {
  // Built while `ring` is still whole, as it is moved into pending_ below.
  const SecondaryIncomingCall shown = shownRing(ring);
  // Candidates that came before the offer stay with the ring.
  if (pending_ && pending_->callId == ring.callId) {
    ring.iceBuffer = std::move(pending_->iceBuffer);
    // dismissIncomingIfMatchesBridge finds the ring by its bridge id. If a repeated offer without
    // one erased it, an answer on another device could no longer stop the ringing here.
    if (!ring.bridgeId) ring.bridgeId = pending_->bridgeId;
  }
  pending_ = std::move(ring);
  voip_.currentCallId_ = pending_->callId;
  // A late state of the call before this ring never ends it.
  voip_.callRounds_.reset();
  voip_.callStates_ = {};
  const VoIPState now = voip_.state();
  if (answering) {
    // The user has already accepted, so the state is set to ringing directly, without the alert
    // and the timer of an IncomingOffer step. answerPending then goes on from there with
    // AnswerCall.
    VoIPState next = now.copyWith({.status = Status::ringing,
                                   .activeCallId = shown.callId,
                                   .callDisplayName = shown.displayName,
                                   .callRemoteNumber = shown.callerNumber,
                                   .isOutgoingCall = false,
                                   .isAIOrRecordingCall = false});
    // A plain assignment, so that a caller without a contact also clears the id left by an earlier
    // call.
    next.callContactId = shown.contactId;
    voip_.setState(std::move(next));
    return;
  }
  const VoIPTransition rings = voip_.step(voip::IncomingOffer{shown});
  // A repeated offer may bring only restartRingTimer, which renews the time limit without a second
  // alert. With neither effect the ring stays in pending_ but gets no alert and no new timer.
  if (!has(rings, VoIPEffect::alertAndStartRingTimer) && !has(rings, VoIPEffect::restartRingTimer)) return;
  if (has(rings, VoIPEffect::alertAndStartRingTimer) && voip_.hooks_.showRingAlert) {
    const auto texts = voip_.container_.read(i18n::appLocalizationsProvider);
    voip_.hooks_.showRingAlert({shown.callId, texts->notificationIncomingCallTitle(),
                                texts->notificationFromCaller(i18n::isolateForText(shown.displayName)),
                                texts->fcmNotificationAccept(), texts->fcmNotificationReject()});
  }
  restartRingTimer();
}

void VoIPRings::restartRingTimer() {
  ringTimer_.cancel();
  if (!pending_) return;
  // The id is copied into the callback because pending_ may hold another ring when the timer
  // fires; onRingTimeout compares it with the active call.
  const std::string callId = pending_->callId;
  ringTimer_.start(voip_.options_.ringTimeout, [this, callId] { onRingTimeout(callId); });
}

void VoIPRings::onRingTimeout(std::string callId) {
  const VoIPState now = voip_.state();
  // Only the very ring the timer was started for is declined, and only while it still rings. One
  // that has been answered or replaced is left alone.
  if (now.status != Status::ringing || now.isOutgoingCall || now.activeCallId != callId) return;
  log("Incoming call ring timeout — auto-declining " + callId + " after " +
      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(voip_.options_.ringTimeout).count()) +
      " s");
  engine::spawn(voip_.endCall(), voip_.alive_, "ring timeout");
}

void VoIPRings::handleWaitingOffer(Ring ring) {
  // A repeated offer only fills gaps: an SDP, ICE servers or a bridge id that the waiting ring
  // already has are kept. No second banner or chime follows.
  if (waiting_ && waiting_->callId == ring.callId) {
    if (!waiting_->sdp) waiting_->sdp = ring.sdp;
    if (waiting_->iceServers.empty()) waiting_->iceServers = ring.iceServers;
    if (!waiting_->bridgeId) waiting_->bridgeId = ring.bridgeId;
    log("Secondary offer dedupe — same callId, refreshed SDP/ICE");
    return;
  }
  const SecondaryIncomingCall shown = shownRing(ring);
  const VoIPTransition waits = voip_.step(voip::IncomingOffer{shown});
  // Only the new caller is hung up on; the active call and the ring already waiting stay as they
  // are.
  if (has(waits, VoIPEffect::declineRing)) {
    log("Third incoming call while secondary pending — auto-declining");
    sendRingHangup(ring.callId);
    return;
  }
  if (!has(waits, VoIPEffect::storeWaitingRing)) return;
  // Stored only after the state machine has accepted the ring, so that waiting_ does not hold a
  // call the state refused.
  waiting_ = std::move(ring);
  if (voip_.hooks_.playWaitingChime) voip_.hooks_.playWaitingChime();
  if (voip_.hooks_.showWaitingBanner) {
    voip_.hooks_.showWaitingBanner(shown);
  } else {
    log("Secondary banner skipped — no navigator context");
  }
  log("Secondary incoming call banner queued");
}

void VoIPRings::onWebRTCOfferAvailable(const live::WebRTCOfferAvailable& event) {
  const auto hint = readSignalling<CallPhasePayload>("webrtc_offer_available", event.body);
  if (!hint) return;
  // The hint serves the pending ring only. A waiting ring without an SDP is not fetched for here.
  if (!pending_ || pending_->callId != hint->callId) {
    log("Ignoring offer-available hint for unrelated call");
    return;
  }
  if (pending_->sdp) return;
  engine::spawn(prefetchOffer(hint->callId), voip_.alive_, "offer prefetch");
}

// Fetches the SDP ahead of time, so that answering need not wait for it. A failure changes
// nothing: a missing offer does not end the ring here, and answerPending pulls it again if it is
// still needed.
engine::Task<void> VoIPRings::prefetchOffer(std::string callId) {
  log("Prefetching pending offer after SSE hint");
  const std::optional<nlohmann::json> body = co_await fetchPendingOffer(callId, false);
  if (!body) co_return;
  const auto offer = readSignalling<IncomingOfferPayload>("webrtc_offer", *body);
  if (!offer || offer->callId != callId) co_return;
  const bool approved = voip_.hooks_.approveRing ? co_await voip_.hooks_.approveRing(*body) : true;
  // During the two waits the ring may have ended, or its offer may have arrived by itself. The
  // fetched one is used only if the same ring is pending and still lacks its SDP.
  if (!approved || !pending_ || pending_->callId != callId || pending_->sdp) co_return;
  handleOffer(ringOf(*offer, *body), false);
}

// Makes at most two requests. A 404 ends the attempt at once and another HTTP error earns one more
// try, while a body that is not a JSON object, or a failure of another kind, gives nullopt without
// a retry.
engine::Task<std::optional<nlohmann::json>> VoIPRings::fetchPendingOffer(std::string callId,
                                                                         bool dismissMissing) {
  engine::http::HttpOptions limits;
  limits.sendTimeout = voip_.options_.offerPullLimit;
  limits.receiveTimeout = voip_.options_.offerPullLimit;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    try {
      engine::Task<engine::http::HttpResponse> pulling =
          voip_.api_->httpClient().get(webrtcCallPath(callId, "/offer"), limits);
      const auto response = co_await std::move(pulling);
      if (!response.isJson() || !response.json().is_object()) co_return std::nullopt;
      co_return response.json();
    } catch (const engine::CancelledError&) {
      // Cancellation has to pass through; the last handler would turn it into a missing offer and
      // let the caller run on.
      throw;
    } catch (const engine::http::HttpError& error) {
      warn("Pull offer attempt " + std::to_string(attempt) + " for " + callId +
           " failed: " + callFailureKind(std::current_exception()));
      if (error.statusCode() == 404) {
        // The service no longer has this ring. The call state is reset only when the caller asked
        // for it and the ring is still pending, so that a newer ring survives a late reply.
        if (dismissMissing && pending_ && pending_->callId == callId) voip_.resetCallState();
        co_return std::nullopt;
      }
    } catch (...) {
      warn("Pull offer unexpected error: " + callFailureKind(std::current_exception()));
      co_return std::nullopt;
    }
    // The pause stands outside the handlers because C++ allows no co_await inside a catch block.
    // It is skipped after the second attempt, when nothing would follow it.
    if (attempt == 1) co_await engine::sleepFor(voip_.options_.offerPullPause);
  }
  co_return std::nullopt;
}

// Without a call id, whichever ring is pending is meant. answering_ keeps a second request from
// running answerPending again while the first is still waiting for the offer or the media.
engine::Task<void> VoIPRings::answerRing(std::optional<std::string> callId) {
  if (callId && (!pending_ || pending_->callId != *callId)) {
    log("Answer for a call that is not ringing here, ignoring");
    co_return;
  }
  if (answering_) {
    log("voip_.answerCall() already in progress, ignoring");
    co_return;
  }
  if (!pending_) {
    log("No pending incoming callId, cannot answer");
    co_return;
  }
  answering_ = true;
  std::exception_ptr failure;
  // Copied now, as answerPending clears pending_ on success and other events may replace it during
  // the waits.
  std::string answered = pending_->callId;
  try {
    co_await answerPending();
  } catch (...) {
    failure = std::current_exception();
  }
  answering_ = false;
  if (failure) {
    warn("Error answering call: " + callFailureKind(failure));
    // A failed answer must not take down a ring that has replaced it. If A fails while B is
    // pending and B is also the current call id, none of the three conditions holds and B goes on
    // ringing.
    if (!pending_ || pending_->callId == answered || voip_.currentCallId_ == answered) {
      voip_.resetRecordingState();
      voip_.resetCallState();
    }
  }
}

// pending_ stays set until the media is answered, for two reasons: onWebRTCIce collects early
// candidates in it, and its disappearance is how this coroutine learns that the ring has ended.
engine::Task<void> VoIPRings::answerPending() {
  const std::string callId = pending_->callId;
  if (!pending_->sdp) {
    log("Pending offer missing, pulling from server");
    const std::optional<nlohmann::json> body = co_await fetchPendingOffer(callId, true);
    // The ring may be gone by now, for instance reset by fetchPendingOffer after a 404. Then there
    // is no state left to abort.
    if (!pending_ || pending_->callId != callId) co_return;
    const auto offer = body ? readSignalling<IncomingOfferPayload>("webrtc_offer", *body) : std::nullopt;
    // An offer for another call is refused as well, since answering with its SDP would join the
    // wrong media.
    if (!offer || offer->callId != callId) {
      log("Failed to pull pending offer, aborting answer");
      voip_.resetCallState();
      co_return;
    }
    // This replaces pending_ with the fetched offer but keeps the candidates already buffered for
    // the ring.
    handleOffer(ringOf(*offer, *body), true);
  }
  if (voip_.hooks_.dismissRingAlert) voip_.hooks_.dismissRingAlert(callId);
  ringTimer_.cancel();
  if (!pending_ || pending_->callId != callId) co_return;

  const VoIPTransition answered = voip_.step(voip::AnswerCall{wallNow()});
  if (!has(answered, VoIPEffect::answerPendingRing)) co_return;
  log("Answering incoming call via WebRTC");
  nlohmann::json iceServers = nlohmann::json::array();
  for (const auto& server : pending_->iceServers) iceServers.push_back(server);
  // Copied out, like the ICE servers, because pending_ can be reset while answerIncomingCall is
  // under way.
  const std::string sdp = *pending_->sdp;
  // The round begins and the listener is attached before the media is answered, so that a
  // disconnect during the answer is noticed.
  const engine::LatestWins::Ticket call = voip_.callRounds_.begin();
  voip_.callStates_ = voip_.calls_->stateStream().listen(
      [this, call](const WebRTCCallState& s) { onIncomingState(call, s); });
  engine::Task<void> answering = voip_.calls_->answerIncomingCall(callId, std::move(iceServers), sdp);
  co_await std::move(answering);
  if (!pending_ || pending_->callId != callId) {
    // The ring ended while its media was being answered: nobody is on the other end of this connection.
    log("The ring ended during the answer, ending its media");
    co_await voip_.calls_->hangup();
    co_return;
  }
  // There is no suspension from here to pending_.reset(), so no candidate can arrive in the buffer
  // after it has been emptied. The candidates are handed over in the order they came.
  std::vector<nlohmann::json> buffered = std::exchange(pending_->iceBuffer, {});
  if (!buffered.empty())
    log("Draining " + std::to_string(buffered.size()) + " buffered server ICE candidates");
  for (const auto& candidate : buffered) voip_.calls_->addServerICECandidate(candidate);
  voip_.currentCallId_ = callId;
  pending_.reset();
  voip_.callConnected_ = true;
  voip_.audio_.routeForCallType(false);
  const bool autoRecording =
      voip_.container_.read(preferencesProvider)->getBool("auto_recording_inbound_enabled").value_or(false) &&
      !voip_.recording_.unavailableFor(callId);
  // The flag says that recording is expected, not that it runs. The fallback timer below covers
  // the case where the service's notice does not come.
  voip_.setState(voip_.state().copyWith({.isAutoRecording = autoRecording}));
  log(std::string("Call answered (autoRecordInbound=") + (autoRecording ? "true" : "false") + ")");
  if (autoRecording) {
    log("Auto recording enabled for inbound calls - waiting for backend notification");
    voip_.recording_.startFallbackTimer();
  }
}

void VoIPRings::onIncomingState(const engine::LatestWins::Ticket& call, WebRTCCallState s) {
  // Only the disconnect matters here: for an incoming call, the completion of answerIncomingCall
  // takes the place of a connected event.
  if (voip_.disposed_ || !call.current() || s != WebRTCCallState::disconnected) return;
  if (voip_.state().status == Status::disconnected && !pending_ && !voip_.callRouteActive_) return;
  log("Incoming WebRTC call disconnected");
  voip_.resetRecordingState();
  voip_.resetCallState();
}

engine::Task<void> VoIPRings::declineRing(std::optional<std::string> callId) {
  // A waiting ring is declined only when it is named. Without an id the primary ring is meant, and
  // it goes through endCall, whereas the waiting one needs just a hang-up message and leaves the
  // active call running.
  if (callId && waiting_ && waiting_->callId == *callId) {
    declineSecondaryCall();
    co_return;
  }
  const VoIPState now = voip_.state();
  const bool ringing = now.status == Status::ringing && !now.isOutgoingCall && pending_;
  // `ringing` includes the check that pending_ is set, so it has to be tested before pending_ is
  // dereferenced.
  if (!ringing || (callId && pending_->callId != *callId)) {
    log("Reject for a call that is not ringing here, ignoring");
    co_return;
  }
  co_await voip_.endCall();
}

void VoIPRings::sendRingHangup(std::string callId) {
  // Counted before the task is spawned, so that the hang-up is already included if the count is
  // read before the task has run.
  ++ringHangups_;
  engine::spawn(ringHangup(std::move(callId)), voip_.alive_, "ring hang-up");
}

// Whether a failed hang-up is worth another attempt: not for a ring the service no longer knows.
static bool ringHangupRetryable(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const engine::http::HttpError& error) {
    const auto status = error.statusCode();
    // A missing status, a 5xx, a 408 or a 429 may pass with time, so 503 gives true. Other
    // statuses would be the same next time, so 404 gives false.
    return !status || *status >= 500 || *status == 408 || *status == 429;
  } catch (...) {
    return true;
  }
}

engine::Task<void> VoIPRings::ringHangup(std::string callId) {
  // Retried with the engine's back-off until sent or the attempts run out.
  engine::RetryPolicy policy;
  policy.initialDelay = voip_.options_.ringHangupDelay;
  std::exception_ptr failure;
  // With ringHangupAttempts at 3, for example, there are at most three posts and two pauses
  // between them.
  for (int attempt = 1; attempt <= voip_.options_.ringHangupAttempts; ++attempt) {
    // Cleared for each attempt, so that a success after an earlier failure is not logged as given
    // up.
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
    // Leaves before the pause when no further attempt would follow; `failure` stays set for the
    // final warning.
    if (!ringHangupRetryable(failure) || attempt == voip_.options_.ringHangupAttempts) break;
    warn("Ring hang-up for " + callId + " failed (attempt " + std::to_string(attempt) + ", " +
         callFailureKind(failure) + "); retrying");
    co_await engine::sleepFor(engine::backoffDelay(policy, attempt, engine::detail::retryRandom(policy)));
  }
  if (failure) warn("Hangup POST failed for ring " + callId + " — gave up: " + callFailureKind(failure));
  --ringHangups_;
}

engine::Task<void> VoIPRings::postRingHangup(std::string callId) {
  engine::http::HttpOptions limits;
  // Short limits keep one stalled request from using up the time in which a retry could still
  // reach the service.
  limits.sendTimeout = std::chrono::seconds(3);
  limits.receiveTimeout = std::chrono::seconds(3);
  engine::Task<engine::http::HttpResponse> telling =
      voip_.api_->httpClient().post(webrtcCallPath(callId, "/hangup"), {}, limits);
  (void)co_await std::move(telling);
}

// Banner, ring and state go together, so that the screens do not offer a ring that can no longer
// be accepted. Nothing is sent to the service: a caller that wants the ring hung up does that
// first.
void VoIPRings::clearWaiting() {
  if (voip_.hooks_.removeWaitingBanner) voip_.hooks_.removeWaitingBanner();
  waiting_.reset();
  voip_.setState(voip_.state().copyWithClearedSecondaryIncoming());
}

void VoIPRings::declineSecondaryCall() {
  if (!waiting_) return;
  log("Declining secondary call");
  // The id is passed by value before clearWaiting destroys the ring it belongs to.
  sendRingHangup(waiting_->callId);
  clearWaiting();
}

// The ring stays in waiting_, so it can still be accepted, declined or promoted afterwards.
void VoIPRings::quietSecondaryCall() {
  if (!waiting_) return;
  if (has(voip_.step(voip::QuietSecondary{}), VoIPEffect::logAlreadyInCall)) return;
  log("Quieting secondary call");
}

engine::Task<void> VoIPRings::acceptSecondaryByEndingActive() {
  if (acceptingWaiting_) {
    log("acceptSecondaryByEndingActive already in progress");
    co_return;
  }
  if (!waiting_) co_return;
  acceptingWaiting_ = true;
  // Holds promoteWaitingRing back while the calls change places, so that another ring arriving
  // during the hang-up is not promoted into the place meant for this one.
  swapInProgress_ = true;
  try {
    // Taken out of waiting_ before the hang-up, so that events and clean-up during that wait
    // cannot remove the ring the user has accepted.
    Ring ring = std::move(*waiting_);
    log("Accepting secondary by ending active");
    if (voip_.hooks_.removeWaitingBanner) voip_.hooks_.removeWaitingBanner();
    waiting_.reset();
    voip_.setState(voip_.state().copyWithClearedSecondaryIncoming());
    co_await voip_.hangup();
    // Placed as the pending ring without an alert, because the user has already accepted it. If it
    // still lacks an SDP, answerPending pulls the offer.
    ringAsPrimary(std::move(ring), true);
    co_await voip_.answerCall();
  } catch (const engine::CancelledError&) {
    // The rethrow skips the resets at the end, so both flags are lowered here too; left set, they
    // would block later swaps and promotions.
    acceptingWaiting_ = swapInProgress_ = false;
    throw;
  } catch (...) {
    warn("Error accepting secondary by ending active: " + callFailureKind(std::current_exception()));
  }
  acceptingWaiting_ = false;
  swapInProgress_ = false;
}

void VoIPRings::dismissWaitingIfMatches(const std::optional<std::string>& callId,
                                        const std::optional<std::string>& bridgeId) {
  if (!waiting_) return;
  // Either match is enough, and an empty string counts as no id. No hang-up is sent, since the
  // event says that the ring was settled elsewhere.
  const bool byId = callId && !callId->empty() && *callId == waiting_->callId;
  const bool byBridge = bridgeId && !bridgeId->empty() && waiting_->bridgeId == bridgeId;
  if (!byId && !byBridge) return;
  log("Dismissing secondary banner (matched by id/bridge)");
  clearWaiting();
}

bool VoIPRings::dismissIncomingIfMatchesBridge(const std::optional<std::string>& bridgeId,
                                               const std::optional<std::string>& actorDeviceId,
                                               const std::string& thisDeviceId) {
  if (!bridgeId || bridgeId->empty() || !pending_ || pending_->bridgeId != bridgeId) return false;
  // An event that this device caused itself does not dismiss the ring here; its own answer or
  // decline takes care of that.
  if (actorDeviceId && !actorDeviceId->empty() && *actorDeviceId == thisDeviceId) {
    log("bridge_id matched but actor is this device — ignoring");
    return false;
  }
  // applyVoIPEvent is used only as a question, whether the ring would stop. The transition is not
  // stored, and the two resets below do the clean-up.
  const VoIPTransition ended =
      applyVoIPEvent(voip_.state(), voip::RingEndedElsewhere{bridgeId}, voip_.context());
  if (!has(ended, VoIPEffect::stopRing)) {
    log("bridge_id matched but call not ringing — skipping dismiss");
    return false;
  }
  log("Dismissing incoming call (other device acted): bridge_id matched");
  voip_.resetRecordingState();
  voip_.resetCallState();
  return true;
}

void VoIPRings::onCallAnswered(const live::CallAnswered& event, const std::string& thisDeviceId) {
  const auto outcome = readSignalling<RingOutcomePayload>("call_answered", event.body);
  if (!outcome) return;
  // Answered here: nothing to dismiss.
  if (outcome->actingDeviceId && !outcome->actingDeviceId->empty() &&
      *outcome->actingDeviceId == thisDeviceId)
    return;
  dismissWaitingIfMatches(outcome->callId, outcome->bridgeId);
  dismissIncomingIfMatchesBridge(outcome->bridgeId, outcome->actingDeviceId, thisDeviceId);
  // The state is read after the dismissals above, so the alert is removed unless the named call is
  // still the active one here.
  if (outcome->callId && voip_.hooks_.dismissRingAlert && voip_.state().activeCallId != outcome->callId)
    voip_.hooks_.dismissRingAlert(*outcome->callId);
}

// Unlike in onCallAnswered, a decline made on this device is not dropped at once: it can still
// clear a matching waiting ring or a leftover alert. Only the pending ring is shielded by the
// device check.
void VoIPRings::onCallDeclined(const live::CallDeclined& event, const std::string& thisDeviceId) {
  const auto outcome = readSignalling<RingOutcomePayload>("call_declined", event.body);
  if (!outcome) return;
  dismissWaitingIfMatches(outcome->callId, outcome->bridgeId);
  dismissIncomingIfMatchesBridge(outcome->bridgeId, outcome->actingDeviceId, thisDeviceId);
  if (outcome->callId && voip_.hooks_.dismissRingAlert && voip_.state().activeCallId != outcome->callId)
    voip_.hooks_.dismissRingAlert(*outcome->callId);
}

void VoIPRings::onCallEnded(const live::CallEnded& event) {
  const auto ended = readSignalling<CallEndedPayload>("call_ended", event.body);
  if (!ended) return;
  // The waiting ring is tested first, so that its caller giving up removes the banner and leaves
  // the active call untouched.
  if (waiting_ && waiting_->callId == ended->callId) {
    dismissWaitingIfMatches(ended->callId, std::nullopt);
    return;
  }
  // Only the call or ring it names.
  const bool ours = voip_.state().activeCallId == ended->callId || voip_.currentCallId_ == ended->callId ||
                    (pending_ && pending_->callId == ended->callId) ||
                    (voip_.calls_->currentCall() && voip_.calls_->currentCall()->callId == ended->callId);
  if (!ours) {
    log("call_ended for another call, ignoring");
    return;
  }
  // A ring that the caller gave up needs no hang-up of ours.
  if (pending_ && pending_->callId == ended->callId && !voip_.calls_->currentCall()) {
    log("The ringing call ended on the service");
    voip_.resetRecordingState();
    voip_.resetCallState();
    return;
  }
  // A call that already has media is ended through endCall. If an earlier event has cleaned up
  // already, there is no active call and nothing is spawned.
  if (voip_.hasActiveCall()) engine::spawn(voip_.endCall(), voip_.alive_, "call ended");
}

void VoIPRings::onWebRTCIce(const live::WebRTCIce& event) {
  const auto candidate = readSignalling<IceCandidatePayload>("webrtc_ice", event.body);
  if (!candidate) return;
  if (waiting_ && waiting_->callId == candidate->callId) {
    waiting_->iceBuffer.push_back(event.body);
    log("Buffered server ICE candidate for secondary callId");
    return;
  }
  // The pending ring comes before the active call. With ring A pending, a candidate for A is
  // buffered or left to the WebRTC layer, while one for B is dropped unless B is the waiting ring
  // handled above.
  const std::optional<std::string> owner =
      pending_ ? std::optional(pending_->callId) : voip_.state().activeCallId;
  if (!owner || *owner != candidate->callId) return;
  const auto& call = voip_.calls_->currentCall();
  if (!call || call->callId != candidate->callId) {
    if (pending_) {
      // The whole event body is kept, since answerPending passes it unchanged to
      // addServerICECandidate once the call exists.
      pending_->iceBuffer.push_back(event.body);
      log("Buffered server ICE candidate (PC not ready) for " + candidate->callId);
    }
    return;
  }
  // The WebRTC layer follows its call's candidates itself while it holds the call.
}

engine::Task<void> VoIPRings::promoteWaitingRing() {
  if (swapInProgress_ || !waiting_) co_return;
  // Without an SDP there is nothing to ring with yet. The ring is cleared without a hang-up, so an
  // offer that comes later finds the line idle and rings as an ordinary first call.
  if (!waiting_->sdp) {
    log("Promote skipped — secondary has no SDP yet; clearing seed and waiting for SSE");
    clearWaiting();
    co_return;
  }
  const std::string callId = waiting_->callId;
  const bool approved = voip_.hooks_.approveRing ? co_await voip_.hooks_.approveRing(waiting_->body) : true;
  // Approval can take time, in which the ring may have ended, been replaced or been accepted by
  // the user.
  if (!waiting_ || waiting_->callId != callId || swapInProgress_) co_return;
  const bool idle = voip_.state().status == Status::disconnected && !voip_.calls_->currentCall();
  const VoIPTransition promoted =
      applyVoIPEvent(voip_.state(), voip::PromoteWaitingRing{true, approved}, voip_.context());
  // Again only a question to the state machine; handleOffer below makes the real step with
  // IncomingOffer.
  if (!has(promoted, VoIPEffect::alertAndStartRingTimer)) {
    // On an idle line a refused ring is dropped, as no active call is left whose end could promote
    // it. If another call has begun meanwhile, the ring keeps waiting.
    if (idle) dismissWaitingIfMatches(callId, std::nullopt);
    co_return;
  }
  log("Promoting secondary to primary after active call ended");
  if (voip_.hooks_.removeWaitingBanner) voip_.hooks_.removeWaitingBanner();
  Ring ring = std::move(*waiting_);
  // Cleared before handleOffer, so that the same call is not held as waiting and primary at once.
  waiting_.reset();
  voip_.setState(voip_.state().copyWithClearedSecondaryIncoming());
  // Set aside because ringAsPrimary overwrites the ring's buffer when pending_ already holds the
  // same call. Added afterwards, the candidates join that buffer instead of being lost.
  std::vector<nlohmann::json> buffered = std::move(ring.iceBuffer);
  ring.iceBuffer.clear();
  handleOffer(std::move(ring), false);
  // handleOffer may have turned the ring away, for example as a dismissed one, so the candidates
  // are added only if it really became the pending ring.
  if (pending_ && pending_->callId == callId) {
    log("Moved " + std::to_string(buffered.size()) + " buffered candidates to the ring");
    for (auto& candidate : buffered) pending_->iceBuffer.push_back(std::move(candidate));
  }
}

}  // namespace velmora
