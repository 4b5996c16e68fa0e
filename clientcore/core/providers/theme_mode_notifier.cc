/*
 * Converts between theme modes and their stored names, and keeps the chosen mode in memory and in
 * the preferences. Each name written by appThemeModeName reads back as the same mode.
 */
#include "clientcore/core/providers/theme_mode_notifier.h"

#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"

namespace velmora {

std::string_view appThemeModeName(AppThemeMode mode) {
  switch (mode) {
    case AppThemeMode::light:
      return "light";
    case AppThemeMode::dark:
      return "dark";
    // Leaves the switch so that the final return also covers a value outside the enumerators.
    case AppThemeMode::system:
      break;
  }
  return "system";
}

AppThemeMode appThemeModeFromName(std::string_view name) {
  if (name == "light") return AppThemeMode::light;
  if (name == "dark") return AppThemeMode::dark;
  return AppThemeMode::system;
}

ThemeModeNotifier::ThemeModeNotifier(engine::Ref ref)
    : Notifier(std::move(ref), AppThemeMode::system),
      preferences_(preferencesOrNone(this->ref(), "Theme mode", "Providers")) {
  if (!preferences_) return;
  // Unknown stored text shows as system but is not rewritten; it stays until the next
  // setThemeMode.
  if (const std::optional<std::string> stored = preferences_->getString(kThemeModeKey))
    setState(appThemeModeFromName(*stored));
}

void ThemeModeNotifier::setThemeMode(AppThemeMode mode) {
  if (!mounted()) return;
  setState(mode);
  // Without preferences the choice still applies, but is not stored.
  if (preferences_) preferences_->setString(kThemeModeKey, appThemeModeName(mode));
}

}  // namespace velmora
