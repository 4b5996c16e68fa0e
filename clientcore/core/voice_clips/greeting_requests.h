#pragma once

// The paid AI voicemail greeting as a crash-safe, single request. Before anything is sent a pending record
// with a time-ordered request id is written to the record store "velmora_greetings_v1"; every send carries
// that id as its idempotency key, and the record goes only after the owner applied a verified result, after
// the user dismissed a request the service will not continue, or after a definitive refusal of the very first
// attempt. A restart, a lost answer or a crash therefore never leads to a second paid generation under a new
// id: the next greeting control finds the record and offers to check or retry it under the same id.
//
//   GreetingSubmission submission(sharedGreetingRequestStore(api.baseUrl()), userIds);
//   co_await submission.load();                                     // a journaled request becomes pending
//   nlohmann::json done = co_await submission.submit(false, send);  // journaled, counted, then sent
//   co_await apply(done);
//   co_await submission.acknowledge();                              // only now the record goes
//
// One record per account and API base URL, keyed by the SHA-256 of ["<api base url>","<user id>"]; the record
// itself holds no address. Every store operation is one transaction of the journal (JournalStore) on that
// key, so at most one unresolved greeting request exists per account.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/storage/journal_store.h"
#include "clientcore/core/storage/record_storage_exception.h"
#include "clientcore/core/storage/record_transaction_abort.h"
#include "clientcore/core/storage/transactional_record_storage.h"
#include "engine/async/task.h"

namespace velmora {

// The record store's name (the SQLite file is this name with ".db").
inline constexpr std::string_view kGreetingStoreName = "velmora_greetings_v1";
// The longest stored text a record may have.
inline constexpr std::size_t kMaxGreetingRecordLength = 2048;

struct PendingGreetingRequest {
  std::string userId;
  // A lower-case version-7 UUID: the idempotency key of every send and the id whose state can be asked.
  std::string requestId;
  // Milliseconds since the Unix epoch, above 0.
  std::int64_t createdAtMs = 0;
  // Sends started for this request, 0 to 32.
  std::int64_t attempts = 0;

  // A new request of the user: a fresh id, the current time, no attempt yet.
  static PendingGreetingRequest create(std::string userId);
  // The stored text read back for `userId`; RecordStorageException unless it is exactly a record of this
  // form: at most 2048 characters, the six keys below and no other, version 1, this user, an empty "text",
  // a version-7 request id in lower case, a time above 0 and 0 to 32 attempts.
  static PendingGreetingRequest decode(std::string_view text, std::string_view userId);

  // {"version":1,"user_id","request_id","created_at_ms","attempts","text":""} in this order, compact.
  std::string storedText() const;
  // The same user, request id and creation time; the attempts are not compared.
  bool same(const PendingGreetingRequest& other) const;

  bool operator==(const PendingGreetingRequest&) const = default;
};

// Another greeting request is journaled for the account; nothing was written. It carries the stored one.
class PendingGreetingExists : public RecordTransactionAbort {
 public:
  explicit PendingGreetingExists(PendingGreetingRequest journaled) : journaled_(std::move(journaled)) {}
  const char* what() const noexcept override { return "A greeting request is already pending"; }
  const PendingGreetingRequest& journaled() const { return journaled_; }

 private:
  PendingGreetingRequest journaled_;
};

// The account's stored record cannot be read. It stays until the user discards it: it may stand for a
// request the service accepted.
class UnreadableGreetingRecord : public RecordStorageException {
 public:
  UnreadableGreetingRecord()
      : RecordStorageException(Kind::corrupt, "The journaled greeting request cannot be read") {}
};

class GreetingRequestStore {
 public:
  // RecordStorageException unless the API base URL is at most 512 characters, http or https, with a host
  // and without user information, query or fragment.
  GreetingRequestStore(std::shared_ptr<TransactionalRecordStorage> storage, std::string apiBaseUrl);

  const std::string& apiBaseUrl() const { return apiBaseUrl_; }

  // The journaled request of the user, or nothing.
  engine::Task<std::optional<PendingGreetingRequest>> read(std::string userId);
  // A new request written for the user; PendingGreetingExists (nothing written) when one is journaled.
  engine::Task<PendingGreetingRequest> prepare(std::string userId);
  // One attempt more, counted from the stored record and written before anything is sent.
  // RecordStorageException when nothing is stored or 32 attempts are used up; PendingGreetingExists when
  // another request is stored.
  engine::Task<PendingGreetingRequest> start(PendingGreetingRequest request);
  // Deletes the stored record when it is this request; nothing stored is fine; PendingGreetingExists when
  // another request is stored.
  engine::Task<void> resolve(PendingGreetingRequest request);
  // Deletes the record after a definitive refusal of the first attempt: only when the given and the stored
  // record are the same request with exactly one attempt. Whether it deleted.
  engine::Task<bool> rejectFirst(PendingGreetingRequest request);
  // Removes whatever is stored for the user, readable or not; the user asked for it.
  engine::Task<void> discard(std::string userId);

  // The record's key: the lower-case hex SHA-256 of ["<api base url>","<user id>"]. RecordStorageException
  // for a user id that is empty, longer than 256 characters, or holds a control character, blank, DEL or
  // comma; nothing is read then.
  std::string key(std::string_view userId) const;

 private:
  JournalStore<PendingGreetingRequest, UnreadableGreetingRecord> journal_;
  std::string apiBaseUrl_;
};

// The one store of the process, made at its first use on the application-support folder's
// "velmora_greetings_v1.db" for this API base URL. RecordStorageException when it cannot be made.
std::shared_ptr<GreetingRequestStore> sharedGreetingRequestStore(const std::string& apiBaseUrl);

// The signed-in user's id (AuthTokens::getUserId in the app).
using GreetingUserIds = std::function<engine::Task<std::optional<std::string>>()>;
// The generation (ApiClient::generateVoicemailGreeting) and the state request
// (ApiClient::getVoicemailGreetingRequest), each given the request id.
using GreetingSend = std::function<engine::Task<nlohmann::json>(std::string requestId)>;
using GreetingCheck = std::function<engine::Task<nlohmann::json>(std::string requestId)>;

// The lifecycle of one greeting request, one operation at a time. Operations fail with StateError
// "Greeting request already in progress." while another runs, and with StateError "A signed-in account is
// required." without a user.
class GreetingSubmission {
 public:
  GreetingSubmission(std::shared_ptr<GreetingRequestStore> store, GreetingUserIds userIds);
  GreetingSubmission(const GreetingSubmission&) = delete;
  GreetingSubmission& operator=(const GreetingSubmission&) = delete;

  // The journaled request of the user becomes the pending one (none when nothing is journaled).
  engine::Task<void> load();
  // Sends the request: a new one (prepared first) or, with `retry`, the pending one again under its id. The
  // attempt is counted durably before the send. Gives the verified answer ("generated" or "superseded" with
  // a url) and keeps the record until acknowledge(). A first attempt refused with 400 "invalid_greeting" or
  // a definitive 402 "insufficient_credits" deletes the record; every other failure keeps it. A
  // PendingGreetingExists makes the journaled request the pending one.
  engine::Task<nlohmann::json> submit(bool retry, GreetingSend send);
  // The pending request's state ("pending", "output_saved", "completed", "interrupted" or "rejected"), or
  // nothing when none is pending or the service does not know it (404 "greeting_request_not_found"). Never
  // changes the journal.
  engine::Task<std::optional<nlohmann::json>> check(GreetingCheck checker);
  // Ends the pending request: its record is deleted.
  engine::Task<void> acknowledge();
  // Removes the user's record however it reads; for a record that cannot be read, at the user's request.
  engine::Task<void> discard();

  const std::optional<PendingGreetingRequest>& pending() const { return pending_; }
  bool busy() const { return busy_; }

 private:
  engine::Task<std::string> currentUser();
  void verifyIdentity(const nlohmann::json& answer) const;

  std::shared_ptr<GreetingRequestStore> store_;
  GreetingUserIds userIds_;
  std::optional<PendingGreetingRequest> pending_;
  bool busy_ = false;
};

// The failure is a record store failure (an unreadable record included).
bool isGreetingStorageFailure(const std::exception_ptr& error);
// ... the account's record cannot be read.
bool isUnreadableGreetingRecord(const std::exception_ptr& error);
// An HTTP 409 "processing_interrupted" refusal that asks for a new request ("retry_requires_new_request").
bool greetingNeedsNewRequest(const std::exception_ptr& error);

}  // namespace velmora
