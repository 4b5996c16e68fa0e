#include "clientcore/features/numbers/state/regulatory_submission_store.h"

#include <chrono>
#include <exception>
#include <utility>

#include "clientcore/core/models/numbers/journaled_request_fields.h"
#include "clientcore/core/utils/uuid.h"
#include "clientcore/core/utils/wall_clock.h"
#include "clientcore/features/numbers/records/regulatory_input_digest.h"

namespace velmora::numbers {
namespace {

using Journal = JournalStore<RegulatoryRequest, UnreadableRegulatoryRecord>;

constexpr JournalRecordShape kShape{.maxLength = kMaxRegulatoryRecordLength, .members = 8};

[[noreturn]] void storageFailure(const char* what) {
  throw RecordStorageException(RecordStorageException::Kind::bodyFailed, what);
}

// Reads a record's object back as a submission of this base URL, user and country.
Journal::Decode submissionOf(std::string apiBaseUrl, std::string userId, std::string country) {
  return [apiBaseUrl = std::move(apiBaseUrl), userId = std::move(userId),
          country = std::move(country)](const nlohmann::json& object) -> std::optional<RegulatoryRequest> {
    try {
      RegulatoryRequest request = RegulatoryRequest::fromJson(object);
      if (request.apiBaseUrl() != apiBaseUrl || request.userId() != userId || request.country() != country) {
        return std::nullopt;
      }
      return request;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };
}

}  // namespace

RegulatorySubmissionStore::RegulatorySubmissionStore(std::shared_ptr<TransactionalRecordStorage> storage,
                                                     std::string apiBaseUrl,
                                                     std::function<std::int64_t()> clock)
    : journal_(std::move(storage), std::string(kRegulatoryStoreName), kShape,
               &RegulatorySubmissionStore::encode),
      apiBaseUrl_(std::move(apiBaseUrl)),
      clock_(std::move(clock)) {
  if (!clock_) clock_ = utils::wallClockMs;
}

std::string RegulatorySubmissionStore::key(std::string_view userId, std::string_view country) const {
  return journal_fields::journalKey(apiBaseUrl_, userId, country);
}

std::string RegulatorySubmissionStore::encode(const RegulatoryRequest& request) {
  const nlohmann::ordered_json record{{"version", kJournalRecordVersion},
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
  return Journal::decodeText(text, kShape,
                             submissionOf(apiBaseUrl_, std::string(userId), std::string(country)));
}

engine::Task<std::optional<RegulatoryRequest>> RegulatorySubmissionStore::read(std::string userId,
                                                                               std::string country) {
  const std::string recordKey = key(userId, country);
  engine::Task<std::optional<RegulatoryRequest>> found =
      journal_.read(recordKey, submissionOf(apiBaseUrl_, userId, country));
  co_return co_await std::move(found);
}

engine::Task<RegulatoryRequest> RegulatorySubmissionStore::prepare(std::string userId, std::string country,
                                                                   std::vector<nlohmann::json> values) {
  const std::string recordKey = key(userId, country);
  const std::int64_t now = clock_();
  engine::Task<RegulatoryRequest> prepared = journal_.update(
      recordKey, submissionOf(apiBaseUrl_, userId, country),
      [userId, country, values, now, api = apiBaseUrl_](const std::optional<RegulatoryRequest>& stored,
                                                        Journal::Write& write) {
        if (stored) throw PendingRegulatorySubmission(*stored);
        // Values the digest refuses, and an invalid user, country or base URL, fail here as the store's own
        // failure; nothing is written.
        RegulatoryRequest request = RegulatoryRequest::create(api, userId, utils::uuidV7(), country,
                                                              regulatoryInputDigest(country, values), now);
        write(request);
        return request;
      });
  co_return co_await std::move(prepared);
}

engine::Task<RegulatoryRequest> RegulatorySubmissionStore::start(RegulatoryRequest request) {
  if (request.apiBaseUrl() != apiBaseUrl_) storageFailure("Regulatory submission of another service");
  const std::string recordKey = key(request.userId(), request.country());
  engine::Task<RegulatoryRequest> started =
      journal_.update(recordKey, submissionOf(apiBaseUrl_, request.userId(), request.country()),
                      [request](const std::optional<RegulatoryRequest>& stored, Journal::Write& write) {
                        if (!stored) storageFailure("No journaled regulatory submission to start");
                        if (!stored->same(request)) throw PendingRegulatorySubmission(*stored);
                        RegulatoryRequest next = stored->starting();
                        write(next);
                        return next;
                      });
  co_return co_await std::move(started);
}

engine::Task<void> RegulatorySubmissionStore::resolve(RegulatoryRequest request, RegulatoryResult result) {
  if (request.apiBaseUrl() != apiBaseUrl_) storageFailure("Regulatory submission of another service");
  if (!result.request().same(request)) storageFailure("Regulatory result of another submission");
  if (!result.isTerminal()) storageFailure("Regulatory result is not final");
  const std::string recordKey = key(request.userId(), request.country());
  engine::Task<void> resolved =
      journal_.update(recordKey, submissionOf(apiBaseUrl_, request.userId(), request.country()),
                      [request](const std::optional<RegulatoryRequest>& stored, Journal::Write& write) {
                        if (!stored) return;
                        if (!stored->same(request)) throw PendingRegulatorySubmission(*stored);
                        write.erase();
                      });
  co_await std::move(resolved);
}

engine::Task<void> RegulatorySubmissionStore::discard(std::string userId, std::string country) {
  const std::string recordKey = key(userId, country);
  engine::Task<void> removed = journal_.discard(recordKey);
  co_await std::move(removed);
}

}  // namespace velmora::numbers
