#include "clientcore/core/navigation/post_auth_routing.h"

#include <array>

namespace velmora {
namespace {

constexpr std::array<std::string_view, 11> kPublicRoutes = {
    "/splash",           "/login",      "/signup", "/verify",        "/forgot-password",  "/reset-password",
    "/device-challenge", "/mfa-verify", "/call",   "/legal/consent", "/device-management"};

}  // namespace

std::string_view postAuthDestinationPath(PostAuthDestination destination) {
  switch (destination) {
    case PostAuthDestination::login:
      return "/login";
    case PostAuthDestination::deviceManagement:
      return "/device-management";
    case PostAuthDestination::legalConsent:
      return "/legal/consent";
    case PostAuthDestination::firstRun:
      return "/onboarding/outcomes";
    case PostAuthDestination::home:
      break;
  }
  return "/build";
}

bool isPublicRoute(std::string_view path) {
  for (std::string_view route : kPublicRoutes) {
    if (path == route) return true;
    if (path.size() > route.size() && path.starts_with(route) && path[route.size()] == '/') return true;
  }
  return false;
}

std::optional<std::string> computeRouteRedirect(std::string_view path,
                                                std::optional<PostAuthDestination> pending,
                                                std::optional<bool> present) {
  if (isPublicRoute(path)) return std::nullopt;
  if (present == false) return std::string("/login");
  // The onboarding pages stay reachable whatever the gate holds: the first run goes through several of them.
  if (path.starts_with("/onboarding") || !pending || *pending == PostAuthDestination::home) {
    return std::nullopt;
  }
  const std::string_view destination = postAuthDestinationPath(*pending);
  if (path.starts_with(destination)) return std::nullopt;
  return std::string(destination);
}

}  // namespace velmora
