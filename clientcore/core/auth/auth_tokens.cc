#include "clientcore/core/auth/auth_tokens.h"

#include <exception>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/when_all.h"

namespace velmora {
namespace {

constexpr std::string_view kComponent = "AuthService";

// One keyring deletion, its failure turned into a result so that the others still run.
engine::Task<std::optional<std::string>> removeEntry(std::shared_ptr<engine::platform::SecureStore> store,
                                                     std::string key) {
  if (!store) co_return std::string("no secure store on this desktop");
  const engine::JobOutcome<void> removed = co_await engine::settle(store->remove(std::move(key)));
  if (removed.failed()) co_return engine::describeException(removed.error());
  co_return std::nullopt;
}

}  // namespace

AuthTokens::AuthTokens(std::shared_ptr<engine::platform::SecureStore> secureStore,
                       std::shared_ptr<engine::platform::Preferences> preferences)
    : secureStore_(std::move(secureStore)), preferences_(std::move(preferences)) {}

engine::Task<std::optional<std::string>> AuthTokens::getAccessToken() {
  return readSecureField(std::string(kAccessTokenKey));
}

engine::Task<std::optional<std::string>> AuthTokens::getRefreshToken() {
  return readSecureField(std::string(kRefreshTokenKey));
}

engine::Task<std::optional<std::string>> AuthTokens::getUserId() {
  return readSecureField(std::string(kUserIdKey));
}

std::optional<std::string> AuthTokens::getScope() const { return preferences_->getString(kScopeKey); }

std::optional<std::string> AuthTokens::getEmail() const { return preferences_->getString(kEmailKey); }

std::int64_t AuthTokens::getTokenVersion() const {
  return preferences_->getInt(kTokenVersionKey).value_or(0);
}

bool AuthTokens::secureStorageStale() const {
  return preferences_->getBool(kSecureStorageStaleKey).value_or(false);
}

std::optional<std::string>* AuthTokens::memorySlot(std::string_view key) {
  if (key == kAccessTokenKey) return &memoryAccessToken_;
  if (key == kRefreshTokenKey) return &memoryRefreshToken_;
  return nullptr;
}

engine::Task<std::optional<std::string>> AuthTokens::readSecureField(std::string key) {
  const bool isToken = memorySlot(key) != nullptr;
  if (isToken && memorySlot(key)->has_value()) co_return **memorySlot(key);

  if (!secureStorageStale() && secureStore_) {
    if (const auto kept = keyringCopy_.find(key); kept != keyringCopy_.end()) co_return kept->second;
    const engine::LatestWins::Ticket unchanged = keyringChanges_.join();
    const engine::JobOutcome<std::optional<std::string>> read =
        co_await engine::settle(secureStore_->read(key));
    // An unreadable keyring counts as an empty entry.
    const std::optional<std::string> stored = read.failed() ? std::nullopt : read.value();
    if (stored && !stored->empty()) {
      if (isToken && preferences_->containsKey(key)) preferences_->remove(key);
      if (unchanged.current()) keyringCopy_[key] = *stored;
      co_return stored;
    }
  }

  // The keyring is stale, failed or empty: the preferences may hold the user id's plain copy, or a
  // clear-text token of an earlier version that moves out of the preferences now.
  std::optional<std::string> plain = preferences_->getString(key);
  if (!plain || plain->empty()) co_return std::nullopt;
  const bool stale = secureStorageStale();
  if (!isToken) {
    if (!stale && secureStore_) {
      // A failed write changes nothing: the plain copy still serves, and the keyring is written again at the
      // next read.
      (void)co_await engine::settle(secureStore_->write(key, *plain));
    }
    co_return plain;
  }
  preferences_->remove(key);
  bool moved = false;
  if (!stale && secureStore_) {
    const engine::JobOutcome<void> written = co_await engine::settle(secureStore_->write(key, *plain));
    moved = !written.failed();
  }
  if (!moved) *memorySlot(key) = *plain;
  co_return plain;
}

engine::Task<bool> AuthTokens::persistSecureAuthFields(const AuthTokenResponse& response) {
  const std::pair<std::string_view, const std::string*> entries[] = {
      {kAccessTokenKey, &response.accessToken},
      {kRefreshTokenKey, &response.refreshToken},
      {kUserIdKey, &response.userId}};
  // Copies: the response may be gone while a write is awaited.
  std::vector<std::pair<std::string, std::string>> writes;
  for (const auto& [key, value] : entries) writes.emplace_back(std::string(key), *value);
  // The new entries serve every read from now on: a request that reads its token while the keyring writes
  // (another request's refresh) goes out at once with the new token instead of waiting behind the writes.
  // A read that began before does not put its older answer in (the copy's round ends here).
  forgetKeyringCopy();
  for (const auto& [key, value] : writes) keyringCopy_[key] = value;
  std::optional<std::string> failure;
  if (!secureStore_) failure = "no secure store on this desktop";
  for (auto& [key, value] : writes) {
    if (failure) break;
    const engine::JobOutcome<void> written = co_await engine::settle(secureStore_->write(key, value));
    if (written.failed()) failure = engine::describeException(written.error());
  }
  if (!failure) co_return true;
  (void)co_await clearSecureAuthFields(false);
  devError("Failed to persist auth credentials in secure storage",
           {.name = std::string(kComponent), .error = failure});
  co_return false;
}

void AuthTokens::forgetKeyringCopy() {
  keyringCopy_.clear();
  keyringChanges_.reset();
}

engine::Task<bool> AuthTokens::clearSecureAuthFields(bool logFailures) {
  forgetKeyringCopy();
  // The three tasks are made before the co_await: GCC 12 mishandles temporaries inside a co_await expression.
  auto deletions = engine::whenAll(removeEntry(secureStore_, std::string(kAccessTokenKey)),
                                   removeEntry(secureStore_, std::string(kRefreshTokenKey)),
                                   removeEntry(secureStore_, std::string(kUserIdKey)));
  auto [access, refresh, user] = co_await std::move(deletions);
  forgetKeyringCopy();
  std::optional<std::string> failure = access ? access : refresh ? refresh : user;
  if (!failure) co_return true;
  if (logFailures) {
    devError("Failed to clear auth credentials from secure storage",
             {.name = std::string(kComponent), .error = failure});
  }
  co_return false;
}

void AuthTokens::holdInMemory(std::string accessToken, std::string refreshToken) {
  memoryAccessToken_ = std::move(accessToken);
  memoryRefreshToken_ = std::move(refreshToken);
}

void AuthTokens::dropMemoryCopy() {
  memoryAccessToken_.reset();
  memoryRefreshToken_.reset();
}

}  // namespace velmora
