// main() of the headless test programs. Runs are hermetic: the C locale, and HOME and the XDG folders inside
// the build tree so that no test reads or writes the developer's own files.
#include <glib.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "tests/support/test_environment.h"

int main(int argc, char** argv) {
  velmora::testing::prepareHermeticEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
