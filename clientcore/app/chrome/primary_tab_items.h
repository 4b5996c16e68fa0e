#pragma once

// The four primary tabs of the application as every tab bar describes them: Build, Activity, Phone, You, in
// that order. The position in the list is the tab index the scaffold, the bottom bar and the rail share (and
// primaryTabForPath returns). The ids are the tabs' automation ids in every locale; only the labels follow
// the catalog.

#include <string>
#include <vector>

#include "clientcore/core/widgets/glyph.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::widgets {

struct GlassTabItem {
  // The visible label, also the tooltip and the accessible name.
  std::string label;
  Glyph icon;
  // Stable id, the automation id of the tab ("nav.build").
  std::string id;

  bool operator==(const GlassTabItem&) const = default;
};

inline constexpr int kPrimaryTabCount = 4;

// A new list on every call, labelled in the catalog's language.
std::vector<GlassTabItem> appNavigationItems(const AppLocalizations& texts);

}  // namespace velmora::widgets
