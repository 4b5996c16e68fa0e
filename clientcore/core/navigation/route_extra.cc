#include "clientcore/core/navigation/route_extra.h"

#include <utility>

namespace velmora {

std::optional<MfaRouteExtra> mfaRouteExtra(const std::any& extra) {
  const auto* map = std::any_cast<RouteExtraMap>(&extra);
  if (!map) return std::nullopt;
  const auto token = map->find("challenge_token");
  if (token == map->end()) return std::nullopt;
  const auto* text = std::any_cast<std::string>(&token->second);
  if (!text) return std::nullopt;
  bool hasPasskey = false;
  if (const auto passkey = map->find("has_passkey"); passkey != map->end()) {
    const auto* flag = std::any_cast<bool>(&passkey->second);
    hasPasskey = flag && *flag;
  }
  std::string email;
  if (const auto given = map->find("email"); given != map->end()) {
    if (const auto* address = std::any_cast<std::string>(&given->second)) email = *address;
  }
  return MfaRouteExtra{*text, hasPasskey, std::move(email)};
}

}  // namespace velmora
