/*
 * Turns the service's lists of API keys and OAuth grants into sorted values. rowsOf checks the
 * body and all its rows first, fromJson then converts row by row, and the list functions sort the
 * result. The caller's `now` stands in for a missing creation or grant date, so all rows of one
 * call share the same instant.
 */
#include "clientcore/core/models/account/developer_access.h"

#include <algorithm>

namespace velmora {
namespace {

void requireObject(const engine::JsonReader& in) {
  if (!in.isObject())
    in.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(in.raw()));
}

// A non-empty ISO 8601 text, else nothing; a text that does not parse is nothing too.
std::optional<utils::UtcInstant> date(const engine::JsonReader& in, std::string_view key) {
  // Tolerance covers the content of a text only; a number under the key still fails the reading.
  const std::optional<std::string> text = in.optional<std::string>(key);
  if (!text || text->empty()) return std::nullopt;
  return utils::parseDateTime(*text);
}

std::vector<std::string> scopesOf(const engine::JsonReader& in) {
  return in.optionalOr<std::vector<std::string>>("scopes", {});
}

// Only the JSON true; a text "true" or a number is no flag but does not fail either.
bool strictTrue(const engine::JsonReader& in, std::string_view key) {
  // Looks in the raw JSON because a typed read through the reader would fail on a text or a
  // number.
  const nlohmann::json& raw = in.raw();
  const auto found = raw.find(std::string(key));
  return found != raw.end() && found->is_boolean() && found->get<bool>();
}

std::vector<engine::JsonReader> rowsOf(const nlohmann::json& body, std::string_view name) {
  const engine::JsonReader in(body);
  requireObject(in);
  const std::optional<engine::JsonReader> list = in.optionalMember(name);
  if (!list) return {};
  if (!list->isArray())
    list->fail(std::string("expected a list, found ") + engine::detail::jsonTypeName(list->raw()));
  std::vector<engine::JsonReader> rows = list->elements();
  // One row that is no object fails the whole list, before any row is converted.
  for (const engine::JsonReader& row : rows) requireObject(row);
  return rows;
}

}  // namespace

APIKey APIKey::fromJson(const engine::JsonReader& in, utils::UtcInstant now) {
  requireObject(in);
  // A key without a readable creation date gets `now` and so sorts among the newest of its group.
  return APIKey{.id = in.optionalOr<std::string>("id", ""),
                .prefix = in.optionalOr<std::string>("prefix", ""),
                .name = in.optionalOr<std::string>("name", ""),
                .scopes = scopesOf(in),
                .conditionalScopeEdit = strictTrue(in, "conditional_scope_edit"),
                .createdAt = date(in, "created_at").value_or(now),
                .lastUsedAt = date(in, "last_used_at"),
                .expiresAt = date(in, "expires_at"),
                .revokedAt = date(in, "revoked_at")};
}

OAuthGrant OAuthGrant::fromJson(const engine::JsonReader& in, utils::UtcInstant now) {
  requireObject(in);
  return OAuthGrant{.clientId = in.optionalOr<std::string>("client_id", ""),
                    .clientName = in.optionalOr<std::string>("client_name", ""),
                    .scopes = scopesOf(in),
                    .grantedAt = date(in, "granted_at").value_or(now),
                    .lastSeenAt = date(in, "last_seen_at"),
                    .activeCount = in.optionalOr<std::int64_t>("active_count", 0),
                    .smsOnly = strictTrue(in, "sms_only")};
}

std::vector<APIKey> apiKeysOf(const nlohmann::json& body, utils::UtcInstant now) {
  std::vector<APIKey> keys;
  for (const engine::JsonReader& row : rowsOf(body, "keys")) keys.push_back(APIKey::fromJson(row, now));
  // Keys still in force come before revoked ones, and within each group the newest is first:
  // revoked from day 3, active from day 1 and active from day 2 end as day 2, day 1, day 3. Rows
  // with equal dates, such as several that fell back to `now`, keep the service's order.
  std::stable_sort(keys.begin(), keys.end(), [](const APIKey& a, const APIKey& b) {
    if (a.revokedAt.has_value() != b.revokedAt.has_value()) return !a.revokedAt.has_value();
    return a.createdAt > b.createdAt;
  });
  return keys;
}

std::vector<OAuthGrant> oauthGrantsOf(const nlohmann::json& body, utils::UtcInstant now) {
  std::vector<OAuthGrant> grants;
  for (const engine::JsonReader& row : rowsOf(body, "grants"))
    grants.push_back(OAuthGrant::fromJson(row, now));
  // Latest activity first, ties in the service's order. The comparison must stay strict, since >=
  // would break the ordering the sort requires.
  std::stable_sort(grants.begin(), grants.end(), [](const OAuthGrant& a, const OAuthGrant& b) {
    return a.lastActivity() > b.lastActivity();
  });
  return grants;
}

}  // namespace velmora
