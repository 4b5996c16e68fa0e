/*
 * Wraps a child widget so that a long press, a secondary click or an assistive action can paste
 * into it. The two pointer ways meet in openMenuAt(), whose one item calls paste(); the accessible
 * action reaches paste() through an idle callback. The accessible is a GObject type registered by
 * hand, and its action functions find the PasteArea again through the widget it belongs to.
 */
#include "clientcore/features/phone/widgets/paste_area.h"

#include <atk/atk.h>
#include <glibmm/main.h>
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>
#include <gtkmm/menuitem.h>

#include <algorithm>

#include "clientcore/core/widgets/accessibility.h"

namespace velmora::phone {
namespace {

constexpr int kItemHeight = 48;

// The parent struct must come first, since GObject casts between the two by address.
struct PasteAreaAccessible {
  GtkContainerAccessible parent;
};
struct PasteAreaAccessibleClass {
  GtkContainerAccessibleClass parent_class;
};

// Gives null once the accessible has lost its widget or when the widget is not a PasteArea;
// callers then report no action.
PasteArea* areaOf(AtkAction* action) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(action));
  return widget ? dynamic_cast<PasteArea*>(Glib::wrap(widget)) : nullptr;
}

gint actionCount(AtkAction* action) { return areaOf(action) ? 1 : 0; }

gboolean doAction(AtkAction* action, gint index) {
  PasteArea* area = areaOf(action);
  if (!area || index != 0) return FALSE;
  // As with the toolkit's own actions, the paste runs after the call returns.
  GtkWidget* widget = GTK_WIDGET(area->gobj());
  // The reference keeps the GObject's memory valid until the idle call, but not the area usable,
  // so the callback checks the type and realization again before pasting.
  g_object_ref(widget);
  Glib::signal_idle().connect_once([widget] {
    if (auto* alive = dynamic_cast<PasteArea*>(Glib::wrap(widget)); alive && gtk_widget_get_realized(widget))
      alive->paste();
    g_object_unref(widget);
  });
  return TRUE;
}

const gchar* actionName(AtkAction*, gint index) { return index == 0 ? "paste" : nullptr; }

// The caller gets a pointer it does not own, so the string is static; it is made at the first
// call.
const gchar* actionLocalizedName(AtkAction*, gint index) {
  static const std::string name = PasteArea::pasteName();
  return index == 0 ? name.c_str() : nullptr;
}

void actionInterfaceInit(gpointer interface, gpointer) {
  auto* iface = static_cast<AtkActionIface*>(interface);
  iface->do_action = doAction;
  iface->get_n_actions = actionCount;
  iface->get_name = actionName;
  iface->get_localized_name = actionLocalizedName;
}

// A type name can be registered only once per process, which the static initialiser ensures. The
// action interface is added before any instance exists.
GType pasteAreaAccessibleType() {
  static const GType type = [] {
    const GTypeInfo info{sizeof(PasteAreaAccessibleClass), nullptr, nullptr, nullptr, nullptr, nullptr,
                         sizeof(PasteAreaAccessible),      0,       nullptr, nullptr};
    const GType registered = g_type_register_static(
        GTK_TYPE_CONTAINER_ACCESSIBLE, "VelmoraPasteAreaAccessible", &info, static_cast<GTypeFlags>(0));
    const GInterfaceInfo action{actionInterfaceInit, nullptr, nullptr};
    g_type_add_interface_static(registered, ATK_TYPE_ACTION, &action);
    return registered;
  }();
  return type;
}

void pasteAreaClassInit(void* klass, void*) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), pasteAreaAccessibleType());
}

}  // namespace

// The name given to ObjectBase makes a GType of its own for this class, so the class init changes
// the accessible type here and not for other event boxes.
PasteArea::PasteArea(Gtk::Widget& child, std::function<void()> onPaste)
    : Glib::ObjectBase("VelmoraPasteArea"),
      Glib::ExtraClassInit(pasteAreaClassInit),
      Gtk::EventBox(),
      onPaste_(std::move(onPaste)) {
  set_visible_window(false);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  add(child);
  hold_ = Gtk::GestureLongPress::create(*this);
  hold_->signal_pressed().connect(
      [this](double x, double y) { openMenuAt(x, y, hold_->get_last_event(hold_->get_current_sequence())); });
}

PasteArea::~PasteArea() {
  if (menu_) menu_->popdown();
}

std::string PasteArea::pasteLabel() { return g_dgettext("gtk30", "_Paste"); }

// Removes the mnemonic mark, so "_Paste" becomes "Paste".
std::string PasteArea::pasteName() {
  std::string name = pasteLabel();
  name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
  return name;
}

void PasteArea::paste() {
  if (onPaste_) onPaste_();
}

Gtk::Menu* PasteArea::openMenu() const { return menu_ && menu_->get_visible() ? menu_.get() : nullptr; }

// GTK sends separate event types for double and triple presses; testing for the plain press keeps
// them from opening the menu again.
bool PasteArea::on_button_press_event(GdkEventButton* event) {
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_SECONDARY) {
    openMenuAt(event->x, event->y, reinterpret_cast<const GdkEvent*>(event));
    return true;
  }
  return Gtk::EventBox::on_button_press_event(event);
}

// Without realization there is no window to place the menu in. A menu still open is closed before
// its object is replaced.
void PasteArea::openMenuAt(double x, double y, const GdkEvent* trigger) {
  if (!get_realized()) return;
  if (menu_) menu_->popdown();
  menu_ = std::make_unique<Gtk::Menu>();
  auto* item = Gtk::make_managed<Gtk::MenuItem>(pasteLabel(), true);
  item->set_size_request(-1, kItemHeight);
  widgets::setAutomationId(*item, "pasteArea.paste");
  item->signal_activate().connect([this] { paste(); });
  menu_->append(*item);
  menu_->show_all();
  menu_->attach_to_widget(*this);
  // With the area at (10, 100) and a press at (5, 20), the menu's corner goes to (15, 120).
  const Gtk::Allocation allocation = get_allocation();
  // The area has no window of its own: the point is placed in its parent's window.
  const Gdk::Rectangle at(allocation.get_x() + static_cast<int>(x), allocation.get_y() + static_cast<int>(y),
                          1, 1);
  menu_->popup_at_rect(get_window(), at, Gdk::GRAVITY_NORTH_WEST, Gdk::GRAVITY_NORTH_WEST, trigger);
}

}  // namespace velmora::phone
