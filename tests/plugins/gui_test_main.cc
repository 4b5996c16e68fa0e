// main() of the plugin tests that need GTK: the hermetic environment of the headless tests, then GTK on the
// display of the test session (scripts/with-session provides Xvfb). Listing the tests needs no display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "tests/support/test_environment.h"

int main(int argc, char** argv) {
  velmora::testing::prepareHermeticEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  if (!GTEST_FLAG_GET(list_tests) && !gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "No display: run GTK tests inside scripts/with-session\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
