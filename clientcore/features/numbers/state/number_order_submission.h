#pragma once

// NumberOrderSubmission: drives one phone-number order over the journal (NumberOrderStore) and the order
// protocol, one operation at a time. The number search screen makes one when it opens and orders through it;
// the order recovery panel loads, checks, resends and acknowledges through the same object. The screen owns
// it; callers read its four state values (pending request, held result, last error, busy) to decide what to
// show, and may listen for their changes.
//
//   NumberOrderSubmission orders(store, userIds);
//   co_await orders.submit(send, "+4930123456");   // journaled first, then sent under its request id
//   co_await orders.check(status);                  // after a restart: load() first
//   co_await orders.acknowledge();                  // only with a terminal result; the record goes
//
// Every operation fails with StateError "Order operation already running" while another runs, changing
// nothing; otherwise its failure becomes the last error and is rethrown. A PendingNumberOrderExists also
// makes the order it carries the pending request, so an order journaled elsewhere is adopted for recovery.
// Nothing here ever sends an order under another request id than its journaled one.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/models/numbers/number_order_request.h"
#include "clientcore/core/models/numbers/number_order_result.h"
#include "clientcore/features/numbers/state/journaled_submission.h"
#include "clientcore/features/numbers/state/number_order_store.h"
#include "engine/async/task.h"

namespace velmora::numbers {

// Sends an order (placeNumberOrder) and asks for its status (numberOrderStatus), of api/numbers_requests.h.
using NumberOrderSend = std::function<engine::Task<NumberOrderResult>(NumberOrderRequest)>;
using NumberOrderStatus = std::function<engine::Task<std::optional<NumberOrderResult>>(NumberOrderRequest)>;

class NumberOrderSubmission : public JournaledSubmission<NumberOrderRequest, PendingNumberOrderExists> {
 public:
  NumberOrderSubmission(std::shared_ptr<NumberOrderStore> store, UserIdSource userIds);

  // With `phone`: prepares a new order first. Starts the pending order (one attempt more) and sends it.
  // A definitive refusal of the first attempt deletes the record; every other failure keeps it.
  engine::Task<NumberOrderResult> submit(NumberOrderSend send,
                                         std::optional<std::string> phone = std::nullopt);
  // The journaled order becomes the pending request (none when nothing is journaled); no result is held.
  engine::Task<void> load();
  // The pending order's status; nothing when none is pending or the service does not know it.
  engine::Task<std::optional<NumberOrderResult>> check(NumberOrderStatus status);
  // Ends the pending order once its held result is terminal: the record is deleted.
  engine::Task<void> acknowledge();
  // Forgets a record that cannot be read, or an order that used all its attempts, at the user's explicit
  // request: the service may have placed that order, which the user has been told. StateError otherwise.
  engine::Task<void> discard();

  const std::optional<NumberOrderResult>& heldResult() const { return held_; }
  // What discard() accepts: the last error says the record cannot be read, or the pending order can no
  // longer be sent and has no terminal result.
  bool canDiscard() const;

 private:
  void accept(const NumberOrderResult& result);

  std::shared_ptr<NumberOrderStore> store_;
  std::optional<NumberOrderResult> held_;
};

// The last error is (or the operation failed with) a record the journal cannot read.
bool isUnreadableRecord(const std::exception_ptr& error);
// ... a failure of the journal's store (an unreadable record included).
bool isStorageFailure(const std::exception_ptr& error);

}  // namespace velmora::numbers
