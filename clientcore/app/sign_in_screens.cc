#include <gtkmm/widget.h>

#include "clientcore/app/app_screens.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/features/auth/login_screen.h"
#include "clientcore/features/auth/signup_screen.h"

namespace velmora {
namespace {

AuthScreenContext authContext(const AppScreenContext& context) {
  return AuthScreenContext{context.container, context.container.read(i18n::screenLocalizationsProvider)};
}

}  // namespace

void addSignInScreens(AppScreenBuilders& screens, const AppScreenContext& context) {
  engine::ProviderContainer* container = &context.container;
  const AppScreenContext shared{*container, context.preferences};
  screens["LoginScreen"] = [shared](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
    return Gtk::make_managed<LoginScreen>(router, authContext(shared), state.extra);
  };
  screens["SignupScreen"] = [shared](engine::Router& router, const engine::RouterState&) -> Gtk::Widget* {
    return Gtk::make_managed<SignupScreen>(router, authContext(shared));
  };
}

}  // namespace velmora
