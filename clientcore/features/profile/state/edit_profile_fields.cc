/*
 * Decides when the edit-profile sheet may save: name and e-mail are trimmed, then compared with
 * their starting values, and canSave joins those answers with the busy flag and the password.
 */
#include "clientcore/features/profile/state/edit_profile_fields.h"

#include <glib.h>

#include "clientcore/core/utils/text_trim.h"

namespace velmora::profile {
namespace {

// Counts code points, so "é" in two bytes counts as 1; text that is not valid UTF-8 falls back to
// its byte count, since g_utf8_strlen needs valid input.
std::size_t characters(const std::string& text) {
  return g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)
             ? static_cast<std::size_t>(g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())))
             : text.size();
}

}  // namespace

bool EditProfileFields::nameValid() const {
  const std::size_t length = characters(utils::trimmedCopy(name));
  return length >= 1 && length <= kDisplayNameMaxLength;
}

bool EditProfileFields::nameChanged() const { return utils::trimmedCopy(name) != startName; }

bool EditProfileFields::emailChanged() const {
  const std::string next = utils::trimmedCopy(email);
  return emailChangeAvailable && !next.empty() && next != startEmail;
}

bool EditProfileFields::canSave() const {
  return (nameChanged() || emailChanged()) && nameValid() && !busy && !(emailChanged() && password.empty());
}

}  // namespace velmora::profile
