#pragma once

// The outside access to an account: the API keys the user created (GET "/auth/api-keys") and the OAuth
// grants given to client applications (GET "/auth/oauth-grants"). Read-only records; a member of the wrong
// JSON type fails the read, while dates that do not parse never do (creation and grant times are then the
// current time, the optional times none). The secret of a key is never part of these records: the service
// shows it once, in the answer of the create, and only the reveal dialog holds it.
//
//   APIKey key = APIKey::fromJson(engine::JsonReader(object), now);
//   if (key.isActive(now) && key.conditionalScopeEdit) offerEdit(key);

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/utils/utc_instant.h"
#include "engine/json/json_reader.h"

namespace velmora {

struct APIKey {
  std::string id;
  // The visible start of the secret.
  std::string prefix;
  std::string name;
  std::vector<std::string> scopes;
  // The service lets the client edit this key's scopes (only a JSON true counts).
  bool conditionalScopeEdit = false;
  utils::UtcInstant createdAt{};
  std::optional<utils::UtcInstant> lastUsedAt;
  std::optional<utils::UtcInstant> expiresAt;
  std::optional<utils::UtcInstant> revokedAt;

  bool operator==(const APIKey&) const = default;

  bool isExpired(utils::UtcInstant now) const { return expiresAt && *expiresAt < now; }
  bool isActive(utils::UtcInstant now) const { return !revokedAt && !isExpired(now); }

  // `now` stands in for a creation time that is missing or does not parse.
  static APIKey fromJson(const engine::JsonReader& in, utils::UtcInstant now);
};

struct OAuthGrant {
  std::string clientId;
  std::string clientName;
  std::vector<std::string> scopes;
  utils::UtcInstant grantedAt{};
  std::optional<utils::UtcInstant> lastSeenAt;
  std::int64_t activeCount = 0;
  bool smsOnly = false;

  bool operator==(const OAuthGrant&) const = default;

  const std::string& displayName() const { return clientName.empty() ? clientId : clientName; }
  // When the grant was last active: last seen, else granted.
  utils::UtcInstant lastActivity() const { return lastSeenAt.value_or(grantedAt); }

  static OAuthGrant fromJson(const engine::JsonReader& in, utils::UtcInstant now);
};

// The lists of the two answers: "keys" / "grants" absent or null is empty, otherwise a list of objects (any
// other value fails). Keys come unrevoked first, then revoked, each newest first; grants by last activity,
// newest first.
std::vector<APIKey> apiKeysOf(const nlohmann::json& body, utils::UtcInstant now);
std::vector<OAuthGrant> oauthGrantsOf(const nlohmann::json& body, utils::UtcInstant now);

// The lifetimes a new key may be given, in days (0: never expires).
struct APIKeyExpiry {
  int days = 0;
  bool operator==(const APIKeyExpiry&) const = default;
};
inline constexpr APIKeyExpiry kAPIKeyExpiries[] = {{0}, {30}, {90}, {365}};

}  // namespace velmora
