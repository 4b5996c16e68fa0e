/*
 * Checks the fields that journaled requests share, moves them between JSON and Identity, and
 * derives the key a record is stored under. Reading and checking are separate steps: an Identity
 * from readIdentity has its members present and typed, but its texts have not yet met the rules
 * that isIdentity applies. The functions share no state.
 */
#include "clientcore/core/models/numbers/journaled_request_fields.h"

#include <glib.h>

#include <memory>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/contract_values.h"
#include "clientcore/core/utils/canonical_json.h"
#include "clientcore/core/utils/sha256.h"
#include "clientcore/core/utils/uuid.h"

namespace velmora::journal_fields {

namespace {

// Bytes are compared with ASCII ranges, so the locale plays no part and a letter such as "é"
// fails.
bool isWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

struct UriFree {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

}  // namespace

bool isApiBaseUrl(std::string_view url) {
  if (url.empty() || url.size() > kMaxApiBaseUrlLength) return false;
  // GLib reads the URL from a C string, so an embedded NUL would hide what follows it.
  if (url.find('\0') != std::string_view::npos) return false;
  // A string_view need not end in NUL, so the copy supplies the end that g_uri_parse looks for.
  const std::string text(url);
  std::unique_ptr<GUri, UriFree> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return false;
  // GLib hands the scheme over in lower case, whatever case the text has.
  const std::string_view scheme = g_uri_get_scheme(uri.get());
  if (scheme != "https" && scheme != "http") return false;
  const char* host = g_uri_get_host(uri.get());
  if (!host || *host == '\0') return false;
  // GLib gives null for an absent part and "" for an empty one, so these must stay null tests to
  // refuse a trailing "?".
  return g_uri_get_userinfo(uri.get()) == nullptr && g_uri_get_query(uri.get()) == nullptr &&
         g_uri_get_fragment(uri.get()) == nullptr;
}

bool isUserId(std::string_view userId) {
  if (userId.empty() || userId.size() > 128) return false;
  for (const char c : userId) {
    if (!isWordCharacter(c)) return false;
  }
  return true;
}

bool isRequestId(std::string_view requestId) { return utils::isCanonicalUuidV7(requestId); }

bool isCreatedAtMs(std::int64_t createdAtMs) {
  return createdAtMs > 0 && createdAtMs <= contract::kMaxSafeInteger;
}

bool isAttempts(std::int64_t attempts) { return attempts >= 0 && attempts <= kMaxAttempts; }

bool isIdentity(const Identity& identity) {
  return isApiBaseUrl(identity.apiBaseUrl) && isUserId(identity.userId) && isRequestId(identity.requestId) &&
         isCreatedAtMs(identity.createdAtMs) && isAttempts(identity.attempts);
}

// This must not return: requiredMember dereferences its optional right after the call.
void throwInvalid(const char* invalidMessage) { throw FormatError(invalidMessage); }

Identity readIdentity(const nlohmann::json& object, const char* invalidMessage) {
  using contract::member;
  Identity identity;
  identity.apiBaseUrl = requiredMember(contract::text(member(object, "api_base_url")), invalidMessage);
  identity.userId = requiredMember(contract::text(member(object, "user_id")), invalidMessage);
  identity.requestId = requiredMember(contract::text(member(object, "request_id")), invalidMessage);
  identity.createdAtMs =
      requiredMember(contract::integerIn(member(object, "created_at_ms"), 1), invalidMessage);
  identity.attempts =
      requiredMember(contract::integerIn(member(object, "attempts"), 0, kMaxAttempts), invalidMessage);
  return identity;
}

// The member names must stay equal to those in readIdentity, or written records can no longer be
// read.
nlohmann::json identityJson(const Identity& identity) {
  return {{"api_base_url", identity.apiBaseUrl},
          {"user_id", identity.userId},
          {"request_id", identity.requestId},
          {"created_at_ms", identity.createdAtMs},
          {"attempts", identity.attempts}};
}

std::string journalKey(std::string_view apiBaseUrl, std::string_view userId,
                       std::optional<std::string_view> scope) {
  // The JSON quoting keeps the parts apart: "ab" with "c" and "a" with "bc" would be one text if
  // simply joined. Changing the order or the form changes the keys, and records stored under the
  // old ones are no longer found.
  nlohmann::ordered_json parts =
      nlohmann::ordered_json::array({std::string(apiBaseUrl), std::string(userId)});
  if (scope) parts.push_back(std::string(*scope));
  return utils::sha256Hex(utils::compactJson(parts));
}

}  // namespace velmora::journal_fields
