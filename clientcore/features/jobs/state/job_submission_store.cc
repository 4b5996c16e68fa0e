/*
 * Builds, checks and stores the single unresolved job request of an account. create() holds the
 * rules for a record and decode() passes stored text through it again, so what comes back from
 * disk meets the same limits as a new record. The store's operations hash the user id into a key
 * and do their reading, comparing and writing inside one storage transaction, so a decision and
 * its write belong together. The usual order is prepare(), then start() before each sending, then
 * clear() on a verified answer or reject() on a refused first attempt. Violations go through
 * refuse() and surface as one exception type.
 */
#include "clientcore/features/jobs/state/job_submission_store.h"

#include <glib.h>

#include <chrono>
#include <utility>

#include "clientcore/core/config/env.h"
#include "clientcore/core/models/json/journal_environment_key.h"
#include "clientcore/core/storage/record_storage_exception.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/core/utils/canonical_json.h"
#include "clientcore/core/utils/sha256.h"
#include "clientcore/core/utils/uuid.h"
#include "engine/json/bounded_parse.h"

namespace velmora::jobs {
namespace {

using nlohmann::json;

// No message: what was wrong with a record is nothing to show or log.
[[noreturn]] void refuse() { throw RecordStorageException(RecordStorageException::Kind::bodyFailed, ""); }

// Counted in characters, not bytes, so an id of 256 two-byte letters (512 bytes) still passes.
constexpr std::size_t kMaxUserIdCharacters = 256;
// Deep enough for any job request the wizard builds, bounded for what comes back from disk.
constexpr int kMaxRecordDepth = 64;

// The text must be valid UTF-8 before the loop, because counting characters by their first bytes
// relies on it.
bool isUserId(std::string_view userId) {
  if (userId.empty() || !g_utf8_validate(userId.data(), static_cast<gssize>(userId.size()), nullptr))
    return false;
  std::size_t characters = 0;
  for (unsigned char c : userId) {
    // Comparing single bytes is enough: in UTF-8 all bytes of a multi-byte character are 0x80 or
    // above, so none can be mistaken for a blank, DEL or comma.
    if (c <= 0x20 || c == 0x7F || c == ',') return false;
    // Continuation bytes have the form 10xxxxxx and are skipped. For the bytes C3 A9, C3 & C0 is
    // C0 and counts, A9 & C0 is 80 and does not: one character.
    if ((c & 0xC0) != 0x80) ++characters;
  }
  return characters <= kMaxUserIdCharacters;
}

std::int64_t nowMillis() {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return micros.count() / 1000;
}

// Turns whatever canonicalisation throws into the record exception, so callers of create() have
// one type to handle.
std::string canonicalOf(const json& body) {
  try {
    return utils::canonicalJson(body);
  } catch (...) {
    refuse();
  }
}

}  // namespace

PendingJobSubmission PendingJobSubmission::create(const json& body, std::string requestId, std::string userId,
                                                  int attempts, std::optional<std::int64_t> createdAtMillis,
                                                  std::optional<std::string> journalId) {
  if (!isUserId(userId)) refuse();
  if (!utils::isCanonicalUuidV7(requestId)) refuse();
  if (!body.is_object()) refuse();
  const auto echoed = body.find("request_id");
  // The id is kept both beside the body and inside it; a record in which the two differ could not
  // be matched to one request.
  if (echoed == body.end() || !echoed->is_string() || echoed->get<std::string>() != requestId) refuse();
  std::string canonical = canonicalOf(body);
  // The limit applies to the canonical text, which is what gets stored and hashed, not to the body
  // as the caller formatted it.
  if (canonical.size() > kMaxJobSubmissionBodyBytes) refuse();
  const std::int64_t created = createdAtMillis.value_or(nowMillis());
  if (created <= 0 || attempts < 0 || attempts > kMaxJobSubmissionAttempts) refuse();
  // A new id marks this particular entry: start() and reject() use it to tell an entry from a
  // later one for the same request.
  std::string journal = journalId ? std::move(*journalId) : utils::uuidV4();
  if (!utils::isCanonicalUuidV4(journal)) refuse();
  PendingJobSubmission out;
  out.userId_ = std::move(userId);
  out.requestId_ = std::move(requestId);
  out.createdAtMillis_ = created;
  out.attempts_ = attempts;
  out.journalId_ = std::move(journal);
  out.canonicalBody_ = std::move(canonical);
  return out;
}

json PendingJobSubmission::body() const { return json::parse(canonicalBody_); }

std::string PendingJobSubmission::bodyHash() const { return utils::sha256Hex(canonicalBody_); }

std::string PendingJobSubmission::encode() const {
  // ordered_json writes members in the order they are added here; plain json would sort them by
  // name.
  nlohmann::ordered_json record;
  record["version"] = 1;
  record["user_id"] = userId_;
  record["request_id"] = requestId_;
  record["created_at_ms"] = createdAtMillis_;
  record["attempts"] = attempts_;
  record["journal_id"] = journalId_;
  // Parsed in the order the canonical text holds, so the body's members stay sorted as canonical form sorts.
  record["body"] = nlohmann::ordered_json::parse(canonicalBody_);
  record["body_hash"] = bodyHash();
  return utils::compactJson(record);
}

PendingJobSubmission PendingJobSubmission::decode(std::string_view text, std::string_view expectedUserId) {
  // Size is checked before parsing and depth during it, so a damaged file cannot cost unbounded
  // work. The limit leaves 135168 - 131072 = 4096 bytes for everything around a body of full size.
  if (text.size() > kMaxJobSubmissionRecordBytes) refuse();
  const engine::BoundedJson<> parsed = engine::parseJsonWithin(text, kMaxRecordDepth);
  if (parsed.outcome != engine::JsonParseOutcome::parsed || !parsed.value.is_object()) refuse();
  const json& record = parsed.value;
  // A missing member reads as JSON null, which fails the type checks below, so absent and null are
  // refused alike. The null is static because the lambda returns a reference.
  const auto member = [&record](const char* key) -> const json& {
    static const json kAbsent;
    const auto found = record.find(key);
    return found == record.end() ? kAbsent : *found;
  };
  if (!member("version").is_number_integer() || member("version").get<std::int64_t>() != 1) refuse();
  if (!member("user_id").is_string() || member("user_id").get<std::string>() != expectedUserId) refuse();
  const json& requestId = member("request_id");
  const json& body = member("body");
  const json& created = member("created_at_ms");
  const json& attempts = member("attempts");
  const json& journalId = member("journal_id");
  if (!requestId.is_string() || !body.is_object() || !created.is_number_integer() ||
      !attempts.is_number_integer() || !journalId.is_string())
    refuse();
  // is_number_integer() is also true for unsigned values, and one above INT64_MAX would turn
  // negative when read as int64.
  if (created.is_number_unsigned() && created.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    refuse();
  const std::int64_t count = attempts.get<std::int64_t>();
  // The range is checked before narrowing to int; otherwise 4294967297 would typically become 1
  // and pass.
  if (count < 0 || count > kMaxJobSubmissionAttempts) refuse();
  // Time and journal id are passed on explicitly, since create() would fill in new ones if they
  // were left out.
  PendingJobSubmission out =
      create(body, requestId.get<std::string>(), std::string(expectedUserId), static_cast<int>(count),
             created.get<std::int64_t>(), journalId.get<std::string>());
  const json& hash = member("body_hash");
  // The hash is computed again from the body just canonicalised, so a different member order in
  // the stored text does no harm, while a changed value is refused.
  if (!hash.is_string() || hash.get<std::string>() != out.bodyHash()) refuse();
  return out;
}

// A record built again from the same draft gets its own time and journal id, so these must not
// decide whether it is the same request.
bool PendingJobSubmission::sameRequest(const PendingJobSubmission& other) const {
  return userId_ == other.userId_ && requestId_ == other.requestId_ && canonicalBody_ == other.canonicalBody_;
}

PendingJobSubmission PendingJobSubmission::withAttempts(int attempts) const {
  if (attempts < 0 || attempts > kMaxJobSubmissionAttempts) refuse();
  PendingJobSubmission copy = *this;
  copy.attempts_ = attempts;
  return copy;
}

std::string jobSubmissionAccountKey(std::string_view userId) {
  if (!isUserId(userId)) refuse();
  // Gives a key of 64 hex characters whatever the length of the id.
  return utils::sha256Hex(userId);
}

EnvironmentJobSubmissionStorage::EnvironmentJobSubmissionStorage(
    std::shared_ptr<TransactionalRecordStorage> inner, std::string environmentKey)
    : inner_(std::move(inner)), environmentKey_(std::move(environmentKey)) {}

engine::Task<void> EnvironmentJobSubmissionStorage::runTransaction(std::string account,
                                                                   RecordTransactionBody body) {
  engine::Task<void> committed = inner_->transaction(environmentKey_ + ":" + account, std::move(body));
  co_await std::move(committed);
}

// Two layers: the record file inside, and around it the wrapper that puts the environment in front
// of each account key, so one file can hold records of several environments.
std::shared_ptr<TransactionalRecordStorage> createJobSubmissionStorage(std::string_view apiBaseUrl) {
  return std::make_shared<EnvironmentJobSubmissionStorage>(
      std::shared_ptr<TransactionalRecordStorage>(createRecordStorage(kJobSubmissionStoreName)),
      journalEnvironmentKey(apiBaseUrl));
}

JobSubmissionStore::JobSubmissionStore(std::shared_ptr<TransactionalRecordStorage> storage)
    : storage_(std::move(storage)) {}

engine::Task<std::optional<PendingJobSubmission>> JobSubmissionStore::read(std::string userId) {
  const std::string key = jobSubmissionAccountKey(userId);
  engine::Task<std::optional<PendingJobSubmission>> reading =
      storage_->transaction(key,
                            [userId](const std::optional<std::string>& current,
                                     RecordWrite&) -> std::optional<PendingJobSubmission> {
                              // An undecodable record throws here and is not reported as absent,
                              // which would let a new request be prepared.
                              if (!current) return std::nullopt;
                              return PendingJobSubmission::decode(*current, userId);
                            });
  co_return co_await std::move(reading);
}

// Calling it again for the same request is harmless. The stored entry returned then must be the
// one passed to start(): a rebuilt record carries another journal id, and start() would answer it
// with PendingJobSubmissionExists.
engine::Task<std::optional<PendingJobSubmission>> JobSubmissionStore::prepare(PendingJobSubmission record) {
  const std::string key = jobSubmissionAccountKey(record.userId());
  engine::Task<std::optional<PendingJobSubmission>> preparing = storage_->transaction(
      key,
      [record](const std::optional<std::string>& current,
               RecordWrite& write) -> std::optional<PendingJobSubmission> {
        if (!current) {
          write(record.encode());
          return std::nullopt;
        }
        PendingJobSubmission stored = PendingJobSubmission::decode(*current, record.userId());
        if (!stored.sameRequest(record)) throw PendingJobSubmissionExists(std::move(stored));
        return stored;
      });
  co_return co_await std::move(preparing);
}

engine::Task<PendingJobSubmission> JobSubmissionStore::start(PendingJobSubmission record) {
  const std::string key = jobSubmissionAccountKey(record.userId());
  engine::Task<PendingJobSubmission> starting =
      storage_->transaction(key, [record](const std::optional<std::string>& current, RecordWrite& write) {
        // An attempt without a journaled entry would leave nothing to recover from, so it is
        // refused rather than written anew.
        if (!current) refuse();
        PendingJobSubmission stored = PendingJobSubmission::decode(*current, record.userId());
        // If the entry was discarded and the same request prepared again, the journal id differs,
        // and a holder of the old entry cannot add attempts to the new one.
        if (!stored.sameRequest(record) || stored.journalId() != record.journalId())
          throw PendingJobSubmissionExists(std::move(stored));
        // Counts from the stored entry, not the given one: stored 3 and given 1 yields 4. At 32,
        // withAttempts(33) throws before the write, so the entry stays as it was.
        PendingJobSubmission next = stored.withAttempts(stored.attempts() + 1);
        write(next.encode());
        return next;
      });
  co_return co_await std::move(starting);
}

engine::Task<bool> JobSubmissionStore::reject(PendingJobSubmission record) {
  // After a second attempt, a refusal no longer shows what became of the first, which may have
  // created a job, so the entry has to stay.
  if (record.attempts() != 1) co_return false;
  const std::string key = jobSubmissionAccountKey(record.userId());
  engine::Task<bool> rejecting =
      storage_->transaction(key, [record](const std::optional<std::string>& current, RecordWrite& write) {
        if (!current) return true;
        const PendingJobSubmission stored = PendingJobSubmission::decode(*current, record.userId());
        // The stored count is checked as well, because another attempt may have started since:
        // given 1 but stored 2 returns false and keeps the entry.
        if (!stored.sameRequest(record) || stored.journalId() != record.journalId() || stored.attempts() != 1)
          return false;
        write(std::nullopt);
        return true;
      });
  co_return co_await std::move(rejecting);
}

engine::Task<void> JobSubmissionStore::clear(PendingJobSubmission record) {
  const std::string key = jobSubmissionAccountKey(record.userId());
  engine::Task<void> clearing =
      storage_->transaction(key, [record](const std::optional<std::string>& current, RecordWrite& write) {
        if (!current) return;
        PendingJobSubmission stored = PendingJobSubmission::decode(*current, record.userId());
        // Attempts and journal id are not compared, since a verified answer settles the request
        // whichever attempt brought it.
        if (!stored.sameRequest(record)) throw PendingJobSubmissionExists(std::move(stored));
        write(std::nullopt);
      });
  co_await std::move(clearing);
}

engine::Task<void> JobSubmissionStore::discard(std::string userId) {
  const std::string key = jobSubmissionAccountKey(userId);
  // The current text is ignored and not decoded, which is what lets an unreadable record be
  // removed; the other operations would throw on it.
  engine::Task<void> clearing = storage_->transaction(
      key, [](const std::optional<std::string>&, RecordWrite& write) { write(std::nullopt); });
  co_await std::move(clearing);
}

const engine::Provider<std::shared_ptr<JobSubmissionStore>> jobSubmissionStoreProvider{
    "jobSubmissionStore", [](engine::Ref&) {
      return std::make_shared<JobSubmissionStore>(createJobSubmissionStorage(Env::serviceApiBaseUrl()));
    }};

}  // namespace velmora::jobs
