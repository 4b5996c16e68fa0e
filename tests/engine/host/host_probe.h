#pragma once

// A platform service that exists only in the host's tests: a fake plugin provides it through its registrar,
// and the test application reports whether its context reaches it.

#include <string>

namespace velmora::engine::testing {

class HostProbe {
 public:
  virtual ~HostProbe() = default;
  virtual std::string name() const = 0;
};

}  // namespace velmora::engine::testing
