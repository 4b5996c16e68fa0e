#pragma once

// ToolItemTile: one loaded item in the list of what a tool use found: its name ("Untitled" without one), its
// date (a whole day as a short date with the year, another time as a date and time with the year) or, without
// a date, its subtitle, and a caret. A press opens the item (openToolItem); the list stays open beneath.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>

#include "clientcore/core/views/state/tool_item.h"
#include "clientcore/core/views/tool_item_navigation.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/state/ref.h"

namespace velmora::widgets {

class ToolItemTile : public Gtk::Box {
 public:
  ToolItemTile(engine::Ref ref, std::shared_ptr<const AppLocalizations> texts, ToolItemNavigation navigation,
               ToolItem item);

  const ToolItem& item() const { return item_; }
  Gtk::Label& titleView() { return *title_; }
  // Null when the tile has no second line.
  Gtk::Label* secondLine() const { return second_; }

  // The second line of an item in the catalog's language; empty when there is none.
  static std::string secondLineOf(const AppLocalizations& texts, const ToolItem& item);

  TapTarget& target() { return target_; }

 private:
  engine::Ref ref_;
  std::shared_ptr<const AppLocalizations> texts_;
  ToolItemNavigation navigation_;
  ToolItem item_;
  Gtk::Label* title_ = nullptr;
  Gtk::Label* second_ = nullptr;
  TapTarget target_;
  engine::AliveToken alive_;
};

}  // namespace velmora::widgets
