/*
 * Builds each cache state as a finished value: the lists go in first, then the indexes are
 * computed from them, and nothing is altered once the state is returned. The list pointers are
 * never null, so the accessors and the index builder dereference them unchecked.
 */
#include "clientcore/core/contacts/contacts_cache_state.h"

#include <utility>

namespace velmora {

namespace {

// One shared empty list for the whole process, so two default states hold the same pointer and
// compare equal.
const std::shared_ptr<const ContactsCacheState::ContactList>& emptyList() {
  static const auto empty = std::make_shared<const ContactsCacheState::ContactList>();
  return empty;
}

}  // namespace

ContactsCacheState::ContactsCacheState()
    : contacts_(emptyList()), serverContacts_(emptyList()), indexes_(index({}, {})) {}

ContactsCacheState ContactsCacheState::withDeviceContacts(std::shared_ptr<const ContactList> contacts,
                                                          std::optional<Time> lastSync) {
  ContactsCacheState state;
  state.contacts_ = contacts ? std::move(contacts) : emptyList();
  state.indexes_ = index(*state.contacts_, {});
  state.lastSync_ = lastSync;
  state.isLoaded_ = true;
  return state;
}

ContactsCacheState ContactsCacheState::copyWith(Changes changes) const {
  ContactsCacheState next = *this;
  // A non-null pointer to an empty list still counts as a change: the e-mail index becomes empty
  // and the phone index keeps device entries only.
  if (changes.serverContacts) {
    next.serverContacts_ = std::move(changes.serverContacts);
    // Reads the list from next, because the move above left changes.serverContacts null.
    next.indexes_ = index(*next.contacts_, *next.serverContacts_);
  }
  if (changes.serverLastSync) next.serverLastSync_ = changes.serverLastSync;
  if (changes.serverLastUpdated) next.serverLastUpdated_ = changes.serverLastUpdated;
  if (changes.contactsVersion) next.contactsVersion_ = *changes.contactsVersion;
  if (changes.isLoaded) next.isLoaded_ = *changes.isLoaded;
  return next;
}

// Indexes are left out: a rebuild over the same lists makes a new pointer, which would make equal
// states differ.
bool ContactsCacheState::operator==(const ContactsCacheState& other) const {
  return contacts_ == other.contacts_ && serverContacts_ == other.serverContacts_ &&
         lastSync_ == other.lastSync_ && serverLastSync_ == other.serverLastSync_ &&
         serverLastUpdated_ == other.serverLastUpdated_ && contactsVersion_ == other.contactsVersion_ &&
         isLoaded_ == other.isLoaded_;
}

std::shared_ptr<const ContactsCacheState::Indexes> ContactsCacheState::index(const ContactList& device,
                                                                             const ContactList& server) {
  auto indexes = std::make_shared<Indexes>();
  for (const ContactList* list : {&device, &server}) {
    for (const CachedContact& contact : *list) {
      for (const std::string& number : contact.phoneNumbers()) {
        // A number that yields no key is skipped; the contact stays reachable through its other
        // numbers.
        if (std::optional<std::string> key = contactPhoneKey(number))
          indexes->phone.insert_or_assign(std::move(*key), contact);
      }
    }
  }
  for (const CachedContact& contact : server) {
    for (const std::string& address : contact.emails())
      indexes->email.insert_or_assign(contactLowerCase(address), contact);
  }
  return indexes;
}

}  // namespace velmora
