/*
 * Builds the tab list from the given catalog; the rail tests positions 2 and 3 literally, so a
 * reorder here must be repeated there.
 */
#include "clientcore/app/chrome/primary_tab_items.h"

namespace velmora::widgets {

std::vector<GlassTabItem> appNavigationItems(const AppLocalizations& texts) {
  return {
      GlassTabItem{texts.navigationBuild(), Glyph::squaresFour, "nav.build"},
      GlassTabItem{texts.navigationActivity(), Glyph::stack, "nav.activity"},
      GlassTabItem{texts.glassNavigationRailPhone(), Glyph::phone, "nav.phone"},
      GlassTabItem{texts.navigationYou(), Glyph::user, "nav.you"},
  };
}

}  // namespace velmora::widgets
