#pragma once

// The type scale: every text of the app has one of these roles. CSS gives each role a class (cssClass, for
// example "text-title-large") that a widget takes with applyTextRole (AppTheme); code that lays text out with
// Pango reads the same values here. Numbers that must line up take the "tabular" class as well (tabular
// figures).

#include <array>
#include <string_view>

namespace velmora::theme {

enum class TextRole {
  displayLarge,
  displayMedium,
  displaySmall,
  headlineLarge,
  headlineMedium,
  headlineSmall,
  titleLarge,
  titleMedium,
  titleSmall,
  bodyLarge,
  bodyMedium,
  bodySmall,
  labelLarge,
  labelMedium,
  labelSmall,
  appBarTitle,
};

struct TextStyle {
  double size = 14;
  int weight = 400;
  double height = 1.5;  // line height as a multiple of the size
  double letterSpacing = 0;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

const TextStyle& textStyle(TextRole role);
std::string_view cssClass(TextRole role);
const std::array<TextRole, 16>& allTextRoles();

// The class of tabular figures.
inline constexpr std::string_view kTabularClass = "tabular";

// The families of every text, first choice first. The brand typeface, then Inter (Debian's fonts-inter),
// then the desktop's sans-serif face.
inline constexpr std::string_view kFontFamilies =
    "\"HankenGrotesk\", \"Hanken Grotesk\", \"Inter\", sans-serif";

}  // namespace velmora::theme
