#pragma once

// PlatformServices: the registry through which the application reaches every platform service.
//
// Native plugins provide implementations of the interfaces in engine/platform when the launcher registers
// them; the application asks for an interface and gets the implementation or nullptr when no plugin provided
// one (a missing service is logged by the caller and the app runs on without it). Tests build a
// PlatformServices of fakes. The registry owns what it holds; interfaces are looked up by type.

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace velmora::engine {

class PlatformServices {
 public:
  PlatformServices() = default;
  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;

  // Makes `service` the implementation of interface I, replacing an earlier one.
  template <typename I>
  void provide(std::shared_ptr<I> service, std::string providerName = {}) {
    auto& slot = services_[std::type_index(typeid(I))];
    slot.holder = std::move(service);
    slot.providerName = std::move(providerName);
  }

  template <typename I>
  std::shared_ptr<I> get() const {
    auto it = services_.find(std::type_index(typeid(I)));
    if (it == services_.end()) return nullptr;
    return std::static_pointer_cast<I>(it->second.holder);
  }

  template <typename I>
  bool has() const {
    return services_.count(std::type_index(typeid(I))) != 0;
  }

  // Names of the plugins that provided something, in no particular order (for diagnostics).
  std::vector<std::string> providerNames() const {
    std::vector<std::string> names;
    for (const auto& [type, slot] : services_) names.push_back(slot.providerName);
    return names;
  }

 private:
  struct Slot {
    std::shared_ptr<void> holder;
    std::string providerName;
  };
  std::map<std::type_index, Slot> services_;
};

}  // namespace velmora::engine
