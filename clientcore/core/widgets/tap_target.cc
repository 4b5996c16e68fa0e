#include "clientcore/core/widgets/tap_target.h"

#include <atk/atk.h>
#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>
#include <sigc++/adaptors/track_obj.h>

#include "clientcore/core/widgets/accessibility.h"

namespace velmora::widgets {
namespace {

// The accessible of a TapTarget: a container accessible whose role and states come from the target, with
// one "click" action, and whose children are the target's accessibleChildren() rather than its widgets.
struct TapTargetAccessible {
  GtkContainerAccessible parent;
};
struct TapTargetAccessibleClass {
  GtkContainerAccessibleClass parent_class;
};

GType tapTargetAccessibleType();

TapTarget* targetOf(AtkObject* accessible) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
  if (!widget) return nullptr;
  return dynamic_cast<TapTarget*>(Glib::wrap(widget));
}

AtkStateSet* refStateSet(AtkObject* accessible) {
  auto* parentClass = ATK_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(accessible)));
  AtkStateSet* states = parentClass->ref_state_set(accessible);
  TapTarget* target = targetOf(accessible);
  if (!target) return states;
  if (target->reportsEnabled()) {
    if (target->enabled()) {
      atk_state_set_add_state(states, ATK_STATE_ENABLED);
      atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    } else {
      atk_state_set_remove_state(states, ATK_STATE_ENABLED);
      atk_state_set_remove_state(states, ATK_STATE_SENSITIVE);
    }
  }
  if (target->toggled()) {
    atk_state_set_add_state(states, ATK_STATE_CHECKABLE);
    if (*target->toggled()) atk_state_set_add_state(states, ATK_STATE_CHECKED);
  }
  if (target->selectedState()) {
    atk_state_set_add_state(states, ATK_STATE_SELECTABLE);
    if (*target->selectedState()) atk_state_set_add_state(states, ATK_STATE_SELECTED);
  }
  if (target->expanded()) {
    atk_state_set_add_state(states, ATK_STATE_EXPANDABLE);
    if (*target->expanded()) atk_state_set_add_state(states, ATK_STATE_EXPANDED);
  }
  return states;
}

gint childCount(AtkObject* accessible) {
  TapTarget* target = targetOf(accessible);
  return target ? static_cast<gint>(target->accessibleChildren().size()) : 0;
}

AtkObject* refChild(AtkObject* accessible, gint index) {
  TapTarget* target = targetOf(accessible);
  if (!target || index < 0) return nullptr;
  const std::vector<Gtk::Widget*> children = target->accessibleChildren();
  if (static_cast<std::size_t>(index) >= children.size()) return nullptr;
  AtkObject* child = gtk_widget_get_accessible(GTK_WIDGET(children[static_cast<std::size_t>(index)]->gobj()));
  return ATK_OBJECT(g_object_ref(child));
}

gint actionCount(AtkAction* action) {
  TapTarget* target = targetOf(ATK_OBJECT(action));
  if (!target) return 0;
  const bool clicks =
      target->role() == TapTarget::Role::button || target->role() == TapTarget::Role::toggleButton;
  return static_cast<gint>(target->accessibleActions().size()) + (clicks ? 1 : 0);
}

// The index of an action of the target's own (after "click" when there is one), or -1.
gint ownActionIndex(TapTarget& target, gint index) {
  const bool clicks =
      target.role() == TapTarget::Role::button || target.role() == TapTarget::Role::toggleButton;
  const gint own = clicks ? index - 1 : index;
  return own >= 0 && own < static_cast<gint>(target.accessibleActions().size()) ? own : -1;
}

gboolean doAction(AtkAction* action, gint index) {
  TapTarget* target = targetOf(ATK_OBJECT(action));
  if (!target) return FALSE;
  if (const gint own = ownActionIndex(*target, index); own >= 0) {
    Glib::signal_idle().connect_once(sigc::track_obj(
        [run = target->accessibleActions()[static_cast<std::size_t>(own)].run] { run(); }, *target));
    return TRUE;
  }
  if (index != 0 || !target->actionable()) return FALSE;
  // Assistive technology expects the action to run after the call returns, as GTK's own buttons do.
  GtkWidget* widget = GTK_WIDGET(target->gobj());
  g_object_ref(widget);
  Glib::signal_idle().connect_once([widget] {
    if (auto* alive = dynamic_cast<TapTarget*>(Glib::wrap(widget)); alive && gtk_widget_get_realized(widget))
      alive->tap();
    g_object_unref(widget);
  });
  return TRUE;
}

const gchar* actionName(AtkAction* action, gint index) {
  TapTarget* target = targetOf(ATK_OBJECT(action));
  if (target) {
    if (const gint own = ownActionIndex(*target, index); own >= 0)
      return target->accessibleActions()[static_cast<std::size_t>(own)].name.c_str();
  }
  return index == 0 ? "click" : nullptr;
}

void actionInterfaceInit(gpointer interface, gpointer) {
  auto* iface = static_cast<AtkActionIface*>(interface);
  iface->do_action = doAction;
  iface->get_n_actions = actionCount;
  iface->get_name = actionName;
}

// GTK's container accessible announces each widget added to the target as a child node; the target's nodes
// are its accessibleChildren() instead, so those announcements would name nodes that are not there.
gint ignoreWidgetChange(GtkContainer*, GtkWidget*, gpointer) { return 1; }

void tapTargetAccessibleClassInit(gpointer klass, gpointer) {
  auto* containerClass = GTK_CONTAINER_ACCESSIBLE_CLASS(klass);
  containerClass->add_gtk = ignoreWidgetChange;
  containerClass->remove_gtk = ignoreWidgetChange;
  auto* atkClass = ATK_OBJECT_CLASS(klass);
  atkClass->ref_state_set = refStateSet;
  atkClass->get_n_children = childCount;
  atkClass->ref_child = refChild;
}

GType tapTargetAccessibleType() {
  static const GType type = [] {
    const GTypeInfo info{sizeof(TapTargetAccessibleClass),
                         nullptr,
                         nullptr,
                         tapTargetAccessibleClassInit,
                         nullptr,
                         nullptr,
                         sizeof(TapTargetAccessible),
                         0,
                         nullptr,
                         nullptr};
    const GType registered = g_type_register_static(
        GTK_TYPE_CONTAINER_ACCESSIBLE, "VelmoraTapTargetAccessible", &info, static_cast<GTypeFlags>(0));
    const GInterfaceInfo action{actionInterfaceInit, nullptr, nullptr};
    g_type_add_interface_static(registered, ATK_TYPE_ACTION, &action);
    return registered;
  }();
  return type;
}

void tapTargetClassInit(void* klass, void*) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), tapTargetAccessibleType());
}

AtkRole atkRoleOf(TapTarget::Role role) {
  switch (role) {
    case TapTarget::Role::button:
      return ATK_ROLE_PUSH_BUTTON;
    case TapTarget::Role::toggleButton:
      return ATK_ROLE_TOGGLE_BUTTON;
    case TapTarget::Role::listItem:
      return ATK_ROLE_LIST_ITEM;
    case TapTarget::Role::none:
      break;
  }
  return ATK_ROLE_PANEL;
}

// Something a person operates: it keeps its own node inside a target that stands for its whole view.
bool isControl(Gtk::Widget& widget) {
  GtkWidget* raw = widget.gobj();
  if (GTK_IS_BUTTON(raw) || GTK_IS_ENTRY(raw) || GTK_IS_SWITCH(raw) || GTK_IS_RANGE(raw) ||
      GTK_IS_COMBO_BOX(raw) || gtk_widget_get_can_focus(raw))
    return true;
  auto* nested = dynamic_cast<TapTarget*>(&widget);
  return nested && nested->role() != TapTarget::Role::none;
}

void collectAccessibleChildren(Gtk::Widget& widget, std::vector<Gtk::Widget*>& found) {
  auto* container = dynamic_cast<Gtk::Container*>(&widget);
  if (!container) return;
  for (Gtk::Widget* child : container->get_children()) {
    if (!child->get_visible()) continue;
    if (atk_object_get_role(gtk_widget_get_accessible(GTK_WIDGET(child->gobj()))) ==
        ATK_ROLE_REDUNDANT_OBJECT)
      continue;
    if (keptInAccessibleRow(*child) || isControl(*child)) {
      found.push_back(child);
      continue;
    }
    collectAccessibleChildren(*child, found);
  }
}

bool activationKey(guint keyval) {
  return keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter ||
         keyval == GDK_KEY_space || keyval == GDK_KEY_KP_Space;
}

}  // namespace

TapTarget::TapTarget()
    : Glib::ObjectBase("VelmoraTapTarget"), Glib::ExtraClassInit(tapTargetClassInit), Gtk::EventBox() {
  // No window of its own to paint: the background comes from on_draw, and an input-only window below the
  // children's windows lets controls inside take their own clicks.
  set_visible_window(false);
  set_above_child(false);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::ENTER_NOTIFY_MASK |
             Gdk::LEAVE_NOTIFY_MASK | Gdk::KEY_PRESS_MASK);
  get_style_context()->add_class("app-tap-target");
  update();
}

void TapTarget::addAccessibleAction(std::string name, std::function<void()> run) {
  actions_.push_back({std::move(name), std::move(run)});
}

void TapTarget::setOnTap(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  update();
}

void TapTarget::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  update();
  notifyState(ATK_STATE_ENABLED, enabled);
}

void TapTarget::tap() {
  if (!actionable()) return;
  // The callback may rebuild or destroy the owner; a copy keeps the function alive while it runs.
  auto action = onTap_;
  action();
}

void TapTarget::setRole(Role role) {
  role_ = role;
  atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(gobj())), atkRoleOf(role));
}

void TapTarget::setToggled(std::optional<bool> toggled) {
  toggled_ = toggled;
  notifyState(ATK_STATE_CHECKED, toggled.value_or(false));
}

void TapTarget::setSelectedState(std::optional<bool> selected) {
  selected_ = selected;
  notifyState(ATK_STATE_SELECTED, selected.value_or(false));
}

void TapTarget::setExpanded(std::optional<bool> expanded) {
  expanded_ = expanded;
  notifyState(ATK_STATE_EXPANDED, expanded.value_or(false));
}

void TapTarget::setReportsEnabled(bool reports) { reportsEnabled_ = reports; }

std::vector<Gtk::Widget*> TapTarget::accessibleChildren() {
  std::vector<Gtk::Widget*> found;
  collectAccessibleChildren(*this, found);
  // Each child names this node as its parent, so that a reader that starts at the child (a focus change)
  // walks up the same path as one that came down.
  AtkObject* self = gtk_widget_get_accessible(GTK_WIDGET(gobj()));
  for (Gtk::Widget* child : found) {
    AtkObject* node = gtk_widget_get_accessible(GTK_WIDGET(child->gobj()));
    if (atk_object_get_parent(node) != self) atk_object_set_parent(node, self);
  }
  return found;
}

void TapTarget::on_realize() {
  Gtk::EventBox::on_realize();
  accessibleChildren();
}

bool TapTarget::on_focus(Gtk::DirectionType direction) {
  // A focusable container keeps the focus to itself in GTK; the target takes it first and then passes it on
  // through the controls inside it (and back), so that a row's own button is reached with the keyboard.
  Gtk::Widget* child = get_child();
  const bool tab = direction == Gtk::DIR_TAB_FORWARD || direction == Gtk::DIR_TAB_BACKWARD;
  if (!get_can_focus() || !tab || !child || !child->get_visible()) return Gtk::EventBox::on_focus(direction);
  const bool inside = get_focus_child() != nullptr;
  if (direction == Gtk::DIR_TAB_FORWARD) {
    if (inside || is_focus()) return child->child_focus(direction);
    grab_focus();
    return true;
  }
  if (is_focus()) return false;
  if (child->child_focus(direction)) return true;
  grab_focus();
  return true;
}

void TapTarget::notifyState(int state, bool on) {
  atk_object_notify_state_change(gtk_widget_get_accessible(GTK_WIDGET(gobj())), static_cast<AtkState>(state),
                                 on);
}

void TapTarget::update() {
  const bool interactive = actionable();
  set_can_focus(interactive);
  set_focus_on_click(interactive);
  if (!interactive) {
    pressed_ = false;
    unset_state_flags(Gtk::STATE_FLAG_ACTIVE | Gtk::STATE_FLAG_PRELIGHT);
  }
  auto style = get_style_context();
  if (interactive)
    style->add_class("actionable");
  else
    style->remove_class("actionable");
  queue_draw();
}

bool TapTarget::on_button_press_event(GdkEventButton* event) {
  if (event->button != 1 || event->type != GDK_BUTTON_PRESS || !actionable()) return false;
  pressed_ = true;
  set_state_flags(Gtk::STATE_FLAG_ACTIVE, false);
  if (get_focus_on_click() && !has_focus()) grab_focus();
  return true;
}

bool TapTarget::on_button_release_event(GdkEventButton* event) {
  if (event->button != 1 || !pressed_) return false;
  pressed_ = false;
  unset_state_flags(Gtk::STATE_FLAG_ACTIVE);
  const bool inside =
      event->x >= 0 && event->y >= 0 && event->x < get_allocated_width() && event->y < get_allocated_height();
  if (inside) tap();
  return true;
}

bool TapTarget::on_key_press_event(GdkEventKey* event) {
  // Only when the target itself has the focus: Enter on a control inside it is that control's.
  if (actionable() && is_focus() && activationKey(event->keyval) &&
      (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK)) == 0) {
    tap();
    return true;
  }
  return Gtk::EventBox::on_key_press_event(event);
}

bool TapTarget::on_enter_notify_event(GdkEventCrossing* event) {
  if (actionable() && event->detail != GDK_NOTIFY_INFERIOR) set_state_flags(Gtk::STATE_FLAG_PRELIGHT, false);
  return false;
}

bool TapTarget::on_leave_notify_event(GdkEventCrossing* event) {
  if (event->detail != GDK_NOTIFY_INFERIOR) unset_state_flags(Gtk::STATE_FLAG_PRELIGHT);
  return false;
}

bool TapTarget::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  auto style = get_style_context();
  const int w = get_allocated_width();
  const int h = get_allocated_height();
  style->render_background(cr, 0, 0, w, h);
  style->render_frame(cr, 0, 0, w, h);
  Gtk::EventBox::on_draw(cr);
  if (has_visible_focus()) style->render_focus(cr, 0, 0, w, h);
  return false;
}

}  // namespace velmora::widgets
