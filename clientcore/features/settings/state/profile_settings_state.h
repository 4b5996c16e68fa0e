#pragma once

// ProfileSettingsState: what the settings pages show of the account's profile at one moment, replaced whole
// on every change: the profile as it last loaded (kept through a reload and through its failure, with the
// failure beside it), and the profile updates on their way, each from its send until the service refused it
// or the profile reloaded after it.

#include <optional>
#include <vector>

#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/core/models/account/profile_update.h"
#include "engine/state/async_value.h"

namespace velmora::settings {

struct ProfileSettingsState {
  engine::AsyncValue<BasicProfile> profile = engine::AsyncValue<BasicProfile>::loading();
  // Oldest first.
  std::vector<ProfileUpdate> sending;

  // The value that an update on its way gives `member` (the latest such update's), or null.
  template <typename T>
  const T* pending(std::optional<T> ProfileUpdate::*member) const {
    for (auto at = sending.rbegin(); at != sending.rend(); ++at) {
      if (const std::optional<T>& value = (*at).*member) return &*value;
    }
    return nullptr;
  }
  // An update on its way gives `member` a value.
  template <typename T>
  bool sends(std::optional<T> ProfileUpdate::*member) const {
    return pending(member) != nullptr;
  }

  bool operator==(const ProfileSettingsState&) const = default;
};

}  // namespace velmora::settings
