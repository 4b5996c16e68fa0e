/*
 * Runs one status check at a time for a credit hold and keeps the result for a view. check() takes
 * a ticket from checks_ and spawns run(), which loads, verifies and merges the answer. A new
 * configuration or a sign-out resets checks_, so an older run finds its ticket no longer current
 * and leaves without touching the state. Visible changes end in notify().
 */
#include "clientcore/features/receptionist/state/billing_reservation_check_controller.h"

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/features/receptionist/api/billing_reservation_request.h"
#include "engine/async/spawn.h"

namespace velmora::receptionist {

BillingReservationLoader billingReservationLoader(engine::Ref& ref) {
  std::shared_ptr<ApiClient> api = ref.read(apiClientProvider);
  return [api](BillingReservationTarget target, engine::CancelToken cancel) {
    return getBillingReservation(api, std::move(target), std::move(cancel));
  };
}

BillingReservationCheckController::BillingReservationCheckController(
    BillingReservationCheckConfig config, BillingReservationLoader loader,
    std::shared_ptr<SessionPresence> presence, std::function<void()> onChange)
    : config_(std::move(config)),
      loader_(std::move(loader)),
      presence_(std::move(presence)),
      onChange_(std::move(onChange)) {
  // The flag is read once here because the subscription reports only later changes. Without a
  // presence object the check counts as signed in.
  signedOut_ = flagSaysSignedOut();
  if (presence_) session_ = presence_->changes().listen([this] { sessionChanged(); });
}

BillingReservationCheckController::~BillingReservationCheckController() {
  // The subscription goes first so that no session change arrives during teardown; resetting
  // checks_ then makes a running check's ticket stale.
  session_.reset();
  checks_.reset();
}

bool BillingReservationCheckController::flagSaysSignedOut() const {
  return presence_ && presence_->present() == false;
}

// Leaves signedOut_ alone and does not notify; both are up to the caller.
void BillingReservationCheckController::reset() {
  checks_.reset();
  status_.reset();
  loading_ = false;
  failed_ = false;
}

void BillingReservationCheckController::configure(BillingReservationCheckConfig config) {
  // An equal configuration changes nothing, so a view may pass it on every rebuild without losing
  // the status or the request in flight.
  if (config == config_) return;
  config_ = std::move(config);
  reset();
  signedOut_ = flagSaysSignedOut();
  notify();
}

void BillingReservationCheckController::sessionChanged() {
  // Only signing out changes the check; signing in again waits for a new configuration.
  if (!flagSaysSignedOut() || signedOut_) return;
  reset();
  signedOut_ = true;
  notify();
}

bool BillingReservationCheckController::visible() const {
  return !signedOut_ && BillingReservationTarget::validReservationId(config_.reservationId);
}

// After a failed check the older status stays in status_ for the next merge but is not shown.
const BillingReservationStatus* BillingReservationCheckController::shownStatus() const {
  return status_ && !loading_ && !failed_ ? &*status_ : nullptr;
}

void BillingReservationCheckController::check() {
  if (loading_ || signedOut_) return;
  const engine::LatestWins::Ticket ticket = checks_.begin();
  loading_ = true;
  failed_ = false;
  notify();
  engine::spawn(run(ticket, config_), alive_, "billing reservation check");
}

// The configuration is taken by value, so the answer is compared with what was asked for.
engine::Task<void> BillingReservationCheckController::run(engine::LatestWins::Ticket ticket,
                                                          BillingReservationCheckConfig asked) {
  const BillingReservationLoader loader = loader_;
  try {
    if (!loader) throw StateError("No billing reservation loader");
    const BillingReservationTarget target(asked.reservationId, asked.sessionId, asked.reservedCredits);
    engine::Task<BillingReservationStatus> request = loader(target, ticket.cancelToken());
    BillingReservationStatus answer = co_await std::move(request);
    // Must come before any member is used: after the await the controller may have been reset or
    // destroyed.
    if (!ticket.current()) co_return;
    // An answer with 50 credits for a hold of 40 throws here, which sets failed_ and leaves the
    // held status unmerged.
    if (answer.target().reservationId() != asked.reservationId || answer.sessionId() != asked.sessionId ||
        answer.initialAuthorizedCredits() != asked.reservedCredits) {
      throw FormatError(BillingReservationStatus::kIdentityChanged);
    }
    status_ = status_ ? status_->accept(answer) : std::move(answer);
  } catch (...) {
    if (!ticket.current()) co_return;
    failed_ = true;
  }
  if (!ticket.current()) co_return;
  loading_ = false;
  notify();
}

void BillingReservationCheckController::notify() {
  if (onChange_) onChange_();
}

}  // namespace velmora::receptionist
