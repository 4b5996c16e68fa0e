#include "clientcore/core/theme/status_badge_colors.h"

#include <string_view>

#include "clientcore/core/theme/app_icon_tone.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/contrast.h"

namespace velmora::theme {
namespace {

// The rules of the badges that take `colorClass` beside the badge's own class.
std::string rulesOf(std::string_view colorClass, const StatusBadgeColors& badge) {
  const std::string selector = "." + std::string(css::kStatusBadge) + "." + std::string(colorClass);
  return selector + " { background-color: " + badge.fill.css() + "; border-color: " + badge.border.css() +
         "; color: " + badge.foreground.css() + "; }\n" + selector + " ." + std::string(css::kStatusDot) +
         " { background-color: " + badge.dot.css() + "; }\n";
}

}  // namespace

StatusBadgeColors statusBadgeColors(const AppColors& colors, bool neutral, Argb color) {
  if (neutral) return {colors.textSecondary, colors.surfaceSunken, colors.divider, colors.textTertiary};
  // The text variant of the colour, moved to its nearest readable tone where the wash under it is too close
  // to it (the light palette's status texts on their own washes).
  const Argb fill = color.withOpacity(0.14);
  return {readableOn(colors, colors.foregroundFor(color), fill), fill, color.withOpacity(0.40), color};
}

std::string statusBadgeRules(const AppColors& colors, Brightness brightness) {
  std::string rules = rulesOf(css::kStatusBadgeNeutral, statusBadgeColors(colors, true, colors.tint));
  const std::string prefix(css::kStatusBadgeColor);
  for (const ColorRole& role : colorRoles())
    rules += rulesOf(prefix + std::string(css::kRolePrefix) + std::string(role.cssName),
                     statusBadgeColors(colors, false, colors.*role.member));
  for (AppIconTone tone : kIconTones)
    rules += rulesOf(prefix + std::string(css::kTonePrefix) + iconToneName(tone),
                     statusBadgeColors(colors, false, iconToneColor(tone, brightness)));
  return rules;
}

}  // namespace velmora::theme
