/*
 * Keeps one optional quote and three flags, from which display() works out what to show. The
 * constructor, configure() and retry() go through schedule(), which clears the previous round,
 * takes a ticket and arms the timer; the timer spawns load(), which stores a quote or a failure
 * and arms the same timer again for the expiry. Delayed code checks its ticket first, so a round
 * ended by clear() changes nothing. State is settled before notify(), because the view reads it
 * back from the callback.
 */
#include "clientcore/core/views/state/call_quote_preview_controller.h"

#include "clientcore/core/errors/contract_errors.h"
#include "engine/async/clock.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "engine/http/http_failure.h"

namespace velmora {
namespace {

// The service refused what was asked (a malformed or unsupported target): asking again will not help.
bool refusedDetails(const std::exception_ptr& failure) {
  // A failure without an HTTP status gives an empty optional, which equals neither number, so it
  // counts as worth retrying.
  const std::optional<int> status = engine::http::httpStatusOf(failure);
  return status == 400 || status == 422;
}

}  // namespace

CallQuotePreviewController::CallQuotePreviewController(CallQuotePreviewConfig config,
                                                       std::shared_ptr<SessionPresence> presence,
                                                       std::shared_ptr<AppLifecycle> lifecycle,
                                                       std::function<void()> onChange)
    : config_(std::move(config)),
      presence_(std::move(presence)),
      lifecycle_(std::move(lifecycle)),
      onChange_(std::move(onChange)) {
  if (lifecycle_) {
    lifecycleChanges_ =
        lifecycle_->changes().listen([this](AppLifecycleState state) { lifecycleChanged(state); });
  }
  if (presence_) session_ = presence_->changes().listen([this] { sessionChanged(); });
  // Schedules without notify(), so this call does not run the callback while the owner is still
  // constructing the controller.
  schedule();
}

CallQuotePreviewController::~CallQuotePreviewController() {
  // The subscriptions go first, so no session or lifecycle event can start work while the round
  // and the timer are being ended.
  session_.reset();
  lifecycleChanges_.reset();
  quotes_.reset();
  pending_.cancel();
}

void CallQuotePreviewController::configure(CallQuotePreviewConfig config) {
  // Compared before the move below replaces config_; schedule() then reads the new target from it.
  const bool again = config.target != config_.target || config.walletRevision != config_.walletRevision;
  config_ = std::move(config);
  if (again) {
    schedule();
    notify();
  }
}

void CallQuotePreviewController::retry() {
  schedule();
  notify();
}

CallQuotePreviewDisplay CallQuotePreviewController::display() const {
  if (!config_.target || signedOut()) return CallQuotePreviewDisplay::empty;
  if (loading_) return CallQuotePreviewDisplay::loading;
  if (quote_) return CallQuotePreviewDisplay::quote;
  if (invalid_) return CallQuotePreviewDisplay::checkDetails;
  if (expired_) return CallQuotePreviewDisplay::expired;
  // Also reached with no flag set: after a sign-out and a new sign-in, clear() has left neither a
  // quote nor a reason, and this gives the retry button.
  return CallQuotePreviewDisplay::unavailable;
}

bool CallQuotePreviewController::signedOut() const {
  // A flag that is not known yet counts as signed in.
  return presence_ && presence_->present() == false;
}

void CallQuotePreviewController::clear() {
  quotes_.reset();
  pending_.cancel();
  quote_.reset();
  loading_ = false;
  expired_ = false;
  invalid_ = false;
}

void CallQuotePreviewController::schedule() {
  clear();
  if (!config_.target || signedOut()) return;
  loading_ = true;
  // The ticket is taken after clear(), so it belongs to the new round, and the target is copied so
  // that the request matches what was scheduled.
  pending_.start(kDebounce, [this, ticket = quotes_.begin(), target = *config_.target] {
    if (!ticket.current()) return;
    engine::spawn(load(ticket, target), alive_, "call quote");
  });
}

engine::Task<void> CallQuotePreviewController::load(engine::LatestWins::Ticket ticket,
                                                    CallQuoteTarget target) {
  // The loader is copied into this frame: a new configuration may replace the one it came from meanwhile.
  const CallQuoteLoader loader = config_.loadQuote;
  try {
    // Thrown inside the try, so a missing loader ends as unavailable instead of loading forever.
    if (!loader) throw StateError("No call quote loader");
    engine::Task<CallQuote> request = loader(target, ticket.cancelToken());
    CallQuote quote = co_await std::move(request);
    if (!ticket.current()) co_return;
    const utils::UtcInstant now = config_.now ? config_.now() : systemWallClock();
    // A quote for another target, or one expiring exactly now, is handled as a failed request by
    // the catch below. Past this line the time left is positive.
    if (!(quote.target() == target) || quote.expiresAt() <= now) throw FormatError(kStale);
    const auto left = std::chrono::duration_cast<engine::Clock::Duration>(quote.expiresAt() - now);
    quote_ = std::move(quote);
    loading_ = false;
    // The debounce has already fired, so its timer is free to wait for the expiry.
    pending_.start(left, [this, ticket] {
      if (!ticket.current()) return;
      clear();
      // Set after clear(), which resets this flag too.
      expired_ = true;
      notify();
    });
    notify();
  } catch (...) {
    // A failure of a replaced round, its cancellation included, must not overwrite the state of
    // the newer one.
    if (!ticket.current()) co_return;
    const bool refused = refusedDetails(std::current_exception());
    quote_.reset();
    loading_ = false;
    invalid_ = refused;
    notify();
  }
}

void CallQuotePreviewController::sessionChanged() {
  // Signing in again asks for nothing by itself: the preview offers its retry button until the user taps it.
  if (!signedOut()) {
    notify();
    return;
  }
  clear();
  notify();
}

// Leaving the resumed state ends the round even while loading, and coming back asks for nothing,
// so the preview stays expired until retry() or a new target or wallet revision. Without a target
// the flag does not show, since display() tests the target first.
void CallQuotePreviewController::lifecycleChanged(AppLifecycleState state) {
  if (state == AppLifecycleState::resumed) return;
  clear();
  expired_ = true;
  notify();
}

void CallQuotePreviewController::notify() {
  if (onChange_) onChange_();
}

}  // namespace velmora
