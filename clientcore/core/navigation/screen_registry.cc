/*
 * Holds one builder per screen key in an ordered map, which lets add() detect a second
 * registration and gives keys() its order.
 */
#include "clientcore/core/navigation/screen_registry.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace velmora {

void ScreenRegistry::add(ScreenKey key, ScreenBuilder builder) {
  if (!builder) throw std::logic_error("The screen " + std::string(key.name()) + " has an empty builder");
  if (!builders_.emplace(key, std::move(builder)).second) {
    throw std::logic_error("The screen " + std::string(key.name()) + " is registered twice");
  }
}

const ScreenBuilder* ScreenRegistry::find(ScreenKey key) const {
  const auto found = builders_.find(key);
  // Map elements never move, so this pointer stays valid while more screens are added, as long as
  // the registry lives.
  return found == builders_.end() ? nullptr : &found->second;
}

std::vector<ScreenKey> ScreenRegistry::keys() const {
  std::vector<ScreenKey> keys;
  keys.reserve(builders_.size());
  for (const auto& [key, builder] : builders_) keys.push_back(key);
  return keys;
}

}  // namespace velmora
