#pragma once

// ContactsCacheStore: where the contacts cache keeps what it knows between runs.
//
// The server contacts, the time of their last merge, the service's last-updated time and the contacts
// version are one record of a record store file of their own (kFileName), under a key made from the API base
// URL and the signed-in user id (journalKey), so that another account on this desktop, or the same account on
// another service, never reads them. The record is a JSON object with the members kServerCacheKey (the list
// in CachedContact's stored form), kServerLastSyncKey (milliseconds since the epoch), kServerLastUpdatedKey
// (ISO 8601 text) and kVersionKey. A cache is all it is: a damaged file is set aside by the record store
// and the next write starts a new one, and an unreadable record is replaced by the next write; the service
// still has everything.
//
// The device contacts are read from the preferences store (kDeviceCacheKey, kDeviceLastSyncKey); this
// desktop has no address book, so nothing writes them.
//
// Reading, decoding, merging a change into the stored record and encoding all run on the record store's
// worker, in the order the calls were made; the main loop only waits for the answer. A write changes only
// the members it carries.
//
//   ContactsCacheStore store(storage, journal_fields::journalKey(api.baseUrl(), userId));
//   std::optional<StoredServerContacts> stored = co_await store.load();
//   co_await store.write({.contacts = list, .lastSync = now});

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/contacts/cached_contact.h"
#include "clientcore/core/storage/transactional_record_storage.h"
#include "clientcore/core/utils/utc_instant.h"
#include "engine/async/task.h"
#include "engine/platform/preferences.h"

namespace velmora {

using CachedContactList = std::vector<CachedContact>;

struct StoredDeviceContacts {
  std::shared_ptr<const CachedContactList> contacts;
  std::optional<utils::UtcInstant> lastSync;
};

struct StoredServerContacts {
  std::shared_ptr<const CachedContactList> contacts;
  std::optional<utils::UtcInstant> lastSync;
  std::optional<utils::UtcInstant> lastUpdated;
  std::int64_t version = 0;
};

// The members one write changes; an empty member stays as stored.
struct ServerContactsWrite {
  std::shared_ptr<const CachedContactList> contacts = nullptr;
  std::optional<utils::UtcInstant> lastSync = std::nullopt;
  std::optional<utils::UtcInstant> lastUpdated = std::nullopt;
  std::optional<std::int64_t> version = std::nullopt;
};

class ContactsCacheStore {
 public:
  static constexpr const char* kFileName = "contacts_cache.db";
  static constexpr const char* kServerCacheKey = "contacts_server_cache_v1";
  static constexpr const char* kServerLastSyncKey = "contacts_server_last_sync";
  static constexpr const char* kServerLastUpdatedKey = "contacts_server_last_updated";
  static constexpr const char* kVersionKey = "contacts_version";
  static constexpr const char* kDeviceCacheKey = "contacts_cache_v2";
  static constexpr const char* kDeviceLastSyncKey = "contacts_cache_last_sync";

  // The record store the cache uses: kFileName in the application-support folder (or `directory`), whose
  // damaged files are set aside rather than kept.
  static std::shared_ptr<TransactionalRecordStorage> openStorage(
      std::optional<std::string> directory = std::nullopt);

  // The stored device contacts; nothing when none are stored. FormatError when they cannot be read.
  static std::optional<StoredDeviceContacts> loadDeviceContacts(
      const engine::platform::Preferences& preferences);

  ContactsCacheStore(std::shared_ptr<TransactionalRecordStorage> storage, std::string account);

  // The stored server contacts; nothing when no list is stored (a stored version alone is not read then).
  // FormatError when the record cannot be read, RecordStorageException when the store fails.
  engine::Task<std::optional<StoredServerContacts>> load();
  // Merges the members into the stored record (a record that cannot be read is replaced). Fails with
  // RecordStorageException; nothing changed then.
  engine::Task<void> write(ServerContactsWrite change);

 private:
  std::shared_ptr<TransactionalRecordStorage> storage_;
  std::string account_;
};

}  // namespace velmora
