#pragma once

// ContactsCacheState: what the contacts cache holds at one moment, replaced whole on every change. The two
// lists and the two indexes are shared immutable values, so a state is cheap to copy and two states compare
// by the identity of their lists (a screen that kept a state sees at once whether the contacts changed).
//
// The indexes always follow the lists: copyWith rebuilds them whenever it is given new server contacts, so
// no caller can install a list with an index of another. The phone index maps each phone key
// (contactPhoneKey) of the device contacts and then of the server contacts, in list order and number order,
// to the contact that has it, a later contact winning a key an earlier one had (a server contact wins over
// a device contact). The e-mail index maps each lower-cased address of the server contacts to the last
// server contact that has it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "clientcore/core/models/contacts/cached_contact.h"
#include "clientcore/core/utils/utc_instant.h"

namespace velmora {

class ContactsCacheState {
 public:
  using ContactList = std::vector<CachedContact>;
  using ContactIndex = std::unordered_map<std::string, CachedContact>;
  using Time = utils::UtcInstant;

  // What copyWith changes; an empty member keeps the current value, so no member can be cleared by it.
  struct Changes {
    std::shared_ptr<const ContactList> serverContacts = nullptr;
    std::optional<Time> serverLastSync = std::nullopt;
    std::optional<Time> serverLastUpdated = std::nullopt;
    std::optional<std::int64_t> contactsVersion = std::nullopt;
    std::optional<bool> isLoaded = std::nullopt;
  };

  // No contacts, no times, version 0, not loaded.
  ContactsCacheState();

  // The state of a fresh load of the stored device contacts: the list, its time, the phone index over it
  // alone, no server contacts, version 0, loaded.
  static ContactsCacheState withDeviceContacts(std::shared_ptr<const ContactList> contacts,
                                               std::optional<Time> lastSync);

  ContactsCacheState copyWith(Changes changes) const;

  const ContactList& contacts() const { return *contacts_; }
  const ContactList& serverContacts() const { return *serverContacts_; }
  // The server list itself, for a caller that keeps it beyond this state.
  const std::shared_ptr<const ContactList>& sharedServerContacts() const { return serverContacts_; }
  const ContactIndex& phoneToContact() const { return indexes_->phone; }
  const ContactIndex& emailToContact() const { return indexes_->email; }
  const std::optional<Time>& lastSync() const { return lastSync_; }
  const std::optional<Time>& serverLastSync() const { return serverLastSync_; }
  const std::optional<Time>& serverLastUpdated() const { return serverLastUpdated_; }
  std::int64_t contactsVersion() const { return contactsVersion_; }
  bool isLoaded() const { return isLoaded_; }

  // Same lists (by identity), same times, version and loaded flag.
  bool operator==(const ContactsCacheState& other) const;

 private:
  struct Indexes {
    ContactIndex phone;
    ContactIndex email;
  };
  static std::shared_ptr<const Indexes> index(const ContactList& device, const ContactList& server);

  std::shared_ptr<const ContactList> contacts_;
  std::shared_ptr<const ContactList> serverContacts_;
  std::shared_ptr<const Indexes> indexes_;
  std::optional<Time> lastSync_;
  std::optional<Time> serverLastSync_;
  std::optional<Time> serverLastUpdated_;
  std::int64_t contactsVersion_ = 0;
  bool isLoaded_ = false;
};

}  // namespace velmora
