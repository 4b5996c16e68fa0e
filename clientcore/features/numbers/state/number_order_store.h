#pragma once

// NumberOrderStore: the journal of phone-number orders. A paid order is written here before it is first
// sent and stays until the user has seen a terminal answer, so that neither a double click nor a crash
// between a send and its answer ever places it twice: every send goes out under the record's request id as
// its idempotency key. The journal keeps at most one order per API base URL and user, in the record store
// "velmora_number_orders_v1", under journal_fields::journalKey(base URL, user id).
//
//   NumberOrderStore orders(createRecordStorage(kNumberOrderStoreName), api.baseUrl());
//   NumberOrderRequest order = co_await orders.prepare(user, "+4930123456");   // attempts 0
//   order = co_await orders.start(order);                                      // attempts 1, then send
//   co_await orders.resolve(order, terminalResult);                            // the record goes
//
// Every operation derives the key first and then runs one transaction of the journal (JournalStore), so the
// read, the decision and the write are atomic. A record that cannot be read back (damaged, oversized, of
// another version, of another account or base URL) fails every operation with UnreadableNumberOrderRecord and
// is never overwritten or dropped by the journal; only discard(), which the user asks for after being told
// what is unknown, removes it (JournalStore's recovery rule).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/models/numbers/number_order_request.h"
#include "clientcore/core/models/numbers/number_order_result.h"
#include "clientcore/core/storage/journal_store.h"
#include "clientcore/core/storage/record_storage_exception.h"
#include "clientcore/core/storage/record_transaction_abort.h"
#include "clientcore/core/storage/transactional_record_storage.h"
#include "engine/async/task.h"

namespace velmora::numbers {

// The record store's name (the SQLite file is this name with ".db").
inline constexpr std::string_view kNumberOrderStoreName = "velmora_number_orders_v1";
// The longest stored text a record may have.
inline constexpr std::size_t kMaxNumberOrderRecordLength = 2048;

// Another order is journaled for the user; the transaction wrote nothing. Carries that order, which the
// caller adopts for recovery.
class PendingNumberOrderExists : public RecordTransactionAbort {
 public:
  explicit PendingNumberOrderExists(NumberOrderRequest journaled) : journaled_(std::move(journaled)) {}
  const char* what() const noexcept override { return "A number order is already pending"; }
  const NumberOrderRequest& journaled() const { return journaled_; }

 private:
  NumberOrderRequest journaled_;
};

// The user's record cannot be read back; it stays until the user discards it.
class UnreadableNumberOrderRecord : public RecordStorageException {
 public:
  UnreadableNumberOrderRecord()
      : RecordStorageException(Kind::corrupt, "A journaled number order cannot be read") {}
};

class NumberOrderStore {
 public:
  // Throws RecordStorageException unless `apiBaseUrl` is an http or https URL of at most 512 characters with
  // a host and without user information, query or fragment.
  NumberOrderStore(std::shared_ptr<TransactionalRecordStorage> storage, std::string apiBaseUrl,
                   std::function<std::int64_t()> clock = {});

  const std::string& apiBaseUrl() const { return apiBaseUrl_; }

  // The journaled order, or nothing.
  engine::Task<std::optional<NumberOrderRequest>> read(std::string userId);
  // A new order (new version-7 request id, now, attempts 0), written. PendingNumberOrderExists when any
  // order is journaled, for this number or another; RecordStorageException for a phone number that is not
  // E.164.
  engine::Task<NumberOrderRequest> prepare(std::string userId, std::string phoneNumber);
  // The journaled order with one attempt more (counted from the record), written before it is sent.
  // RecordStorageException without a record or past 32 attempts; PendingNumberOrderExists for another order.
  engine::Task<NumberOrderRequest> start(NumberOrderRequest request);
  // Deletes the record of the order that `result` terminally answers (nothing when there is none).
  // RecordStorageException for a result of another order or one that is not terminal.
  engine::Task<void> resolve(NumberOrderRequest request, NumberOrderResult result);
  // Deletes the record when the service definitively refused the order's very first send (given and stored
  // attempts both 1); true when it did.
  engine::Task<bool> rejectFirst(NumberOrderRequest request);
  // Removes whatever is stored for the user, readable or not. Only for the user's explicit choice in the
  // recovery panel, after being told that the order's fate is unknown.
  engine::Task<void> discard(std::string userId);

  // The record's key; RecordStorageException unless the user id is 1 to 128 letters, digits, "_" or "-".
  std::string key(std::string_view userId) const;
  // The stored form: {"version":1,"api_base_url",...,"attempts"} in this order, compact.
  static std::string encode(const NumberOrderRequest& request);
  // The stored text read back for `userId`; UnreadableNumberOrderRecord for anything else.
  NumberOrderRequest decode(std::string_view text, std::string_view userId) const;

 private:
  JournalStore<NumberOrderRequest, UnreadableNumberOrderRecord> journal_;
  std::string apiBaseUrl_;
  std::function<std::int64_t()> clock_;
};

// Whether an order is journaled for the user on this base URL, for the readiness checks that only need to
// know (the onboarding's workflow check). Nothing when the journal cannot tell: an invalid base URL or user
// id, a record that cannot be read, or a store that fails.
engine::Task<std::optional<bool>> numberOrdersPending(std::shared_ptr<TransactionalRecordStorage> storage,
                                                      std::string apiBaseUrl, std::string userId);

}  // namespace velmora::numbers
