/*
 * Adds to the screen registry a builder that makes a new plan tab page on each call, from the
 * current localizations, the route and the registry's provider container.
 */
#include "clientcore/features/billing/plan_tab_screens.h"

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/route_context.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/billing/plan_tab_page.h"

namespace velmora {

void registerPlanTabScreens(ScreenRegistry& registry) {
  // The builder keeps this reference, so the container must outlive it.
  engine::ProviderContainer& container = registry.container();
  registry.add(screens::profilePlanTab,
               [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 return Gtk::make_managed<billing::PlanTabPage>(
                     container.read(i18n::screenLocalizationsProvider), RouteContext(router, state),
                     container);
               });
}

}  // namespace velmora
