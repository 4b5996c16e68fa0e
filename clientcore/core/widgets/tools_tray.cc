/*
 * Lets a widget deep in the tree publish actions to a controller attached to one of its ancestors.
 * Tabs, controllers and hidden flags are stored as data on GTK widgets and found by walking up the
 * parents; a change to any of them is broadcast, and TrayActions then looks up its place again.
 * When that place changed it withdraws its old entry and publishes a new one, both after the
 * frame, with an owner token deciding whose entry may be removed. Separate helpers fold surplus
 * actions into a menu and compute the clearance around the bar.
 */
#include "clientcore/core/widgets/tools_tray.h"

#include <glib-object.h>

#include <algorithm>
#include <charconv>

#include "engine/async/frame_scheduler.h"

namespace velmora::widgets {
namespace {

constexpr const char* kTabKey = "velmora-tools-tray-tab";
constexpr const char* kToolsKey = "velmora-bottom-bar-tools";
constexpr const char* kDualScreenKey = "velmora-tools-tray";
constexpr const char* kHiddenKey = "velmora-tools-tray-hidden";

// One broadcast serves all widgets and keys, so a listener also hears changes that don't concern
// it and has to compare before acting.
engine::Broadcast<void>& scopeChanges() {
  static engine::Broadcast<void> changes;
  return changes;
}

// The widget owns the heap copy and deletes it when the key is set again or the widget is
// finalized. The data is untyped, so T must be the type that nearest() reads for the same key.
template <typename T>
void setScope(Gtk::Widget& widget, const char* key, std::optional<T> value) {
  if (!value) {
    // Storing null drops the key and frees the old value, so lookups go on to the ancestors.
    g_object_set_data(G_OBJECT(widget.gobj()), key, nullptr);
  } else {
    g_object_set_data_full(G_OBJECT(widget.gobj()), key, new T(std::move(*value)),
                           [](gpointer data) { delete static_cast<T*>(data); });
  }
  scopeChanges().emit();
}

// The nearest value set on the widget or one of its ancestors.
template <typename T>
const T* nearest(const Gtk::Widget& widget, const char* key) {
  for (GtkWidget* w = const_cast<GtkWidget*>(widget.gobj()); w; w = gtk_widget_get_parent(w)) {
    // The pointer is borrowed and dies with the next change of this key; callers copy the value at
    // once.
    if (auto* value = static_cast<T*>(g_object_get_data(G_OBJECT(w), key))) return value;
  }
  return nullptr;
}

using ControllerRef = std::shared_ptr<TrayController>;

}  // namespace

const TrayActionList& TrayController::actionsFor(int tab) const {
  static const TrayActionList kNone;
  auto it = entries_.find(tab);
  return it == entries_.end() ? kNone : it->second.second;
}

// The last publisher of a tab replaces whoever held it, without a check of the owner.
void TrayController::set(int tab, Owner owner, TrayActionList actions) {
  if (disposed_) return;
  entries_[tab] = {owner, std::move(actions)};
  changes_.emit();
}

void TrayController::clear(int tab, Owner owner) {
  if (disposed_) return;
  auto it = entries_.find(tab);
  // A late clear must not remove a successor's entry: if owner 1 published tab 2 and owner 2 then
  // replaced it, the clear from owner 1 does nothing.
  if (it == entries_.end() || it->second.first != owner) return;
  entries_.erase(it);
  changes_.emit();
}

// Listeners are not told. Calls to set and clear that were still queued find the flag and return.
void TrayController::dispose() {
  disposed_ = true;
  entries_.clear();
}

TrayController::Owner TrayController::newOwner() {
  static Owner next = 1;
  return next++;
}

namespace chrome_scopes {

void setTab(Gtk::Widget& widget, std::optional<int> index) { setScope(widget, kTabKey, index); }
void setBottomBarTools(Gtk::Widget& widget, std::shared_ptr<TrayController> controller) {
  // A null controller removes the scope instead of storing an empty pointer, which would hide an
  // ancestor's controller.
  setScope(widget, kToolsKey,
           controller ? std::optional<ControllerRef>(std::move(controller)) : std::nullopt);
}
void setDualScreenBar(Gtk::Widget& widget, std::shared_ptr<TrayController> controller) {
  setScope(widget, kDualScreenKey,
           controller ? std::optional<ControllerRef>(std::move(controller)) : std::nullopt);
}
void setHidden(Gtk::Widget& widget, bool hidden) {
  // False is stored too, so a widget can be shown again below a hidden ancestor: the nearest value
  // wins.
  setScope(widget, kHiddenKey, std::optional<bool>(hidden));
}

std::optional<int> tabOf(const Gtk::Widget& widget) {
  const int* tab = nearest<int>(widget, kTabKey);
  return tab ? std::optional<int>(*tab) : std::nullopt;
}
std::shared_ptr<TrayController> bottomBarToolsOf(const Gtk::Widget& widget) {
  const ControllerRef* controller = nearest<ControllerRef>(widget, kToolsKey);
  return controller ? *controller : nullptr;
}
std::shared_ptr<TrayController> trayOf(const Gtk::Widget& widget) {
  const ControllerRef* controller = nearest<ControllerRef>(widget, kDualScreenKey);
  return controller ? *controller : nullptr;
}
bool hiddenOf(const Gtk::Widget& widget) {
  const bool* hidden = nearest<bool>(widget, kHiddenKey);
  return hidden && *hidden;
}
engine::Subscription listenForChanges(std::function<void()> listener) {
  return scopeChanges().listen(std::move(listener));
}

}  // namespace chrome_scopes

bool hasDualScreenBar(const Gtk::Widget& widget) {
  return chrome_scopes::trayOf(widget) != nullptr && chrome_scopes::tabOf(widget).has_value();
}

bool hasBottomBarTools(const Gtk::Widget& widget) {
  return chrome_scopes::bottomBarToolsOf(widget) != nullptr && chrome_scopes::tabOf(widget).has_value();
}

TrayActions::TrayActions(TrayActionList actions, bool inBottomBarTools)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL),
      actions_(std::move(actions)),
      inBottomBarTools_(inBottomBarTools) {
  set_size_request(0, 0);
  // This signal covers a move to another place; the broadcast below covers values that change
  // while the widget stays put.
  signal_hierarchy_changed().connect([this](Gtk::Widget*) { resolve(); });
  scopes_ = chrome_scopes::listenForChanges([this] { resolve(); });
}

TrayActions::~TrayActions() { withdraw(); }

void TrayActions::setActions(TrayActionList actions) {
  actions_ = std::move(actions);
  publish();
}

void TrayActions::resolve() {
  // Only a widget inside a window is inside the chrome; one that was taken out publishes nowhere.
  const bool anchored = get_toplevel() && get_toplevel()->get_is_toplevel();
  // The dual-screen tray comes first; the bottom bar's controller is a fallback for views that
  // opted in.
  std::shared_ptr<TrayController> controller = anchored ? chrome_scopes::trayOf(*this) : nullptr;
  if (!controller && anchored && inBottomBarTools_) controller = chrome_scopes::bottomBarToolsOf(*this);
  std::optional<int> tab = anchored ? chrome_scopes::tabOf(*this) : std::nullopt;
  // Without a tab nothing is published, so hiding the view withdraws its entry.
  if (tab && chrome_scopes::hiddenOf(*this)) tab.reset();
  // hasController_ tells "never had one" from "had one that has since been destroyed", which look
  // alike through the weak pointer.
  const bool sameController =
      hasController_ == (controller != nullptr) && (!controller || controller_.lock() == controller);
  if (sameController && tab == tab_) return;
  // Must run before the members below change, since it reads the old controller and tab from them.
  withdraw();
  controller_ = controller;
  hasController_ = controller != nullptr;
  tab_ = tab;
  publish();
}

void TrayActions::publish() {
  std::shared_ptr<TrayController> controller = controller_.lock();
  if (!controller || !tab_) return;
  std::weak_ptr<TrayController> weak = controller;
  const int tab = *tab_;
  // The view may move or die before the callback runs. If the tab went from 1 to 2 meanwhile, the
  // callback queued for 1 sees the mismatch and drops its actions.
  engine::addPostFrameCallback([this, alive = alive_.weak(), weak, tab, actions = actions_] {
    if (!alive) return;
    std::shared_ptr<TrayController> current = controller_.lock();
    std::shared_ptr<TrayController> taken = weak.lock();
    if (!taken || current != taken || tab_ != tab) return;
    taken->set(tab, owner_, actions);
  });
}

void TrayActions::withdraw() {
  std::shared_ptr<TrayController> controller = controller_.lock();
  if (!controller || !tab_) return;
  // Runs even when this view is gone by then: only the entry it published last is removed.
  engine::addPostFrameCallback(
      [weak = std::weak_ptr<TrayController>(controller), tab = *tab_, owner = owner_] {
        if (std::shared_ptr<TrayController> taken = weak.lock()) taken->clear(tab, owner);
      });
}

TrayActionList compressTrayActions(const TrayActionList& actions, int maxButtons,
                                   const std::string& moreLabel) {
  if (maxButtons >= static_cast<int>(actions.size())) return actions;
  if (maxButtons < 1) return {};
  // One button is reserved for the menu: with 5 actions and room for 3, two stay and three go into
  // it.
  const auto keep = static_cast<std::size_t>(maxButtons - 1);
  TrayActionList result(actions.begin(), actions.begin() + static_cast<std::ptrdiff_t>(keep));
  TrayActionList rest(actions.begin() + static_cast<std::ptrdiff_t>(keep), actions.end());

  std::vector<GlassMenuItem> entries;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // Plain actions go first, all in section 0; those with a menu of their own follow in the
    // second pass.
    if (rest[i].items) continue;
    GlassMenuItem entry;
    entry.id = std::to_string(i);
    entry.title = rest[i].label;
    entry.icon = rest[i].icon;
    entry.section = 0;
    entries.push_back(std::move(entry));
  }
  int base = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (!rest[i].items) continue;
    for (const GlassMenuItem& item : *rest[i].items) {
      GlassMenuItem entry = item;
      // The id carries the way back: item "copy" of the action at position 2 becomes "2/copy".
      entry.id = std::to_string(i) + "/" + item.id;
      // Sections are shifted past those already used. A first menu with sections 0 and 1 gets 1
      // and 2, and the next one starts at 3. The base is taken from the last item, so this counts
      // on items sorted by section.
      entry.section = base + item.section + 1;
      entries.push_back(std::move(entry));
    }
    if (!rest[i].items->empty()) base = entries.back().section;
  }

  TrayAction more;
  more.icon = Glyph::dotsThreeCircle;
  more.label = moreLabel;
  more.id = "dualScreenBar.more";
  more.active = std::any_of(rest.begin(), rest.end(), [](const TrayAction& a) { return a.active; });
  for (const TrayAction& action : rest) more.badge += action.badge;
  more.items = std::move(entries);
  // The menu outlives this call, so the handler keeps its own copy of the folded actions.
  more.onSelected = [rest](const std::string& id) {
    // The first slash separates, so an item id may contain slashes itself: "1/a/b" gives position
    // 1 and item "a/b".
    const std::size_t slash = id.find('/');
    const std::string position = id.substr(0, slash);
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(position.data(), position.data() + position.size(), index);
    if (error != std::errc() || end != position.data() + position.size() || index >= rest.size()) return;
    const TrayAction& action = rest[index];
    if (slash == std::string::npos) {
      if (action.onPressed) action.onPressed();
    } else if (action.onSelected) {
      action.onSelected(id.substr(slash + 1));
    }
  };
  result.push_back(std::move(more));
  return result;
}

// The order of the checks matters: a shorter side of 600 or more decides before orientation does.
// At 800 by 400 with paddings of 24 above and 0 below and no navigation on the left, the result is
// 84 and 32.
SideBarClearance sideBarClearanceFor(double width, double height, double paddingTop, double paddingBottom,
                                     bool navigationOnLeft) {
  const double bottom = paddingBottom + 12;
  if (std::min(width, height) >= 600) return {bottom, 124};
  if (height > width) return {bottom, 180};
  if (navigationOnLeft) return {bottom, 84};
  return {std::max(bottom, 84.0), paddingTop + 8};
}

}  // namespace velmora::widgets
