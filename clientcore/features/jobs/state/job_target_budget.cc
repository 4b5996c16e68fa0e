/*
 * Keeps one budget status and a local countdown current from service readings, live hints and a
 * one-second tick. Readings run in runCheck, whose ticket from checks_ decides whether the answer
 * still counts; check and tick go there directly, while requestRefresh goes through the refresh_
 * timer. The time left is held as an amount and the moment it was taken (remainingAtAnchor_,
 * anchor_), so a new amount needs a new anchor. Readings and hints are skipped unless foreground_
 * and allowed() hold, and told() notifies the owner.
 */
#include "clientcore/features/jobs/state/job_target_budget.h"

#include <algorithm>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/events/job_events.h"
#include "clientcore/core/events/stream_events.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/views/state/app_lifecycle.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::jobs {
namespace {

constexpr std::string_view kLog = "JobBudget";

// Part seconds are cut off (1.9 s gives 1) and a negative span gives 0, so a clock that steps back
// can't lift remaining() above its anchor amount.
std::int64_t wholeSeconds(engine::Clock::Duration duration) {
  return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
}

}  // namespace

JobTargetBudget::JobTargetBudget(engine::ProviderContainer& container, std::string jobId,
                                 std::string targetId, bool inProgress, std::function<void()> changed)
    : container_(container),
      jobId_(std::move(jobId)),
      targetId_(std::move(targetId)),
      inProgress_(inProgress),
      changed_(std::move(changed)) {
  const std::shared_ptr<AppLifecycle> lifecycle = container_.read(appLifecycleProvider);
  foreground_ = lifecycle->state() != AppLifecycleState::hidden;
  lifecycle_ = lifecycle->changes().listen([this](AppLifecycleState state) {
    foreground_ = state == AppLifecycleState::resumed;
    if (foreground_) {
      if (inProgress_ || status_) requestRefresh();
      return;
    }
    // Ending the round makes a waiting runCheck leave without touching checking_, so the flag must
    // be cleared here or no later check would start.
    refresh_.cancel();
    checks_.reset();
    checking_ = false;
  });
  const std::shared_ptr<SessionPresence> session = container_.read(sessionPresenceProvider);
  std::weak_ptr<SessionPresence> weak = session;
  session_ = session->changes().listen([this, weak] {
    clear();
    told();
  });
  hints_ = live::jobEvents.on<live::JobBudget>(container_,
                                               [this](const live::JobBudget& event) { hint(event.hint); });
  stream_ = live::streamEvents.on<live::StreamConfirmed>(
      container_, [this](const live::StreamConfirmed&) { reconnected(); });
  ticker_.start(std::chrono::seconds(1), [this] { tick(); });
  // The first check of a call in progress comes after the holder has shown itself.
  if (inProgress_) {
    refresh_.start(std::chrono::seconds(0), [this] {
      if (checking_) return;
      engine::spawn(runCheck(), alive_, "job budget first check");
    });
  }
}

JobTargetBudget::~JobTargetBudget() {
  checks_.reset();
  refresh_.cancel();
  ticker_.stop();
}

void JobTargetBudget::told() {
  if (changed_) changed_();
}

// Read afresh on each call, so a sign-out or a lost wallet takes effect at the next use. An
// account that has no value yet counts as not allowed.
bool JobTargetBudget::allowed() const {
  const std::shared_ptr<SessionPresence> session = container_.read(sessionPresenceProvider);
  if (!session->signedIn()) return false;
  const engine::AsyncValue<SubscriptionsData> account = container_.read(subscriptionsProvider);
  const SubscriptionsData* data = account.valueOrNull();
  return data && data->billingWallet.has_value();
}

bool JobTargetBudget::isLimitStop(const std::string& reason) {
  return reason == "budget_expired" || reason == "budget_exhausted" || reason == "insufficient_credits";
}

// Derived, not stored: 90 s taken 12.7 s ago gives 90 - 12 = 78. Before the first reading the
// amount is 0, and so is the result.
std::int64_t JobTargetBudget::remaining() const {
  const std::int64_t elapsed = wholeSeconds(engine::Clock::current().now() - anchor_);
  return std::max<std::int64_t>(0, remainingAtAnchor_ - elapsed);
}

// The end of a call also asks for a reading, because tick() stops polling once inProgress_ is
// false.
void JobTargetBudget::setInProgress(bool inProgress) {
  if (inProgress == inProgress_) return;
  inProgress_ = inProgress;
  requestRefresh();
}

// Skips the kSpacing wait. The foreground and wallet tests are left to runCheck, which then ends
// without calling told().
void JobTargetBudget::check() {
  if (checking_) return;
  engine::spawn(runCheck(), alive_, "job budget check");
}

engine::Task<void> JobTargetBudget::runCheck() {
  if (!foreground_ || !allowed() || checking_) co_return;
  // This check does the work of a waiting refresh, so that one is dropped.
  refresh_.cancel();
  const engine::LatestWins::Ticket ticket = checks_.begin();
  const engine::Clock::TimePoint started = engine::Clock::current().now();
  // Set at the start, not at the answer: spacing and polling both count from start to start.
  lastCheckStart_ = started;
  checking_ = true;
  told();
  std::exception_ptr failure;
  try {
    const JobBudgetTarget target = JobBudgetTarget::create(jobId_, targetId_);
    const std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
    engine::Task<JobBudgetStatus> reading = api->getJobBudget(target, ticket.cancelToken());
    engine::JobOutcome<JobBudgetStatus> answer = co_await engine::settle(std::move(reading));
    // Tested before any member is used after the wait. Whoever ended the round has dealt with
    // checking_, and a newer check may have set it again, so it isn't cleared here.
    if (!ticket.current()) co_return;
    if (answer.failed()) std::rethrow_exception(answer.error());
    if (allowed()) {
      const JobBudgetStatus next = answer.take();
      // An answer for another target takes the failure path below, which leaves the held status
      // and countdown as they were.
      if (!(next.target() == target)) throw FormatError("Foreign job budget");
      const JobBudgetStatus merged = status_ ? status_->accept(next) : next;
      // The whole wait is charged to the call: 60 s reported after a 3.4 s request leaves 57.
      std::int64_t left = std::max<std::int64_t>(
          0, merged.serverRemainingSeconds() - wholeSeconds(engine::Clock::current().now() - started));
      // Needs the old anchor and amount, so it comes before they are replaced. If the local
      // countdown is at 55, 57 becomes 55; another execution takes its new value unchanged.
      if (status_ && status_->executionId() == merged.executionId()) left = std::min(left, remaining());
      remainingAtAnchor_ = left;
      anchor_ = engine::Clock::current().now();
      status_ = merged;
      unavailable_ = false;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // An exception can bypass the ticket test inside the try, so it is repeated before the state
  // changes.
  if (!ticket.current()) co_return;
  if (failure) {
    devWarn("Job budget check failed", kLog, nullptr, engine::describeException(failure));
    unavailable_ = true;
  }
  checking_ = false;
  told();
}

// A waiting refresh absorbs further requests, so a burst of hints leads to one reading. With the
// last start 0.5 s ago the delay is 1.5 s; with no earlier check it is 0.
void JobTargetBudget::requestRefresh() {
  if (!foreground_ || !allowed() || refresh_.pending()) return;
  const engine::Clock::Duration since =
      lastCheckStart_ ? engine::Clock::current().now() - *lastCheckStart_ : engine::Clock::Duration(kSpacing);
  const engine::Clock::Duration delay = checking_
                                            ? engine::Clock::Duration(kSpacing)
                                            : std::max(engine::Clock::Duration::zero(), kSpacing - since);
  refresh_.start(delay, [this] {
    if (checking_) {
      requestRefresh();
      return;
    }
    engine::spawn(runCheck(), alive_, "job budget refresh");
  });
}

void JobTargetBudget::hint(const JobBudgetHint& hint) {
  if (!foreground_ || !allowed()) return;
  if (hint.jobId() != jobId_ || hint.targetId() != targetId_) return;
  if (!status_) {
    requestRefresh();
    return;
  }
  // Within one execution only a higher sequence goes on: with 7 held, 7 and 5 are dropped and 8 is
  // used. A hint of another execution goes on whatever its sequence.
  if (hint.executionId() != status_->executionId() || status_->hintSequence() < hint.sequence()) {
    try {
      const JobBudgetStatus merged = status_->applyHint(hint);
      // An unchanged execution and sequence mean the merge did not take the hint, so the countdown
      // stays too.
      if (!(merged.executionId() == status_->executionId() &&
            merged.hintSequence() == status_->hintSequence())) {
        // A hint can shorten the countdown but not extend it: 40 s left locally and 45 in the hint
        // stay 40.
        remainingAtAnchor_ = std::min(remaining(), hint.remainingSeconds());
        anchor_ = engine::Clock::current().now();
        status_ = merged;
        told();
      }
    } catch (const std::exception& e) {
      devWarn("Job budget hint not applied", kLog, nullptr, std::string(e.what()));
    }
    // Asked for even when the hint was not applied, so the next reading settles the state.
    requestRefresh();
  }
}

void JobTargetBudget::reconnected() {
  if (!foreground_ || !allowed()) return;
  if (inProgress_ || status_) requestRefresh();
}

void JobTargetBudget::tick() {
  if (!foreground_ || !allowed()) return;
  // Comes before the inProgress_ test, so the shown countdown still moves when the call is no
  // longer marked as in progress.
  if (status_ && !status_->stopping()) told();
  if (!inProgress_) return;
  if (status_ && status_->accounting().customerChargeFinal()) return;
  // Any check counts here, so a refresh after a hint also puts off the next poll.
  if (lastCheckStart_ && engine::Clock::current().now() - *lastCheckStart_ < kPollEvery) return;
  if (checking_) return;
  engine::spawn(runCheck(), alive_, "job budget poll");
}

// anchor_ can stay, since an amount of 0 gives 0 left at any time. Without lastCheckStart_ the
// next check needn't wait.
void JobTargetBudget::clear() {
  checks_.reset();
  refresh_.cancel();
  status_.reset();
  remainingAtAnchor_ = 0;
  lastCheckStart_.reset();
  checking_ = false;
  unavailable_ = false;
}

}  // namespace velmora::jobs
