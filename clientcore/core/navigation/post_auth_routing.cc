#include "clientcore/core/navigation/post_auth_routing.h"

#include <array>

#include "clientcore/core/navigation/routes.h"

namespace velmora {
namespace {

constexpr std::array<RoutePath, 11> kPublicRoutes = {
    routes::splash,         routes::login,         routes::signup,          routes::verify,
    routes::forgotPassword, routes::resetPassword, routes::deviceChallenge, routes::mfaVerify,
    routes::call,           routes::legalConsent,  routes::deviceManagement};

}  // namespace

std::string_view postAuthDestinationPath(PostAuthDestination destination) {
  switch (destination) {
    case PostAuthDestination::login:
      return routes::login;
    case PostAuthDestination::deviceManagement:
      return routes::deviceManagement;
    case PostAuthDestination::legalConsent:
      return routes::legalConsent;
    case PostAuthDestination::firstRun:
      return routes::onboardingOutcomes;
    case PostAuthDestination::home:
      break;
  }
  return routes::build;
}

bool isPublicRoute(std::string_view path) {
  for (RoutePath route : kPublicRoutes) {
    if (path == route || route.below().contains(path)) return true;
  }
  return false;
}

std::optional<std::string> computeRouteRedirect(std::string_view path,
                                                std::optional<PostAuthDestination> pending,
                                                std::optional<bool> present) {
  if (isPublicRoute(path)) return std::nullopt;
  if (present == false) return routes::login.str();
  // The onboarding pages stay reachable whatever the gate holds: the first run goes through several of them.
  if (path.starts_with(routes::onboardingPages.text()) || !pending || *pending == PostAuthDestination::home) {
    return std::nullopt;
  }
  const std::string_view destination = postAuthDestinationPath(*pending);
  if (path.starts_with(destination)) return std::nullopt;
  return std::string(destination);
}

}  // namespace velmora
