/*
 * Turns a stored contact into form text and judges that text on save. The checks run on a trimmed
 * copy, so a first name of spaces counts as missing while the caller's fields stay as typed.
 */
#include "clientcore/features/phone/state/contact_form.h"

#include "clientcore/core/utils/text_trim.h"

namespace velmora::phone {

ContactFormFields contactFormOf(const ServerContact& contact) {
  ContactFormFields fields;
  const std::string& name = contact.displayName();
  const std::size_t space = name.find(' ');
  // Without a space find() gives npos and substr() takes the whole name; "Ada King Byron" gives
  // "Ada" and, below, "King Byron".
  fields.firstName = name.substr(0, space);
  if (space != std::string::npos) fields.lastName = name.substr(space + 1);
  if (!contact.phoneNumbers().empty()) {
    const ContactPhoneNumber& first = contact.phoneNumbers().front();
    // The number as the user entered it; the digit form only when nothing else was kept.
    fields.phone = !first.number().empty() ? first.number() : first.normalizedNumber();
  }
  if (!contact.emails().empty()) fields.email = contact.emails().front().address();
  return fields;
}

ContactFormFields trimmedContactForm(const ContactFormFields& fields) {
  return {utils::trimmedCopy(fields.firstName), utils::trimmedCopy(fields.lastName),
          utils::trimmedCopy(fields.phone), utils::trimmedCopy(fields.email)};
}

ContactFormErrors contactFormErrors(const ContactFormFields& fields) {
  const ContactFormFields trimmed = trimmedContactForm(fields);
  // An empty e-mail passes; one that is filled in needs an "@" and nothing more.
  return {trimmed.firstName.empty(), !trimmed.email.empty() && trimmed.email.find('@') == std::string::npos};
}

}  // namespace velmora::phone
