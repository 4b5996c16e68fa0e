/*
 * Journals a user's number order as one JSON record per API base URL and user, and does each read
 * or change inside a storage transaction on that record's key. An order is written by prepare, has
 * its attempt counted by start, and is removed by resolve, rejectFirst or discard. A stored record
 * is decoded strictly before it is trusted to be the caller's order, with discard the exception.
 * An unreadable record leaves the transaction as an internal abort, which a shared wrapper turns
 * into the error that callers see.
 */
#include "clientcore/features/profile/state/number_order_store.h"

#include <chrono>
#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

#include "clientcore/core/models/journaled_request_fields.h"
#include "clientcore/core/utils/uuid.h"
#include "engine/json/bounded_parse.h"

namespace velmora::profile {
namespace {

// Must equal the number of members encode writes. A member added there without raising this count
// would make decodeRecord refuse the store's own new records.
constexpr std::size_t kRecordMembers = 7;

// An unreadable record met inside a transaction: it ends the transaction unchanged, and the caller turns it
// into UnreadableNumberOrderRecord (a plain exception would reach the caller as a bare storage failure).
class UnreadableAbort : public RecordTransactionAbort {};

[[noreturn]] void storageFailure(const char* what) {
  throw RecordStorageException(RecordStorageException::Kind::bodyFailed, what);
}

// Returns nullopt for whatever cannot be accepted as this user's order, without saying which check
// failed. The byte length is tested first, so an oversized text is never parsed.
std::optional<NumberOrderRequest> decodeRecord(std::string_view text, const std::string& apiBaseUrl,
                                               std::string_view userId) {
  if (text.size() > kMaxNumberOrderRecordLength) return std::nullopt;
  const engine::BoundedJson<> parsed = engine::parseJsonWithin(text, 4);
  if (parsed.outcome != engine::JsonParseOutcome::parsed) return std::nullopt;
  const nlohmann::json& object = parsed.value;
  if (!object.is_object() || object.size() != kRecordMembers) return std::nullopt;
  const auto version = object.find("version");
  // The integer test comes before get because get on a string would throw, and this line lies
  // outside the try below. A version of "1" or 1.0 is refused rather than converted.
  if (version == object.end() || !version->is_number_integer() || version->get<std::int64_t>() != 1) {
    return std::nullopt;
  }
  try {
    NumberOrderRequest request = NumberOrderRequest::fromJson(object);
    // The record must name the same service and user as the key it was found under; otherwise it
    // counts as unreadable, not as absent.
    if (request.apiBaseUrl() != apiBaseUrl || request.userId() != userId) return std::nullopt;
    return request;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// For use inside transaction callbacks: it throws UnreadableAbort, so the transaction has to be
// wrapped in unreadableAsStorageFailure for callers to get the public error.
NumberOrderRequest decodeInTransaction(const std::string& text, const std::string& apiBaseUrl,
                                       const std::string& userId) {
  std::optional<NumberOrderRequest> record = decodeRecord(text, apiBaseUrl, userId);
  if (!record) throw UnreadableAbort();
  return std::move(*record);
}

// Awaits the transaction and passes its value and its other exceptions through untouched,
// PendingNumberOrderExists among them.
template <typename T>
engine::Task<T> unreadableAsStorageFailure(engine::Task<T> transaction) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(transaction);
      co_return;
    } else {
      co_return co_await std::move(transaction);
    }
  } catch (const UnreadableAbort&) {
  }
  // Reached after an UnreadableAbort was caught, since a normal finish has already returned from
  // inside the try.
  throw UnreadableNumberOrderRecord();
}

std::int64_t wallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

NumberOrderStore::NumberOrderStore(std::shared_ptr<TransactionalRecordStorage> storage,
                                   std::string apiBaseUrl, std::function<std::int64_t()> clock)
    : storage_(std::move(storage)), apiBaseUrl_(std::move(apiBaseUrl)), clock_(std::move(clock)) {
  // Checked after the members are set, so the moved-in copy is the one tested. A store that was
  // constructed therefore holds a base URL that journalKey can be built from.
  if (!journal_fields::isApiBaseUrl(apiBaseUrl_))
    storageFailure("Invalid API base URL for the number orders");
  if (!clock_) clock_ = wallClockMs;
}

// Throws on an invalid user id before storage is touched, as the methods below compute the key
// ahead of their transaction.
std::string NumberOrderStore::key(std::string_view userId) const {
  if (!journal_fields::isUserId(userId)) storageFailure("Invalid user id for the number orders");
  return journal_fields::journalKey(apiBaseUrl_, userId);
}

std::string NumberOrderStore::encode(const NumberOrderRequest& request) {
  // ordered_json keeps the members in the order listed, where plain nlohmann::json would sort them
  // by name.
  const nlohmann::ordered_json record{{"version", 1},
                                      {"api_base_url", request.apiBaseUrl()},
                                      {"user_id", request.userId()},
                                      {"request_id", request.requestId()},
                                      {"phone_number", request.phoneNumber()},
                                      {"created_at_ms", request.createdAtMs()},
                                      {"attempts", request.attempts()}};
  return record.dump();
}

NumberOrderRequest NumberOrderStore::decode(std::string_view text, std::string_view userId) const {
  std::optional<NumberOrderRequest> record = decodeRecord(text, apiBaseUrl_, userId);
  if (!record) throw UnreadableNumberOrderRecord();
  return std::move(*record);
}

engine::Task<std::optional<NumberOrderRequest>> NumberOrderStore::read(std::string userId) {
  const std::string recordKey = key(userId);
  engine::Task<std::optional<NumberOrderRequest>> found = unreadableAsStorageFailure(storage_->transaction(
      recordKey, [userId, api = apiBaseUrl_](const std::optional<std::string>& current, RecordWrite&) {
        if (!current) return std::optional<NumberOrderRequest>();
        return std::optional<NumberOrderRequest>(decodeInTransaction(*current, api, userId));
      }));
  co_return co_await std::move(found);
}

engine::Task<NumberOrderRequest> NumberOrderStore::prepare(std::string userId, std::string phoneNumber) {
  const std::string recordKey = key(userId);
  // Taken once before the transaction, so the creation time is when prepare ran, not when storage
  // got to the callback.
  const std::int64_t now = clock_();
  engine::Task<NumberOrderRequest> prepared = unreadableAsStorageFailure(
      storage_->transaction(recordKey, [userId, phoneNumber, now, api = apiBaseUrl_](
                                           const std::optional<std::string>& current, RecordWrite& write) {
        // One pending order blocks the next, even for the same phone number. The exception carries
        // the stored order, so the caller can carry on with it or settle it.
        if (current) throw PendingNumberOrderExists(decodeInTransaction(*current, api, userId));
        // A phone number that is not E.164 fails here, and the store reports it as its own failure.
        NumberOrderRequest request =
            NumberOrderRequest::create(api, userId, utils::uuidV7(), phoneNumber, now);
        // The write belongs to the same transaction that returns the request, so the caller gets
        // an order that has been journaled and can be found again by read.
        write(encode(request));
        return request;
      }));
  co_return co_await std::move(prepared);
}

// Counts an attempt in the journal and returns the updated order; the caller should go on with the
// returned copy, since the one passed in keeps its old count.
engine::Task<NumberOrderRequest> NumberOrderStore::start(NumberOrderRequest request) {
  if (request.apiBaseUrl() != apiBaseUrl_) storageFailure("Number order of another service");
  const std::string recordKey = key(request.userId());
  engine::Task<NumberOrderRequest> started = unreadableAsStorageFailure(storage_->transaction(
      recordKey, [request, api = apiBaseUrl_](const std::optional<std::string>& current, RecordWrite& write) {
        if (!current) storageFailure("No journaled number order to start");
        NumberOrderRequest stored = decodeInTransaction(*current, api, request.userId());
        // A different order under this key is left as it is and handed back in the exception. If
        // the record has 2 attempts and the caller's copy 1, the next count starts from 2.
        if (!stored.same(request)) throw PendingNumberOrderExists(std::move(stored));
        // Counted from the record, so that a stale copy never lowers the count; past 32 this throws.
        NumberOrderRequest next = stored.starting();
        write(encode(next));
        return next;
      }));
  co_return co_await std::move(started);
}

// Removes an order once its result is final. The three checks run before the transaction, so a
// result of another order or one still open cannot delete the record.
engine::Task<void> NumberOrderStore::resolve(NumberOrderRequest request, NumberOrderResult result) {
  if (request.apiBaseUrl() != apiBaseUrl_) storageFailure("Number order of another service");
  if (!result.request().same(request)) storageFailure("Number order result of another order");
  if (!result.isTerminal()) storageFailure("Number order result is not final");
  const std::string recordKey = key(request.userId());
  engine::Task<void> resolved = unreadableAsStorageFailure(storage_->transaction(
      recordKey, [request, api = apiBaseUrl_](const std::optional<std::string>& current, RecordWrite& write) {
        // An absent record counts as already resolved, so resolving the same order twice succeeds.
        if (!current) return;
        NumberOrderRequest stored = decodeInTransaction(*current, api, request.userId());
        if (!stored.same(request)) throw PendingNumberOrderExists(std::move(stored));
        write(std::nullopt);
      }));
  co_await std::move(resolved);
}

// Removes the order if it is still on its first attempt and tells whether it did. Another service,
// a missing record or a different order gives false here, where start throws; an unreadable record
// still throws.
engine::Task<bool> NumberOrderStore::rejectFirst(NumberOrderRequest request) {
  if (request.apiBaseUrl() != apiBaseUrl_) co_return false;
  const std::string recordKey = key(request.userId());
  engine::Task<bool> rejected = unreadableAsStorageFailure(storage_->transaction(
      recordKey, [request, api = apiBaseUrl_](const std::optional<std::string>& current, RecordWrite& write) {
        if (!current) return false;
        NumberOrderRequest stored = decodeInTransaction(*current, api, request.userId());
        // Both counts must be 1. If another start has raised the record to 2 while this caller
        // still holds 1, the record stays, because a later attempt is relying on it.
        if (!stored.same(request) || stored.attempts() != 1 || request.attempts() != 1) return false;
        write(std::nullopt);
        return true;
      }));
  co_return co_await std::move(rejected);
}

// Deletes without decoding, so it also clears a record that the other methods refuse as
// unreadable. With no decoding there is no UnreadableAbort to translate, hence no wrapper.
engine::Task<void> NumberOrderStore::discard(std::string userId) {
  const std::string recordKey = key(userId);
  engine::Task<void> removed =
      storage_->transaction(recordKey, [](const std::optional<std::string>& current, RecordWrite& write) {
        if (current) write(std::nullopt);
      });
  co_await std::move(removed);
}

// Three answers: true for a journaled order, false for none, and nullopt when storage could not
// tell. A caller must not treat nullopt as false, since an order may still be pending.
engine::Task<std::optional<bool>> numberOrdersPending(std::shared_ptr<TransactionalRecordStorage> storage,
                                                      std::string apiBaseUrl, std::string userId) {
  // Declared outside the first try so that the store outlives it and stays in the coroutine frame
  // while read is awaited.
  std::optional<NumberOrderStore> store;
  try {
    store.emplace(std::move(storage), std::move(apiBaseUrl));
  } catch (const RecordStorageException&) {
    co_return std::nullopt;
  }
  try {
    engine::Task<std::optional<NumberOrderRequest>> found = store->read(std::move(userId));
    std::optional<NumberOrderRequest> order = co_await std::move(found);
    co_return order.has_value();
  } catch (const RecordStorageException&) {
  }
  co_return std::nullopt;
}

}  // namespace velmora::profile
