#pragma once

// LaunchAtLoginService: the switch that would start the application at login. This desktop build offers no
// such switch, so both operations answer false at once and change nothing; the first run stores the answer of
// enable() and the settings toggle shows it.

#include "engine/async/task.h"

namespace velmora {

class LaunchAtLoginService {
 public:
  static engine::Task<bool> enable();
  static engine::Task<bool> disable();
};

}  // namespace velmora
