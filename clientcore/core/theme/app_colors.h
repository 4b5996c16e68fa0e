#pragma once

// AppColors: the palette of the design system, one value per role, in a light and a dark variant. Screens and
// kit views never write a colour of their own: CSS names every role (AppStylesheet), and code that draws with
// Cairo reads the palette of the current theme (AppTheme::colorsOf).
//
// The two palettes are constants built once; a palette is a plain value, copied and compared freely.

#include <array>
#include <string_view>
#include <vector>

#include "clientcore/core/theme/argb.h"

namespace velmora::theme {

enum class Brightness { light, dark };

// A linear gradient: its stops spread evenly between the two ends of `direction`; it clamps at its ends.
struct Gradient {
  enum class Direction { topToBottom, topLeftToBottomRight, centreLeftToCentreRight };
  std::vector<Argb> colors;
  Direction direction = Direction::topToBottom;
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

struct BoxShadow {
  Argb color;
  double dx = 0;
  double dy = 0;
  double blur = 0;
  double spread = 0;
  friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

struct AppColors {
  Argb background, surface, surfaceRaised, surfaceSunken, surfaceTinted, divider, borderStrong, textPrimary,
      textSecondary, textTertiary, textDisabled, tint, tintText, tintWash, onTint, success, warning,
      warningText, warningWash, danger, successText, dangerText, dangerFill, successFill, onStatusFill,
      tintFill, shimmerBase, fillSubtle, hairline, shadowTint, barrier;
  Gradient backgroundGradient, brandGradient, tintGradient, tintSweep;
  Argb brandCyan, brandPink, brandViolet;
  std::vector<BoxShadow> elevationShadows;

  static const AppColors& light();
  static const AppColors& dark();
  static const AppColors& of(Brightness brightness) {
    return brightness == Brightness::dark ? dark() : light();
  }

  // The palette `t` of the way from this one to `other`: colours interpolated channel by channel, gradients
  // and shadows switching at t = 0.5 (a t that is not a number takes the other's), the brand gradient fixed.
  AppColors lerp(const AppColors& other, double t) const;

  // The readable text colour for content tinted with `color`: the text variant of a status or accent colour
  // of this palette, any other colour unchanged.
  Argb foregroundFor(Argb color) const;

  // The accent as a text colour: tintText in the light palette, tint in the dark one.
  Argb accentText(Brightness brightness) const { return brightness == Brightness::dark ? tint : tintText; }

  friend bool operator==(const AppColors&, const AppColors&) = default;
};

// The 34 plain colour roles (the 31 colours and the three brand colours) with their names as the stylesheet
// defines them ("surface_raised" for surfaceRaised).
struct ColorRole {
  std::string_view cssName;
  Argb AppColors::*member;
};
const std::array<ColorRole, 34>& colorRoles();

}  // namespace velmora::theme
