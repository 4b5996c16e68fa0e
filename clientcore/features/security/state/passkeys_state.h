#pragma once

// PasskeysState: what the passkeys screen shows at one moment, replaced whole on every change: the list once
// one has loaded, the failure of the latest load (shown above the last list), whether the first load is still
// running, and whether a registration is under way.

#include <exception>
#include <optional>
#include <vector>

#include "clientcore/core/models/account/passkey_info.h"

namespace velmora::security {

struct PasskeysState {
  // None until the first load lands; a later failed load keeps it.
  std::optional<std::vector<PasskeyInfo>> list;
  std::exception_ptr error;
  // A load runs and there is no list to show meanwhile.
  bool loading = true;
  bool registering = false;

  // What copyWith changes; an empty member keeps the current value.
  struct Changes {
    std::optional<std::vector<PasskeyInfo>> list = std::nullopt;
    std::optional<std::exception_ptr> error = std::nullopt;
    std::optional<bool> loading = std::nullopt;
    std::optional<bool> registering = std::nullopt;
  };
  PasskeysState copyWith(Changes changes) const;

  bool operator==(const PasskeysState&) const = default;
};

}  // namespace velmora::security
