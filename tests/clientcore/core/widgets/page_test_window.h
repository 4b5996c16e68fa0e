#pragma once

// A KitTestWindow whose page shows one widget under test, filling it; and a scope that draws every text of
// the stylesheet at a multiple of its designed size, as a desktop with larger text does.

#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/cssprovider.h>

#include <cstdio>
#include <string>

#include "clientcore/core/theme/text_styles.h"
#include "tests/clientcore/core/widgets/kit_test_window.h"

namespace velmora::testing {

class PageTestWindow : public KitTestWindow {
 public:
  using KitTestWindow::KitTestWindow;

  // Puts `widget` (managed) in place of the page's content and lays the window out.
  template <typename W>
  W& show(W* widget) {
    auto& box = dynamic_cast<Gtk::Box&>(page());
    for (Gtk::Widget* child : box.get_children()) box.remove(*child);
    box.pack_start(*widget, Gtk::PACK_EXPAND_WIDGET);
    widget->show_all();
    settle();
    runMainLoopUntil([&] { return widget->get_mapped(); });
    settle();
    return *widget;
  }

  // Gives the window the keyboard focus as the window manager would (Xvfb has none), so that focus moves
  // from a focused control instead of landing on it again.
  void activate() {
    GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.window = GDK_WINDOW(g_object_ref(window().get_window()->gobj()));
    event->focus_change.send_event = TRUE;
    event->focus_change.in = TRUE;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(event->focus_change.window));
    gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
};

class ScopedTextScale {
 public:
  explicit ScopedTextScale(double factor) : provider_(Gtk::CssProvider::create()) {
    std::string css = "window, window * { font-size: " + px(14 * factor) + "; }\n";
    for (theme::TextRole role : theme::allTextRoles())
      css += "." + std::string(theme::cssClass(role)) +
             " { font-size: " + px(theme::textStyle(role).size * factor) + "; }\n";
    provider_->load_from_data(css);
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider_,
                                               GTK_STYLE_PROVIDER_PRIORITY_USER);
  }
  ~ScopedTextScale() { Gtk::StyleContext::remove_provider_for_screen(Gdk::Screen::get_default(), provider_); }

 private:
  static std::string px(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%gpx", value);
    return text;
  }
  Glib::RefPtr<Gtk::CssProvider> provider_;
};

}  // namespace velmora::testing
