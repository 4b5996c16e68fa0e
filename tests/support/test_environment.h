#pragma once

#include <string>

namespace velmora::testing {

// Points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME at a fresh folder inside the build tree
// (VELMORA_TEST_TMP, else the system temporary folder), sets the C locale and makes GLib criticals fatal
// (but for one named fault of a library, see the source).
void prepareHermeticEnvironment();

// Ends the run's folder: removed when every test passed, kept (and its path printed) when one failed, so that
// what the failing test left can be read. Every test program makes one, so a suite that kept them all would
// fill the disk over a few runs. Returns `result` so that main can end with it.
int finishHermeticEnvironment(int result);

// A new empty folder under the test temporary root, unique per call.
std::string makeTempDir(const std::string& prefix = "t");

}  // namespace velmora::testing
