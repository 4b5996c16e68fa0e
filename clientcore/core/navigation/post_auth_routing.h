#pragma once

// The router's global redirect: which pages a user may see while signed out or while the post-sign-in gate
// holds a destination. The public pages (the start-up screen, sign-in, verification, password reset, the new
// device and second-factor checks, the call placeholder, the legal consent and the device limit screen, each
// with every path beneath it) are open to everyone; a user known to be signed out goes to the sign-in from
// every other page; a signed-in user whose gate holds a destination goes there from every page that is
// neither public nor an onboarding page.
//
//   router config: .redirect = [&](const engine::RouterState& s) {
//     return computeRouteRedirect(s.path(), gate.pending(), session.present()); }

#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/auth/post_auth_gate.h"

namespace velmora {

// "/login", "/device-management", "/legal/consent", "/onboarding/outcomes", "/build".
std::string_view postAuthDestinationPath(PostAuthDestination destination);

// True when the path is one of the public pages or lies beneath one ("/login/help", not "/loginx").
bool isPublicRoute(std::string_view path);

// The location to go to instead of `path` (the location's path, without query), or nothing to stay. An
// unknown session (present is nothing) never redirects; neither does the home destination.
std::optional<std::string> computeRouteRedirect(std::string_view path,
                                                std::optional<PostAuthDestination> pending,
                                                std::optional<bool> present);

}  // namespace velmora
