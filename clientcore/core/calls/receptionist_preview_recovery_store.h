#pragma once

// ReceptionistPreviewRecoveryStore: the on-device journal of receptionist test calls ("previews"). A preview
// is a paid call that must never be sent twice and whose saved result must stay reachable after the app was
// closed or crashed during the call. The call engine records a reference before any set-up (prepare), marks
// it just before it posts the call (markAttempted), and posts with the reference's request id as the
// Idempotency-Key; the recovery panel reads the references (read) and lets the user remove an unsent one
// (forgetUnsubmitted) or a finished one (forgetCompleted). Entries never expire on their own.
//
//   ReceptionistPreviewRecoveryStore store(createRecordStorage(kReceptionistPreviewStoreName),
//                                          Env::serviceApiBaseUrl());
//   auto ref = ReceptionistPreviewReference::create(userId, agentId, utils::uuidV4(), nowMs);
//   co_await store.prepare(ref);        // before ICE servers and the microphone
//   ...                                 // set-up
//   co_await store.markAttempted(ref);  // then post with Idempotency-Key = ref.requestId()
//
// One record per account and service environment: the key is the environment key of the API base URL
// (journalEnvironmentKey), ":", and the SHA-256 of the user id. The record is
//   {"version":1,"user_id":"<owner>","requests":[{"agent_id","request_id","created_at_ms","attempted"}, ...]}
// with at most 64 entries, unique request ids and at most 65,536 bytes. Every refusal and every failure is a
// RecordStorageException, and leaves the record as it was. A record that no longer decodes makes every
// operation of that account fail, so that nothing is sent on top of what cannot be read; resetAccount() is
// the user's explicit way out of it (the panel asks first).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/agents/receptionist_call_result.h"
#include "clientcore/core/storage/transactional_record_storage.h"
#include "engine/async/task.h"
#include "engine/state/provider.h"

namespace velmora {

inline constexpr std::string_view kReceptionistPreviewStoreName = "receptionist-preview-recovery-v1";
inline constexpr std::size_t kMaxPreviewEntries = 64;
inline constexpr std::size_t kMaxPreviewRecordBytes = 65536;

class ReceptionistPreviewReference {
 public:
  // Checks the request id first (FormatError "Invalid original receptionist request"), then the agent id (1
  // to 128 characters, none a control character, a space or DEL) and the time (1 to 2^53 - 1 ms), each a
  // RecordStorageException. The owner is checked when its record key is made.
  static ReceptionistPreviewReference create(std::string userId, std::string agentId, std::string requestId,
                                             std::int64_t createdAtMs, bool attempted = false);

  const std::string& userId() const { return userId_; }
  const std::string& agentId() const { return agentId_; }
  const std::string& requestId() const { return requestId_; }
  std::int64_t createdAtMs() const { return createdAtMs_; }
  bool attempted() const { return attempted_; }
  ReceptionistResultTarget target() const { return ReceptionistResultTarget::preview(requestId_); }

  ReceptionistPreviewReference asAttempted() const;
  // The same journal entry: request id, agent id and time (not the attempted flag).
  bool sameEntry(const ReceptionistPreviewReference& other) const;
  bool operator==(const ReceptionistPreviewReference&) const = default;

 private:
  ReceptionistPreviewReference() = default;
  std::string userId_;
  std::string agentId_;
  std::string requestId_;
  std::int64_t createdAtMs_ = 0;
  bool attempted_ = false;
};

class ReceptionistPreviewRecoveryStore {
 public:
  ReceptionistPreviewRecoveryStore(std::shared_ptr<TransactionalRecordStorage> storage,
                                   std::string apiBaseUrl);

  engine::Task<void> prepare(ReceptionistPreviewReference reference);
  engine::Task<void> markAttempted(ReceptionistPreviewReference reference);
  // The account's entries, oldest first.
  engine::Task<std::vector<ReceptionistPreviewReference>> read(std::string userId);
  engine::Task<void> forgetUnsubmitted(ReceptionistPreviewReference reference);
  engine::Task<void> forgetCompleted(ReceptionistPreviewReference reference, ReceptionistCallResult result);
  // Removes a sent entry whose result the service does not report, only at the user's request after being
  // told that it can then no longer be checked here: a journal full of such entries would refuse every
  // later test call.
  engine::Task<void> forgetUnresolved(ReceptionistPreviewReference reference);
  // Deletes the account's whole record in this environment, readable or not. Only at the user's request,
  // after being told that the results of sent test calls can then no longer be found from this device.
  engine::Task<void> resetAccount(std::string userId);

  // The record key of an owner: environment key, ":", SHA-256 of the user id. RecordStorageException for an
  // empty user id or an unusable service address.
  std::string recordKey(std::string_view userId) const;

 private:
  std::shared_ptr<TransactionalRecordStorage> storage_;
  std::string apiBaseUrl_;
};

// The process-wide journal: the store named kReceptionistPreviewStoreName in the application-support folder,
// keyed by the client's service address (Env::serviceApiBaseUrl).
std::shared_ptr<ReceptionistPreviewRecoveryStore> makeProcessPreviewRecoveryStore();

inline const engine::Provider<std::shared_ptr<ReceptionistPreviewRecoveryStore>>
    receptionistPreviewRecoveryStoreProvider{"receptionistPreviewRecoveryStore",
                                             [](engine::Ref&) { return makeProcessPreviewRecoveryStore(); }};

}  // namespace velmora
