#pragma once

// The release that a verified update feed names: its version and build and one package per kind ("deb",
// "rpm", "tar"), each with the size and SHA-256 digest that the signed feed gives for it.

#include <cstdint>
#include <map>
#include <string>

namespace velmora {

struct LinuxUpdatePackage {
  std::string name;
  std::int64_t size = 0;
  std::string sha256;
  bool operator==(const LinuxUpdatePackage&) const = default;
};

struct LinuxUpdateRelease {
  std::string version;
  std::int64_t build = 0;
  std::map<std::string, LinuxUpdatePackage> packages;
  bool operator==(const LinuxUpdateRelease&) const = default;
};

}  // namespace velmora
