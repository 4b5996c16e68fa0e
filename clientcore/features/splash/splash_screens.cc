/*
 * Ties the splash route to a factory that builds a new SplashScreen on each call.
 */
#include "clientcore/features/splash/splash_screens.h"

#include <gtkmm/widget.h>

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/splash/splash_screen.h"

namespace velmora::splash {

void registerSplashScreens(ScreenRegistry& registry) {
  // The factory keeps this pointer rather than the registry, so the container must outlive every
  // later call.
  engine::ProviderContainer* container = &registry.container();
  registry.add(screens::splash,
               [container](engine::Router& router, const engine::RouterState&) -> Gtk::Widget* {
                 return Gtk::make_managed<SplashScreen>(router, *container,
                                                        *container->read(i18n::screenLocalizationsProvider));
               });
}

}  // namespace velmora::splash
