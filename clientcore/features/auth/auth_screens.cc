/*
 * Ties the sign-in routes to the builders that create their screens. Registering creates no
 * screen: a builder makes one when it is called with a router and a route state. Except for
 * sign-up, it passes the route's extra on, mostly turned into the typed argument the screen's
 * constructor takes, with a default where the extra yields none. All builders reach the providers
 * through the registry's one container, which therefore has to outlive them.
 */
#include "clientcore/features/auth/auth_screens.h"

#include <gtkmm/widget.h>

#include "clientcore/core/auth/device_challenge_args.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/auth/device_challenge_screen.h"
#include "clientcore/features/auth/forgot_password_screen.h"
#include "clientcore/features/auth/login_screen.h"
#include "clientcore/features/auth/mfa_verification_screen.h"
#include "clientcore/features/auth/reset_password_screen.h"
#include "clientcore/features/auth/signup_screen.h"
#include "clientcore/features/auth/verification_screen.h"

namespace velmora::auth {
namespace {

// Called inside the builders rather than at registration, so a screen gets the texts the provider
// holds when it is built. The result keeps a reference to the container and shares ownership of
// the texts.
AuthScreenContext authContext(engine::ProviderContainer& container) {
  return AuthScreenContext{container, container.read(i18n::screenLocalizationsProvider)};
}

}  // namespace

void registerAuthScreens(ScreenRegistry& registry) {
  // The lambdas copy this pointer because they outlive the call; capturing the local by reference
  // would leave them dangling.
  engine::ProviderContainer* container = &registry.container();
  registry.add(screens::login,
               [container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 // The extra goes on unconverted, since the sign-in screen tells its mode from the
                 // type inside: a link request, a login reason or an e-mail text.
                 return Gtk::make_managed<LoginScreen>(router, authContext(*container), state.extra);
               });
  registry.add(screens::signup,
               [container](engine::Router& router, const engine::RouterState&) -> Gtk::Widget* {
                 return Gtk::make_managed<SignupScreen>(router, authContext(*container));
               });
  // The route table shows another screen for a page without its extra; these builders only run with it.
  registry.add(screens::verification,
               [container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 return Gtk::make_managed<VerificationScreen>(
                     router, authContext(*container), routeExtraOf<std::string>(state.extra).value_or(""));
               });
  registry.add(screens::forgotPassword,
               [container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 // An empty text is a normal value here: the screen then leaves its e-mail field
                 // blank.
                 return Gtk::make_managed<ForgotPasswordScreen>(
                     router, authContext(*container), routeExtraOf<std::string>(state.extra).value_or(""));
               });
  registry.add(screens::resetPassword,
               [container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 return Gtk::make_managed<ResetPasswordScreen>(
                     router, authContext(*container), routeExtraOf<std::string>(state.extra).value_or(""));
               });
  registry.add(screens::mfaVerification,
               [container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 std::optional<OAuthLinkRequest> link;
                 // The pointer form of any_cast gives null for an extra of another type instead of
                 // throwing, so such an extra simply leaves `link` unset.
                 if (const auto* map = std::any_cast<RouteExtraMap>(&state.extra)) {
                   const auto found = map->find("link");
                   if (found != map->end()) link = routeExtraOf<OAuthLinkRequest>(found->second);
                 }
                 return Gtk::make_managed<MFAVerificationScreen>(
                     router, authContext(*container), mfaRouteExtra(state.extra).value_or(MfaRouteExtra{}),
                     std::move(link));
               });
  registry.add(screens::deviceChallenge,
               [container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 return Gtk::make_managed<DeviceChallengeScreen>(
                     router, authContext(*container),
                     routeExtraOf<DeviceChallengeArgs>(state.extra).value_or(DeviceChallengeArgs{}));
               });
}

}  // namespace velmora::auth
