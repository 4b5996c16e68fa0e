/*
 * Runs one saved-result check at a time and turns its state into the section a view draws. A check
 * takes a ticket, awaits the loader in a coroutine, verifies and merges the answer, then notifies
 * the view and the host. Session, lifecycle and configuration changes invalidate the ticket, so a
 * late answer is dropped after the await. Flags and held result are members shared by all these
 * paths, and each path calls notify once it has changed them.
 */
#include "clientcore/features/receptionist/state/receptionist_result_check_controller.h"

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/errors/contract_errors.h"
#include "engine/async/spawn.h"

namespace velmora::receptionist {

ReceptionistResultLoader receptionistResultLoader(engine::Ref& ref) {
  std::shared_ptr<ApiClient> api = ref.read(apiClientProvider);
  // The lambda holds the API client itself, not the ref, so the loader can be called after the ref
  // is gone.
  return [api](ReceptionistResultTarget target, engine::CancelToken cancel) {
    return api->getReceptionistCallResult(std::move(target), std::move(cancel));
  };
}

ReceptionistResultCheckController::ReceptionistResultCheckController(
    ReceptionistResultCheckConfig config, ReceptionistResultLoader loader,
    std::shared_ptr<SessionPresence> presence, std::shared_ptr<AppLifecycle> lifecycle,
    std::function<void()> onChange)
    : config_(std::move(config)),
      loader_(std::move(loader)),
      presence_(std::move(presence)),
      lifecycle_(std::move(lifecycle)),
      onChange_(std::move(onChange)) {
  // Read before subscribing, because the listener reacts only to later changes and a session
  // already signed out would otherwise go unnoticed.
  signedOut_ = flagSaysSignedOut();
  if (presence_) session_ = presence_->changes().listen([this] { sessionChanged(); });
  if (lifecycle_) {
    lifecycleChanges_ =
        lifecycle_->changes().listen([this](AppLifecycleState state) { lifecycleChanged(state); });
  }
}

ReceptionistResultCheckController::~ReceptionistResultCheckController() {
  // The subscriptions end first, so that no session or lifecycle event reaches this object while
  // the check is being dropped.
  session_.reset();
  lifecycleChanges_.reset();
  checks_.reset();
}

bool ReceptionistResultCheckController::flagSaysSignedOut() const {
  return presence_ && presence_->present() == false;
}

void ReceptionistResultCheckController::invalidate() {
  checks_.reset();
  loading_ = false;
  failed_ = false;
  shown_ = false;
  heldHeight_ = 0;
}

void ReceptionistResultCheckController::configure(ReceptionistResultCheckConfig config) {
  const bool other = !(config.target == config_.target) || config.agentId != config_.agentId;
  // Stored even for the same pair: a running check reads onResult only when it delivers, so it
  // uses the newest callback.
  config_ = std::move(config);
  if (!other) return;
  invalidate();
  result_.reset();
  signedOut_ = flagSaysSignedOut();
  notify();
}

void ReceptionistResultCheckController::sessionChanged() {
  // Only the move to signed out acts. Signing in again does not clear signedOut_; that happens
  // when configure gets another pair.
  if (!flagSaysSignedOut() || signedOut_) return;
  invalidate();
  result_.reset();
  signedOut_ = true;
  notify();
}

void ReceptionistResultCheckController::lifecycleChanged(AppLifecycleState state) {
  if (state == AppLifecycleState::resumed) return;
  // Unlike sign-out, this keeps result_, so the next check still merges its answer into what was
  // known.
  invalidate();
  notify();
}

void ReceptionistResultCheckController::check() {
  if (loading_ || signedOut_) return;
  const engine::LatestWins::Ticket ticket = checks_.begin();
  // Taken before the old section is hidden, so the view can keep that space free while loading.
  heldHeight_ = lastHeight_;
  loading_ = true;
  shown_ = false;
  failed_ = false;
  notify();
  // Target and agent are passed by value, so the coroutine compares the answer with what was asked
  // even if config_ changes meanwhile.
  engine::spawn(run(ticket, config_.target, config_.agentId), alive_, "receptionist result check");
}

engine::Task<void> ReceptionistResultCheckController::run(engine::LatestWins::Ticket ticket,
                                                          ReceptionistResultTarget target,
                                                          std::string agentId) {
  const ReceptionistResultLoader loader = loader_;
  // The host's callback may remove the view, and this controller with it, while this chain runs.
  const engine::AliveToken::Weak alive = alive_.weak();
  try {
    if (!loader) throw StateError("No receptionist result loader");
    engine::Task<ReceptionistCallResult> request = loader(target, ticket.cancelToken());
    ReceptionistCallResult answer = co_await std::move(request);
    // The ticket may have lapsed during the await; a stale answer must touch no member.
    if (!ticket.current()) co_return;
    if (!(answer.target() == target) || (answer.snapshot() && answer.snapshot()->agentId() != agentId)) {
      throw FormatError(kIdentityChanged);
    }
    ReceptionistCallResult accepted = result_ ? result_->accept(answer) : std::move(answer);
    result_ = accepted;
    shown_ = true;
    notify();
    // Copied so that the function outlives its own call even if the host replaces the
    // configuration from inside it.
    const auto onResult = config_.onResult;
    if (onResult) onResult(accepted);
    if (!alive.alive()) co_return;
  } catch (...) {
    // A failure of a dropped check is swallowed, since its flags now belong to a later state.
    if (!alive.alive() || !ticket.current()) co_return;
    failed_ = true;
  }
  // The host's callback may have invalidated this check or started another, whose loading_ must
  // not be cleared here.
  if (!ticket.current()) co_return;
  loading_ = false;
  heldHeight_ = 0;
  notify();
}

ReceptionistResultSection ReceptionistResultCheckController::section(const AppLocalizations& texts) const {
  ReceptionistResultSection out;
  // Tested first because an onResult that throws leaves shown_ set and the result held, yet the
  // check counts as failed.
  if (failed_) {
    out.kind = ReceptionistResultSection::Kind::failed;
    out.notices.push_back(texts.receptionistSavedResultUnavailable());
    return out;
  }
  if (!shown_ || !result_) return out;
  if (result_->pending()) {
    out.kind = ReceptionistResultSection::Kind::pending;
    out.notices.push_back(texts.receptionistSavedResultPending());
    return out;
  }
  const std::optional<ReceptionistResultSnapshot>& snapshot = result_->snapshot();
  if (!snapshot) return out;
  out.kind = ReceptionistResultSection::Kind::saved;
  if (result_->state() == "incomplete") out.notices.push_back(texts.receptionistSavedResultIncomplete());
  if (snapshot->humanAnswered()) out.notices.push_back(texts.receptionistSavedResultHuman());
  if (snapshot->captureIncomplete()) out.notices.push_back(texts.receptionistSavedResultCaptureIncomplete());
  if (snapshot->reconciliationRequired()) {
    out.notices.push_back(texts.receptionistSavedResultTerminationUnknown());
  }
  out.outcome = snapshot->outcome();
  // An answer by a person has its own notice above, so a missing outcome is reported only for the
  // other calls.
  out.noSummary = !snapshot->outcome() && !snapshot->humanAnswered();
  if (const auto& authorization = snapshot->originalAuthorization()) {
    out.billing = BillingReservationCheckConfig{authorization->reservationId(), result_->callId(),
                                                authorization->authorizedCredits()};
  }
  return out;
}

void ReceptionistResultCheckController::notify() {
  if (onChange_) onChange_();
}

}  // namespace velmora::receptionist
