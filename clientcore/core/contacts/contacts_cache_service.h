#pragma once

// ContactsCacheService (contactsCacheProvider): the user's contacts at hand without the network, so that
// every screen can turn a phone number into a name. It holds the device contacts (stored ones only: this
// desktop has no address book, so none are ever added) and the server contacts (the user's contacts kept
// by the service under "/me/contacts"), a phone index over both and an e-mail index over the server
// contacts, and the service's contacts version and last-updated time, by which the contact sync
// (ContactSync) decides when to download again.
//
// Made on the first read of the provider, it starts loading at once: the device part from the preferences
// store (isLoaded is set when it ends, also after a failure), then the server part from the account's record
// in ContactsCacheStore; cacheLoaded() ends once both have. The start-up registers the provider in the reset
// at sign-in (registerContactsResets), so another account gets a service of its own that reads its own
// record. Lookups and searches read the state synchronously and never fail.
//
// Changes: the merges replace or update the server contacts after a download and wait for the store; the
// single-contact operations (after the contact screens' own requests) change the state at once and store
// without waiting. The contacts version only ever grows, in the state and in the store, so no older answer
// can put the cache back. Merges run one after another; a single-contact change that arrives while a merge
// or the load waits for the store is applied to the state at once and again on top of what the merge
// installs, so it is never lost.
//
//   ContactsCacheService& cache = container.read(contactsCacheProvider.notifier());
//   ContactLookupResult caller = cache.lookupByPhone("+1 415 555 0134");
//   widgets::ContactAvatar::Options avatar{.nameOrNumber = number,
//                                          .resolver = contactsCacheNameResolver(container)};

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clientcore/core/contacts/contact_lookup.h"
#include "clientcore/core/contacts/contacts_cache_state.h"
#include "clientcore/core/contacts/contacts_cache_store.h"
#include "clientcore/core/models/contacts/cached_contact.h"
#include "clientcore/core/models/contacts/contact_models.h"
#include "clientcore/core/storage/async_turn_queue.h"
#include "engine/async/task.h"
#include "engine/state/future_provider.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"
#include "engine/state/provider.h"
#include "engine/state/provider_container.h"

namespace velmora {

class ContactsCacheService : public engine::Notifier<ContactsCacheState> {
 public:
  using Time = ContactsCacheState::Time;
  static constexpr const char* kLogName = "ContactsCache";
  // A search returns at most this many contacts.
  static constexpr std::size_t kSearchLimit = 10;

  explicit ContactsCacheService(engine::Ref ref);

  // Ends once the initial load has finished, whether it succeeded or not.
  engine::Task<void> cacheLoaded();
  // The device contact sync: this desktop has no address book, so it only logs and marks the cache loaded.
  engine::Task<void> syncContacts();

  // Empty text: the catalog's "Unknown", marked unknown. A number whose phone key a contact has: that
  // contact's name, its first number as received (the input when it has none) and its id. A number with a
  // key nobody has: its display form as name and number. A number without a key: the text unchanged.
  ContactLookupResult lookupByPhone(std::string_view phone) const;
  // At most kSearchLimit contacts, device contacts before server contacts: first those whose lower-cased
  // name contains the lower-cased, trimmed query, then, for a query of at least three digits, those with a
  // number that contains its digits. An empty query finds nothing.
  std::vector<CachedContact> searchByNameOrPhone(std::string_view query) const;

  // Replaces the server contacts with `contacts` after a complete download; stores the list, the time of
  // this merge and `lastUpdated` (when given), and only then changes the state. A failed write ends it with
  // RecordStorageException and changes nothing.
  engine::Task<void> mergeServerContacts(std::vector<ServerContact> contacts,
                                         std::optional<Time> lastUpdated = std::nullopt);
  // Merges changed contacts by id (new ones at the end, those with a deletion time removed), then stores
  // and changes the state like mergeServerContacts. An empty list only stores a given `lastUpdated`.
  engine::Task<void> mergeUpdatedContacts(std::vector<ServerContact> contacts,
                                          std::optional<Time> lastUpdated = std::nullopt);

  // After the service created, updated or deleted one contact: appends it (an entry with the same id stays
  // too), replaces every entry with its id (none: nothing changes), or drops every entry with the id. The
  // version, when given and newer, is taken too. The store is written without waiting.
  void addServerContact(const ServerContact& contact, std::optional<std::int64_t> version = std::nullopt);
  void updateServerContact(const ServerContact& contact, std::optional<std::int64_t> version = std::nullopt);
  void removeServerContact(const std::string& contactId, std::optional<std::int64_t> version = std::nullopt);

  // One contact's form saved on the service (created without an id, else updated) or one contact deleted
  // there, then kept here as above; the save returns the service's contact. Each throws the service's refusal
  // (or an answer that does not read) and changes nothing then. They are the cache's own work: a screen that
  // asked and went away meanwhile only stops waiting, and the list still follows what the service did.
  struct ContactForm {
    std::optional<std::string> email;
    std::string firstName;
    std::string lastName;
    std::optional<std::string> phone;
  };
  engine::Task<ServerContact> saveContact(std::optional<std::string> contactId, ContactForm form);
  engine::Task<void> deleteContact(std::string contactId);

  // Takes `version` when it is above the one held, and stores it without waiting; an older one is ignored.
  void setVersion(std::int64_t version);
  // Stores the service's last-updated time, then takes it.
  engine::Task<void> setServerLastUpdated(Time lastUpdated);

  // Whether the held version is below the service's.
  bool isVersionBehind(std::int64_t serverVersion) const;
  // False without a time; true while no last-updated time is held; else whether the time is later.
  bool needsServerSync(std::optional<Time> serviceLastUpdated) const;

  // The one contact sync with the service at a time: ContactSync holds this turn from its first request to
  // its last change of the cache.
  AsyncTurnQueue::Acquire serverSyncTurn() { return serverSyncs_.acquire(); }

  // Keeps the single-contact changes made from now on (the contact screens' own saves) to apply them again
  // on top of what the next merge installs, until the hold ends: a sync holds them from before its download,
  // so a list downloaded before a change cannot undo it. Ending the hold without a merge stores the list as
  // it stands. The hold ends with the cache, too.
  class EditHold {
   public:
    EditHold() = default;
    EditHold(EditHold&& other) noexcept
        : cache_(std::exchange(other.cache_, nullptr)), alive_(other.alive_) {}
    EditHold& operator=(EditHold&&) = delete;
    ~EditHold();

   private:
    friend class ContactsCacheService;
    EditHold(ContactsCacheService* cache, std::weak_ptr<engine::detail::OwnerState> alive)
        : cache_(cache), alive_(std::move(alive)) {}
    ContactsCacheService* cache_ = nullptr;
    std::weak_ptr<engine::detail::OwnerState> alive_;
  };
  EditHold holdEdits();

 private:
  engine::Task<ServerContact> saved(std::optional<std::string> contactId, ContactForm form);
  engine::Task<void> deleted(std::string contactId);

  struct Edit {
    enum class Kind { add, update, remove } kind;
    std::optional<CachedContact> contact;
    std::string id;
  };
  static ContactsCacheState::ContactList applied(const ContactsCacheState::ContactList& list,
                                                 const Edit& edit);

  engine::Task<void> load();
  // Opens the account's store and, with `readStored`, installs what it holds.
  engine::Task<void> loadServerPart(bool readStored);
  void edit(Edit change, std::optional<std::int64_t> version);
  // The single-contact changes made while a merge or the load waited, applied on top of `list`.
  std::shared_ptr<const ContactsCacheState::ContactList> withHeldEdits(
      std::shared_ptr<const ContactsCacheState::ContactList> list);
  engine::Task<void> setServerLastUpdatedInTurn(Time lastUpdated);
  // Installs `list` with its merge time and last-updated time, after its write succeeded.
  engine::Task<void> storeAndInstall(std::shared_ptr<const ContactsCacheState::ContactList> list,
                                     std::optional<Time> lastUpdated);
  // A write without waiting; a failure is logged.
  void persist(ServerContactsWrite change);
  Time now();

  std::shared_ptr<engine::platform::Preferences> preferences_;
  // The catalog's "Unknown" and the formatting locale it was read for.
  mutable std::optional<std::pair<std::string, std::string>> unknownName_;
  std::optional<ContactsCacheStore> store_;
  // The single-contact changes made since the running merge (or the load) started; none when none runs.
  std::optional<std::vector<Edit>> heldEdits_;
  int editHolds_ = 0;
  AsyncTurnQueue loading_;
  AsyncTurnQueue merges_;
  AsyncTurnQueue serverSyncs_;
};

// The record store the cache keeps the server contacts in (ContactsCacheStore::openStorage() unless
// overridden); none keeps them in memory only.
inline const engine::Provider<std::shared_ptr<TransactionalRecordStorage>> contactsCacheStorageProvider{
    "contactsCacheStorageProvider", [](engine::Ref&) { return ContactsCacheStore::openStorage(); }};

inline const engine::NotifierProvider<ContactsCacheService> contactsCacheProvider{"contactsCacheProvider"};

// Whether the app may read the device address book: never on this desktop.
inline const engine::FutureProvider<bool> contactsPermissionProvider{
    "contactsPermissionProvider", [](engine::Ref&) -> engine::Task<bool> { co_return false; }};

// The lookup the kit's views take (ContactAvatar and the number texts), answered by the container's current
// contacts cache at the time of each call.
ContactNameResolver contactsCacheNameResolver(engine::ProviderContainer& container);

}  // namespace velmora
