/*
 * Keeps the state that lookups read in step with two slower sources, the account's stored record
 * and the service. Load and merges build a list apart, wait for the store, then install it with
 * one setState, so readers see the old list or the new one and nothing between. Single-contact
 * changes go through edit(), which alters the state at once and also queues the change in
 * heldEdits_ while a list is on its way. withHeldEdits() replays that queue on the arriving list.
 * The turn queues loading_ and merges_ fix the order: load first, then one merge at a time.
 */
#include "clientcore/core/contacts/contacts_cache_service.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/wire_timestamp.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/default_formatting_locale.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/numbers/journaled_request_fields.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/wall_clock_provider.h"
#include "clientcore/core/storage/record_storage_exception.h"
#include "clientcore/core/utils/text_trim.h"
#include "engine/async/errors.h"
#include "engine/async/run_owned.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/json/json_number.h"

namespace velmora {

namespace {

using ContactList = ContactsCacheState::ContactList;
constexpr const char* kLogName = ContactsCacheService::kLogName;

void log(const std::string& message) { devLog(message, kLogName); }

// The unqualified class name of a failure ("FormatError"), which the load's log lines name.
std::string errorTypeName(const std::exception& error) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
  // __cxa_demangle returns a malloc'ed buffer that the caller must free, so its text is copied
  // first; free(nullptr) does nothing. "velmora::ContactPagingError" ends up as
  // "ContactPagingError".
  std::string name = status == 0 && demangled ? demangled : typeid(error).name();
  std::free(demangled);
  const std::size_t colons = name.rfind("::");
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

std::shared_ptr<TransactionalRecordStorage> storageOf(engine::Ref& ref) {
  try {
    return ref.read(contactsCacheStorageProvider);
  } catch (const std::exception& error) {
    devWarn("Contacts cache without a record store", kLogName, nullptr, std::string(error.what()));
    return nullptr;
  }
}

}  // namespace

// The parameter ref is moved into the base first, so the preferences are read through this->ref().
// The load is spawned from the body because it uses preferences_, loading_ and heldEdits_, which
// must all exist by then.
ContactsCacheService::ContactsCacheService(engine::Ref ref)
    : Notifier(std::move(ref), ContactsCacheState{}),
      preferences_(preferencesOrNone(this->ref(), "Contacts cache", kLogName)) {
  // Runs up to its first wait right here: the device part is in the state before anyone reads it.
  engine::spawn(load(), alive(), "contacts cache load");
}

engine::Task<void> ContactsCacheService::cacheLoaded() {
  // The load holds this turn from construction to its end.
  AsyncTurnQueue::Turn turn = co_await loading_.acquire();
}

engine::Task<void> ContactsCacheService::load() {
  // The turn lives until load() returns and so covers the server part too. Given back after the
  // device part, it would let a merge finish first, and the older stored list would then replace
  // the merged one.
  AsyncTurnQueue::Turn turn = co_await loading_.acquire();
  bool deviceRead = true;
  try {
    const std::optional<StoredDeviceContacts> device =
        preferences_ ? ContactsCacheStore::loadDeviceContacts(*preferences_) : std::nullopt;
    if (!device) {
      setState(state().copyWith({.isLoaded = true}));
      log("No contacts cache found");
    } else {
      setState(ContactsCacheState::withDeviceContacts(device->contacts, device->lastSync));
      log("Loaded " + std::to_string(state().contacts().size()) + " contacts from cache");
    }
  } catch (const std::exception& error) {
    devLog("Error loading contacts cache: " + errorTypeName(error), kLogName, {.error = error.what()});
    setState(state().copyWith({.isLoaded = true}));
    deviceRead = false;
  }
  // After a failed device part the stored server contacts are not read; later merges are still stored.
  co_await loadServerPart(deviceRead);
}

engine::Task<void> ContactsCacheService::loadServerPart(bool readStored) {
  // Collecting starts before the first wait; changes made while the user id or the record is read
  // would otherwise vanish when the stored list is installed.
  heldEdits_.emplace();
  std::optional<StoredServerContacts> stored;
  try {
    const std::shared_ptr<AuthTokens> tokens = ref().read(authTokensProvider);
    const std::optional<std::string> userId = co_await tokens->getUserId();
    const std::shared_ptr<TransactionalRecordStorage> storage = storageOf(ref());
    // An empty user id counts as none, because the record's key is made from it. store_ then stays
    // empty and persist() does nothing.
    if (!userId || userId->empty() || !storage) {
      log("No account to keep server contacts for; they stay in memory");
    } else {
      const std::string baseUrl = ref().read(apiClientProvider)->baseUrl();
      // Set before the read, so that a failed read still leaves later merges a store to write to.
      // The key joins base URL and user id, which keeps the records of two accounts apart.
      store_.emplace(storage, journal_fields::journalKey(baseUrl, *userId));
      if (readStored) {
        engine::Task<std::optional<StoredServerContacts>> read = store_->load();
        stored = co_await std::move(read);
      }
    }
  } catch (const engine::CancelledError&) {
    // Caught by type below: the failure's type names the log line and tells a damaged file apart. A
    // cancellation is a std::exception too, and it goes on up.
    throw;
  } catch (const std::exception& error) {
    devLog("Error loading server contacts cache: " + errorTypeName(error), kLogName, {.error = error.what()});
    const auto* storeFailure = dynamic_cast<const RecordStorageException*>(&error);
    if (storeFailure && storeFailure->kind() == RecordStorageException::Kind::corrupt) {
      devWarn("The contacts cache file was damaged and has been set aside; the contacts are downloaded again",
              kLogName);
    }
  }
  // With null, withHeldEdits stores the state's own list if changes came in meanwhile, and in
  // either case ends the collecting begun above.
  if (!stored) {
    (void)withHeldEdits(nullptr);
    co_return;
  }
  // Read after the waits, since the version may have grown during them, and the higher one wins:
  // stored 12 and held 15 gives 15 and a write of 15; stored 12 and held 0 gives 12 and no write.
  const std::int64_t heldVersion = state().contactsVersion();
  std::shared_ptr<const ContactList> list = withHeldEdits(stored->contacts);
  ContactsCacheState::Changes changes{.serverContacts = list,
                                      .serverLastSync = stored->lastSync,
                                      .serverLastUpdated = stored->lastUpdated,
                                      .contactsVersion = std::max(stored->version, heldVersion)};
  setState(state().copyWith(std::move(changes)));
  // A newer version taken while the record was read was not stored then.
  if (heldVersion > stored->version) persist({.version = heldVersion});
  log("Loaded " + std::to_string(list->size()) +
      " server contacts from cache (version: " + std::to_string(state().contactsVersion()) + ")");
}

engine::Task<void> ContactsCacheService::syncContacts() {
  log("Contacts not supported on this platform - skipping sync");
  setState(state().copyWith({.isLoaded = true}));
  co_return;
}

ContactLookupResult ContactsCacheService::lookupByPhone(std::string_view phone) const {
  if (phone.empty()) {
    // Rows of unknown callers ask again and again: the catalog is read once per formatting locale.
    const std::string& locale = i18n::defaultFormattingLocale();
    if (!unknownName_ || unknownName_->first != locale)
      unknownName_.emplace(locale, i18n::currentAppLocalizations()->commonUnknown());
    return resolveWithoutContacts(phone, unknownName_->second);
  }
  const std::optional<std::string> key = contactPhoneKey(phone);
  if (!key) return {.displayName = std::string(phone), .phone = std::string(phone)};
  // The index is searched by phone key and not by the text as given, so two spellings that share a
  // key find the same contact.
  const auto found = state().phoneToContact().find(*key);
  if (found == state().phoneToContact().end()) return resolveWithoutContacts(phone, {});
  const CachedContact& contact = found->second;
  const std::vector<std::string>& shown = contact.originalPhoneNumbers();
  return {.displayName = contact.displayName(),
          .phone = shown.empty() ? std::string(phone) : shown.front(),
          .contactId = contact.id(),
          .unknown = false};
}

std::vector<CachedContact> ContactsCacheService::searchByNameOrPhone(std::string_view query) const {
  std::vector<CachedContact> found;
  if (query.empty()) return found;
  const std::string name = utils::trimmedCopy(contactLowerCase(query));
  const std::string digits = contactDigits(query);
  // Maps a contact's id to its index in found. Both passes share it, so an id takes one place in
  // the result.
  std::unordered_map<std::string, std::size_t> position;
  const ContactList* candidates[] = {&state().contacts(), &state().serverContacts()};

  for (const ContactList* list : candidates) {
    for (const CachedContact& contact : *list) {
      // This leaves only the inner loop; the server list is still entered, but the same test ends
      // it at once when the result is full.
      if (found.size() >= kSearchLimit) break;
      if (contactLowerCase(contact.displayName()).find(name) == std::string::npos) continue;
      const auto [at, added] = position.try_emplace(contact.id(), found.size());
      if (added) {
        found.push_back(contact);
      } else {
        // An id matched in both lists keeps the device contact's place but shows the server's
        // entry.
        found[at->second] = contact;
      }
    }
  }
  // One or two digits would match far too many numbers: "41" stops here, "415" goes on.
  if (digits.size() < 3) return found;
  for (const ContactList* list : candidates) {
    for (const CachedContact& contact : *list) {
      if (found.size() >= kSearchLimit) return found;
      if (position.contains(contact.id())) continue;
      for (const std::string& number : contact.phoneNumbers()) {
        if (number.find(digits) == std::string::npos) continue;
        position.emplace(contact.id(), found.size());
        found.push_back(contact);
        // Without this, a contact with two matching numbers would be listed twice.
        break;
      }
    }
  }
  return found;
}

engine::Task<void> ContactsCacheService::mergeServerContacts(std::vector<ServerContact> contacts,
                                                             std::optional<Time> lastUpdated) {
  // The load must be over first, because it ends by installing the stored list, which would
  // overwrite this merge.
  co_await cacheLoaded();
  AsyncTurnQueue::Turn turn = co_await merges_.acquire();
  log("Merging " + std::to_string(contacts.size()) + " server contacts");
  // A fresh list, because the state and a queued write may share the current one, which must not
  // change under them.
  auto list = std::make_shared<ContactList>();
  list->reserve(contacts.size());
  for (const ServerContact& contact : contacts) list->push_back(CachedContact::fromServerContact(contact));
  co_await storeAndInstall(std::move(list), lastUpdated);
  log("Server contacts merged: " + std::to_string(state().serverContacts().size()) + " contacts, " +
      std::to_string(state().emailToContact().size()) + " emails indexed");
}

engine::Task<void> ContactsCacheService::mergeUpdatedContacts(std::vector<ServerContact> contacts,
                                                              std::optional<Time> lastUpdated) {
  co_await cacheLoaded();
  AsyncTurnQueue::Turn turn = co_await merges_.acquire();
  if (contacts.empty()) {
    if (lastUpdated) {
      // The merge turn is already held here. The public setServerLastUpdated would queue for the
      // same turn and wait for this merge, which would be waiting for it.
      engine::Task<void> stored = setServerLastUpdatedInTurn(*lastUpdated);
      co_await std::move(stored);
    }
    co_return;
  }
  log("Incremental merge: " + std::to_string(contacts.size()) + " updated contacts");
  // The current contacts by id in list order; a removed id leaves an empty slot, and coming back it goes
  // last.
  std::vector<std::optional<CachedContact>> slots;
  std::unordered_map<std::string, std::size_t> position;
  // Puts a contact into its id's slot or into a new last one. Repeated ids in the current list
  // fold together: A, B, A2, where A and A2 share an id, become A2, B.
  const auto store = [&](CachedContact contact) {
    const auto [at, added] = position.try_emplace(contact.id(), slots.size());
    if (added) {
      slots.emplace_back(std::move(contact));
    } else {
      slots[at->second] = std::move(contact);
    }
  };
  for (const CachedContact& contact : state().serverContacts()) store(contact);
  // With A, B, C held and an answer that changes B, deletes A and adds D, the slots end as empty,
  // B, C, D, and the new list is B, C, D with the changed B.
  for (const ServerContact& contact : contacts) {
    if (contact.deletedAt()) {
      // A deletion of an id that is not held is passed over. The position must go with the slot,
      // or a later entry for the id would refill the old place.
      if (const auto at = position.find(contact.id()); at != position.end()) {
        slots[at->second].reset();
        position.erase(at);
      }
      continue;
    }
    store(CachedContact::fromServerContact(contact));
  }
  auto list = std::make_shared<ContactList>();
  for (std::optional<CachedContact>& slot : slots) {
    if (slot) list->push_back(std::move(*slot));
  }
  co_await storeAndInstall(std::move(list), lastUpdated);
  log("Incremental merge complete: " + std::to_string(state().serverContacts().size()) + " total contacts");
}

ContactsCacheService::EditHold ContactsCacheService::holdEdits() {
  // Holds may overlap, hence the count. Changes already being collected may belong to the load, a
  // merge or an earlier hold, so an existing queue is not emptied.
  ++editHolds_;
  if (!heldEdits_) heldEdits_.emplace();
  return EditHold(this, taskLifetime());
}

ContactsCacheService::EditHold::~EditHold() {
  // cache_ is null in a default-made or moved-from hold, and an expired lifetime means the cache
  // is gone; both are tested before the pointer is used.
  if (!cache_ || alive_.expired()) return;
  // The count drops before the queue is looked at; while another hold is open, the changes stay
  // queued for it.
  if (--cache_->editHolds_ > 0 || !cache_->heldEdits_) return;
  // No merge took the held changes: the list as it stands is stored.
  (void)cache_->withHeldEdits(nullptr);
}

engine::Task<void> ContactsCacheService::storeAndInstall(std::shared_ptr<const ContactList> list,
                                                         std::optional<Time> lastUpdated) {
  // The changes held by a sync since before its download are replayed on this list too.
  if (!heldEdits_) heldEdits_.emplace();
  // Read once, so that the record and the state carry the same merge time.
  const Time mergedAt = now();
  if (store_) {
    ServerContactsWrite change{.contacts = list, .lastSync = mergedAt, .lastUpdated = lastUpdated};
    // settle turns a failed write into a value, so the held changes can be stored before the error
    // goes on to the caller. The state still has its old list then, with those changes in it.
    const engine::JobOutcome<void> written = co_await engine::settle(store_->write(std::move(change)));
    if (written.failed()) {
      (void)withHeldEdits(nullptr);
      std::rethrow_exception(written.error());
    }
  }
  // Replayed after the write, so that changes made while it ran are included; if there are some, a
  // second write with the completed list is queued.
  list = withHeldEdits(std::move(list));
  // withHeldEdits has ended the collecting. An open hold needs it to go on, with an empty queue,
  // because the earlier changes are already in the list installed below.
  if (editHolds_ > 0) heldEdits_.emplace();
  setState(state().copyWith(
      {.serverContacts = std::move(list), .serverLastSync = mergedAt, .serverLastUpdated = lastUpdated}));
}

std::shared_ptr<const ContactList> ContactsCacheService::withHeldEdits(
    std::shared_ptr<const ContactList> list) {
  // Emptied before anything is stored, so each change is replayed once and later edits write their
  // own list again.
  std::vector<Edit> edits = heldEdits_ ? std::move(*heldEdits_) : std::vector<Edit>{};
  heldEdits_.reset();
  if (edits.empty()) return list;
  if (!list) {
    // Nothing is installed: the state already holds the edits, whose list was not stored yet.
    persist({.contacts = state().sharedServerContacts()});
    return list;
  }
  ContactList replayed = *list;
  // The order of the changes counts: an add and then a remove of one id leaves no such contact,
  // the reverse leaves one.
  for (const Edit& edit : edits) replayed = applied(replayed, edit);
  auto result = std::make_shared<const ContactList>(std::move(replayed));
  persist({.contacts = result});
  return result;
}

// Builds a changed copy and leaves the input alone. An add or update must carry a contact, which
// is dereferenced here; a remove needs only the id.
ContactList ContactsCacheService::applied(const ContactList& list, const Edit& edit) {
  ContactList next;
  next.reserve(list.size() + 1);
  for (const CachedContact& contact : list) {
    if (edit.kind == Edit::Kind::remove && contact.id() == edit.id) continue;
    if (edit.kind == Edit::Kind::update && contact.id() == edit.id) {
      next.push_back(*edit.contact);
      continue;
    }
    next.push_back(contact);
  }
  if (edit.kind == Edit::Kind::add) next.push_back(*edit.contact);
  return next;
}

void ContactsCacheService::addServerContact(const ServerContact& contact,
                                            std::optional<std::int64_t> version) {
  edit({.kind = Edit::Kind::add, .contact = CachedContact::fromServerContact(contact), .id = contact.id()},
       version);
}

void ContactsCacheService::updateServerContact(const ServerContact& contact,
                                               std::optional<std::int64_t> version) {
  edit({.kind = Edit::Kind::update, .contact = CachedContact::fromServerContact(contact), .id = contact.id()},
       version);
}

namespace {

// The contacts version of a change's answer: absent or null is none, another type does not read.
std::optional<std::int64_t> contactsVersionOf(const nlohmann::json& body) {
  if (!body.is_object() || !body.contains("version") || body["version"].is_null()) return std::nullopt;
  // Only a JSON integer passes: 7 is taken, while 7.0 or "7" throws before the cache is touched.
  if (!body["version"].is_number_integer()) throw FormatError("Invalid contacts version");
  return engine::saturatedInteger<std::int64_t>(body["version"]);
}

}  // namespace

engine::Task<ServerContact> ContactsCacheService::saveContact(std::optional<std::string> contactId,
                                                              ContactForm form) {
  return engine::runOwned(alive(), saved(std::move(contactId), std::move(form)), "save contact");
}

engine::Task<void> ContactsCacheService::deleteContact(std::string contactId) {
  return engine::runOwned(alive(), deleted(std::move(contactId)), "delete contact");
}

engine::Task<ServerContact> ContactsCacheService::saved(std::optional<std::string> contactId,
                                                        ContactForm form) {
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  engine::Task<nlohmann::json> request =
      contactId ? api->updateContact(*contactId, form.email, form.firstName, form.lastName, form.phone)
                : api->createContact(form.email, form.firstName, form.lastName, form.phone);
  const nlohmann::json body = co_await std::move(request);
  // Version and contact are both read before the cache is changed, so an answer that fails to
  // parse leaves the list and the version as they were.
  const std::optional<std::int64_t> version = contactsVersionOf(body);
  ServerContact contact = ServerContact::fromJson(body);
  if (contactId) {
    updateServerContact(contact, version);
  } else {
    addServerContact(contact, version);
  }
  co_return contact;
}

engine::Task<void> ContactsCacheService::deleted(std::string contactId) {
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  engine::Task<nlohmann::json> request = api->deleteContact(contactId);
  const nlohmann::json body = co_await std::move(request);
  // An answer without a version still drops the contact; the held version then stays.
  removeServerContact(contactId, contactsVersionOf(body));
}

void ContactsCacheService::removeServerContact(const std::string& contactId,
                                               std::optional<std::int64_t> version) {
  edit({.kind = Edit::Kind::remove, .contact = std::nullopt, .id = contactId}, version);
}

void ContactsCacheService::edit(Edit change, std::optional<std::int64_t> version) {
  // A service answer can arrive after this cache was replaced, when there is no state left to
  // change.
  if (!mounted()) return;
  const ContactList& current = state().serverContacts();
  // An update or remove of an id that is not held leaves the list alone, so no new list is built
  // or written for it.
  const bool touches = change.kind == Edit::Kind::add ||
                       std::any_of(current.begin(), current.end(),
                                   [&](const CachedContact& contact) { return contact.id() == change.id; });
  // Strictly above: with 7 held, 8 is taken, while 7 or 5 is only logged. The contact change goes
  // ahead either way.
  const bool newer = version && *version > state().contactsVersion();
  if (version && !newer) {
    log("Kept contacts version " + std::to_string(state().contactsVersion()) + " over " +
        std::to_string(*version));
  }
  ContactsCacheState::Changes changes;
  ServerContactsWrite write;
  if (touches) {
    auto list = std::make_shared<const ContactList>(applied(current, change));
    changes.serverContacts = list;
    // While changes are held, this list is not written, because another may be about to replace
    // it; withHeldEdits stores the outcome.
    if (!heldEdits_) write.contacts = std::move(list);
  }
  // While a merge or the load waits for the store, the change is applied again to the list that one
  // installs (it may hold the contact even when the current list does not), and stored with it.
  if (heldEdits_) heldEdits_->push_back(std::move(change));
  // The version is written even while changes are held, as the replay stores contacts only.
  if (newer) {
    changes.contactsVersion = *version;
    write.version = *version;
  }
  setState(state().copyWith(std::move(changes)));
  if (write.contacts || write.version) persist(std::move(write));
}

void ContactsCacheService::setVersion(std::int64_t version) {
  if (!mounted()) return;
  if (version <= state().contactsVersion()) {
    // An equal version passes silently; only a lower one is logged.
    if (version < state().contactsVersion()) {
      log("Kept contacts version " + std::to_string(state().contactsVersion()) + " over " +
          std::to_string(version));
    }
    return;
  }
  setState(state().copyWith({.contactsVersion = version}));
  persist({.version = version});
}

engine::Task<void> ContactsCacheService::setServerLastUpdated(Time lastUpdated) {
  // Waiting for the load and the merge turn keeps work that started earlier from installing its
  // own time over this one.
  co_await cacheLoaded();
  AsyncTurnQueue::Turn turn = co_await merges_.acquire();
  engine::Task<void> stored = setServerLastUpdatedInTurn(lastUpdated);
  co_await std::move(stored);
}

engine::Task<void> ContactsCacheService::setServerLastUpdatedInTurn(Time lastUpdated) {
  // The store comes first: a failed write throws out of the await and the state keeps its old
  // time, so needsServerSync still finds the service ahead.
  if (store_) {
    engine::Task<void> written = store_->write({.lastUpdated = lastUpdated});
    co_await std::move(written);
  }
  setState(state().copyWith({.serverLastUpdated = lastUpdated}));
  log("Server last updated: " + wireTimestamp(lastUpdated));
}

bool ContactsCacheService::isVersionBehind(std::int64_t serverVersion) const {
  return state().contactsVersion() < serverVersion;
}

bool ContactsCacheService::needsServerSync(std::optional<Time> serviceLastUpdated) const {
  if (!serviceLastUpdated) return false;
  if (!state().serverLastUpdated()) return true;
  // Equal times need no sync: with 10:00 held, 10:00 gives false and 10:01 gives true.
  return *serviceLastUpdated > *state().serverLastUpdated();
}

void ContactsCacheService::persist(ServerContactsWrite change) {
  if (!store_) return;
  // The store outlives this service's chains: a write already queued still reaches the file.
  engine::spawn(
      [](ContactsCacheStore store, ServerContactsWrite write) -> engine::Task<void> {
        // The lambda object is gone after the spawning statement while its coroutine may still
        // wait, so it captures nothing; store and write are parameters, which live in the
        // coroutine's frame.
        const engine::JobOutcome<void> written = co_await engine::settle(store.write(std::move(write)));
        if (written.failed()) {
          devWarn("Failed to save the contacts cache", kLogName, nullptr,
                  engine::describeException(written.error()));
        }
      }(*store_, std::move(change)),
      alive(), "contacts cache write");
}

ContactsCacheService::Time ContactsCacheService::now() { return ref().read(wallClockProvider)(); }

ContactNameResolver contactsCacheNameResolver(engine::ProviderContainer& container) {
  // The container is captured by reference and must outlive the resolver. The service is looked up
  // in each call and not kept, since another account's sign-in puts a new one behind the provider.
  return [&container](std::string_view number) {
    return container.read(contactsCacheProvider.notifier()).lookupByPhone(number);
  };
}

}  // namespace velmora
