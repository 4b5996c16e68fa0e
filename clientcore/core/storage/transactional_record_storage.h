#pragma once

// TransactionalRecordStorage: the durable store under every pending-operation journal. It keeps one opaque
// text record per account key, and its one operation is an atomic read-decide-write transaction on one key:
// the body is given the current value (nullopt when there is none) and a write function, and decides. The
// journals own what their records mean; the store knows only keys and texts.
//
//   auto found = co_await storage.transaction(key, [&](const std::optional<std::string>& current,
//                                                      RecordWrite& write) {
//     if (current) throw PendingNumberOrderExists(*current);   // reaches the caller unchanged
//     write(record.dump());
//     return record;
//   });
//
// The body runs to completion without awaiting. A RecordTransactionAbort thrown by it reaches the caller
// unchanged; every other failure reaches the caller as RecordStorageException. Either the whole transaction
// committed (to disk) or nothing changed.

#include <functional>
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
    if constexpr (std::is_void_v<Result>) {
      co_await runTransaction(std::move(account), [&body](const std::optional<std::string>& current,
                                                          RecordWrite& write) { body(current, write); });
    } else {
      std::optional<Result> result;
      co_await runTransaction(std::move(account),
                              [&body, &result](const std::optional<std::string>& current,
                                               RecordWrite& write) { result.emplace(body(current, write)); });
      co_return std::move(*result);
    }
  }

 protected:
  // Runs `body` inside one transaction on `account` once the store's earlier transactions have ended.
  virtual engine::Task<void> runTransaction(std::string account, RecordTransactionBody body) = 0;
};

}  // namespace velmora
