/*
 * Holds one call's budget together with the instant at which it runs out, and ends the call
 * through hooks. install sets both; acceptEvent then either buffers an event or hands it to apply,
 * which merges it and moves the cutoff. The cutoff takes effect through the timer, through
 * armCutoff when it is already past, or through checkpoint, and all three go to expire. A new
 * budget is published before a hook is called, so a hook finds the stopped budget in place.
 */
#include "clientcore/core/calls/call_budget_keeper.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/logging/dev_logger.h"

namespace velmora {

namespace {

constexpr std::string_view kComponent = "WebRTC";

}  // namespace

CallBudgetKeeper::CallBudgetKeeper(CallBudgetKeeperHooks hooks) : hooks_(std::move(hooks)) {}

// The timer's callback captures this, so it has to be cancelled before the members go.
CallBudgetKeeper::~CallBudgetKeeper() { dispose(); }

utils::UtcInstant CallBudgetKeeper::utcNow() const {
  if (hooks_.utcNow) return hooks_.utcNow();
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

void CallBudgetKeeper::publish(std::optional<CallBudget> budget) {
  budget_ = std::move(budget);
  // After dispose the stored budget still changes, but listeners no longer hear of it.
  if (!disposed_) budgets_.emit(budget_);
}

void CallBudgetKeeper::beginSetUp() {
  buffer_.clear();
  publish(std::nullopt);
}

void CallBudgetKeeper::install(const std::string& callId, std::optional<CallBudget> budget) {
  // Checked before anything is touched: on a mismatch the earlier budget, its cutoff and the
  // buffer stay as they were.
  if (budget && budget->callId() != callId) throw FormatError("Call budget identity mismatch");
  cutoff_.cancel();
  installedAt_.reset();
  cutoffAt_.reset();
  publish(std::move(budget));
  if (budget_) {
    // The earlier of two limits wins. With the deadline 90 s away and a maximum of 60 s, the
    // cutoff is 60 s after install; with the deadline 45 s away, it is 45 s.
    const auto untilDeadline =
        std::chrono::duration_cast<engine::Clock::Duration>(budget_->deadline() - utcNow());
    const auto longest = std::chrono::duration_cast<engine::Clock::Duration>(
        std::chrono::seconds(budget_->maxDurationSeconds()));
    installedAt_ = engine::Clock::current().now();
    cutoffAt_ = *installedAt_ + std::min(untilDeadline, longest);
    // A deadline already past gives a cutoff behind the clock, and the budget then expires inside
    // this call.
    armCutoff();
  }
  // The buffer is emptied before the loop, so a hook that runs cleanUp, or an event that arrives
  // during apply, can't disturb the iteration.
  std::deque<BudgetEventPayload> waiting = std::exchange(buffer_, {});
  for (const BudgetEventPayload& event : waiting) {
    if (event.callId == callId) apply(event);
  }
}

void CallBudgetKeeper::acceptEvent(const BudgetEventPayload& event) {
  if (disposed_) return;
  const bool starting = hooks_.isStartingCall && hooks_.isStartingCall();
  // During a set-up, an event for the budget already installed is applied at once; one for another
  // call may belong to the budget still to come, so it waits.
  if (starting && (!budget_ || event.callId != budget_->callId())) {
    buffer(event);
    return;
  }
  apply(event);
}

void CallBudgetKeeper::buffer(const BudgetEventPayload& event) {
  if (buffer_.size() < kMaxBufferedEvents) {
    buffer_.push_back(event);
    return;
  }
  if (event.isStop()) {
    // A stop ends the call; a warning only tightens what the stop or the cutoff ends anyway.
    const auto warning =
        std::find_if(buffer_.begin(), buffer_.end(), [](const BudgetEventPayload& e) { return !e.isStop(); });
    if (warning != buffer_.end()) {
      // Logged before the erase, which invalidates the iterator.
      devLog("Dropped a buffered budget warning to keep a budget stop", kComponent,
             {.level = LogLevel::warn, .payload = {{"callId", warning->callId}}});
      buffer_.erase(warning);
      buffer_.push_back(event);
      return;
    }
  }
  // Reached by a warning when the buffer is full, and by a stop when the waiting events are all
  // stops.
  devLog("Dropped a budget event past the set-up buffer", kComponent,
         {.level = LogLevel::warn, .payload = {{"callId", event.callId}, {"type", event.type}}});
}

void CallBudgetKeeper::apply(const BudgetEventPayload& event) {
  if (!budget_ || event.callId != budget_->callId()) return;
  const std::optional<std::string> record = hooks_.callRecordId ? hooks_.callRecordId() : std::nullopt;
  // A record of another call means the budget isn't the held call's. No record at all is accepted,
  // as a set-up may not have one yet.
  if (record && *record != budget_->callId()) return;
  // Copied because publish replaces budget_, while the shift of the cutoff needs the old deadline.
  const CallBudget previous = *budget_;
  std::optional<CallBudget> updated;
  try {
    updated = previous.applyEvent(event.body);
  } catch (const FormatError& error) {
    devLog(
        "Ignored invalid server budget event", kComponent,
        {.level = LogLevel::warn, .payload = {{"callId", event.callId}}, .error = std::string(error.what())});
    return;
  }
  publish(*updated);
  // The cutoff moves by the difference between the two deadlines, without a new look at the wall
  // clock. A deadline 30 s earlier brings it 30 s forward; a later one moves it back, but not
  // beyond the maximum duration counted from install.
  if (cutoffAt_ && installedAt_) {
    *cutoffAt_ +=
        std::chrono::duration_cast<engine::Clock::Duration>(updated->deadline() - previous.deadline());
    const engine::Clock::TimePoint longest =
        *installedAt_ + std::chrono::duration_cast<engine::Clock::Duration>(
                            std::chrono::seconds(updated->maxDurationSeconds()));
    cutoffAt_ = std::min(*cutoffAt_, longest);
    armCutoff();
  }
  if (budget_ && budget_->isStopped()) {
    const bool starting = hooks_.isStartingCall && hooks_.isStartingCall();
    if ((record && *record == budget_->callId()) || starting) {
      if (hooks_.stopCall) hooks_.stopCall(budget_->callId());
    }
  }
}

void CallBudgetKeeper::armCutoff() {
  cutoff_.cancel();
  if (!cutoffAt_ || !budget_ || budget_->isStopped()) return;
  // The timer keeps its own copy, so expire can tell whether the budget it was armed for is still
  // the current one.
  const CallBudget armed = *budget_;
  const engine::Clock::Duration remaining = *cutoffAt_ - engine::Clock::current().now();
  if (remaining > engine::Clock::Duration::zero()) {
    cutoff_.start(remaining, [this, armed] { expire(armed); });
  } else {
    expire(armed);
  }
}

void CallBudgetKeeper::expire(const CallBudget& budget) {
  // budget_ is empty between beginSetUp and install, so a timer left from an earlier call ends
  // here.
  if (disposed_ || !budget_ || budget_->isStopped() || budget_->callId() != budget.callId()) return;
  // A cutoff armed for an older reservation of the same call does nothing.
  if (budget_->reservationId() != budget.reservationId()) return;
  cutoff_.cancel();
  // Marked as stopped before the hook runs, so a further expire for this budget returns early.
  publish(budget_->stopped("budget_expired"));
  if (hooks_.expireCall) hooks_.expireCall(budget_->callId());
}

bool CallBudgetKeeper::checkpoint() {
  // The timer's callback may not have had its turn yet, so the clock is compared directly.
  if (cutoffAt_ && budget_ && engine::Clock::current().now() >= *cutoffAt_) expire(*budget_);
  return !(budget_ && budget_->isStopped());
}

void CallBudgetKeeper::cleanUp(const std::optional<std::string>& releasedCallId) {
  cutoff_.cancel();
  installedAt_.reset();
  cutoffAt_.reset();
  if (budget_ && (!releasedCallId || budget_->callId() == *releasedCallId))
    publish(budget_->stopped("connection_closed"));
  buffer_.clear();
}

void CallBudgetKeeper::dispose() {
  disposed_ = true;
  cutoff_.cancel();
}

}  // namespace velmora
