/*
 * Moves one number order through journal, send and answer, with two pieces of state here: the
 * pending request and the last result accepted for it. submit(), load(), check(), acknowledge()
 * and discard() hand their work to the base class's run() as a coroutine and await it. Answers to
 * a send and to a status question both enter through accept(), and acknowledge() works on what
 * accept() held. Where an operation changes the journal, the store call finishes before the fields
 * that mirror it change.
 */
#include "clientcore/features/numbers/state/number_order_submission.h"

#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/numbers/journaled_request_fields.h"
#include "clientcore/features/numbers/records/number_order_rejected.h"
#include "engine/async/failure_is.h"

namespace velmora::numbers {

NumberOrderSubmission::NumberOrderSubmission(std::shared_ptr<NumberOrderStore> store, UserIdSource userIds)
    : JournaledSubmission(std::move(userIds), "Order operation already running"), store_(std::move(store)) {}

void NumberOrderSubmission::accept(const NumberOrderResult& result) {
  if (!pending_ || !result.request().same(*pending_)) throw FormatError("Original order changed");
  // The first result for an order fixes its purchase id and start deadline; later ones may differ
  // in other respects, such as becoming terminal, but not in these two. A mismatch throws before
  // the assignment below, so the earlier result stays held.
  if (held_ && (held_->purchaseId() != result.purchaseId() || held_->startBefore() != result.startBefore())) {
    throw FormatError("Original order changed");
  }
  held_ = result;
}

engine::Task<NumberOrderResult> NumberOrderSubmission::submit(NumberOrderSend send,
                                                              std::optional<std::string> phone) {
  engine::Task<NumberOrderResult> running = run<NumberOrderResult>(
      [this, send = std::move(send), phone = std::move(phone)]() -> engine::Task<NumberOrderResult> {
        if (phone) {
          engine::Task<std::string> reading = currentUser();
          std::string user = co_await std::move(reading);
          engine::Task<NumberOrderRequest> preparing = store_->prepare(std::move(user), *phone);
          pending_ = co_await std::move(preparing);
          // A result held until now belongs to the previous order; left in place, it would make
          // accept() reject the first answer to the new one.
          held_.reset();
          notify();
        }
        if (!pending_) throw StateError("Original order required");
        // The raised attempt count is journaled before the send, and nothing is sent if that write
        // throws. A fresh order comes from prepare() with attempts 0 and goes out with 1. pending_
        // must take the returned request, because rejectFirst() below decides by its count.
        engine::Task<NumberOrderRequest> starting = store_->start(*pending_);
        pending_ = co_await std::move(starting);
        notify();
        // A handler cannot contain co_await, so the refusal is copied out of the catch block and
        // settled after it. Other exceptions leave the coroutine here, with the record and
        // pending_ kept for another try.
        std::optional<NumberOrderRejected> rejected;
        std::optional<NumberOrderResult> result;
        try {
          engine::Task<NumberOrderResult> sending = send(*pending_);
          result = co_await std::move(sending);
        } catch (const NumberOrderRejected& refusal) {
          rejected = refusal;
        }
        if (rejected) {
          if (!rejected->request().same(*pending_)) throw FormatError("Rejected order identity changed");
          // The record goes only if this was the first attempt. With attempts 2, an earlier send
          // may have placed the order although this one was refused, so the record and pending_
          // stay. The caller gets the refusal in both cases.
          engine::Task<bool> settling = store_->rejectFirst(*pending_);
          if (co_await std::move(settling)) pending_.reset();
          throw *rejected;
        }
        accept(*result);
        co_return *result;
      });
  co_return co_await std::move(running);
}

engine::Task<void> NumberOrderSubmission::load() {
  engine::Task<void> running = run<void>([this]() -> engine::Task<void> {
    engine::Task<std::string> reading = currentUser();
    std::string user = co_await std::move(reading);
    engine::Task<std::optional<NumberOrderRequest>> found = store_->read(std::move(user));
    std::optional<NumberOrderRequest> journaled = co_await std::move(found);
    pending_ = std::move(journaled);
    // Results are not journaled, so after load() a check() or submit() has to supply one before
    // acknowledge() can succeed.
    held_.reset();
  });
  co_await std::move(running);
}

engine::Task<std::optional<NumberOrderResult>> NumberOrderSubmission::check(NumberOrderStatus status) {
  engine::Task<std::optional<NumberOrderResult>> running = run<std::optional<NumberOrderResult>>(
      [this, status = std::move(status)]() -> engine::Task<std::optional<NumberOrderResult>> {
        if (!pending_) co_return std::nullopt;
        engine::Task<std::optional<NumberOrderResult>> asking = status(*pending_);
        std::optional<NumberOrderResult> result = co_await std::move(asking);
        if (!result) {
          // Once a result is held, the service has shown that it knows the order, so "unknown" is
          // a contradiction and not an answer. Without a held result it simply means nothing to
          // report.
          if (held_) throw FormatError("Original result disappeared");
          co_return std::nullopt;
        }
        accept(*result);
        co_return result;
      });
  co_return co_await std::move(running);
}

engine::Task<void> NumberOrderSubmission::acknowledge() {
  engine::Task<void> running = run<void>([this]() -> engine::Task<void> {
    if (!pending_ || !held_ || !held_->isTerminal()) throw StateError("Unresolved order");
    // The record is deleted first: if that throws, both fields survive and the acknowledgement can
    // be repeated.
    engine::Task<void> resolving = store_->resolve(*pending_, *held_);
    co_await std::move(resolving);
    pending_.reset();
    held_.reset();
  });
  co_await std::move(running);
}

bool NumberOrderSubmission::canDiscard() const {
  if (busy_) return false;
  if (isUnreadableRecord(lastError_)) return true;
  // A held result that is not terminal does not prevent discarding, but a terminal one does, since
  // acknowledge() is then the way to end the order.
  return pending_ && pending_->attempts() >= journal_fields::kMaxAttempts && !(held_ && held_->isTerminal());
}

engine::Task<void> NumberOrderSubmission::discard() {
  // Decided before run() starts, because canDiscard() answers false while an operation is busy,
  // this one included. The refusal is still thrown inside run(), so it is recorded as the last
  // error like other failures.
  const bool allowed = canDiscard();
  engine::Task<void> running = run<void>([this, allowed]() -> engine::Task<void> {
    if (!allowed) throw StateError("Order can still be recovered");
    engine::Task<std::string> reading = currentUser();
    std::string user = co_await std::move(reading);
    engine::Task<void> removing = store_->discard(std::move(user));
    co_await std::move(removing);
    pending_.reset();
    held_.reset();
  });
  co_await std::move(running);
}

bool isUnreadableRecord(const std::exception_ptr& error) {
  // A record that does not decode, or a damaged journal file that was set aside.
  return isUnreadableJournalFailure(error);
}

bool isStorageFailure(const std::exception_ptr& error) {
  // This also matches an unreadable record, so callers that treat the two differently must ask
  // isUnreadableRecord() first.
  return engine::failureIs<RecordStorageException>(error);
}

}  // namespace velmora::numbers
