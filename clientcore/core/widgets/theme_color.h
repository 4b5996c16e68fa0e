#pragma once

// ThemeColor: a colour that a screen hands to a kit component (a chip's category colour, a badge's status
// colour, a card's fill) as a rule rather than a value: a palette role, an icon tone or, rarely, a fixed
// colour. The component resolves it against the palette in force, and again whenever the palette changes, so
// that a light-theme colour never lingers in the dark theme.

#include <functional>

#include "clientcore/core/theme/app_colors.h"
#include "clientcore/core/theme/app_icon_tone.h"

namespace velmora::widgets {

class ThemeColor {
 public:
  using Resolver = std::function<theme::Argb(const theme::AppColors&, theme::Brightness)>;

  explicit ThemeColor(Resolver resolve) : resolve_(std::move(resolve)) {}

  // A role of the palette (`ThemeColor::role(&theme::AppColors::success)`).
  static ThemeColor role(theme::Argb theme::AppColors::*member) {
    return ThemeColor([member](const theme::AppColors& colors, theme::Brightness) { return colors.*member; });
  }
  static ThemeColor tone(AppIconTone tone) {
    return ThemeColor([tone](const theme::AppColors&, theme::Brightness brightness) {
      return theme::iconToneColor(tone, brightness);
    });
  }
  static ThemeColor fixed(theme::Argb color) {
    return ThemeColor([color](const theme::AppColors&, theme::Brightness) { return color; });
  }

  theme::Argb resolve(const theme::AppColors& colors, theme::Brightness brightness) const {
    return resolve_(colors, brightness);
  }

 private:
  Resolver resolve_;
};

// Whether text on `color` should be light: the relative luminance L of the colour (sRGB, alpha ignored) is
// dark when (L + 0.05)² is at most 0.15.
bool isEstimatedDark(theme::Argb color);

}  // namespace velmora::widgets
