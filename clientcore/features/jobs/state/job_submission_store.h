#pragma once

// The on-device journal of job creation. Creating a job places real calls and may cost money, so a job
// request reaches the service at most once as a new job: before it is sent it is written here, and it goes
// only once the service has answered with a verified job, or has definitively refused the first attempt.
// While it is here the wizard shows it and refuses to send a different job.
//
//   auto record = PendingJobSubmission::create(body, requestId, userId);   // RecordStorageException
//   std::optional<PendingJobSubmission> stored = co_await store.prepare(record);
//   PendingJobSubmission started = co_await store.start(stored.value_or(record));   // attempts + 1
//   ... POST /me/jobs with Idempotency-Key = requestId ...
//   co_await store.clear(started);                                         // the verified answer
//
// One unresolved request per account and service environment. The record store file is
// "job_submissions_v1.db"; the key of an account is the environment key of the API base URL
// (journalEnvironmentKey), ":", and the SHA-256 hex of the user id. The record is one compact JSON object,
//   {"version":1,"user_id","request_id","created_at_ms","attempts","journal_id","body","body_hash"}
// where the body is the request in canonical form (members sorted by UTF-16 code units) and body_hash its
// SHA-256. Every record violation and every storage failure is a RecordStorageException; a different
// unresolved request of the account is a PendingJobSubmissionExists carrying it, never overwritten. A
// stored record that does not decode makes every operation of the account fail, so nothing is sent on top
// of what cannot be read; discard() is the user's explicit way out once told what is unknown.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/storage/record_transaction_abort.h"
#include "clientcore/core/storage/transactional_record_storage.h"
#include "engine/async/task.h"
#include "engine/state/provider.h"

namespace velmora::jobs {

inline constexpr std::string_view kJobSubmissionStoreName = "job_submissions_v1";
inline constexpr std::size_t kMaxJobSubmissionBodyBytes = 131072;
inline constexpr std::size_t kMaxJobSubmissionRecordBytes = 135168;
inline constexpr int kMaxJobSubmissionAttempts = 32;

class PendingJobSubmission {
 public:
  // Checks, in this order, the user id (1 to 256 characters, none a control character, a blank, DEL or a
  // comma), the request id (a lower-case UUID version 7), the body (an object whose "request_id" is the
  // request id, at most 131072 bytes in canonical form), the time (above 0; now when not given), the attempts
  // (0 to 32) and the journal id (a lower-case UUID version 4; a new one when not given). Any violation is a
  // RecordStorageException.
  static PendingJobSubmission create(const nlohmann::json& body, std::string requestId, std::string userId,
                                     int attempts = 0,
                                     std::optional<std::int64_t> createdAtMillis = std::nullopt,
                                     std::optional<std::string> journalId = std::nullopt);

  const std::string& userId() const { return userId_; }
  const std::string& requestId() const { return requestId_; }
  std::int64_t createdAtMillis() const { return createdAtMillis_; }
  int attempts() const { return attempts_; }
  const std::string& journalId() const { return journalId_; }
  const std::string& canonicalBody() const { return canonicalBody_; }
  // The body parsed back (a new object each time).
  nlohmann::json body() const;
  // The lower-case hex SHA-256 of the canonical body.
  std::string bodyHash() const;

  // The stored text.
  std::string encode() const;
  // A stored text of `expectedUserId` read back: too long, not JSON, another version or user, a member of
  // another type, a record create() refuses or a body hash that does not match, each a
  // RecordStorageException.
  static PendingJobSubmission decode(std::string_view text, std::string_view expectedUserId);

  // The same user, request id and canonical body (the journal id, attempts and time are not compared).
  bool sameRequest(const PendingJobSubmission& other) const;
  // The same entry with another attempts count (validated as create does).
  PendingJobSubmission withAttempts(int attempts) const;

  bool operator==(const PendingJobSubmission&) const = default;

 private:
  PendingJobSubmission() = default;
  std::string userId_;
  std::string requestId_;
  std::int64_t createdAtMillis_ = 0;
  int attempts_ = 0;
  std::string journalId_;
  std::string canonicalBody_;
};

// The account already holds another unresolved request: it is carried here, and nothing was written.
class PendingJobSubmissionExists : public RecordTransactionAbort {
 public:
  explicit PendingJobSubmissionExists(PendingJobSubmission pending) : pending_(std::move(pending)) {}
  const PendingJobSubmission& pending() const { return pending_; }
  const char* what() const noexcept override { return "another job submission is pending"; }

 private:
  PendingJobSubmission pending_;
};

// The account key of a user: the SHA-256 hex of the id, once it passed the user id rule (else
// RecordStorageException).
std::string jobSubmissionAccountKey(std::string_view userId);

// Forwards every transaction with its key prefixed by the environment key and ":".
class EnvironmentJobSubmissionStorage : public TransactionalRecordStorage {
 public:
  EnvironmentJobSubmissionStorage(std::shared_ptr<TransactionalRecordStorage> inner,
                                  std::string environmentKey);

 protected:
  engine::Task<void> runTransaction(std::string account, RecordTransactionBody body) override;

 private:
  std::shared_ptr<TransactionalRecordStorage> inner_;
  std::string environmentKey_;
};

// The file "job_submissions_v1.db" in the application-support folder, keyed for the service at apiBaseUrl.
std::shared_ptr<TransactionalRecordStorage> createJobSubmissionStorage(std::string_view apiBaseUrl);

class JobSubmissionStore {
 public:
  explicit JobSubmissionStore(std::shared_ptr<TransactionalRecordStorage> storage);

  // The account's record, or none. Never writes.
  engine::Task<std::optional<PendingJobSubmission>> read(std::string userId);
  // Writes the record when the account holds none (none is returned); returns the stored one when it is the
  // same request (nothing written); else PendingJobSubmissionExists.
  engine::Task<std::optional<PendingJobSubmission>> prepare(PendingJobSubmission record);
  // The stored entry (same request and journal id) with one attempt more, written and returned; no entry, or
  // a 33rd attempt, is a RecordStorageException; another request is PendingJobSubmissionExists.
  engine::Task<PendingJobSubmission> start(PendingJobSubmission record);
  // Deletes the entry only when this was its first attempt (the given and the stored record both at 1, the
  // same request and journal id); true when it deleted or nothing was stored, false otherwise.
  engine::Task<bool> reject(PendingJobSubmission record);
  // Deletes the same request's entry (any journal id and attempts); another request is
  // PendingJobSubmissionExists; nothing stored is nothing to do.
  engine::Task<void> clear(PendingJobSubmission record);
  // Deletes whatever the account holds, readable or not: the user's explicit choice after the recovery view
  // told what is unknown about it.
  engine::Task<void> discard(std::string userId);

 private:
  std::shared_ptr<TransactionalRecordStorage> storage_;
};

// The process's journal for the compiled-in service URL, made on first read.
extern const engine::Provider<std::shared_ptr<JobSubmissionStore>> jobSubmissionStoreProvider;

}  // namespace velmora::jobs
