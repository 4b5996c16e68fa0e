#pragma once

// ThemeColor: a colour that a screen hands to a kit component (a chip's category colour, a badge's status
// colour, a card's fill) as a rule rather than a value: a palette role, an icon tone or, rarely, a fixed
// colour. The component resolves it against the palette in force, and again whenever the palette changes, so
// that a light-theme colour never lingers in the dark theme.

#include <functional>
#include <string>

#include "clientcore/core/theme/app_colors.h"
#include "clientcore/core/theme/app_icon_tone.h"
#include "clientcore/core/theme/app_stylesheet.h"

namespace velmora::widgets {

class ThemeColor {
 public:
  using Resolver = std::function<theme::Argb(const theme::AppColors&, theme::Brightness)>;

  explicit ThemeColor(Resolver resolve) : resolve_(std::move(resolve)) {}

  // A role of the palette (`ThemeColor::role(&theme::AppColors::success)`).
  static ThemeColor role(theme::Argb theme::AppColors::*member) {
    ThemeColor colour([member](const theme::AppColors& colors, theme::Brightness) { return colors.*member; });
    for (const theme::ColorRole& named : theme::colorRoles())
      if (named.member == member)
        colour.textClass_ = std::string(theme::css::kRolePrefix) + std::string(named.cssName);
    return colour;
  }
  static ThemeColor tone(AppIconTone tone) {
    ThemeColor colour([tone](const theme::AppColors&, theme::Brightness brightness) {
      return theme::iconToneColor(tone, brightness);
    });
    colour.textClass_ = std::string(theme::css::kTonePrefix) + theme::iconToneName(tone);
    return colour;
  }
  static ThemeColor fixed(theme::Argb color) {
    return ThemeColor([color](const theme::AppColors&, theme::Brightness) { return color; });
  }

  theme::Argb resolve(const theme::AppColors& colors, theme::Brightness brightness) const {
    return resolve_(colors, brightness);
  }
  // The stylesheet's class that gives a widget's text and icons this colour in every palette, or empty. A
  // class costs a row of a long list nothing to build or to style, where a widget's own rules need a
  // stylesheet of their own, parsed for each widget and again on each change of palette.
  const std::string& textClass() const { return textClass_; }

 private:
  Resolver resolve_;
  std::string textClass_;
};

// Whether text on `color` should be light: the relative luminance L of the colour (sRGB, alpha ignored) is
// dark when (L + 0.05)² is at most 0.15.
bool isEstimatedDark(theme::Argb color);

}  // namespace velmora::widgets
