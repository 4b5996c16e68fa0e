#pragma once

// The router of the application: every location of the app, the sign-in shell around the sign-in pages, the
// primary-tab shell with one branch per tab, the global redirect on the post-sign-in gate and the session
// flag (a change of either checks the stack again), the route-level redirects, the extra codec and the error
// page. The start-up builds the one router of the process with installAppRouter and hands it to the window's
// RouterView; tests build their own with makeAppRouter.
//
//   AppRouterSetup setup{.session = &session, .gate = &gate, .texts = texts};
//   engine::Router& router = installAppRouter(setup);        // starts at routes::splash
//   auto* view = Gtk::make_managed<engine::RouterView>(router);
//   navigatorKey().showDialog<bool>(...);                      // from outside any screen
//
// The session flag and the gate must outlive the router; the router must outlive its view.

#include <functional>
#include <memory>
#include <string>

#include "clientcore/core/auth/post_auth_gate.h"
#include "clientcore/core/auth/session_presence.h"
#include "clientcore/core/navigation/screen_registry.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/router/router.h"
#include "engine/router/router_config.h"
#include "engine/state/provider_container.h"

namespace velmora {

struct AppRouterSetup {
  SessionPresence* session = nullptr;
  PostAuthGate* gate = nullptr;
  std::shared_ptr<const AppLocalizations> texts;
  // The width of the application's window in logical pixels (the SMS thread opens in the phone tab from 600
  // px). Empty: currentWindowWidth.
  std::function<int()> windowWidth;
  // The screens the features registered (registerFeatureScreens); its container must outlive the router. A
  // route whose screen is not registered, and every route without a registry, shows its placeholder page.
  std::shared_ptr<const ScreenRegistry> screens;
  // The process's providers, for the primary-tab scaffold (the sidebar state, the profile, the post-sign-in
  // decision, sign-out); null: the scaffold only navigates.
  engine::ProviderContainer* container = nullptr;
  // The route the platform asks to start at; "" or "/" start at routes::splash.
  std::string platformDefaultRoute;
};

// The configuration of the app's router; throws std::invalid_argument without a session, a gate or texts.
engine::RouterConfig appRouterConfig(const AppRouterSetup& setup);
std::unique_ptr<engine::Router> makeAppRouter(const AppRouterSetup& setup);

// The location the router starts at for the platform's default route.
std::string appInitialLocation(std::string_view platformDefaultRoute);

// The width of the application's active window, or of its widest visible window; 0 without one.
int currentWindowWidth();

// The router of the process: made once by installAppRouter (a second call throws std::logic_error) and kept
// until releaseAppRouter; appRouter() throws std::logic_error while there is none. navigatorKey() is its
// root navigator, for code outside any screen (the call engine's dialogs, the call placeholder).
engine::Router& installAppRouter(const AppRouterSetup& setup);
engine::Router& appRouter();
engine::RootNavigator& navigatorKey();
void releaseAppRouter();

}  // namespace velmora
