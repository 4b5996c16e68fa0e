/*
 * Keeps a journal of preview calls for each account, stored as one JSON text under a key made from
 * the API environment and the user id. A reference enters through prepare, is marked by
 * markAttempted and leaves through one of the forget methods or resetAccount. Apart from the
 * reset, a change decodes the stored text, edits the list and writes it back encoded, within one
 * storage transaction. A broken rule throws before write is called. The attempted flag decides
 * which way out is open: once it is set, forgetUnsubmitted refuses.
 */
#include "clientcore/core/calls/receptionist_preview_recovery_store.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/config/env.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/contract_values.h"
#include "clientcore/core/models/json/journal_environment_key.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/core/utils/sha256.h"
#include "engine/json/bounded_parse.h"

namespace velmora {
namespace {

using Kind = RecordStorageException::Kind;
using Entries = std::vector<ReceptionistPreviewReference>;

// Must not return: callers go on to use iterators and values that the failed check has just ruled
// out.
[[noreturn]] void refuse(const char* why) { throw RecordStorageException(Kind::bodyFailed, why); }

// Integers up to this bound keep their exact value even in a JSON reader that holds numbers as
// doubles.
constexpr std::int64_t kMaxCreatedAtMs = 9007199254740991;  // 2^53 - 1

// Accepts 1 to 128 bytes without spaces or ASCII control characters. The cast matters where char
// is signed: a UTF-8 byte such as 0xC3 would be negative there, count as below 0x20 and be
// refused.
bool isAgentId(std::string_view id) {
  if (id.empty() || id.size() > 128) return false;
  return std::none_of(id.begin(), id.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
  });
}

// The user id is left out because the record carries it once for its entries; decode puts it back
// into each reference.
nlohmann::ordered_json entryJson(const ReceptionistPreviewReference& entry) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["agent_id"] = entry.agentId();
  out["request_id"] = entry.requestId();
  out["created_at_ms"] = entry.createdAtMs();
  out["attempted"] = entry.attempted();
  return out;
}

// Applies the same size limit as decode, so that a record too long to be read back is never handed
// to storage.
std::string encode(const std::string& owner, const Entries& entries) {
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  record["version"] = 1;
  record["user_id"] = owner;
  record["requests"] = nlohmann::ordered_json::array();
  for (const ReceptionistPreviewReference& entry : entries) record["requests"].push_back(entryJson(entry));
  std::string text = record.dump();
  if (text.size() > kMaxPreviewRecordBytes) refuse("The preview journal record is full");
  return text;
}

// Every rule of a stored record; anything else refuses the whole record.
Entries decode(const std::string& owner, const std::optional<std::string>& stored) {
  // No stored record is an empty journal, which is how an account starts.
  if (!stored) return {};
  if (stored->size() > kMaxPreviewRecordBytes) refuse("The preview journal record is too long");
  // The size is checked before parsing and the depth during it. The record needs only three
  // levels: the object, its requests and an entry.
  const engine::BoundedJson<> parsed = engine::parseJsonWithin(*stored, 8);
  if (parsed.outcome != engine::JsonParseOutcome::parsed || !parsed.value.is_object())
    refuse("The preview journal record is not readable");
  const nlohmann::json& record = parsed.value;
  const auto requests = record.find("requests");
  const auto version = record.find("version");
  const auto userId = record.find("user_id");
  if (requests == record.end() || !requests->is_array()) refuse("The preview journal record has no requests");
  if (version == record.end() || !version->is_number_integer() || version->get<std::int64_t>() != 1)
    refuse("The preview journal record has another version");
  // The storage key holds only a hash of the user id, so the record's own user id is compared in
  // full here.
  if (userId == record.end() || !userId->is_string() || userId->get<std::string>() != owner)
    refuse("The preview journal record belongs to another account");
  if (requests->size() > kMaxPreviewEntries) refuse("The preview journal record holds too many entries");
  Entries entries;
  for (const nlohmann::json& element : *requests) {
    if (!element.is_object()) refuse("A preview journal entry is not an object");
    const auto agent = element.find("agent_id");
    const auto request = element.find("request_id");
    const auto created = element.find("created_at_ms");
    if (agent == element.end() || !agent->is_string() || request == element.end() || !request->is_string() ||
        created == element.end() || !created->is_number_integer()) {
      refuse("A preview journal entry is incomplete");
    }
    // Taking a missing flag as true is the cautious reading: forgetUnsubmitted will then not drop
    // the entry as unsent.
    bool attempted = true;  // an entry written before the flag existed may have been sent
    if (const auto flag = element.find("attempted"); flag != element.end()) {
      if (!flag->is_boolean()) refuse("A preview journal entry has an unreadable flag");
      attempted = flag->get<bool>();
    }
    // Compared as unsigned before the signed read below, where 18446744073709551615 would turn
    // into -1. Negative numbers skip this check and are refused by create, which wants at least 1.
    if (created->is_number_unsigned() &&
        created->get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxCreatedAtMs)) {
      refuse("A preview journal entry has an invalid time");
    }
    try {
      entries.push_back(ReceptionistPreviewReference::create(owner, agent->get<std::string>(),
                                                             request->get<std::string>(),
                                                             created->get<std::int64_t>(), attempted));
    } catch (const FormatError&) {
      // Turns the format error into the one exception type used here. What create refuses by
      // itself already has that type and passes through.
      refuse("A preview journal entry has an invalid request id");
    }
  }
  // Compares each pair, which stays cheap because the number of entries was bounded above. prepare
  // relies on the ids being unique when it stops at the first match.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (std::size_t j = i + 1; j < entries.size(); ++j) {
      if (entries[i].requestId() == entries[j].requestId()) refuse("Two preview journal entries share an id");
    }
  }
  return entries;
}

Entries::iterator findEntry(Entries& entries, const ReceptionistPreviewReference& reference) {
  return std::find_if(entries.begin(), entries.end(),
                      [&](const ReceptionistPreviewReference& entry) { return entry.sameEntry(reference); });
}

}  // namespace

// Building the preview target serves only to check the request id; the target is dropped. The user
// id is not checked here: recordKey refuses an empty one when the reference is used with the
// store.
ReceptionistPreviewReference ReceptionistPreviewReference::create(std::string userId, std::string agentId,
                                                                  std::string requestId,
                                                                  std::int64_t createdAtMs, bool attempted) {
  (void)ReceptionistResultTarget::preview(requestId);
  if (!isAgentId(agentId)) refuse("Invalid preview receptionist");
  if (createdAtMs < 1 || createdAtMs > kMaxCreatedAtMs) refuse("Invalid preview time");
  ReceptionistPreviewReference reference;
  reference.userId_ = std::move(userId);
  reference.agentId_ = std::move(agentId);
  reference.requestId_ = std::move(requestId);
  reference.createdAtMs_ = createdAtMs;
  reference.attempted_ = attempted;
  return reference;
}

// Returns a changed copy, so references held elsewhere keep their old flag.
ReceptionistPreviewReference ReceptionistPreviewReference::asAttempted() const {
  ReceptionistPreviewReference copy = *this;
  copy.attempted_ = true;
  return copy;
}

// Leaves the attempted flag out, so a reference made before markAttempted still finds its entry
// afterwards. The user id is left out too; the store compares only within the record of the
// reference's own account.
bool ReceptionistPreviewReference::sameEntry(const ReceptionistPreviewReference& other) const {
  return requestId_ == other.requestId_ && agentId_ == other.agentId_ && createdAtMs_ == other.createdAtMs_;
}

ReceptionistPreviewRecoveryStore::ReceptionistPreviewRecoveryStore(
    std::shared_ptr<TransactionalRecordStorage> storage, std::string apiBaseUrl)
    : storage_(std::move(storage)), apiBaseUrl_(std::move(apiBaseUrl)) {}

// The environment part keeps one account's journals for different services apart. The hash gives a
// key part of fixed length, whatever characters the user id has, and keeps the id itself out of
// the key.
std::string ReceptionistPreviewRecoveryStore::recordKey(std::string_view userId) const {
  const std::string environment = journalEnvironmentKey(apiBaseUrl_);
  if (userId.empty()) refuse("A preview journal needs an account");
  return environment + ":" + utils::sha256Hex(userId);
}

// Adds the entry, and can be repeated with the same reference without adding a second one.
engine::Task<void> ReceptionistPreviewRecoveryStore::prepare(ReceptionistPreviewReference reference) {
  const std::string key = recordKey(reference.userId());
  engine::Task<void> done =
      storage_->transaction(key, [reference](const std::optional<std::string>& stored, RecordWrite& write) {
        Entries entries = decode(reference.userId(), stored);
        for (const ReceptionistPreviewReference& entry : entries) {
          if (entry.requestId() != reference.requestId()) continue;
          // Returns without writing, so a repeated prepare does not set an entry that is already
          // marked as attempted back to unsent.
          if (entry.agentId() == reference.agentId() && entry.createdAtMs() == reference.createdAtMs())
            return;
          // The same request id with another receptionist or time would make two calls
          // indistinguishable by id.
          refuse("A preview request id is never reused");
        }
        // Checked after the search, so repeating a known reference still succeeds when the journal
        // is full.
        if (entries.size() >= kMaxPreviewEntries) refuse("The preview journal is full");
        entries.push_back(reference);
        write(encode(reference.userId(), entries));
      });
  co_await std::move(done);
}

engine::Task<void> ReceptionistPreviewRecoveryStore::markAttempted(ReceptionistPreviewReference reference) {
  const std::string key = recordKey(reference.userId());
  engine::Task<void> done =
      storage_->transaction(key, [reference](const std::optional<std::string>& stored, RecordWrite& write) {
        Entries entries = decode(reference.userId(), stored);
        const auto found = findEntry(entries, reference);
        // Marking works once per entry: a second call finds the flag set and throws, as does a
        // call for an entry that was never prepared or is already gone.
        if (found == entries.end() || found->attempted()) refuse("No unsent preview to mark");
        *found = found->asAttempted();
        write(encode(reference.userId(), entries));
      });
  co_await std::move(done);
}

engine::Task<std::vector<ReceptionistPreviewReference>> ReceptionistPreviewRecoveryStore::read(
    std::string userId) {
  const std::string key = recordKey(userId);
  // Uses a transaction only to read: the callback never calls write, and the decoded list is the
  // result. An unreadable record throws and is not reported as an empty list.
  engine::Task<Entries> entries = storage_->transaction(
      key,
      [userId](const std::optional<std::string>& stored, RecordWrite&) { return decode(userId, stored); });
  co_return co_await std::move(entries);
}

engine::Task<void> ReceptionistPreviewRecoveryStore::forgetUnsubmitted(
    ReceptionistPreviewReference reference) {
  const std::string key = recordKey(reference.userId());
  engine::Task<void> done =
      storage_->transaction(key, [reference](const std::optional<std::string>& stored, RecordWrite& write) {
        Entries entries = decode(reference.userId(), stored);
        const auto found = findEntry(entries, reference);
        // Either flag is enough to refuse. The caller's reference may date from before
        // markAttempted and still say false, while the stored entry already says true.
        if (reference.attempted() || (found != entries.end() && found->attempted()))
          refuse("A preview that may have been sent is not forgotten as unsent");
        // An entry that is already gone is no error, so the call can be repeated. Removing the
        // last one leaves a record with an empty list.
        if (found != entries.end()) entries.erase(found);
        write(encode(reference.userId(), entries));
      });
  co_await std::move(done);
}

engine::Task<void> ReceptionistPreviewRecoveryStore::forgetCompleted(ReceptionistPreviewReference reference,
                                                                     ReceptionistCallResult result) {
  // The result must be for the same request, be finished and carry a snapshot from the same
  // receptionist. The snapshot's presence is tested before its agent id is read, and the storage
  // is not touched until these checks pass.
  if (!(result.target() == reference.target()) || result.pending() || !result.snapshot() ||
      result.snapshot()->agentId() != reference.agentId()) {
    refuse("The result does not close this preview");
  }
  // A result that closes the preview removes its entry the same way a removal the user confirmed does.
  engine::Task<void> done = forgetUnresolved(std::move(reference));
  co_await std::move(done);
}

// Removes the entry whatever its flag says, unlike forgetUnsubmitted, and also succeeds when there
// is none.
engine::Task<void> ReceptionistPreviewRecoveryStore::forgetUnresolved(
    ReceptionistPreviewReference reference) {
  const std::string key = recordKey(reference.userId());
  engine::Task<void> done =
      storage_->transaction(key, [reference](const std::optional<std::string>& stored, RecordWrite& write) {
        Entries entries = decode(reference.userId(), stored);
        std::erase_if(entries,
                      [&](const ReceptionistPreviewReference& entry) { return entry.sameEntry(reference); });
        write(encode(reference.userId(), entries));
      });
  co_await std::move(done);
}

engine::Task<void> ReceptionistPreviewRecoveryStore::resetAccount(std::string userId) {
  const std::string key = recordKey(userId);
  // Does not decode the old text, so an account whose record decode refuses can still be reset.
  // decode reads an absent record as an empty journal.
  engine::Task<void> done = storage_->transaction(
      key, [](const std::optional<std::string>&, RecordWrite& write) { write(std::nullopt); });
  co_await std::move(done);
}

// Each call builds a new store object. The base URL is fixed at that moment, and with it the
// environment part of the keys.
std::shared_ptr<ReceptionistPreviewRecoveryStore> makeProcessPreviewRecoveryStore() {
  return std::make_shared<ReceptionistPreviewRecoveryStore>(
      std::shared_ptr<TransactionalRecordStorage>(createRecordStorage(kReceptionistPreviewStoreName)),
      Env::serviceApiBaseUrl());
}

}  // namespace velmora
