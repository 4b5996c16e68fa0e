#pragma once

// MFASettingsState: what the two-factor settings page shows at one moment, replaced whole on every change:
// whether a status load runs, whether a status has arrived, the failure of the latest load, and the status
// itself (on or off, backup codes left).

#include <cstdint>
#include <exception>
#include <optional>

namespace velmora::security {

struct MFASettingsState {
  bool loading = true;
  // A status has arrived and is not overtaken by a failed load.
  bool loaded = false;
  std::exception_ptr error;
  bool enabled = false;
  std::int64_t codesLeft = 0;

  // What copyWith changes; an empty member keeps the current value.
  struct Changes {
    std::optional<bool> loading = std::nullopt;
    std::optional<bool> loaded = std::nullopt;
    std::optional<std::exception_ptr> error = std::nullopt;
    std::optional<bool> enabled = std::nullopt;
    std::optional<std::int64_t> codesLeft = std::nullopt;
  };
  MFASettingsState copyWith(Changes changes) const {
    return MFASettingsState{.loading = changes.loading.value_or(loading),
                            .loaded = changes.loaded.value_or(loaded),
                            .error = changes.error.value_or(error),
                            .enabled = changes.enabled.value_or(enabled),
                            .codesLeft = changes.codesLeft.value_or(codesLeft)};
  }

  bool operator==(const MFASettingsState&) const = default;
};

}  // namespace velmora::security
