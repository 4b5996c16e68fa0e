/*
 * Registers the builder of the device limit page, which reads the texts and the account link
 * carried by the route each time it runs.
 */
#include "clientcore/features/devices/devices_screens.h"

#include <gtkmm/widget.h>

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/devices/device_management_screen.h"

namespace velmora::devices {

void registerDevicesScreens(ScreenRegistry& registry) {
  // The builder captures this pointer and not the registry, so the container has to outlive the
  // registered entry.
  engine::ProviderContainer* container = &registry.container();
  registry.add(screens::deviceManagement,
               [container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 return Gtk::make_managed<DeviceManagementScreen>(
                     router, *container, container->read(i18n::screenLocalizationsProvider),
                     routeExtraOf<OAuthLinkRequest>(state.extra));
               });
}

}  // namespace velmora::devices
