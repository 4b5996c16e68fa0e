/*
 * Registers the builders for the billing screen and for the plan tab page in the route table's
 * registry. Registration creates no widget; a builder makes a fresh one when it is called.
 */
#include "clientcore/features/billing/billing_screens.h"

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/billing/billing_screen.h"
#include "clientcore/features/billing/plan_tab_page.h"

namespace velmora::billing {

void registerBillingScreens(ScreenRegistry& registry) {
  engine::ProviderContainer& container = registry.container();
  // The builder keeps a reference to the container, so the container must outlive the registered
  // entry. The texts are read inside the builder, so a screen gets those current when it is built.
  registry.add(screens::billing,
               [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 return Gtk::make_managed<billing::BillingScreen>(
                     container.read(i18n::screenLocalizationsProvider), RouteContext(router, state),
                     container);
               });
  // The page of the profile screen's tab 1, which the profile location shows for "/profile?tab=1".
  registry.add(screens::profilePlanTab,
               [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 return Gtk::make_managed<billing::PlanTabPage>(
                     container.read(i18n::screenLocalizationsProvider), RouteContext(router, state),
                     container);
               });
}

}  // namespace velmora::billing
