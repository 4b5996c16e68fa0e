#include "clientcore/core/contacts/contact_lookup.h"

#include "clientcore/core/i18n/phone_number_service.h"

namespace velmora {

ContactLookupResult resolveWithoutContacts(std::string_view number, const std::string& unknownName) {
  if (number.empty())
    return {.displayName = unknownName, .phone = "", .contactId = std::nullopt, .unknown = true};
  std::string shown = PhoneNumberService::formatForDisplay(number);
  return {.displayName = shown, .phone = shown, .contactId = std::nullopt, .unknown = false};
}

ContactInfo getContactInfo(std::string_view text, const ContactNameResolver& resolver) {
  if (!PhoneNumberService::isE164Like(text)) return {std::string(text), std::nullopt, false};
  ContactLookupResult found = resolver ? resolver(text) : resolveWithoutContacts(text, {});
  return {found.displayName, found.phone, found.contactId.has_value()};
}

}  // namespace velmora
