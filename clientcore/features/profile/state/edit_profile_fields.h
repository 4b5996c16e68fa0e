#pragma once

// The rules of the edit-profile sheet's Save, from what its fields hold: the display name is 1 to 100
// characters once trimmed (any Unicode white space), an e-mail change counts only while e-mail changes are
// available and needs the current password, and nothing is saved while a save runs or nothing changed.

#include <cstddef>
#include <string>

namespace velmora::profile {

inline constexpr std::size_t kDisplayNameMaxLength = 100;

struct EditProfileFields {
  std::string startName;
  std::string startEmail;
  std::string name;
  std::string email;
  std::string password;
  bool emailChangeAvailable = false;
  bool busy = false;

  bool nameValid() const;
  bool nameChanged() const;
  bool emailChanged() const;
  bool canSave() const;
};

}  // namespace velmora::profile
