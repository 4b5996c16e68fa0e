// main() of the widget tests of the provider container: the hermetic environment of every test program, then
// GTK on the Xvfb display that scripts/with-session provides.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "tests/support/test_environment.h"

int main(int argc, char** argv) {
  velmora::testing::prepareHermeticEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (the build does that to register them) needs no display.
  if (!GTEST_FLAG_GET(list_tests) && !gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run the GTK tests inside scripts/with-session\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
