#pragma once

// How an item's contact (its actor) reads in the action item and event forms and in the contact picker
// (contact_picker.h): the personal one in the user's words; a name as it is; a number as the saved contact's
// name with the number below it, or as the number in its international form when no saved contact has it.
//
//   const ContactLabel shown = contactLabel(actor, contactsCacheNameResolver(container), t.personal());
//   row.setTitle(shown.label);  if (shown.secondLine) row.setSubtitle(*shown.secondLine);

#include <optional>
#include <string>

#include "clientcore/core/contacts/contact_lookup.h"

namespace velmora::widgets {

struct ContactLabel {
  std::string label;
  std::optional<std::string> secondLine;  // the number, under a saved contact's name
  bool isNumber = false;                  // the label is a number (shown left to right in any language)
  bool operator==(const ContactLabel&) const = default;
};

ContactLabel contactLabel(const std::optional<std::string>& actor, const ContactNameResolver& resolver,
                          const std::string& personal);

}  // namespace velmora::widgets
