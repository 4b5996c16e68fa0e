#pragma once

// GlassBarPlace: puts a control exactly where a one-tab glass bar of the header would be (the destination
// search's pill): a GlassTabSlot whose bar is such a tab bar, laid out but never shown.

#include <string>

#include "clientcore/core/widgets/glass_tab_slot.h"
#include "clientcore/core/widgets/insets.h"

namespace velmora::widgets {

class GlassBarPlace : public GlassTabSlot {
 public:
  // `label`: the text of the placeholder tab, which is laid out but never shown.
  GlassBarPlace(Insets padding, const std::string& label, Gtk::Widget& child);
};

}  // namespace velmora::widgets
