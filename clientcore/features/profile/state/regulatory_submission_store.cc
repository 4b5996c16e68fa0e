/*
 * Journals a user's regulatory submission for a country as one JSON record, keyed by API base URL,
 * user and country, and changes it inside storage transactions. A submission is written by
 * prepare, has its attempt counted by start, and is removed by resolve or discard. The record
 * holds a digest of the submitted values, not the values themselves. Records are decoded strictly,
 * and an unreadable one ends the transaction with an internal abort that is then translated for
 * the caller.
 */
#include "clientcore/features/profile/state/regulatory_submission_store.h"

#include <chrono>
#include <exception>
#include <utility>

#include "clientcore/core/models/journaled_request_fields.h"
#include "clientcore/core/models/regulatory_input_digest.h"
#include "clientcore/core/utils/uuid.h"
#include "engine/json/bounded_parse.h"

namespace velmora::profile {
namespace {

// Has to match the members encode writes, the version included; decodeRecord refuses a record with
// one more or one fewer.
constexpr std::size_t kRecordMembers = 8;

// Marks an unreadable record inside a transaction callback, and is caught again in
// unreadableAsStorageFailure. The unnamed namespace makes it a type of this file alone.
class UnreadableAbort : public RecordTransactionAbort {};

[[noreturn]] void storageFailure(const char* what) {
  throw RecordStorageException(RecordStorageException::Kind::bodyFailed, what);
}

// Gives nullopt for a text that is too long, is not the expected JSON, or belongs to another key.
// Callers choose the exception: decode throws the public one, decodeInTransaction the abort.
std::optional<RegulatoryRequest> decodeRecord(std::string_view text, const std::string& apiBaseUrl,
                                              std::string_view userId, std::string_view country) {
  if (text.size() > kMaxRegulatoryRecordLength) return std::nullopt;
  const engine::BoundedJson<> parsed = engine::parseJsonWithin(text, 4);
  if (parsed.outcome != engine::JsonParseOutcome::parsed) return std::nullopt;
  const nlohmann::json& object = parsed.value;
  if (!object.is_object() || object.size() != kRecordMembers) return std::nullopt;
  const auto version = object.find("version");
  // The type is tested before the value is taken, as get would throw on a string and no try covers
  // this line.
  if (version == object.end() || !version->is_number_integer() || version->get<std::int64_t>() != 1) {
    return std::nullopt;
  }
  try {
    RegulatoryRequest request = RegulatoryRequest::fromJson(object);
    // The country is compared as well as the service and user, so a record for one country found
    // under another country's key is unreadable.
    if (request.apiBaseUrl() != apiBaseUrl || request.userId() != userId || request.country() != country) {
      return std::nullopt;
    }
    // Members that fromJson refuses raise an exception, which the catch below turns into the same
    // nullopt as the other failed checks.
    return request;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

RegulatoryRequest decodeInTransaction(const std::string& text, const std::string& apiBaseUrl,
                                      const std::string& userId, const std::string& country) {
  std::optional<RegulatoryRequest> record = decodeRecord(text, apiBaseUrl, userId, country);
  if (!record) throw UnreadableAbort();
  return std::move(*record);
}

// Changes UnreadableAbort into UnreadableRegulatoryRecord and lets results and other exceptions
// pass. The final throw is not reached after a normal finish, as both branches return inside the
// try.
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
  throw UnreadableRegulatoryRecord();
}

std::int64_t wallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

RegulatorySubmissionStore::RegulatorySubmissionStore(std::shared_ptr<TransactionalRecordStorage> storage,
                                                     std::string apiBaseUrl,
                                                     std::function<std::int64_t()> clock)
    : storage_(std::move(storage)), apiBaseUrl_(std::move(apiBaseUrl)), clock_(std::move(clock)) {
  // An empty clock is replaced here, so prepare can call it unchecked; calling an empty
  // std::function throws std::bad_function_call.
  if (!clock_) clock_ = wallClockMs;
}

// With the country in the key, submissions for two countries are separate records, and a pending
// one does not block the other.
std::string RegulatorySubmissionStore::key(std::string_view userId, std::string_view country) const {
  return journal_fields::journalKey(apiBaseUrl_, userId, country);
}

std::string RegulatorySubmissionStore::encode(const RegulatoryRequest& request) {
  // The members are written in this order, as ordered_json does not sort them. Changing them means
  // changing kRecordMembers and what fromJson accepts together.
  const nlohmann::ordered_json record{{"version", 1},
                                      {"api_base_url", request.apiBaseUrl()},
                                      {"user_id", request.userId()},
                                      {"request_id", request.requestId()},
                                      {"country", request.country()},
                                      {"input_digest", request.inputDigest()},
                                      {"created_at_ms", request.createdAtMs()},
                                      {"attempts", request.attempts()}};
  return record.dump();
}

RegulatoryRequest RegulatorySubmissionStore::decode(std::string_view text, std::string_view userId,
                                                    std::string_view country) const {
  std::optional<RegulatoryRequest> record = decodeRecord(text, apiBaseUrl_, userId, country);
  if (!record) throw UnreadableRegulatoryRecord();
  return std::move(*record);
}

// Never writes: its callback ignores the write function. An empty optional means that no record
// exists, not that one could not be read.
engine::Task<std::optional<RegulatoryRequest>> RegulatorySubmissionStore::read(std::string userId,
                                                                               std::string country) {
  const std::string recordKey = key(userId, country);
  engine::Task<std::optional<RegulatoryRequest>> found = unreadableAsStorageFailure(storage_->transaction(
      recordKey,
      [userId, country, api = apiBaseUrl_](const std::optional<std::string>& current, RecordWrite&) {
        if (!current) return std::optional<RegulatoryRequest>();
        return std::optional<RegulatoryRequest>(decodeInTransaction(*current, api, userId, country));
      }));
  co_return co_await std::move(found);
}

engine::Task<RegulatoryRequest> RegulatorySubmissionStore::prepare(std::string userId, std::string country,
                                                                   std::vector<nlohmann::json> values) {
  const std::string recordKey = key(userId, country);
  // Read before the transaction starts and captured by value, so the callback does not use the
  // store's clock.
  const std::int64_t now = clock_();
  engine::Task<RegulatoryRequest> prepared = unreadableAsStorageFailure(
      storage_->transaction(recordKey, [userId, country, values, now, api = apiBaseUrl_](
                                           const std::optional<std::string>& current, RecordWrite& write) {
        // Comes before the digest, so a pending submission is reported even when the new values
        // would be refused. The stored one travels in the exception, and its record is not
        // overwritten.
        if (current) throw PendingRegulatorySubmission(decodeInTransaction(*current, api, userId, country));
        // Values the digest refuses, and an invalid user, country or base URL, fail here as the store's own
        // failure; nothing is written.
        RegulatoryRequest request = RegulatoryRequest::create(api, userId, utils::uuidV7(), country,
                                                              regulatoryInputDigest(country, values), now);
        // Written in the transaction that returns the request, so a submission the caller receives
        // already has its record.
        write(encode(request));
        return request;
      }));
  co_return co_await std::move(prepared);
}

// Records that an attempt is beginning. The key comes from the request itself, and the returned
// copy carries the new count.
engine::Task<RegulatoryRequest> RegulatorySubmissionStore::start(RegulatoryRequest request) {
  if (request.apiBaseUrl() != apiBaseUrl_) storageFailure("Regulatory submission of another service");
  const std::string recordKey = key(request.userId(), request.country());
  engine::Task<RegulatoryRequest> started = unreadableAsStorageFailure(storage_->transaction(
      recordKey, [request, api = apiBaseUrl_](const std::optional<std::string>& current, RecordWrite& write) {
        // A submission has to be prepared first; start does not create a missing record.
        if (!current) storageFailure("No journaled regulatory submission to start");
        RegulatoryRequest stored = decodeInTransaction(*current, api, request.userId(), request.country());
        if (!stored.same(request)) throw PendingRegulatorySubmission(std::move(stored));
        // Built from the stored record, not from the caller's copy: a caller still at 1 attempt
        // while the record is at 2 does not set the count back.
        RegulatoryRequest next = stored.starting();
        write(encode(next));
        return next;
      }));
  co_return co_await std::move(started);
}

// Deletes the record when its final result is in. The service, the match between result and
// request, and finality are all checked before storage is touched.
engine::Task<void> RegulatorySubmissionStore::resolve(RegulatoryRequest request, RegulatoryResult result) {
  if (request.apiBaseUrl() != apiBaseUrl_) storageFailure("Regulatory submission of another service");
  if (!result.request().same(request)) storageFailure("Regulatory result of another submission");
  if (!result.isTerminal()) storageFailure("Regulatory result is not final");
  const std::string recordKey = key(request.userId(), request.country());
  engine::Task<void> resolved = unreadableAsStorageFailure(storage_->transaction(
      recordKey, [request, api = apiBaseUrl_](const std::optional<std::string>& current, RecordWrite& write) {
        // Nothing left to remove is a success, so a repeated call does no harm.
        if (!current) return;
        RegulatoryRequest stored = decodeInTransaction(*current, api, request.userId(), request.country());
        // Another submission now stored under this key stays, and is returned to the caller in the
        // exception.
        if (!stored.same(request)) throw PendingRegulatorySubmission(std::move(stored));
        write(std::nullopt);
      }));
  co_await std::move(resolved);
}

// Removes whatever is stored under the key without decoding it, which makes it the way to clear an
// unreadable record. It also drops a submission whose result is not yet known, so that has to be
// the caller's intent.
engine::Task<void> RegulatorySubmissionStore::discard(std::string userId, std::string country) {
  const std::string recordKey = key(userId, country);
  engine::Task<void> removed =
      storage_->transaction(recordKey, [](const std::optional<std::string>& current, RecordWrite& write) {
        if (current) write(std::nullopt);
      });
  co_await std::move(removed);
}

}  // namespace velmora::profile
