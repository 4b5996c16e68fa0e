#pragma once

// The colours of the five icon tints (AppIconTone, which the headless records name): each a light and a dark
// colour.

#include "clientcore/core/models/visuals/app_icon_tone.h"
#include "clientcore/core/theme/app_colors.h"

namespace velmora::theme {

using ::velmora::AppIconTone;

// Every tone, in the enumeration's order: the stylesheet has rules for each.
inline constexpr AppIconTone kIconTones[] = {AppIconTone::blue, AppIconTone::violet, AppIconTone::green,
                                             AppIconTone::amber, AppIconTone::rose};

constexpr Argb iconToneColor(AppIconTone tone, Brightness brightness) {
  const bool dark = brightness == Brightness::dark;
  switch (tone) {
    case AppIconTone::blue:
      return argb(dark ? 0xFF82B1FF : 0xFF2764C5);
    case AppIconTone::violet:
      return argb(dark ? 0xFFC0A3F2 : 0xFF7350B8);
    case AppIconTone::green:
      return argb(dark ? 0xFF7ACBA4 : 0xFF227552);
    case AppIconTone::amber:
      return argb(dark ? 0xFFE4B763 : 0xFF976311);
    case AppIconTone::rose:
      return argb(dark ? 0xFFEA93AE : 0xFFAE4667);
  }
  return argb(0);
}

// "blue", "violet", "green", "amber", "rose": the tone's name in the stylesheet's classes (css::kTonePrefix).
constexpr const char* iconToneName(AppIconTone tone) {
  switch (tone) {
    case AppIconTone::blue:
      return "blue";
    case AppIconTone::violet:
      return "violet";
    case AppIconTone::green:
      return "green";
    case AppIconTone::amber:
      return "amber";
    case AppIconTone::rose:
      return "rose";
  }
  return "blue";
}

}  // namespace velmora::theme
