/*
 * Registers the consent screen under its name, with a builder that makes a new LegalConsentScreen
 * for the router and state it is given.
 */
#include "clientcore/features/legal/legal_screens.h"

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/legal/legal_consent_screen.h"

namespace velmora::legal {

void registerLegalScreens(ScreenRegistry& registry) {
  engine::ProviderContainer& container = registry.container();
  // The builder keeps a reference to the container, which must therefore outlive the registration.
  registry.add(screens::legalConsent,
               [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 return Gtk::make_managed<legal::LegalConsentScreen>(
                     container.read(i18n::screenLocalizationsProvider), RouteContext(router, state),
                     container);
               });
}

}  // namespace velmora::legal
