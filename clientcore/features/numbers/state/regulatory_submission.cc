/*
 * Drives one country's regulatory submission from its journaled request to a final result. Three
 * members are shared: pending_ is the journaled request, held_ the latest accepted result, and
 * values_ the form contents, which live in memory alone. Public operations run their bodies
 * through the base's run, and results from the service pass through accept before they are kept.
 * The usual path is submit, then resume or check until the result is terminal, then acknowledge,
 * which resolves the record. After a restart, load brings back pending_ without the other two, so
 * check has to supply a result before resume can work.
 */
#include "clientcore/features/numbers/state/regulatory_submission.h"

#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/numbers/journaled_request_fields.h"

namespace velmora::numbers {

RegulatorySubmission::RegulatorySubmission(std::shared_ptr<RegulatorySubmissionStore> store,
                                           UserIdSource userIds, std::string country)
    : JournaledSubmission(std::move(userIds), "Regulatory submission already running"),
      store_(std::move(store)),
      country_(std::move(country)) {}

// Both checks come before the assignment, so a rejected answer leaves held_ as it was. The result
// must belong to the pending request, and once a terminal result is held, a later one must repeat
// its operation and status.
void RegulatorySubmission::accept(const RegulatoryResult& result) {
  if (!pending_ || !result.request().same(*pending_)) throw FormatError("Original submission changed");
  if (held_ && held_->isTerminal() &&
      (held_->operation() != result.operation() || held_->status() != result.status())) {
    throw FormatError("Original submission changed");
  }
  held_ = result;
}

engine::Task<RegulatoryResult> RegulatorySubmission::sendOriginal(RegulatorySend send) {
  // The store marks the start before anything is sent, and pending_ takes the record it returns.
  // If send then throws, pending_ and values_ remain, so retry can send the same request again.
  engine::Task<RegulatoryRequest> starting = store_->start(*pending_);
  pending_ = co_await std::move(starting);
  notify();
  engine::Task<RegulatoryResult> sending = send(*pending_, *values_);
  RegulatoryResult result = co_await std::move(sending);
  accept(result);
  co_return result;
}

engine::Task<RegulatoryResult> RegulatorySubmission::submit(std::vector<nlohmann::json> values,
                                                            RegulatorySend send) {
  engine::Task<RegulatoryResult> running = run<RegulatoryResult>(
      [this, values = std::move(values), send = std::move(send)]() -> engine::Task<RegulatoryResult> {
        engine::Task<std::string> reading = currentUser();
        std::string user = co_await std::move(reading);
        engine::Task<RegulatoryRequest> preparing = store_->prepare(std::move(user), country_, values);
        // When prepare throws, nothing has been assigned yet and the previous request, result and
        // values stay together. Once it succeeds, the old result is cleared because it belongs to
        // the earlier request.
        pending_ = co_await std::move(preparing);
        held_.reset();
        values_ = values;
        notify();
        engine::Task<RegulatoryResult> sending = sendOriginal(send);
        co_return co_await std::move(sending);
      });
  co_return co_await std::move(running);
}

// Needs the form contents, so it is false after load until the next submit. A held result blocks a
// resend unless its operation is still "prepared".
bool RegulatorySubmission::canRetryOriginal() const {
  return values_ && pending_ && (!held_ || held_->operation() == "prepared");
}

engine::Task<RegulatoryResult> RegulatorySubmission::retry(RegulatorySend send) {
  engine::Task<RegulatoryResult> running =
      run<RegulatoryResult>([this, send = std::move(send)]() -> engine::Task<RegulatoryResult> {
        if (!canRetryOriginal()) throw StateError("Original form is unavailable");
        engine::Task<RegulatoryResult> sending = sendOriginal(send);
        co_return co_await std::move(sending);
      });
  co_return co_await std::move(running);
}

engine::Task<RegulatoryResult> RegulatorySubmission::resume(RegulatoryAction action) {
  engine::Task<RegulatoryResult> running =
      run<RegulatoryResult>([this, action = std::move(action)]() -> engine::Task<RegulatoryResult> {
        if (!pending_) throw StateError("Original submission required");
        if (!held_ || !held_->canResume()) throw StateError("Submission is not ready for approval");
        // Passes through the store's start like a send does, but the action gets the request
        // alone, so approval works without the form values.
        engine::Task<RegulatoryRequest> starting = store_->start(*pending_);
        pending_ = co_await std::move(starting);
        notify();
        engine::Task<RegulatoryResult> acting = action(*pending_);
        RegulatoryResult result = co_await std::move(acting);
        accept(result);
        co_return result;
      });
  co_return co_await std::move(running);
}

engine::Task<std::optional<RegulatoryResult>> RegulatorySubmission::cancel(RegulatoryCancel action) {
  engine::Task<std::optional<RegulatoryResult>> running = run<std::optional<RegulatoryResult>>(
      [this, action = std::move(action)]() -> engine::Task<std::optional<RegulatoryResult>> {
        if (!pending_) throw StateError("Original submission required");
        engine::Task<std::optional<RegulatoryResult>> acting = action(*pending_);
        std::optional<RegulatoryResult> result = co_await std::move(acting);
        if (!result) {
          // A submission the service never received: the form cannot be sent again (its values are gone)
          // and nothing waits at the service, so keeping the record would only block the country.
          engine::Task<void> forgetting = forget();
          co_await std::move(forgetting);
          co_return std::nullopt;
        }
        accept(*result);
        co_return result;
      });
  co_return co_await std::move(running);
}

engine::Task<std::optional<RegulatoryResult>> RegulatorySubmission::check(RegulatoryStatus status) {
  engine::Task<std::optional<RegulatoryResult>> running = run<std::optional<RegulatoryResult>>(
      [this, status = std::move(status)]() -> engine::Task<std::optional<RegulatoryResult>> {
        if (!pending_) co_return std::nullopt;
        engine::Task<std::optional<RegulatoryResult>> asking = status(*pending_);
        std::optional<RegulatoryResult> result = co_await std::move(asking);
        if (!result) {
          // No answer is acceptable while no result was ever held, and pending_ then stays in
          // place; once the service has reported one, its absence is an error.
          if (held_) throw FormatError("Original submission disappeared");
          co_return std::nullopt;
        }
        accept(*result);
        co_return result;
      });
  co_return co_await std::move(running);
}

engine::Task<void> RegulatorySubmission::load() {
  engine::Task<void> running = run<void>([this]() -> engine::Task<void> {
    engine::Task<std::string> reading = currentUser();
    std::string user = co_await std::move(reading);
    engine::Task<std::optional<RegulatoryRequest>> found = store_->read(std::move(user), country_);
    std::optional<RegulatoryRequest> journaled = co_await std::move(found);
    // Assigned after the read has succeeded, so a failing read keeps the earlier state. Finding no
    // record leaves pending_ empty.
    pending_ = std::move(journaled);
    held_.reset();
    values_.reset();
  });
  co_await std::move(running);
}

engine::Task<void> RegulatorySubmission::acknowledge() {
  engine::Task<void> running = run<void>([this]() -> engine::Task<void> {
    if (!pending_ || !held_ || !held_->isTerminal()) throw StateError("Unresolved submission");
    // The journal is resolved first; if that throws, the request and result stay in memory and
    // acknowledge can be called again.
    engine::Task<void> resolving = store_->resolve(*pending_, *held_);
    co_await std::move(resolving);
    pending_.reset();
    held_.reset();
    values_.reset();
  });
  co_await std::move(running);
}

bool RegulatorySubmission::canDiscard() const {
  if (busy_) return false;
  // Does not ask for pending_, because a record that could not be read never got there.
  if (isUnreadableRegulatoryRecord(lastError_)) return true;
  // A readable request may be dropped once its attempts reach the maximum, unless its result is
  // terminal; that case belongs to acknowledge.
  return pending_ && pending_->attempts() >= journal_fields::kMaxAttempts && !(held_ && held_->isTerminal());
}

engine::Task<void> RegulatorySubmission::discard() {
  // canDiscard reads busy_ and lastError_, so it is asked before run begins and the answer is
  // carried into the body.
  const bool allowed = canDiscard();
  engine::Task<void> running = run<void>([this, allowed]() -> engine::Task<void> {
    if (!allowed) throw StateError("Submission can still be recovered");
    engine::Task<void> forgetting = forget();
    co_await std::move(forgetting);
  });
  co_await std::move(running);
}

// Removes the record by user and country and not through pending_, so it also works when the
// record was unreadable. Its callers are already inside run, so it does not enter run itself.
// Memory is cleared after the store has succeeded.
engine::Task<void> RegulatorySubmission::forget() {
  engine::Task<std::string> reading = currentUser();
  std::string user = co_await std::move(reading);
  engine::Task<void> removing = store_->discard(std::move(user), country_);
  co_await std::move(removing);
  pending_.reset();
  held_.reset();
  values_.reset();
}

bool isUnreadableRegulatoryRecord(const std::exception_ptr& error) {
  // A record that does not decode, or a damaged journal file that was set aside.
  return isUnreadableJournalFailure(error);
}

}  // namespace velmora::numbers
