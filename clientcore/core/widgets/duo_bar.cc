/*
 * Lets a view deep in the widget tree offer its actions to a bar elsewhere, through a shared
 * controller. The duo_scopes setters hang a tab index, controllers and a hidden flag on ancestor
 * widgets and broadcast each change. DuoBarActions looks these up from its own place in the tree
 * and, in post-frame callbacks, sets or clears its entry for that tab; the controller then emits
 * its own change signal. Apart from that path, compressDuoBarActions folds surplus actions into
 * one menu, and sideBarClearanceFor picks clearances from the window's shape.
 */
#include "clientcore/core/widgets/duo_bar.h"

#include <glib-object.h>

#include <algorithm>
#include <charconv>

#include "engine/async/frame_scheduler.h"

namespace velmora::widgets {
namespace {

constexpr const char* kTabKey = "velmora-duo-bar-tab";
constexpr const char* kToolsKey = "velmora-bottom-bar-tools";
constexpr const char* kDuoKey = "velmora-duo-bar";
constexpr const char* kHiddenKey = "velmora-duo-bar-hidden";

// One broadcast serves every scope key and widget, so a listener hears of changes that do not
// concern it and has to look up its own values again.
engine::Broadcast<void>& scopeChanges() {
  static engine::Broadcast<void> changes;
  return changes;
}

template <typename T>
void setScope(Gtk::Widget& widget, const char* key, std::optional<T> value) {
  // Clearing removes the value from this widget only, after which a lookup goes on to the
  // ancestors. The broadcast comes last, so that listeners already read the new state.
  if (!value) {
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
  // The T must match the type stored under the key, as the stored pointer carries none.
  for (GtkWidget* w = const_cast<GtkWidget*>(widget.gobj()); w; w = gtk_widget_get_parent(w)) {
    if (auto* value = static_cast<T*>(g_object_get_data(G_OBJECT(w), key))) return value;
  }
  return nullptr;
}

using ControllerRef = std::shared_ptr<DuoBarController>;

}  // namespace

const DuoBarActionList& DuoBarController::actionsFor(int tab) const {
  static const DuoBarActionList kNone;
  auto it = entries_.find(tab);
  return it == entries_.end() ? kNone : it->second.second;
}

void DuoBarController::set(int tab, Owner owner, DuoBarActionList actions) {
  if (disposed_) return;
  // The latest caller takes the tab over, whoever held it before.
  entries_[tab] = {owner, std::move(actions)};
  changes_.emit();
}

void DuoBarController::clear(int tab, Owner owner) {
  if (disposed_) return;
  auto it = entries_.find(tab);
  // Removes an entry only for the owner that set it. If owner 1 and then owner 2 set tab 3, a late
  // clear from owner 1 leaves owner 2's actions in place.
  if (it == entries_.end() || it->second.first != owner) return;
  entries_.erase(it);
  changes_.emit();
}

// Emits nothing, and from here on set and clear return at once, so callbacks still queued do no
// harm to a controller that is kept alive.
void DuoBarController::dispose() {
  disposed_ = true;
  entries_.clear();
}

DuoBarController::Owner DuoBarController::newOwner() {
  // The counter is shared by all controllers, so owners stay distinct even when a view moves from
  // one controller to another.
  static Owner next = 1;
  return next++;
}

namespace duo_scopes {

void setTab(Gtk::Widget& widget, std::optional<int> index) { setScope(widget, kTabKey, index); }
void setBottomBarTools(Gtk::Widget& widget, std::shared_ptr<DuoBarController> controller) {
  setScope(widget, kToolsKey,
           controller ? std::optional<ControllerRef>(std::move(controller)) : std::nullopt);
}
void setDuoBar(Gtk::Widget& widget, std::shared_ptr<DuoBarController> controller) {
  setScope(widget, kDuoKey, controller ? std::optional<ControllerRef>(std::move(controller)) : std::nullopt);
}
void setHidden(Gtk::Widget& widget, bool hidden) {
  // Stores false as a value too, so a widget can be shown again inside an ancestor marked hidden:
  // the nearest value wins.
  setScope(widget, kHiddenKey, std::optional<bool>(hidden));
}

std::optional<int> tabOf(const Gtk::Widget& widget) {
  const int* tab = nearest<int>(widget, kTabKey);
  return tab ? std::optional<int>(*tab) : std::nullopt;
}
std::shared_ptr<DuoBarController> bottomBarToolsOf(const Gtk::Widget& widget) {
  const ControllerRef* controller = nearest<ControllerRef>(widget, kToolsKey);
  return controller ? *controller : nullptr;
}
std::shared_ptr<DuoBarController> duoBarOf(const Gtk::Widget& widget) {
  const ControllerRef* controller = nearest<ControllerRef>(widget, kDuoKey);
  return controller ? *controller : nullptr;
}
bool hiddenOf(const Gtk::Widget& widget) {
  const bool* hidden = nearest<bool>(widget, kHiddenKey);
  return hidden && *hidden;
}
engine::Subscription listenForChanges(std::function<void()> listener) {
  return scopeChanges().listen(std::move(listener));
}

}  // namespace duo_scopes

bool hasDuoBar(const Gtk::Widget& widget) {
  return duo_scopes::duoBarOf(widget) != nullptr && duo_scopes::tabOf(widget).has_value();
}

bool hasBottomBarTools(const Gtk::Widget& widget) {
  return duo_scopes::bottomBarToolsOf(widget) != nullptr && duo_scopes::tabOf(widget).has_value();
}

DuoBarActions::DuoBarActions(DuoBarActionList actions, bool inBottomBarTools)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL),
      actions_(std::move(actions)),
      inBottomBarTools_(inBottomBarTools) {
  set_size_request(0, 0);
  signal_hierarchy_changed().connect([this](Gtk::Widget*) { resolve(); });
  scopes_ = duo_scopes::listenForChanges([this] { resolve(); });
}

DuoBarActions::~DuoBarActions() { withdraw(); }

void DuoBarActions::setActions(DuoBarActionList actions) {
  actions_ = std::move(actions);
  publish();
}

// Runs on each hierarchy or scope change, and does work only when the controller or the tab really
// differs from last time.
void DuoBarActions::resolve() {
  // Only a widget inside a window is inside the chrome; one that was taken out publishes nowhere.
  const bool anchored = get_toplevel() && get_toplevel()->get_is_toplevel();
  std::shared_ptr<DuoBarController> controller = anchored ? duo_scopes::duoBarOf(*this) : nullptr;
  // The duo bar comes first; the bottom bar's tools are a fallback for views that opted in.
  if (!controller && anchored && inBottomBarTools_) controller = duo_scopes::bottomBarToolsOf(*this);
  std::optional<int> tab = anchored ? duo_scopes::tabOf(*this) : std::nullopt;
  // A hidden view counts as having no tab, so its entry is withdrawn and nothing is published
  // until it shows again.
  if (tab && duo_scopes::hiddenOf(*this)) tab.reset();
  // An expired weak pointer locks to null just like one that was never set; hasController_ tells
  // the two apart.
  const bool sameController =
      hasController_ == (controller != nullptr) && (!controller || controller_.lock() == controller);
  if (sameController && tab == tab_) return;
  // Has to run before the three assignments below, because it reads the old controller and tab to
  // know which entry to remove.
  withdraw();
  controller_ = controller;
  hasController_ = controller != nullptr;
  tab_ = tab;
  publish();
}

void DuoBarActions::publish() {
  std::shared_ptr<DuoBarController> controller = controller_.lock();
  if (!controller || !tab_) return;
  std::weak_ptr<DuoBarController> weak = controller;
  const int tab = *tab_;
  // Carries copies of the tab and the actions, since both may change before the callback runs. It
  // tests alive before touching any member, then drops the update if the view has moved to another
  // controller or tab meanwhile.
  engine::addPostFrameCallback([this, alive = alive_.weak(), weak, tab, actions = actions_] {
    if (!alive) return;
    std::shared_ptr<DuoBarController> current = controller_.lock();
    std::shared_ptr<DuoBarController> taken = weak.lock();
    if (!taken || current != taken || tab_ != tab) return;
    taken->set(tab, owner_, actions);
  });
}

void DuoBarActions::withdraw() {
  std::shared_ptr<DuoBarController> controller = controller_.lock();
  if (!controller || !tab_) return;
  // Runs even when this view is gone by then: only the entry it published last is removed.
  engine::addPostFrameCallback(
      [weak = std::weak_ptr<DuoBarController>(controller), tab = *tab_, owner = owner_] {
        if (std::shared_ptr<DuoBarController> taken = weak.lock()) taken->clear(tab, owner);
      });
}

// Keeps the first maxButtons - 1 actions and folds the others into a "more" button, which takes
// the last place. Five actions with room for three give two buttons and a menu of three; room for
// one leaves just the menu, and room for none gives an empty list.
DuoBarActionList compressDuoBarActions(const DuoBarActionList& actions, int maxButtons,
                                       const std::string& moreLabel) {
  if (maxButtons >= static_cast<int>(actions.size())) return actions;
  if (maxButtons < 1) return {};
  const auto keep = static_cast<std::size_t>(maxButtons - 1);
  DuoBarActionList result(actions.begin(), actions.begin() + static_cast<std::ptrdiff_t>(keep));
  DuoBarActionList rest(actions.begin() + static_cast<std::ptrdiff_t>(keep), actions.end());

  std::vector<GlassMenuItem> entries;
  // Plain actions come first, together in section 0. Their id is the position in rest, so the
  // handler below still finds them although menus were skipped here.
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i].items) continue;
    GlassMenuItem entry;
    entry.id = std::to_string(i);
    entry.title = rest[i].label;
    entry.icon = rest[i].icon;
    entry.section = 0;
    entries.push_back(std::move(entry));
  }
  // Shifts each nested menu's sections past those already used: a first menu with sections 0 and 1
  // gets 1 and 2, and the next one's section 0 becomes 3. This counts on a menu's last item
  // carrying its highest section.
  int base = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (!rest[i].items) continue;
    for (const GlassMenuItem& item : *rest[i].items) {
      GlassMenuItem entry = item;
      entry.id = std::to_string(i) + "/" + item.id;
      entry.section = base + item.section + 1;
      entries.push_back(std::move(entry));
    }
    if (!rest[i].items->empty()) base = entries.back().section;
  }

  DuoBarAction more;
  more.icon = Glyph::dotsThreeCircle;
  more.label = moreLabel;
  more.id = "duoBar.more";
  more.active = std::any_of(rest.begin(), rest.end(), [](const DuoBarAction& a) { return a.active; });
  for (const DuoBarAction& action : rest) more.badge += action.badge;
  more.items = std::move(entries);
  // Holds its own copy of rest, as the button outlives this call. An id of "1" presses rest[1],
  // while "1/sort" passes "sort" to that action's onSelected. Only the first slash splits, so item
  // ids may contain slashes themselves.
  more.onSelected = [rest](const std::string& id) {
    const std::size_t slash = id.find('/');
    const std::string position = id.substr(0, slash);
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(position.data(), position.data() + position.size(), index);
    // Ignores an id whose first part is empty, is not wholly a number or lies past the end of
    // rest.
    if (error != std::errc() || end != position.data() + position.size() || index >= rest.size()) return;
    const DuoBarAction& action = rest[index];
    if (slash == std::string::npos) {
      if (action.onPressed) action.onPressed();
    } else if (action.onSelected) {
      action.onSelected(id.substr(slash + 1));
    }
  };
  result.push_back(std::move(more));
  return result;
}

// The first matching case wins, and navigationOnLeft matters only when the shorter side is under
// 600 and the window is not taller than wide. With no paddings, 1024 by 768 gives 12 and 124, and
// 390 by 844 gives 12 and 180. At 844 by 390 the result is 12 and 84 with navigation on the left,
// otherwise 84 and 8.
SideBarClearance sideBarClearanceFor(double width, double height, double paddingTop, double paddingBottom,
                                     bool navigationOnLeft) {
  const double bottom = paddingBottom + 12;
  if (std::min(width, height) >= 600) return {bottom, 124};
  if (height > width) return {bottom, 180};
  if (navigationOnLeft) return {bottom, 84};
  return {std::max(bottom, 84.0), paddingTop + 8};
}

}  // namespace velmora::widgets
