#pragma once

// ActivityHeader: the header of each view of the Activity tab (the conversations feed, the action items and
// events, the calendar): the host's shared view switcher and four tools (a shortcut of the view's own,
// search, filter with the count of filters that are on, and a menu of more options). In a
// wide enough header the tools sit beside the switcher; when the switcher's width, the 204 px of the tools
// and the end gap do not fit, they move into a row above it, and back when the header widens. While the
// view's search field is given, it takes the switcher's place. Inside a tab of a compact window
// (hasBottomBarTools) the header shows only the full-width switcher and hands the four tools to the bottom
// bar's tools tray. The header's end keeps the status band's end clearance free. Under a tab host
// (ActivityHeaderHost, activity_header_host.h) it announces itself so that the host places its switcher;
// outside one it shows the tools alone.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/tools_tray.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {

class ActivityHeaderHost;

struct ActivityMenuItem {
  std::string id;
  std::string label;
};

struct ActivityHeaderOptions {
  int view = 0;  // which of the host's views the header heads
  std::function<void()> onSearch;
  std::function<void()> onShortcut;
  Glyph shortcutIcon = Glyph::listBullets;
  std::string shortcutLabel;
  std::optional<std::string> shortcutHint;
  bool shortcutActive = false;
  bool shortcutCountsAsFilter = false;
  std::function<void()> onFilter;
  std::vector<ActivityMenuItem> menuItems;
  std::function<void(const std::string&)> onMenuSelected;
  int filterCount = 0;
  bool searchActive = false;
  Gtk::Widget* searchField = nullptr;  // managed; shown instead of the switcher while given
};

class ActivityHeader : public Gtk::Box {
 public:
  ActivityHeader(const AppLocalizations& texts, ActivityHeaderOptions options);
  ~ActivityHeader() override;

  int view() const { return options_.view; }
  bool oneRow() const { return oneRow_; }
  bool toolsShown() const;
  Gtk::Button& shortcut() { return shortcut_; }
  Gtk::Button& search() { return search_; }
  Gtk::Button& filter() { return filter_; }
  Gtk::MenuButton& more() { return more_; }
  // The count shown beside the filter glyph (empty while no filter is on).
  std::string filterBadge() const { return filter_.get_label(); }
  Gtk::Box& switcherSlot() { return slot_; }
  // The four tools as the tools tray takes them: shortcut, search, filter, more.
  const TrayActionList& trayActions() const { return trayTools_->actions(); }

  // The host's calls: hold the switcher, or keep `height` free for it.
  void holdSwitcher(Gtk::Widget& switcher);
  void releaseSwitcher(Gtk::Widget& switcher);
  void reserveSwitcherHeight(int height);
  // The host is going; the header stops reporting to it.
  void hostGone() { host_ = nullptr; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_hierarchy_changed(Gtk::Widget* previousToplevel) override;

 private:
  void arrange(bool oneRow, bool compact);
  void scheduleArrange();
  void placeInSlot(Gtk::Widget& widget);
  void restyle();
  TrayActionList toolActions() const;

  const AppLocalizations& texts_;
  ActivityHeaderOptions options_;
  ActivityHeaderHost* host_ = nullptr;
  Gtk::Box toolsRow_{Gtk::ORIENTATION_HORIZONTAL, 4};
  Gtk::Box mainRow_{Gtk::ORIENTATION_HORIZONTAL, 0};
  Gtk::Box slot_{Gtk::ORIENTATION_HORIZONTAL, 0};
  Gtk::ScrolledWindow slotView_;
  Gtk::Button shortcut_;
  Gtk::Button search_;
  Gtk::Button filter_;
  Gtk::MenuButton more_;
  Gtk::Menu menu_;
  // Draws nothing; publishes the tools to the tray of the header's tab in a compact window.
  TrayActions* trayTools_ = nullptr;
  bool oneRow_ = true;
  bool compact_ = false;
  int endGap_ = 16;
  bool arranged_ = false;
  sigc::connection pending_;
  engine::Subscription palette_;
  engine::Subscription scopes_;
};

}  // namespace velmora::widgets
