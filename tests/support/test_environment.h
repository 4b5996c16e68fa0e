#pragma once

#include <string>

namespace velmora::testing {

// Points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME at a fresh folder inside the build tree
// (VELMORA_TEST_TMP, else the system temporary folder), sets the C locale and makes GLib criticals fatal.
void prepareHermeticEnvironment();

// A new empty folder under the test temporary root, unique per call.
std::string makeTempDir(const std::string& prefix = "t");

}  // namespace velmora::testing
