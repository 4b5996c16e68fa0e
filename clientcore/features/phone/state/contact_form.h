#pragma once

// The rules of the add and edit contact form, without a widget: how an existing contact fills the four
// fields, which errors a save shows, and the request it sends. The phone is sent as the user typed it
// (trimmed), and an edit starts from the number in the form it was stored in, so saving a contact without
// touching its number never changes that number ("+" and all).

#include <optional>
#include <string>

#include "clientcore/core/models/contacts/contact_models.h"

namespace velmora::phone {

struct ContactFormFields {
  std::string firstName;
  std::string lastName;
  std::string phone;
  std::string email;
  bool operator==(const ContactFormFields&) const = default;
};

struct ContactFormErrors {
  bool firstNameMissing = false;
  bool emailInvalid = false;
  bool any() const { return firstNameMissing || emailInvalid; }
};

// The fields of an existing contact: the name split at the first space, its first number as stored, its
// first e-mail address.
ContactFormFields contactFormOf(const ServerContact& contact);
// The errors of the trimmed fields.
ContactFormErrors contactFormErrors(const ContactFormFields& fields);
// The fields trimmed.
ContactFormFields trimmedContactForm(const ContactFormFields& fields);

}  // namespace velmora::phone
