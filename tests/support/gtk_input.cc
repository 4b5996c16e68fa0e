/*
 * Drives and inspects GTK widgets from inside the test's process. Keys, clicks and focus changes
 * are built as GDK events and handed straight to gtk_main_do_event, so their handlers have run
 * when a call returns, without a turn of the main loop. The target's toplevel must be realized,
 * because each event names a GdkWindow and carries its own reference to it, which gdk_event_free
 * drops. The searches share one walk of the widget tree, parents before children, and those for a
 * single widget return the first match or null.
 */
#include "tests/support/gtk_input.h"

#include <atk/atk.h>
#include <cairo.h>
#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/container.h>
#include <gtkmm/label.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace velmora::testing {
namespace {

void sendKeyEvent(Gtk::Window& window, GdkEventType type, guint keyval, GdkModifierType state) {
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window.gobj()));
  GdkEvent* event = gdk_event_new(type);
  event->key.window = GDK_WINDOW(g_object_ref(gdkWindow));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.state = state;
  event->key.keyval = keyval;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  // GTK looks up accelerators and key bindings by hardware code and group, so the first key that
  // yields the keyval fills them in. When the layout has no such key, the event goes out with the
  // keyval alone.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_window_get_display(gdkWindow)), keyval,
                                        &keys, &count) &&
      count > 0) {
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    event->key.group = static_cast<guint8>(keys[0].group);
  }
  g_free(keys);
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdkWindow));
  // GTK looks up grabs by the event's device, so a made-up event needs one too.
  gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// Appends a widget before its descendants, so a container that matches comes ahead of what it
// holds. gtk_container_forall also visits internal children, the ones a composite widget made for
// itself. The list holds plain pointers without references, so match must not destroy widgets.
void collect(GtkWidget* widget, const std::function<bool(Gtk::Widget&)>& match,
             std::vector<Gtk::Widget*>& out) {
  Gtk::Widget* wrapped = Glib::wrap(widget);
  if (wrapped && match(*wrapped)) out.push_back(wrapped);
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = nullptr;
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
          // The data is the address of the list's head, because appending to an empty list returns
          // a new head.
          auto** list = static_cast<GList**>(data);
          *list = g_list_append(*list, child);
        },
        &children);
    for (GList* l = children; l; l = l->next) collect(GTK_WIDGET(l->data), match, out);
    g_list_free(children);
  }
}

std::string textOf(Gtk::Widget& widget) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) return label->get_text();
  if (auto* button = dynamic_cast<Gtk::Button*>(&widget)) return button->get_label();
  return {};
}

}  // namespace

// Tells the window that it gained the keyboard focus, whatever the display itself thinks.
void sendFocusIn(Gtk::Window& window) {
  GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
  event->focus_change.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
  event->focus_change.send_event = TRUE;
  event->focus_change.in = TRUE;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(event->focus_change.window));
  gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

void pressKey(Gtk::Window& window, guint keyval, GdkModifierType state) {
  sendKeyEvent(window, GDK_KEY_PRESS, keyval, state);
  sendKeyEvent(window, GDK_KEY_RELEASE, keyval, state);
}

// Takes x and y relative to the widget, turns them into toplevel coordinates and walks down the
// GDK windows from there. Press and release go to the same window at the same point.
void clickAt(Gtk::Widget& widget, int x, int y, guint button) {
  GtkWidget* target = GTK_WIDGET(widget.gobj());
  GtkWidget* top = gtk_widget_get_toplevel(target);
  int wx = 0, wy = 0;
  gtk_widget_translate_coordinates(target, top, x, y, &wx, &wy);
  GdkWindow* window = gtk_widget_get_window(top);
  // The innermost GDK window under the point receives the event, as from the X server.
  GdkWindow* child = window;
  // The point is kept relative to child at each level. A click at 5,5 in a widget placed at 40,10
  // starts as 45,15; if a child window also lies at 40,10, it becomes 5,5 again inside it.
  double cx = wx, cy = wy;
  for (;;) {
    double nx = 0, ny = 0;
    GdkWindow* inner = nullptr;
    for (GList* l = gdk_window_peek_children(child); l; l = l->next) {
      auto* w = GDK_WINDOW(l->data);
      if (!gdk_window_is_visible(w)) continue;
      int x0 = 0, y0 = 0;
      gdk_window_get_position(w, &x0, &y0);
      // The right and bottom edges are exclusive: a window at 40 that is 100 wide takes 40 up to,
      // but not including, 140, so neighbours never both claim a point.
      if (cx >= x0 && cy >= y0 && cx < x0 + gdk_window_get_width(w) && cy < y0 + gdk_window_get_height(w)) {
        inner = w;  // children are listed topmost first
        nx = cx - x0;
        ny = cy - y0;
        break;
      }
    }
    // No visible child holds the point, so child is the innermost window and cx, cy are already in
    // its coordinates, as the event needs them.
    if (!inner) break;
    child = inner;
    cx = nx;
    cy = ny;
  }
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(child));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = cx;
    event->button.y = cy;
    event->button.button = button;
    gdk_event_set_device(event, gdk_seat_get_pointer(seat));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

// The root itself can match. The pointers are borrowed from the tree and hold only as long as the
// widgets live.
std::vector<Gtk::Widget*> findAll(Gtk::Widget& root, const std::function<bool(Gtk::Widget&)>& match) {
  std::vector<Gtk::Widget*> out;
  collect(GTK_WIDGET(root.gobj()), match, out);
  return out;
}

// A widget's own flag stays set inside a hidden parent, so the whole chain of ancestors is
// checked. Only flags count: a widget scrolled out of its pane still passes.
bool reallyVisible(Gtk::Widget& widget) {
  for (GtkWidget* w = GTK_WIDGET(widget.gobj()); w; w = gtk_widget_get_parent(w)) {
    if (!gtk_widget_get_visible(w)) return false;
  }
  return true;
}

// A button comes before the label inside it, so the text of a plain labelled button finds the
// button.
Gtk::Widget* findByText(Gtk::Widget& root, const std::string& text) {
  auto found = findAll(root, [&](Gtk::Widget& w) { return reallyVisible(w) && textOf(w) == text; });
  return found.empty() ? nullptr : found.front();
}

Gtk::Widget* findButton(Gtk::Widget& root, const std::string& text) {
  auto found = findAll(root, [&](Gtk::Widget& w) {
    auto* button = dynamic_cast<Gtk::Button*>(&w);
    if (!button || !reallyVisible(w)) return false;
    if (button->get_label() == text) return true;
    // A button built from its own widgets, such as an icon beside a label, has no label property
    // to compare, so the labels inside it are searched.
    return !findAll(w, [&](Gtk::Widget& inner) {
              auto* label = dynamic_cast<Gtk::Label*>(&inner);
              return label && label->get_text() == text;
            }).empty();
  });
  return found.empty() ? nullptr : found.front();
}

// Finds hidden widgets too, unlike the searches by text. GTK gives a widget without a name its
// type's name, which can match as well.
Gtk::Widget* findByName(Gtk::Widget& root, const std::string& name) {
  auto found = findAll(root, [&](Gtk::Widget& w) { return w.get_name() == name; });
  return found.empty() ? nullptr : found.front();
}

std::string accessibleId(Gtk::Widget& widget) {
  const char* id = atk_object_get_accessible_id(gtk_widget_get_accessible(GTK_WIDGET(widget.gobj())));
  // A std::string cannot be built from null, so a missing id becomes an empty string.
  return id ? id : "";
}

std::string accessibleName(Gtk::Widget& widget) {
  const char* name = atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(widget.gobj())));
  return name ? name : "";
}

// Draws the widget at its allocated size into a PNG and returns the file's path. The same folder
// and name overwrite the earlier picture, and a failed write throws.
std::string writeScreenshot(Gtk::Widget& widget, const std::string& folder, const std::string& name) {
  const char* build = std::getenv("VELMORA_BUILD_DIR");
  const std::filesystem::path dir =
      (build ? std::filesystem::path(build) : std::filesystem::temp_directory_path()) / "screenshots" /
      folder;
  std::filesystem::create_directories(dir);
  const std::string file = (dir / (name + ".png")).string();
  // A resize queued by the last round of the main loop (a widget that lays itself out again after its
  // allocation) is done first: a widget is drawn only as allocated.
  if (auto* window = dynamic_cast<Gtk::Window*>(widget.get_toplevel()); window && window->get_is_toplevel())
    window->check_resize();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, widget.get_allocated_width(),
                                                        widget.get_allocated_height());
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(widget.gobj(), cr);
  // The context goes first, so that all drawing has reached the surface before it is flushed and
  // written.
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
  cairo_surface_destroy(surface);
  // Thrown only after the surface is freed, so a failed write does not leak it.
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("Could not write " + file);
  return file;
}

}  // namespace velmora::testing
