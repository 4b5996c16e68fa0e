#pragma once

// The field rules of the requests that the phone-number feature journals before it sends them (number orders
// and regulatory submissions). A journaled request is bound to the service environment and the account that
// created it, carries a time-ordered id that doubles as its idempotency key, and counts how often sending
// was started, so that the record read back after a restart can be trusted as much as the one written.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velmora::journal_fields {

// The most sends a journaled request may start.
inline constexpr std::int64_t kMaxAttempts = 32;
// The longest API base URL a request is bound to.
inline constexpr std::size_t kMaxApiBaseUrlLength = 512;

// At most 512 characters; an absolute URL with scheme "https" or "http" (in any case), a non-empty host, no
// user information, no query and no fragment (an empty "?" or "#" counts as one).
bool isApiBaseUrl(std::string_view url);

// 1 to 128 ASCII letters, digits, "_" or "-".
bool isUserId(std::string_view userId);

// A lower-case version-7 UUID in its 36-character hyphenated form.
bool isRequestId(std::string_view requestId);

// Milliseconds since the Unix epoch: above 0, and small enough for every JSON peer to read exactly.
bool isCreatedAtMs(std::int64_t createdAtMs);

// 0 to kMaxAttempts.
bool isAttempts(std::int64_t attempts);

// The members every journaled request has: where and for whom it was made, its id, when, and how often
// sending was started.
struct Identity {
  std::string apiBaseUrl;
  std::string userId;
  std::string requestId;
  std::int64_t createdAtMs = 0;
  std::int64_t attempts = 0;
};

// Each member as its rule above says.
bool isIdentity(const Identity& identity);

// The identity members of a journaled request read back ("api_base_url", "user_id", "request_id",
// "created_at_ms", "attempts"); FormatError(invalidMessage) when one is missing or of another type. The
// values themselves are checked by the request's factory (isIdentity).
Identity readIdentity(const nlohmann::json& object, const char* invalidMessage);

// Those members as written back.
nlohmann::json identityJson(const Identity& identity);

// The value of a member that a journaled record must have; FormatError(invalidMessage) when it has none.
template <typename T>
T requiredMember(std::optional<T> value, const char* invalidMessage);

// The key a pending-operation journal stores its record under: the lower-case hexadecimal SHA-256 of the
// compact JSON array of the API base URL, the user id and, for journals that keep one record per country or
// pack, that id (["https://api.velmora.app/api/v1","U-1","DE"]). The same account on another service
// environment therefore never finds the other's record.
std::string journalKey(std::string_view apiBaseUrl, std::string_view userId,
                       std::optional<std::string_view> scope = std::nullopt);

void throwInvalid(const char* invalidMessage);

template <typename T>
T requiredMember(std::optional<T> value, const char* invalidMessage) {
  if (!value) throwInvalid(invalidMessage);
  return std::move(*value);
}

}  // namespace velmora::journal_fields
