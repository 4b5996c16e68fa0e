#pragma once

// Readers of route extras, the in-memory value a navigation may carry besides its location. Every reader
// takes the extra as it comes (a std::any of any type, or none) and never fails on one of another shape: it
// gives nothing (or an empty text), and the route decides what a page without its extra does.
//
// A page that takes several values (the account-deletion notice's dates, the second factor's challenge)
// receives them as one RouteExtraMap:
//
//   router.go(routes::accountDeletion,
//             RouteExtraMap{{"scheduled_for", date}, {"requested_at", std::string()}});
//   std::string scheduledFor = routeExtraText(state.extra, "scheduled_for");
//   std::optional<std::string> email = routeExtraOf<std::string>(state.extra);
//   GoRoute{.path = routes::verify.str(),
//           .redirect = redirectWithoutExtra(routeExtraOf<std::string>, routes::splash)};

#include <any>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/router/route.h"
#include "engine/router/router_state.h"

namespace velmora {

using RouteExtraMap = std::map<std::string, std::any, std::less<>>;

// The extra when it holds a T, otherwise nothing.
template <typename T>
std::optional<T> routeExtraOf(const std::any& extra) {
  if (const T* value = std::any_cast<T>(&extra)) return *value;
  return std::nullopt;
}

// The text under `key` when the extra is a RouteExtraMap and that value is a text; an empty text otherwise.
inline std::string routeExtraText(const std::any& extra, std::string_view key) {
  const auto* map = std::any_cast<RouteExtraMap>(&extra);
  if (!map) return {};
  const auto found = map->find(key);
  if (found == map->end()) return {};
  const auto* text = std::any_cast<std::string>(&found->second);
  return text ? *text : std::string();
}

// The second-factor challenge that the sign-in hands to the code entry, with the e-mail the sign-in used
// (the service may ask for the new-device check after the second factor, and that check needs it).
struct MfaRouteExtra {
  std::string challengeToken;
  bool hasPasskey = false;
  std::string email;

  bool operator==(const MfaRouteExtra&) const = default;
};

// The challenge when the extra is a RouteExtraMap whose "challenge_token" is a text; "has_passkey" counts
// only when it is the bool true; "email" when it is a text. Nothing otherwise.
std::optional<MfaRouteExtra> mfaRouteExtra(const std::any& extra);

// A route-level redirect to `fallback` for a page whose extra `reader` finds nothing in (a reader gives an
// optional or a pointer); no redirect otherwise.
template <typename Reader>
engine::RouteRedirect redirectWithoutExtra(Reader reader, std::string_view fallback) {
  return [reader = std::move(reader),
          fallback = std::string(fallback)](const engine::RouterState& state) -> std::optional<std::string> {
    if (reader(state.extra)) return std::nullopt;
    return fallback;
  };
}

}  // namespace velmora
