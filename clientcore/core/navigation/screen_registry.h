#pragma once

// ScreenRegistry: the screens that exist, each under its key (screens.h), as the route table builds them.
// Each feature adds its own screens through one function of its own (registerAuthScreens,
// registerSecurityScreens, ...), which the start-up calls once; a route whose screen has no builder here
// shows its placeholder page. A builder reads what its screen needs from the registry's provider container
// when its route is built, never when it is registered, so registering builds nothing and reads no provider.
//
//   void registerDevicesScreens(ScreenRegistry& registry) {
//     engine::ProviderContainer& container = registry.container();
//     registry.add(screens::deviceManagement, [&container](engine::Router& router, const
//     engine::RouterState&) {
//       return Gtk::make_managed<DeviceManagementScreen>(router, container, ...);
//     });
//   }
//
// The container must outlive the registry, and the registry the router that builds from it.

#include <functional>
#include <map>
#include <vector>

#include "clientcore/core/navigation/screen_key.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"

namespace Gtk {
class Widget;
}

namespace velmora {

// Builds a new (managed) widget for the page `state` of `router`.
using ScreenBuilder = std::function<Gtk::Widget*(engine::Router&, const engine::RouterState&)>;

class ScreenRegistry {
 public:
  explicit ScreenRegistry(engine::ProviderContainer& container) : container_(container) {}

  engine::ProviderContainer& container() const { return container_; }

  // Throws std::logic_error for an empty builder and for a key that has one already: two features that
  // claim one screen are a wiring fault found at start, not a page that silently shows one of them.
  void add(ScreenKey key, ScreenBuilder builder);

  // The builder of `key`, or null when no feature registered it.
  const ScreenBuilder* find(ScreenKey key) const;
  bool contains(ScreenKey key) const { return find(key) != nullptr; }
  // Every registered key, in the order of their names.
  std::vector<ScreenKey> keys() const;

 private:
  engine::ProviderContainer& container_;
  std::map<ScreenKey, ScreenBuilder> builders_;
};

}  // namespace velmora
