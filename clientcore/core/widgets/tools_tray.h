#pragma once

// Screen actions in the navigation chrome. A screen declares actions that belong beside the tabs rather than
// in its page (a search, a filter, a "more" menu) by placing an invisible TrayActions anywhere below its
// tab root. After the next frame the actions are filed under the screen's tab in a TrayController that the
// scaffold owns, and the chrome shows the current tab's list: in compact windows in the tools tray of the
// bottom bar (only from screens that publish with `inBottomBarTools`), and in a dual-screen layout beside the
// content (which this desktop never has, so `hasDualScreenBar` is always false here).
//
// The chrome and the screens meet through scopes set on widgets and found by walking up from a widget:
// TrayTab (the tab index, on every tab page), BottomBarToolsScope (the bottom bar's controller, around the
// content of a compact window), DualScreenScope (the dual-screen controller) and TrayHidden (a subtree kept
// alive but not shown). A TrayActions looks again whenever it moves in the widget tree or a scope changes.
//
// Contract for screens: rebuild the TrayActions with a fresh list (setActions) whenever an action's state
// changes; every call publishes again after the frame, and the last publication of a tab wins. Nothing is
// published or withdrawn during a layout; the chrome shows the change in the next frame.

#include <gtkmm/box.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/widgets/glass/glass_menu_item.h"
#include "clientcore/core/widgets/glyph.h"
#include "engine/async/alive_token.h"
#include "engine/async/broadcast.h"
#include "engine/async/subscription.h"

namespace velmora::widgets {

struct TrayAction {
  Glyph icon{};
  // The caption under a tool button, a tooltip, the title of an overflow entry.
  std::string label;
  // Unique within one screen's list: the key and automation id of its button, the prefix of its menu rows.
  std::string id;
  std::optional<std::string> hint;
  std::function<void()> onPressed;
  // Drawn highlighted.
  bool active = false;
  // Shown as a count when 1 or more.
  int badge = 0;
  // While active, counts as one filter that is on.
  bool countsAsFilter = false;
  // Present: the action is a menu of these items (an empty list is not shown).
  std::optional<std::vector<GlassMenuItem>> items;
  std::function<void(const std::string& itemId)> onSelected;
  // In the tools tray, the tray closes before the action runs.
  bool closesTools = false;

  bool isMenu() const { return items.has_value(); }
};

using TrayActionList = std::vector<TrayAction>;

// The actions of each tab, one list per tab; the last publisher of a tab owns its entry. Owned by the
// scaffold through a shared_ptr, so that deferred publications hold it weakly; after dispose() nothing
// changes any more.
class TrayController {
 public:
  using Owner = std::uint64_t;

  // The tab's list, empty when none is published.
  const TrayActionList& actionsFor(int tab) const;
  // Files `actions` under `tab` for `owner`, replacing any earlier entry, and notifies.
  void set(int tab, Owner owner, TrayActionList actions);
  // Removes the tab's entry only when `owner` published it last; notifies only then.
  void clear(int tab, Owner owner);
  void dispose();
  bool disposed() const { return disposed_; }

  // Every set and every effective clear, even when nothing visible changed.
  engine::Subscription listen(std::function<void()> listener) { return changes_.listen(std::move(listener)); }

  static Owner newOwner();

 private:
  std::map<int, std::pair<Owner, TrayActionList>> entries_;
  bool disposed_ = false;
  engine::Broadcast<void> changes_;
};

// The scopes, set by the chrome on the widgets that hold the content.
namespace chrome_scopes {
void setTab(Gtk::Widget& widget, std::optional<int> index);
void setBottomBarTools(Gtk::Widget& widget, std::shared_ptr<TrayController> controller);
void setDualScreenBar(Gtk::Widget& widget, std::shared_ptr<TrayController> controller);
void setHidden(Gtk::Widget& widget, bool hidden);

std::optional<int> tabOf(const Gtk::Widget& widget);
std::shared_ptr<TrayController> bottomBarToolsOf(const Gtk::Widget& widget);
std::shared_ptr<TrayController> trayOf(const Gtk::Widget& widget);
bool hiddenOf(const Gtk::Widget& widget);
// Emitted after any scope changed, for views that depend on them.
engine::Subscription listenForChanges(std::function<void()> listener);
}  // namespace chrome_scopes

// Inside a tab of a dual-screen layout (never on this desktop).
bool hasDualScreenBar(const Gtk::Widget& widget);
// Inside a tab of a compact window: screens hand their header actions to the tray.
bool hasBottomBarTools(const Gtk::Widget& widget);

// The publishing view: draws nothing (a box of no size).
class TrayActions : public Gtk::Box {
 public:
  TrayActions(TrayActionList actions, bool inBottomBarTools);
  ~TrayActions() override;

  // The screen rebuilt its actions: publish them after the frame.
  void setActions(TrayActionList actions);
  const TrayActionList& actions() const { return actions_; }

 private:
  void resolve();
  void publish();
  void withdraw();

  TrayActionList actions_;
  bool inBottomBarTools_;
  TrayController::Owner owner_ = TrayController::newOwner();
  std::weak_ptr<TrayController> controller_;
  bool hasController_ = false;
  std::optional<int> tab_;
  engine::Subscription scopes_;
  engine::AliveToken alive_;
};

// The dual-screen side bar's fitting rule: at most `maxButtons` buttons, the last of them a "More" menu of
// the actions that did not fit (its entries' ids are "<position>" or "<position>/<item id>").
TrayActionList compressTrayActions(const TrayActionList& actions, int maxButtons,
                                   const std::string& moreLabel);

struct SideBarClearance {
  double bottom = 0;
  double top = 0;
  friend bool operator==(const SideBarClearance&, const SideBarClearance&) = default;
};
// What the dual-screen side bar keeps free at its bottom and top.
SideBarClearance sideBarClearanceFor(double width, double height, double paddingTop, double paddingBottom,
                                     bool navigationOnLeft);

}  // namespace velmora::widgets
