/*
 * Fills the screen table with one builder for each page of signing in, signing up, recovering a
 * password, verifying and managing devices. No page is made here: a builder runs later, with the
 * router and its current state, and reads the texts from the container at that moment. Most
 * builders unpack the route's extra into the type their page takes and put an empty value in its
 * place when it does not hold one. What the builders share is one small context, copied into each
 * of them.
 */
#include <gtkmm/widget.h>

#include "clientcore/app/app_screens.h"
#include "clientcore/core/auth/device_challenge_args.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/features/auth/device_challenge_screen.h"
#include "clientcore/features/auth/forgot_password_screen.h"
#include "clientcore/features/auth/login_screen.h"
#include "clientcore/features/auth/mfa_verification_screen.h"
#include "clientcore/features/auth/reset_password_screen.h"
#include "clientcore/features/auth/signup_screen.h"
#include "clientcore/features/auth/verification_screen.h"
#include "clientcore/features/devices/device_management_screen.h"

namespace velmora {
namespace {

// Reads the texts on each call instead of keeping them, so a page built after a change of language
// gets the new catalog.
AuthScreenContext authContext(const AppScreenContext& context) {
  return AuthScreenContext{context.container, context.container.read(i18n::screenLocalizationsProvider)};
}

}  // namespace

void addSignInScreens(AppScreenBuilders& screens, const AppScreenContext& context) {
  engine::ProviderContainer* container = &context.container;
  // The builders run after this function has returned, so they capture this copy and not the
  // `context` parameter. The container itself is still only referred to and has to outlive the
  // table.
  const AppScreenContext shared{*container, context.preferences};
  screens["LoginScreen"] = [shared](engine::Router& router,
                                    const engine::RouterState& state) -> Gtk::Widget* {
    // The extra goes in whole here, for the page to unpack. As a managed widget, the page is
    // deleted by the parent it is added to.
    return Gtk::make_managed<LoginScreen>(router, authContext(shared), state.extra);
  };
  screens["SignupScreen"] = [shared](engine::Router& router, const engine::RouterState&) -> Gtk::Widget* {
    return Gtk::make_managed<SignupScreen>(router, authContext(shared));
  };
  // The route table shows another screen for a page without its extra; these builders only run with it.
  screens["VerificationScreen"] = [shared](engine::Router& router,
                                           const engine::RouterState& state) -> Gtk::Widget* {
    return Gtk::make_managed<VerificationScreen>(router, authContext(shared),
                                                 routeExtraOf<std::string>(state.extra).value_or(""));
  };
  screens["ForgotPasswordScreen"] = [shared](engine::Router& router,
                                             const engine::RouterState& state) -> Gtk::Widget* {
    return Gtk::make_managed<ForgotPasswordScreen>(router, authContext(shared),
                                                   routeExtraOf<std::string>(state.extra).value_or(""));
  };
  screens["ResetPasswordScreen"] = [shared](engine::Router& router,
                                            const engine::RouterState& state) -> Gtk::Widget* {
    return Gtk::make_managed<ResetPasswordScreen>(router, authContext(shared),
                                                  routeExtraOf<std::string>(state.extra).value_or(""));
  };
  screens["MFAVerificationScreen"] = [shared](engine::Router& router,
                                              const engine::RouterState& state) -> Gtk::Widget* {
    std::optional<OAuthLinkRequest> link;
    // The pointer form of any_cast gives null for another type instead of throwing. An extra that
    // is no map, or a map without "link", leaves `link` empty and the page is still built.
    if (const auto* map = std::any_cast<RouteExtraMap>(&state.extra)) {
      const auto found = map->find("link");
      if (found != map->end()) link = routeExtraOf<OAuthLinkRequest>(found->second);
    }
    return Gtk::make_managed<MFAVerificationScreen>(
        router, authContext(shared), mfaRouteExtra(state.extra).value_or(MfaRouteExtra{}), std::move(link));
  };
  screens["DeviceChallengeScreen"] = [shared](engine::Router& router,
                                              const engine::RouterState& state) -> Gtk::Widget* {
    return Gtk::make_managed<DeviceChallengeScreen>(
        router, authContext(shared),
        routeExtraOf<DeviceChallengeArgs>(state.extra).value_or(DeviceChallengeArgs{}));
  };
  screens["DeviceManagementScreen"] = [shared](engine::Router& router,
                                               const engine::RouterState& state) -> Gtk::Widget* {
    // No default stands in for a missing link here: the page receives the optional itself and can
    // tell the two cases apart.
    return Gtk::make_managed<DeviceManagementScreen>(router, shared.container,
                                                     shared.container.read(i18n::screenLocalizationsProvider),
                                                     routeExtraOf<OAuthLinkRequest>(state.extra));
  };
}

}  // namespace velmora
