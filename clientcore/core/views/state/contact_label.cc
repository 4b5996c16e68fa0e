/*
 * Tries the personal text, then an actor that is not a number, then the saved name for a number,
 * and falls back to the formatted number.
 */
#include "clientcore/core/views/state/contact_label.h"

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/models/actions/outcome_format.h"

namespace velmora::widgets {

ContactLabel contactLabel(const std::optional<std::string>& actor, const ContactNameResolver& resolver,
                          const std::string& personal) {
  // Must stay first: the lines below dereference actor and rely on this test to have caught a
  // missing one.
  if (isPersonalActor(actor)) return {personal, std::nullopt, false};
  if (!PhoneNumberService::isE164Like(*actor)) return {*actor, std::nullopt, false};
  const std::string formatted = PhoneNumberService::formatForDisplay(*actor);
  if (resolver) {
    const ContactLookupResult found = resolver(*actor);
    // A match without a display name falls through to the number, so the label is not blank.
    if (found.contactId && !found.displayName.empty()) return {found.displayName, formatted, false};
  }
  return {formatted, std::nullopt, true};
}

}  // namespace velmora::widgets
