#pragma once

// ContactLookupResult and ContactNameResolver: how a view finds the saved contact behind a phone number. The
// contacts cache answers with a name, the number as it keeps it, the contact's id (none when no saved contact
// has the number) and whether the input was empty. Views take a resolver rather than the cache itself, so
// they work before the cache is loaded and in tests; `resolveWithoutContacts` is what every lookup gives when
// no contact is known.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct ContactLookupResult {
  std::string displayName;
  std::string phone;
  std::optional<std::string> contactId;
  bool unknown = false;
  friend bool operator==(const ContactLookupResult&, const ContactLookupResult&) = default;
};

using ContactNameResolver = std::function<ContactLookupResult(std::string_view number)>;

// The answer without a saved contact: an empty input is `unknownName` with the unknown flag; any other input
// is its display form (PhoneNumberService::formatForDisplay) as name and phone, without an id.
ContactLookupResult resolveWithoutContacts(std::string_view number, const std::string& unknownName);

// What a view shows for a name or a number (`getContactInfo`): for an E.164-like text the resolver's name and
// number, and whether a saved contact answered; any other text unchanged, without a number.
struct ContactInfo {
  std::string displayName;
  std::optional<std::string> phone;
  bool isContact = false;
  friend bool operator==(const ContactInfo&, const ContactInfo&) = default;
};

ContactInfo getContactInfo(std::string_view text, const ContactNameResolver& resolver);

}  // namespace velmora
