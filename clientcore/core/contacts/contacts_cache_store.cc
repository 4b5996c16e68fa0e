/*
 * Keeps the server contacts as one JSON text per account and turns that text into typed values and
 * back. A load decodes inside a storage transaction and brings any format failure back as text,
 * which is thrown only after the await. A write decodes the current text, lays the given members
 * over it and stores the result, all within one transaction. Device contacts take a separate,
 * synchronous path from the preferences.
 */
#include "clientcore/core/contacts/contacts_cache_store.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <utility>

#include "clientcore/core/api/wire_timestamp.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "engine/json/bounded_parse.h"
#include "engine/json/json_number.h"

namespace velmora {

namespace {

// A record holds flat objects with lists of texts: four levels.
constexpr int kMaxStoredDepth = 8;

std::optional<utils::UtcInstant> fromMilliseconds(std::optional<std::int64_t> ms) {
  if (!ms) return std::nullopt;
  return utils::UtcInstant(std::chrono::milliseconds(*ms));
}

// Rounds towards the past on both sides of the epoch: 1.7 ms after it gives 1, 1.7 ms before it
// gives -2.
std::int64_t toMilliseconds(utils::UtcInstant instant) {
  return std::chrono::floor<std::chrono::milliseconds>(instant.time_since_epoch()).count();
}

// A member of another type counts as absent, so a stored 5.0 or "5" gives nothing, not 5.
std::optional<std::int64_t> integerMember(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  return engine::saturatedInteger<std::int64_t>(*found);
}

// All or nothing: an element that throws abandons the whole list, so no caller sees a partial one.
std::shared_ptr<const CachedContactList> decodeList(const nlohmann::json& list) {
  if (!list.is_array()) throw FormatError("Stored contacts are not a list");
  auto contacts = std::make_shared<CachedContactList>();
  contacts->reserve(list.size());
  for (const nlohmann::json& element : list) contacts->push_back(CachedContact::fromJson(element));
  return contacts;
}

nlohmann::json encodeList(const CachedContactList& contacts) {
  nlohmann::json list = nlohmann::json::array();
  for (const CachedContact& contact : contacts) list.push_back(contact.toJson());
  return list;
}

// The stored record as an object; nothing when it is absent or cannot be read.
std::optional<nlohmann::json> storedObject(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  engine::BoundedJson<> read = engine::parseJsonWithin(*text, kMaxStoredDepth);
  // Valid JSON of another shape, such as [] or 3, is treated like text that does not parse.
  if (read.outcome != engine::JsonParseOutcome::parsed || !read.value.is_object()) return std::nullopt;
  return std::move(read.value);
}

// What a load found, handed from the store's worker to the main loop.
struct LoadOutcome {
  // At most one of the two is set; both empty means that there was nothing to load, which is no
  // error.
  std::optional<StoredServerContacts> stored;
  std::optional<std::string> unreadable;
};

LoadOutcome decodeRecord(const std::optional<std::string>& text) {
  if (!text) return {};
  const std::optional<nlohmann::json> record = storedObject(text);
  if (!record) return {.stored = std::nullopt, .unreadable = "Stored server contacts are not a JSON object"};
  const auto list = record->find(ContactsCacheStore::kServerCacheKey);
  // A record may hold a version or times without a list, since a write can carry those alone.
  if (list == record->end()) return {};
  try {
    StoredServerContacts stored;
    stored.contacts = decodeList(*list);
    stored.lastSync = fromMilliseconds(integerMember(*record, ContactsCacheStore::kServerLastSyncKey));
    if (const auto updated = record->find(ContactsCacheStore::kServerLastUpdatedKey);
        updated != record->end() && updated->is_string()) {
      stored.lastUpdated = utils::parseDateTime(updated->get<std::string>());
    }
    // A missing or non-integer version becomes 0, and the list is still returned.
    stored.version = integerMember(*record, ContactsCacheStore::kVersionKey).value_or(0);
    return {.stored = std::move(stored), .unreadable = std::nullopt};
  } catch (const FormatError& error) {
    return {.stored = std::nullopt, .unreadable = error.what()};
  }
}

// Starts from the stored object, so members the change does not carry survive: with a list and
// version 4 stored, a change of version 5 alone keeps the list. Absent or unreadable text starts
// from an empty object.
std::string encodeRecord(const std::optional<std::string>& current, const ServerContactsWrite& change) {
  nlohmann::json record = storedObject(current).value_or(nlohmann::json::object());
  // Tests the pointer, not the size: an empty list is stored as [], and a later load returns an
  // empty list rather than nothing.
  if (change.contacts) record[ContactsCacheStore::kServerCacheKey] = encodeList(*change.contacts);
  if (change.lastSync) record[ContactsCacheStore::kServerLastSyncKey] = toMilliseconds(*change.lastSync);
  if (change.lastUpdated)
    record[ContactsCacheStore::kServerLastUpdatedKey] = wireTimestamp(*change.lastUpdated);
  if (change.version) record[ContactsCacheStore::kVersionKey] = *change.version;
  // The replace handler puts U+FFFD in place of invalid UTF-8; with the default handler, one
  // malformed name would make dump throw and the write fail.
  return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::shared_ptr<TransactionalRecordStorage> ContactsCacheStore::openStorage(
    std::optional<std::string> directory) {
  SQLiteRecordStorage::Options options{
      .directory = std::move(directory),
      .database = {.damagedFile = RecordDatabaseOptions::DamagedFile::setAside}};
  return std::make_shared<SQLiteRecordStorage>(kFileName, std::move(options));
}

// Runs on the caller's thread and throws directly. The stored text is the bare list, not an
// object, and its time is a separate preference, so a list without a time is still returned.
std::optional<StoredDeviceContacts> ContactsCacheStore::loadDeviceContacts(
    const engine::platform::Preferences& preferences) {
  const std::optional<std::string> text = preferences.getString(kDeviceCacheKey);
  if (!text) return std::nullopt;
  engine::BoundedJson<> read = engine::parseJsonWithin(*text, kMaxStoredDepth);
  if (read.outcome != engine::JsonParseOutcome::parsed)
    throw FormatError("Stored device contacts are not JSON");
  return StoredDeviceContacts{.contacts = decodeList(read.value),
                              .lastSync = fromMilliseconds(preferences.getInt(kDeviceLastSyncKey))};
}

ContactsCacheStore::ContactsCacheStore(std::shared_ptr<TransactionalRecordStorage> storage,
                                       std::string account)
    : storage_(std::move(storage)), account_(std::move(account)) {}

engine::Task<std::optional<StoredServerContacts>> ContactsCacheStore::load() {
  // The coroutine's own reference keeps the storage alive while it waits, even if this object is
  // destroyed meanwhile; no member is used after the await.
  std::shared_ptr<TransactionalRecordStorage> storage = storage_;
  // Made before it is awaited: GCC 12 destroys a capturing lambda inside a co_await expression twice.
  engine::Task<LoadOutcome> read = storage->transaction(
      account_,
      [](const std::optional<std::string>& current, RecordWrite&) { return decodeRecord(current); });
  LoadOutcome outcome = co_await std::move(read);
  if (outcome.unreadable) throw FormatError(*outcome.unreadable);
  co_return std::move(outcome.stored);
}

engine::Task<void> ContactsCacheStore::write(ServerContactsWrite change) {
  std::shared_ptr<TransactionalRecordStorage> storage = storage_;
  // A separate statement for the reason given in load(); this lambda does capture, as it must own
  // the change until the worker runs it.
  engine::Task<void> written = storage->transaction(
      account_, [change = std::move(change)](const std::optional<std::string>& current, RecordWrite& write) {
        write(encodeRecord(current, change));
      });
  co_await std::move(written);
}

}  // namespace velmora
