#pragma once

// The colours of a status badge (widgets::AppStatusBadge): neutral badges are grey; coloured ones take a
// 14 % wash of their colour with a 40 % outline, the readable text variant of the colour and a dot in it.
// The stylesheet gives each palette role and icon tone a badge class in these colours
// (css::kStatusBadgeColor), so that a badge of a long list's row has no stylesheet of its own.

#include <string>

#include "clientcore/core/theme/app_colors.h"
#include "clientcore/core/theme/argb.h"

namespace velmora::theme {

struct StatusBadgeColors {
  Argb foreground;
  Argb fill;
  Argb border;
  Argb dot;
  friend bool operator==(const StatusBadgeColors&, const StatusBadgeColors&) = default;
};

StatusBadgeColors statusBadgeColors(const AppColors& colors, bool neutral, Argb color);

// The badge classes' rules for the palette in force: the neutral badge's, and a coloured badge's for every
// palette role and icon tone.
std::string statusBadgeRules(const AppColors& colors, Brightness brightness);

}  // namespace velmora::theme
