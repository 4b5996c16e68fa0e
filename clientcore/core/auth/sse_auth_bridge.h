#pragma once

// SSEAuthBridge: the hand-offs of the session to a native events client. This desktop has none (the event
// stream reads the session store itself), so every hand-off resolves true at once and keeps nothing.

#include <string>

#include "engine/async/task.h"

namespace velmora {

class SSEAuthBridge {
 public:
  static engine::Task<bool> setAuthToken(std::string) { co_return true; }
  static engine::Task<bool> setRefreshToken(std::string) { co_return true; }
  static engine::Task<bool> setUserId(std::string) { co_return true; }
  static engine::Task<bool> clearAuthToken() { co_return true; }
};

}  // namespace velmora
