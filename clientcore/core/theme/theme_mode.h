#pragma once

// ThemeMode: the user's choice of look. `system` follows the desktop's dark preference; `light` and `dark`
// hold whatever the desktop says. The names are the stored form (the shell keeps the choice in preferences).

#include <optional>
#include <string_view>

namespace velmora::theme {

enum class ThemeMode { system, light, dark };

constexpr std::string_view themeModeName(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light:
      return "light";
    case ThemeMode::dark:
      return "dark";
    case ThemeMode::system:
      break;
  }
  return "system";
}

// The mode of a stored name; nothing for any other text.
constexpr std::optional<ThemeMode> themeModeFromName(std::string_view name) {
  if (name == "system") return ThemeMode::system;
  if (name == "light") return ThemeMode::light;
  if (name == "dark") return ThemeMode::dark;
  return std::nullopt;
}

}  // namespace velmora::theme
