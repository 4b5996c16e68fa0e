/*
 * Looks up one matched route's parameters: a missing path parameter reads like an empty one, while
 * a missing query key stays distinct as nullopt.
 */
#include "engine/router/router_state.h"

namespace velmora::engine {

std::string RouterState::pathParameter(std::string_view key) const {
  const auto found = pathParameters.find(key);
  return found == pathParameters.end() ? std::string() : found->second;
}

std::optional<std::string> RouterState::queryParameter(std::string_view key) const {
  for (const auto& [name, value] : uri.query()) {
    if (name == key) return value;
  }
  return std::nullopt;
}

}  // namespace velmora::engine
