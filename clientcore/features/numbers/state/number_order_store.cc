/*
 * Keeps at most one order per API base URL and user in a journal, so that an order can be found
 * again after it was sent. prepare() writes the record and start() counts a sending attempt; then
 * resolve() removes it on a final result, rejectFirst() on a refusal of the first attempt, or
 * discard() without any comparison. Apart from discard(), a change is decided inside
 * journal_.update, whose callback gets the stored order and writes or erases through the same
 * call, so the check and the change stay together.
 */
#include "clientcore/features/numbers/state/number_order_store.h"

#include <chrono>
#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

#include "clientcore/core/models/numbers/journaled_request_fields.h"
#include "clientcore/core/utils/uuid.h"
#include "clientcore/core/utils/wall_clock.h"

namespace velmora::numbers {
namespace {

using Journal = JournalStore<NumberOrderRequest, UnreadableNumberOrderRecord>;

// The member count matches the seven fields that encode() writes; a field added there needs this
// number raised as well.
constexpr JournalRecordShape kShape{.maxLength = kMaxNumberOrderRecordLength, .members = 7};

[[noreturn]] void storageFailure(const char* what) {
  throw RecordStorageException(RecordStorageException::Kind::bodyFailed, what);
}

// Reads a record's object back as an order of this base URL and user.
Journal::Decode orderOf(std::string apiBaseUrl, std::string userId) {
  // Owns copies of both strings, since the decoder is handed on and used after this call has
  // returned.
  return [apiBaseUrl = std::move(apiBaseUrl),
          userId = std::move(userId)](const nlohmann::json& object) -> std::optional<NumberOrderRequest> {
    try {
      NumberOrderRequest request = NumberOrderRequest::fromJson(object);
      // A record of another service or user gives nothing, the same as a malformed one.
      if (request.apiBaseUrl() != apiBaseUrl || request.userId() != userId) return std::nullopt;
      return request;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };
}

}  // namespace

NumberOrderStore::NumberOrderStore(std::shared_ptr<TransactionalRecordStorage> storage,
                                   std::string apiBaseUrl, std::function<std::int64_t()> clock)
    : journal_(std::move(storage), std::string(kNumberOrderStoreName), kShape, &NumberOrderStore::encode),
      apiBaseUrl_(std::move(apiBaseUrl)),
      clock_(std::move(clock)) {
  if (!journal_fields::isApiBaseUrl(apiBaseUrl_))
    storageFailure("Invalid API base URL for the number orders");
  if (!clock_) clock_ = utils::wallClockMs;
}

std::string NumberOrderStore::key(std::string_view userId) const {
  // An id that fails the check throws before the journal is touched, so no record is written under
  // a bad key.
  if (!journal_fields::isUserId(userId)) storageFailure("Invalid user id for the number orders");
  return journal_fields::journalKey(apiBaseUrl_, userId);
}

std::string NumberOrderStore::encode(const NumberOrderRequest& request) {
  const nlohmann::ordered_json record{
      {"version", kJournalRecordVersion},      {"api_base_url", request.apiBaseUrl()},
      {"user_id", request.userId()},           {"request_id", request.requestId()},
      {"phone_number", request.phoneNumber()}, {"created_at_ms", request.createdAtMs()},
      {"attempts", request.attempts()}};
  return record.dump();
}

NumberOrderRequest NumberOrderStore::decode(std::string_view text, std::string_view userId) const {
  return Journal::decodeText(text, kShape, orderOf(apiBaseUrl_, std::string(userId)));
}

engine::Task<std::optional<NumberOrderRequest>> NumberOrderStore::read(std::string userId) {
  const std::string recordKey = key(userId);
  engine::Task<std::optional<NumberOrderRequest>> found =
      journal_.read(recordKey, orderOf(apiBaseUrl_, userId));
  co_return co_await std::move(found);
}

engine::Task<NumberOrderRequest> NumberOrderStore::prepare(std::string userId, std::string phoneNumber) {
  const std::string recordKey = key(userId);
  const std::int64_t now = clock_();
  engine::Task<NumberOrderRequest> prepared =
      journal_.update(recordKey, orderOf(apiBaseUrl_, userId),
                      [userId, phoneNumber, now, api = apiBaseUrl_](
                          const std::optional<NumberOrderRequest>& stored, Journal::Write& write) {
                        // A new order never replaces a journaled one, even for the same phone
                        // number. The exception carries the stored order, so the caller can take
                        // it up as the pending one.
                        if (stored) throw PendingNumberOrderExists(*stored);
                        // A phone number that is not E.164 fails here, and the store reports it as its own
                        // failure.
                        NumberOrderRequest request =
                            NumberOrderRequest::create(api, userId, utils::uuidV7(), phoneNumber, now);
                        write(request);
                        return request;
                      });
  co_return co_await std::move(prepared);
}

engine::Task<NumberOrderRequest> NumberOrderStore::start(NumberOrderRequest request) {
  if (request.apiBaseUrl() != apiBaseUrl_) storageFailure("Number order of another service");
  const std::string recordKey = key(request.userId());
  engine::Task<NumberOrderRequest> started =
      journal_.update(recordKey, orderOf(apiBaseUrl_, request.userId()),
                      [request](const std::optional<NumberOrderRequest>& stored, Journal::Write& write) {
                        // start() needs the record that prepare() wrote: without one, nothing
                        // would be left to recover the order from if the reply were lost.
                        if (!stored) storageFailure("No journaled number order to start");
                        if (!stored->same(request)) throw PendingNumberOrderExists(*stored);
                        // Counted from the record, so that a stale copy never lowers the count; past 32 this
                        // throws.
                        NumberOrderRequest next = stored->starting();
                        write(next);
                        return next;
                      });
  co_return co_await std::move(started);
}

engine::Task<void> NumberOrderStore::resolve(NumberOrderRequest request, NumberOrderResult result) {
  if (request.apiBaseUrl() != apiBaseUrl_) storageFailure("Number order of another service");
  if (!result.request().same(request)) storageFailure("Number order result of another order");
  // An order still under way must keep its record, since a later check or resend works from it.
  if (!result.isTerminal()) storageFailure("Number order result is not final");
  const std::string recordKey = key(request.userId());
  engine::Task<void> resolved =
      journal_.update(recordKey, orderOf(apiBaseUrl_, request.userId()),
                      [request](const std::optional<NumberOrderRequest>& stored, Journal::Write& write) {
                        // A record already gone counts as resolved, so a repeated call ends
                        // without an error.
                        if (!stored) return;
                        if (!stored->same(request)) throw PendingNumberOrderExists(*stored);
                        write.erase();
                      });
  co_await std::move(resolved);
}

engine::Task<bool> NumberOrderStore::rejectFirst(NumberOrderRequest request) {
  // Unlike in start() and resolve(), a mismatch here is an answer and not an error: false means
  // this call removed nothing.
  if (request.apiBaseUrl() != apiBaseUrl_) co_return false;
  const std::string recordKey = key(request.userId());
  engine::Task<bool> rejected =
      journal_.update(recordKey, orderOf(apiBaseUrl_, request.userId()),
                      [request](const std::optional<NumberOrderRequest>& stored, Journal::Write& write) {
                        if (!stored) return false;
                        // Both copies must say one attempt. If the caller holds 1 but the record
                        // says 2, the order was started again in the meantime and that attempt may
                        // have gone through, so the record stays and the answer is false.
                        if (!stored->same(request) || stored->attempts() != 1 || request.attempts() != 1)
                          return false;
                        write.erase();
                        return true;
                      });
  co_return co_await std::move(rejected);
}

engine::Task<void> NumberOrderStore::discard(std::string userId) {
  const std::string recordKey = key(userId);
  // No decoder is passed, unlike in the other operations, so the stored order is not compared with
  // anything before it goes.
  engine::Task<void> removed = journal_.discard(recordKey);
  co_await std::move(removed);
}

// Gives three answers: true for a journaled order, false for none, and nothing when the storage
// fails, so a caller must not take an empty result for "no order".
engine::Task<std::optional<bool>> numberOrdersPending(std::shared_ptr<TransactionalRecordStorage> storage,
                                                      std::string apiBaseUrl, std::string userId) {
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

}  // namespace velmora::numbers
