/*
 * Turns session events into navigation. The subscription passes each event to route(), which asks
 * sessionEventLocation() for a target based on the router's state at that moment and goes there,
 * or does nothing when the user should stay.
 */
#include "clientcore/app/session_event_routes.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <variant>

#include "clientcore/core/auth/login_reason.h"
#include "clientcore/core/navigation/route_extra.h"

namespace velmora {
namespace {

// The pages a signed-out user may stay on when the session ends: they are for signed-out users already.
constexpr std::array<std::string_view, 8> kSignedOutPages = {
    "/login",  "/signup",          "/verify",         "/device-challenge",
    "/splash", "/forgot-password", "/reset-password", "/account-deletion"};

// The pages on which a demand for a recent sign-in is being answered already.
constexpr std::array<std::string_view, 3> kSignInPages = {"/login", "/mfa-verify", "/device-challenge"};

}  // namespace

std::optional<SessionEventLocation> sessionEventLocation(const SessionEvent& event,
                                                         const engine::RouterState& current) {
  if (std::holds_alternative<SessionSignedOut>(event)) {
    const std::string& pattern = current.fullPath;
    // Matches by prefix on the route's pattern, so a page below "/signup" stays as "/signup"
    // itself does.
    const bool stay = std::any_of(kSignedOutPages.begin(), kSignedOutPages.end(),
                                  [&](std::string_view page) { return pattern.starts_with(page); });
    if (stay) return std::nullopt;
    return SessionEventLocation{"/login", {}};
  }
  if (std::holds_alternative<RecentAuthenticationRequired>(event)) {
    const std::string path = current.path();
    // Here the whole path must be equal: "/login" stays, while a page below it is sent to "/login"
    // with the reason.
    if (std::find(kSignInPages.begin(), kSignInPages.end(), path) != kSignInPages.end()) return std::nullopt;
    return SessionEventLocation{"/login", LoginReason::recentAuthentication};
  }
  if (const auto* required = std::get_if<DeviceManagementRequired>(&event)) {
    // Without a link the extra is an empty std::any, not one holding an empty link.
    return SessionEventLocation{"/device-management",
                                required->link ? std::any(*required->link) : std::any()};
  }
  // The last alternative is taken without a test. std::get throws for any other, so a new event
  // type needs its own branch above.
  const auto& pending = std::get<AccountDeletionPending>(event);
  return SessionEventLocation{"/account-deletion", RouteExtraMap{{"scheduled_for", pending.scheduledFor},
                                                                 {"requested_at", pending.requestedAt}}};
}

// router_ is declared before subscription_, so it is set before an event can reach route(), and
// the subscription ends first on destruction.
SessionEventRoutes::SessionEventRoutes(SessionEvents& events, engine::Router& router)
    : router_(router), subscription_(events.listen([this](const SessionEvent& event) { route(event); })) {}

void SessionEventRoutes::route(const SessionEvent& event) {
  std::optional<SessionEventLocation> next = sessionEventLocation(event, router_.state());
  if (next) router_.go(next->location, std::move(next->extra));
}

}  // namespace velmora
