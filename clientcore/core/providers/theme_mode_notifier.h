#pragma once

// ThemeModeNotifier (themeModeProvider): the look the user chose, for the whole process, never reset. It
// starts with what is stored under "theme_mode" ("light", "dark", anything else system; system when
// absent) and stores every choice. The root application watches it and applies it to the kit's theme; the
// appearance setting changes it.
//
// AppThemeMode is the state without the kit: this side stays free of widgets, and the root application maps
// it onto theme::ThemeMode (same members, same order, same stored names).
//
//   container.read(themeModeProvider.notifier()).setThemeMode(AppThemeMode::dark);

#include <memory>
#include <string_view>

#include "engine/platform/preferences.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora {

enum class AppThemeMode { system, light, dark };

// "system", "light", "dark".
std::string_view appThemeModeName(AppThemeMode mode);
// "light" and "dark" name their modes; every other text is system.
AppThemeMode appThemeModeFromName(std::string_view name);

class ThemeModeNotifier : public engine::Notifier<AppThemeMode> {
 public:
  static constexpr const char* kThemeModeKey = "theme_mode";

  explicit ThemeModeNotifier(engine::Ref ref);

  // Takes the mode at once, then stores its name. A failed write is not reported; the state stays.
  void setThemeMode(AppThemeMode mode);

 private:
  std::shared_ptr<engine::platform::Preferences> preferences_;
};

inline const engine::NotifierProvider<ThemeModeNotifier> themeModeProvider{"themeModeProvider"};

}  // namespace velmora
