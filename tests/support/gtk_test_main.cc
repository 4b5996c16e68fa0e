// main() of the test programs that need GTK: the hermetic environment of every test program, then GTK (and
// gtkmm's wrappers) on the Xvfb display that scripts/with-session provides. Listing the tests, which CTest
// does to register them, needs no display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <cstdio>

#include "tests/support/test_environment.h"

namespace {

// The test programs share one X server without a window manager, where the keyboard focus follows the pointer
// across all their windows: a window that another program maps over this one takes the focus away at any
// moment, and a focused button then keeps the focus on Tab (GTK moves on only from a widget of the window in
// front). So each program's windows stand in front: the server's own focus changes are dropped, and a
// top-level window is told it has the focus once it is mapped. Tests that change it send their own events.
void routeEvent(GdkEvent* event, gpointer) {
  if (event->type == GDK_FOCUS_CHANGE && !event->focus_change.send_event) return;
  gtk_main_do_event(event);
  if (event->type != GDK_MAP || !event->any.window ||
      gdk_window_get_window_type(event->any.window) != GDK_WINDOW_TOPLEVEL)
    return;
  GdkEvent* focus = gdk_event_new(GDK_FOCUS_CHANGE);
  focus->focus_change.window = GDK_WINDOW(g_object_ref(event->any.window));
  focus->focus_change.send_event = TRUE;
  focus->focus_change.in = TRUE;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(event->any.window));
  gdk_event_set_device(focus, gdk_seat_get_keyboard(seat));
  gtk_main_do_event(focus);
  gdk_event_free(focus);
}

}  // namespace

int main(int argc, char** argv) {
  velmora::testing::prepareHermeticEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  if (!GTEST_FLAG_GET(list_tests)) {
    if (!gtk_init_check(&argc, &argv)) {
      std::fprintf(stderr, "no display: run the GTK tests inside scripts/with-session\n");
      return 1;
    }
    Gtk::Main::init_gtkmm_internals();
    gdk_event_handler_set(routeEvent, nullptr, nullptr);
  }
  return velmora::testing::finishHermeticEnvironment(RUN_ALL_TESTS());
}
