/*
 * Ties four screen keys to builder lambdas that create the matching GTK widgets. Each builder
 * reads the current localized texts from the container when it runs, then hands the widget those
 * texts, the container and its routing access. The two pages get a RouteContext made from router
 * and state, while the two profile sections get the router itself.
 */
#include "clientcore/features/numbers/numbers_screens.h"

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/numbers/ai_numbers_section.h"
#include "clientcore/features/numbers/number_requirements_screen.h"
#include "clientcore/features/numbers/registered_numbers_screens.h"
#include "clientcore/features/numbers/registered_numbers_section.h"
#include "clientcore/features/numbers/select_number_screen.h"

namespace velmora::numbers {

void registerNumbersScreens(ScreenRegistry& registry) {
  // The lambdas capture the registry's container by reference, not this local name, so they stay
  // usable after the function returns, but the container must outlive every later build.
  engine::ProviderContainer& container = registry.container();
  registry.add(screens::selectNumber,
               [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 return Gtk::make_managed<SelectNumberScreen>(
                     container.read(i18n::screenLocalizationsProvider), RouteContext(router, state),
                     container);
               });
  registry.add(screens::numberRequirements,
               [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 // A route state without the country parameter still builds the page, with an
                 // empty country.
                 const auto country = state.pathParameters.find("country");
                 return Gtk::make_managed<NumberRequirementsScreen>(
                     container.read(i18n::screenLocalizationsProvider), RouteContext(router, state),
                     container, country == state.pathParameters.end() ? std::string() : country->second);
               });
  // The sections of the profile screen's pages.
  registry.add(screens::registeredNumbersSection,
               [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 return Gtk::make_managed<RegisteredNumbersSection>(
                     container.read(i18n::screenLocalizationsProvider), router, container,
                     RegisteredNumbersSectionOptions{
                         .requestedPurchaseId = state.queryParameter("purchase_id"),
                         .onSlotRequired = [target = &router](const ProfileRegisteredNumber& number) {
                           // The callback keeps a pointer to the router, so the router must
                           // outlive the section that holds the callback.
                           numbersRentalSheet(*target, number);
                         }});
               });
  registry.add(screens::aiNumbersSection,
               [&container](engine::Router& router, const engine::RouterState&) -> Gtk::Widget* {
                 return Gtk::make_managed<AINumbersSection>(container.read(i18n::screenLocalizationsProvider),
                                                            router, container);
               });
}

}  // namespace velmora::numbers
