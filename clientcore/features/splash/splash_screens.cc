#include "clientcore/features/splash/splash_screens.h"

#include <gtkmm/widget.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/post_auth_decision.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/platform_service_providers.h"
#include "clientcore/core/widgets/glass/native_glass_tab_bar.h"
#include "clientcore/features/splash/splash_screen.h"
#include "engine/async/with_timeout.h"

namespace velmora {
namespace {

// The splash screen's post-sign-in decision: the profile of the container, fetched within the limit.
std::function<engine::Task<PostAuthDestination>(std::chrono::milliseconds, std::string,
                                                std::optional<std::string>)>
splashDestination(engine::ProviderContainer& container) {
  return [&container](std::chrono::milliseconds limit, std::string scope,
                      std::optional<std::string> userId) -> engine::Task<PostAuthDestination> {
    ProfileFetch fetch = [&container, limit]() -> engine::Task<BasicProfile> {
      engine::Task<BasicProfile> profile = container.future(profileProvider);
      co_return co_await engine::withTimeout(std::move(profile), limit);
    };
    PostAuthContext context = postAuthContext(container);
    co_return co_await resolvePostAuthDestination(std::move(fetch), std::move(scope), std::move(userId),
                                                  std::move(context));
  };
}

}  // namespace

void registerSplashScreens(ScreenRegistry& registry) {
  engine::ProviderContainer* container = &registry.container();
  registry.add(screens::splash,
               [container](engine::Router& router, const engine::RouterState&) -> Gtk::Widget* {
                 SplashDependencies deps;
                 deps.preferences = container->read(preferencesProvider);
                 deps.restoreTabBarMeasurements = &widgets::NativeGlassTabBar::restoreReportedHeight;
                 deps.sessionPresence = container->read(sessionPresenceProvider);
                 std::shared_ptr<AuthTokens> tokens = container->read(authTokensProvider);
                 deps.userId = [tokens] { return tokens->getUserId(); };
                 deps.accessToken = [tokens] { return tokens->getAccessToken(); };
                 deps.scope = [tokens] { return tokens->getScope(); };
                 deps.resolveDestination = splashDestination(*container);
                 deps.glassProbe = []() -> engine::Task<bool> { co_return false; };
                 return Gtk::make_managed<SplashScreen>(router, std::move(deps),
                                                        *container->read(i18n::screenLocalizationsProvider));
               });
}

}  // namespace velmora
