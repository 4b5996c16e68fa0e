#pragma once

// requiredValue: the object a provider handed over, or std::logic_error naming the provider when it holds
// none, for the services that cannot run without it.

#include <memory>
#include <stdexcept>
#include <string>

namespace velmora {

template <typename T>
std::shared_ptr<T> requiredValue(std::shared_ptr<T> value, const char* name) {
  if (!value) throw std::logic_error(std::string(name) + " holds no object");
  return value;
}

}  // namespace velmora
