#pragma once

// BottomBarTools: the content of the bottom bar's tools tray: a row of round tool buttons for the actions
// the current tab publishes, then a menu panel for each action with items, closed by a divider. Every tool
// and menu row is a TapTarget with the action's dotted id ("activity.filter", "activity.more.sort"). The
// BottomBar owns it and decides which actions it shows (the current tab's, or the previous tab's while the
// tray closes); an action that closes the tools asks the bar to close before it runs.

#include <gtkmm/box.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/core/widgets/tools_tray.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::widgets {

class BottomBarTools : public Gtk::Box {
 public:
  BottomBarTools(const AppLocalizations& texts, std::function<void()> closeTools);

  // Replaces the tools shown with those of `actions` (shown at once).
  void showActions(const TrayActionList& actions);
  // The tool button or menu row with this automation id, if shown.
  TapTarget* tool(const std::string& id);
  // The id of the tool that has its window's focus; empty when none has.
  std::string focusedId();

 private:
  void run(const TrayAction& action, std::function<void()> f);
  Gtk::Widget* makeToolButton(const TrayAction& action);
  Gtk::Widget* makeToolMenu(const TrayAction& action);

  const AppLocalizations& texts_;
  std::function<void()> closeTools_;
  std::vector<std::pair<std::string, TapTarget*>> toolTargets_;
};

}  // namespace velmora::widgets
