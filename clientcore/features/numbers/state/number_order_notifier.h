#pragma once

// NumberOrderNotifier (numberOrderProvider): the user's phone-number order over its journal, as the number
// search page and its order recovery panel show it. It opens the journal (NumberOrderStore) when first read
// and loads the journaled order; a new order, a status check, a resend and the acknowledgement of a final
// result are its own work, so one started from a page that goes meanwhile still lands in the journal (and
// the account's numbers are read again after a refusal that changes them and after an acknowledgement). One
// recovery action runs at a time; its failure is held until the next one starts. The provider lets the
// notifier go with the last page that watches it once its work has ended.
//
//   NumberOrderNotifier& orders = container.read(numberOrderProvider.notifier());
//   engine::Task<void> ordering = orders.order("+14155550123");   // throws the refusal
//   orders.check();                                                            // asks for the status

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/models/numbers/number_order_request.h"
#include "clientcore/core/models/numbers/number_order_result.h"
#include "clientcore/core/models/numbers/registered_numbers.h"
#include "clientcore/features/numbers/state/number_order_submission.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora {
class ApiClient;
}  // namespace velmora

namespace velmora::numbers {

struct NumberOrderState {
  // The journal cannot be opened: no order can start.
  bool unavailable = false;
  // The submission's values.
  std::optional<NumberOrderRequest> pending;
  std::optional<NumberOrderResult> held;
  std::exception_ptr lastError;
  bool canDiscard = false;
  // The journal is being read (again, with `reloading`, after a failed read).
  bool loading = true;
  bool reloading = false;
  // A recovery action (check, resend, acknowledge, discard) runs; the failure of the last one.
  bool acting = false;
  std::exception_ptr actionError;
  // The last status check found no such order on the service.
  bool notFound = false;
  // A new order from the search runs.
  bool ordering = false;

  std::exception_ptr shownError() const { return actionError ? actionError : lastError; }
  // Nothing is journaled, nothing failed and nothing runs: a new order may start.
  bool orderReady() const;
  // The recovery panel has nothing to show.
  bool quiet() const { return !acting && !reloading && !pending && !shownError(); }
};

// A final result the user acknowledged, with the account's numbers as they were before it.
struct AcknowledgedOrder {
  NumberOrderResult result;
  std::optional<RegisteredNumbersData> numbersBefore;
};

class NumberOrderNotifier : public engine::Notifier<NumberOrderState> {
 public:
  explicit NumberOrderNotifier(engine::Ref ref);

  // Journals and sends a new order of `phone`; the failure is thrown (nothing when it was placed or is
  // under way). A refusal that concerns the account's numbers has them read again.
  engine::Task<void> order(std::string phone);
  // The recovery panel's actions; nothing while the journal loads or another action runs.
  engine::Task<void> check();
  engine::Task<void> resend();
  // Ends the held final result (the record goes) and reads the account's numbers again; nothing when no
  // final result is held.
  engine::Task<std::optional<AcknowledgedOrder>> acknowledge();
  engine::Task<void> discard();
  // Reads the journal again after a failed read.
  void reload();

 private:
  void publish();
  engine::Task<void> load();
  engine::Task<void> place(std::string phone);
  engine::Task<void> act(std::function<engine::Task<void>()> action);
  engine::Task<std::optional<AcknowledgedOrder>> acknowledgeHeld();

  std::shared_ptr<ApiClient> api_;
  std::shared_ptr<NumberOrderSubmission> submission_;
};

inline const engine::NotifierProvider<NumberOrderNotifier> numberOrderProvider{"numberOrderProvider",
                                                                               engine::autoDispose};

}  // namespace velmora::numbers
