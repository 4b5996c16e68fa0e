#include "clientcore/features/billing/billing_screens.h"

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/billing/billing_screen.h"

namespace velmora {

void registerBillingScreens(ScreenRegistry& registry) {
  engine::ProviderContainer& container = registry.container();
  registry.add(screens::billing,
               [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 return Gtk::make_managed<billing::BillingScreen>(
                     container.read(i18n::screenLocalizationsProvider), RouteContext(router, state),
                     container);
               });
}

}  // namespace velmora
