/*
 * Measures nothing itself: it gives the inherited slot a one-tab bar with a magnifying-glass icon
 * and a do-nothing callback, passes both the same padding, and then hands over the child.
 */
#include "clientcore/app/chrome/glass_bar_place.h"

#include <vector>

#include "clientcore/app/chrome/glass_bottom_nav_bar.h"
#include "clientcore/app/chrome/primary_tab_items.h"
#include "clientcore/core/widgets/glyph.h"

namespace velmora::widgets {

GlassBarPlace::GlassBarPlace(Insets padding, const std::string& label, Gtk::Widget& child)
    : GlassTabSlot(
          *Gtk::make_managed<GlassTabBar>(
              std::vector<GlassTabItem>{{label, Glyph::magnifyingGlass, ""}}, 0, [](int) {}, padding),
          padding) {
  setChild(&child);
}

}  // namespace velmora::widgets
