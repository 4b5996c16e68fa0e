#pragma once

// AuthTokens: the stored session. The two secrets (access and refresh token) and the user id live in the
// desktop keyring; the plain facts (scope, device limit, token version, e-mail, a copy of the user id, and a
// flag that says the keyring entries may be outdated) live in the preferences store. Tokens are never
// written to the preferences store.
//
// Everyone may read through the getters. Writing belongs to the account service (AuthService), the only
// owner of these keys: it calls persistSecureAuthFields / clearSecureAuthFields and manages the memory copy
// in the order the session steps require. The start-up owns the one instance.
//
// When the keyring refuses a write, the tokens are held in memory for the rest of the run (the memory copy)
// and the stale flag keeps the keyring from being read; the next successful persist or any clear drops it.
// A clear-text token that an earlier version left in the preferences store is read once, moved into the
// keyring (or the memory copy) and removed from the preferences store.
//
// Readers never throw: a failing or absent keyring reads as an empty entry. An entry read once is kept in
// memory for the rest of the run (until this object writes or clears it), so that only the first read of
// each waits for the keyring. A null secure store stands for a desktop without a keyring and fails every
// operation.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/auth/auth_token_response.h"
#include "engine/async/latest_wins.h"
#include "engine/async/task.h"
#include "engine/platform/preferences.h"
#include "engine/platform/secure_store.h"

namespace velmora {

class AuthTokens {
 public:
  // Keyring entries (the user id also has a plain copy in the preferences under the same key).
  static constexpr std::string_view kAccessTokenKey = "auth_token";
  static constexpr std::string_view kRefreshTokenKey = "auth_refresh_token";
  static constexpr std::string_view kUserIdKey = "auth_user_id";
  // Preferences keys.
  static constexpr std::string_view kScopeKey = "auth_scope";
  static constexpr std::string_view kDeviceLimitKey = "auth_device_limit";
  static constexpr std::string_view kTokenVersionKey = "auth_token_version";
  static constexpr std::string_view kEmailKey = "auth_email";
  static constexpr std::string_view kSecureStorageStaleKey = "auth_secure_storage_stale";
  static constexpr std::string_view kLegacyIdTokenKey = "auth_id_token";

  AuthTokens(std::shared_ptr<engine::platform::SecureStore> secureStore,
             std::shared_ptr<engine::platform::Preferences> preferences);
  AuthTokens(const AuthTokens&) = delete;
  AuthTokens& operator=(const AuthTokens&) = delete;

  engine::Task<std::optional<std::string>> getAccessToken();
  engine::Task<std::optional<std::string>> getRefreshToken();
  // Falls back on the preferences copy when the keyring has none.
  engine::Task<std::optional<std::string>> getUserId();
  std::optional<std::string> getScope() const;
  std::optional<std::string> getEmail() const;
  // 0 when absent.
  std::int64_t getTokenVersion() const;

  // Writes the three keyring entries in turn; true when all three were written. On the first failure the
  // entries are deleted again (without a second log line) and the failure is logged.
  engine::Task<bool> persistSecureAuthFields(const AuthTokenResponse& response);
  // Deletes the three keyring entries together; true when all three deletions succeeded.
  engine::Task<bool> clearSecureAuthFields(bool logFailures = true);

  void holdInMemory(std::string accessToken, std::string refreshToken);
  void dropMemoryCopy();
  bool holdsMemoryCopy() const { return memoryAccessToken_.has_value() || memoryRefreshToken_.has_value(); }

  engine::platform::Preferences& preferences() { return *preferences_; }

 private:
  engine::Task<std::optional<std::string>> readSecureField(std::string key);
  std::optional<std::string>* memorySlot(std::string_view key);
  void forgetKeyringCopy();
  bool secureStorageStale() const;

  std::shared_ptr<engine::platform::SecureStore> secureStore_;
  std::shared_ptr<engine::platform::Preferences> preferences_;
  std::optional<std::string> memoryAccessToken_;
  std::optional<std::string> memoryRefreshToken_;
  // What the keyring last gave for each entry. Every request reads the access token, and each keyring read is
  // a round trip to the keyring daemon; this object owns the entries (every write and clear goes through it),
  // so the copy stays true. A write of the session puts its entries in when it begins, a clear drops them
  // when it begins and again when it ends (each ends a round of keyringChanges_), and a read only fills it
  // when no write or clear began meanwhile.
  std::map<std::string, std::string, std::less<>> keyringCopy_;
  engine::LatestWins keyringChanges_;
};

}  // namespace velmora
