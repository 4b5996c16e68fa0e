#pragma once

// TransactionalRecordStorage: the durable store under every pending-operation journal. It keeps one opaque
// text record per account key, and its one operation is an atomic read-decide-write transaction on one key:
// the body is given the current value (nullopt when there is none) and a write function, and decides. The
// journals own what their records mean; the store knows only keys and texts.
//
//   auto decide = storage.transaction(key, [record](const std::optional<std::string>& current,
//                                                  RecordWrite& write) {
//     if (current) throw PendingNumberOrderExists(*current);   // reaches the caller unchanged
//     write(record.dump());
//     return record;
//   });
//   auto found = co_await std::move(decide);   // made first: GCC 12 destroys a capturing lambda that is a
//                                              // temporary of a co_await expression twice
//
// The store commits off the main loop, so the body runs on the store's worker thread: it is taken by value,
// holds what it needs by value (captures by reference would dangle once the caller's owner goes) and touches
// no main-loop state; what it returns is handed back to the caller on the main loop. It runs to completion
// without awaiting. Transactions of one store run one after another in the order they were started, reads
// included. A RecordTransactionAbort thrown by the body reaches the caller unchanged; every other failure
// reaches the caller as RecordStorageException. Either the whole transaction committed (to disk) or nothing
// changed. A caller whose owner goes while its transaction is queued or running is never resumed; the
// transaction still runs to its end.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "clientcore/core/storage/record_storage_exception.h"
#include "clientcore/core/storage/record_transaction_abort.h"
#include "clientcore/core/storage/record_write.h"
#include "engine/async/task.h"

namespace velmora {

using RecordTransactionBody =
    std::function<void(const std::optional<std::string>& current, RecordWrite& write)>;

class TransactionalRecordStorage {
 public:
  virtual ~TransactionalRecordStorage() = default;

  template <typename Body>
  auto transaction(std::string account, Body body)
      -> engine::Task<std::invoke_result_t<Body&, const std::optional<std::string>&, RecordWrite&>> {
    using Result = std::invoke_result_t<Body&, const std::optional<std::string>&, RecordWrite&>;
    // The tasks are made before they are awaited: GCC 12 destroys temporaries of a co_await expression that
    // own something (a lambda with captures) twice.
    if constexpr (std::is_void_v<Result>) {
      engine::Task<void> committed =
          runTransaction(std::move(account), RecordTransactionBody(std::move(body)));
      co_await std::move(committed);
    } else {
      // Filled in on the worker, read here once the transaction has come back; shared, so that a caller torn
      // down meanwhile leaves nothing the worker could write into.
      auto result = std::make_shared<std::optional<Result>>();
      engine::Task<void> committed = runTransaction(
          std::move(account), [body = std::move(body), result](const std::optional<std::string>& current,
                                                               RecordWrite& write) mutable {
            result->emplace(body(current, write));
          });
      co_await std::move(committed);
      co_return std::move(**result);
    }
  }

 protected:
  // Runs `body` inside one transaction on `account` once the store's earlier transactions have ended. The
  // body runs off the main loop (see above).
  virtual engine::Task<void> runTransaction(std::string account, RecordTransactionBody body) = 0;
};

}  // namespace velmora
