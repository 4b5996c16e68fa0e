#pragma once

// RegulatorySubmissionStore: the journal of regulatory submissions, the requirement groups that a country's
// carrier reviews before numbers can be rented there. Like the number order journal, a record is written
// before the first send, every send carries the record's request id as its idempotency key, and the record
// is deleted only once the user has acknowledged a terminal result. One record per API base URL, user and
// country (journal_fields::journalKey with the country), in the record store
// "velmora_regulatory_submissions_v1".
//
// The submitted values are never written: the record holds only their digest (regulatoryInputDigest), so a
// form can be sent again only by the object that still holds it, and values with another digest never go out
// under the journaled request id.
//
// A record that cannot be read back fails every operation with UnreadableRegulatoryRecord and stays until
// the user discards it (discard(); JournalStore's recovery rule).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/numbers/regulatory_request.h"
#include "clientcore/core/models/numbers/regulatory_result.h"
#include "clientcore/core/storage/journal_store.h"
#include "clientcore/core/storage/record_storage_exception.h"
#include "clientcore/core/storage/record_transaction_abort.h"
#include "clientcore/core/storage/transactional_record_storage.h"
#include "engine/async/task.h"

namespace velmora::numbers {

inline constexpr std::string_view kRegulatoryStoreName = "velmora_regulatory_submissions_v1";
inline constexpr std::size_t kMaxRegulatoryRecordLength = 2048;

// Another submission of the same user and country is journaled; nothing was written.
class PendingRegulatorySubmission : public RecordTransactionAbort {
 public:
  explicit PendingRegulatorySubmission(RegulatoryRequest journaled) : journaled_(std::move(journaled)) {}
  const char* what() const noexcept override { return "A regulatory submission is already pending"; }
  const RegulatoryRequest& journaled() const { return journaled_; }

 private:
  RegulatoryRequest journaled_;
};

class UnreadableRegulatoryRecord : public RecordStorageException {
 public:
  UnreadableRegulatoryRecord()
      : RecordStorageException(Kind::corrupt, "A journaled regulatory submission cannot be read") {}
};

class RegulatorySubmissionStore {
 public:
  // The base URL is checked whenever a request is built or read, not here.
  RegulatorySubmissionStore(std::shared_ptr<TransactionalRecordStorage> storage, std::string apiBaseUrl,
                            std::function<std::int64_t()> clock = {});

  const std::string& apiBaseUrl() const { return apiBaseUrl_; }

  engine::Task<std::optional<RegulatoryRequest>> read(std::string userId, std::string country);
  // A new submission of `values` (their digest, never the values), written. PendingRegulatorySubmission when
  // one is journaled; RecordStorageException for values the digest refuses or an invalid user or country.
  engine::Task<RegulatoryRequest> prepare(std::string userId, std::string country,
                                          std::vector<nlohmann::json> values);
  engine::Task<RegulatoryRequest> start(RegulatoryRequest request);
  engine::Task<void> resolve(RegulatoryRequest request, RegulatoryResult result);
  // Removes whatever is stored for the user and country, at the user's explicit request.
  engine::Task<void> discard(std::string userId, std::string country);

  std::string key(std::string_view userId, std::string_view country) const;
  static std::string encode(const RegulatoryRequest& request);
  RegulatoryRequest decode(std::string_view text, std::string_view userId, std::string_view country) const;

 private:
  JournalStore<RegulatoryRequest, UnreadableRegulatoryRecord> journal_;
  std::string apiBaseUrl_;
  std::function<std::int64_t()> clock_;
};

}  // namespace velmora::numbers
