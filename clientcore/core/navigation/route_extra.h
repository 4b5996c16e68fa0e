#pragma once

// The keyed route extra: a page that takes several values (the account-deletion notice's dates, the second
// factor's challenge) receives them as one RouteExtraMap, and reads a text out of it with routeExtraText,
// which never fails on an extra of another shape.
//
//   router.go("/account-deletion", RouteExtraMap{{"scheduled_for", date}, {"requested_at", std::string()}});
//   std::string scheduledFor = routeExtraText(state.extra(), "scheduled_for");

#include <any>
#include <map>
#include <string>
#include <string_view>

namespace velmora {

using RouteExtraMap = std::map<std::string, std::any, std::less<>>;

// The text under `key` when the extra is a RouteExtraMap and that value is a text; an empty text otherwise.
inline std::string routeExtraText(const std::any& extra, std::string_view key) {
  const auto* map = std::any_cast<RouteExtraMap>(&extra);
  if (!map) return {};
  const auto found = map->find(key);
  if (found == map->end()) return {};
  const auto* text = std::any_cast<std::string>(&found->second);
  return text ? *text : std::string();
}

}  // namespace velmora
