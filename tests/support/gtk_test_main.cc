// main() of the test programs that need GTK: the hermetic environment of every test program, then GTK (and
// gtkmm's wrappers) on the Xvfb display that scripts/with-session provides. Listing the tests, which CTest
// does to register them, needs no display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <cstdio>

#include "tests/support/test_environment.h"

int main(int argc, char** argv) {
  velmora::testing::prepareHermeticEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  if (!GTEST_FLAG_GET(list_tests)) {
    if (!gtk_init_check(&argc, &argv)) {
      std::fprintf(stderr, "no display: run the GTK tests inside scripts/with-session\n");
      return 1;
    }
    Gtk::Main::init_gtkmm_internals();
  }
  return RUN_ALL_TESTS();
}
