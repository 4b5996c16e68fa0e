#pragma once

// Driving real widgets in tests: key presses delivered as the display would deliver them (through GTK's
// event dispatch to the window's focus widget, key bindings included), and searches of a widget tree by
// type, label text and widget name.

#include <gdk/gdk.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>
#include <vector>

namespace velmora::testing {

// Sends a key press and release of `keyval` to `window`, as typed on the keyboard.
void pressKey(Gtk::Window& window, guint keyval, GdkModifierType state = static_cast<GdkModifierType>(0));

// Tells `window` that it has the keyboard focus, as a window manager would when the user clicks into it
// (the test display has none, and the test programs drop the server's own focus changes).
void sendFocusIn(Gtk::Window& window);

// A press and release of the first mouse button (or of `button`) at (x, y) in `widget`'s own coordinates,
// delivered to the window under that point.
void clickAt(Gtk::Widget& widget, int x, int y, guint button = 1);

// Every widget below `root` (itself included) for which `match` holds, in tree order; internal children of
// containers (a dialog's buttons, a scrolled window's scrollbars) included.
std::vector<Gtk::Widget*> findAll(Gtk::Widget& root, const std::function<bool(Gtk::Widget&)>& match);

template <typename W>
std::vector<W*> findAllOf(Gtk::Widget& root) {
  std::vector<W*> out;
  for (Gtk::Widget* w : findAll(root, [](Gtk::Widget& x) { return dynamic_cast<W*>(&x) != nullptr; }))
    out.push_back(dynamic_cast<W*>(w));
  return out;
}

// The first visible label or button below `root` whose text is `text`; null when there is none.
Gtk::Widget* findByText(Gtk::Widget& root, const std::string& text);
// The first visible button whose label is `text` (the label may sit inside the button).
Gtk::Widget* findButton(Gtk::Widget& root, const std::string& text);
// The first widget whose widget name is `name`.
Gtk::Widget* findByName(Gtk::Widget& root, const std::string& name);

// Whether `widget` and every ancestor are visible.
bool reallyVisible(Gtk::Widget& widget);

// The accessible id that assistive technology sees for the widget (empty when none).
std::string accessibleId(Gtk::Widget& widget);
std::string accessibleName(Gtk::Widget& widget);

// Draws `widget` as it is now (not read back from the display) into <build>/screenshots/<folder>/<name>.png,
// <build> being $VELMORA_BUILD_DIR (set under CTest) or, for a run by hand, the temporary folder. Returns
// the file written.
std::string writeScreenshot(Gtk::Widget& widget, const std::string& folder, const std::string& name);

}  // namespace velmora::testing
