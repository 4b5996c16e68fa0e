#pragma once

// The daily security code: six digits that change at midnight UTC, which the user says when calling the
// service from their own phone. Client and service derive it from one 32-byte secret (TOTP of RFC 6238 with
// HMAC-SHA256, a step of one day, T0 = 0, six digits).
//
// DailyCodeService keeps the secret in the desktop keyring, one entry per account
// ("rbdyhor_rimsm_bmho_eoqjja_<user id>"), read and written one key at a time, and a copy in memory that
// is used only while its account is the signed-in one. A secret is never logged, shown or put into
// preferences. DailyCodeSyncNotifier (daily_code_sync.h) brings the secret in line with the service's status
// and answers the day's code.
//
//   DailyCodeService& codes = *container.read(dailyCodeServiceProvider);

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "clientcore/core/models/account/security_code_status.h"
#include "engine/async/task.h"
#include "engine/platform/secure_store.h"
#include "engine/state/provider.h"
#include "engine/state/provider_container.h"

namespace velmora {
class AuthTokens;
}

namespace velmora::profile {

// The UTC day of `now`: milliseconds since the epoch divided by 86,400,000, rounded down.
std::int64_t utcDayNumber(std::chrono::system_clock::time_point now);
// The six-digit code of one counter value for a key (RFC 4226 truncation of HMAC-SHA256).
std::string dailyCodeOf(std::span<const std::uint8_t> key, std::int64_t counter);
// The code of `now`'s UTC day for a Base64 secret (standard or URL-safe alphabet, padding optional). Throws
// std::invalid_argument for a secret that is not Base64.
std::string generateDailyCode(std::string_view secret,
                              std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

class DailyCodeService {
 public:
  static constexpr std::string_view kSecretKey = "rbdyhor_rimsm_bmho_eoqjja";
  static constexpr int kAttempts = 3;
  static constexpr auto kRetryDelay = std::chrono::milliseconds(200);

  DailyCodeService(std::shared_ptr<engine::platform::SecureStore> store, std::shared_ptr<AuthTokens> tokens);

  // The secret of the signed-in account: the copy in memory, else the keyring's, else a new one (32 secure
  // random bytes in standard Base64), stored. Up to three tries of the keyring, 200 ms apart.
  engine::Task<std::string> getOrCreateSecret();
  // Whether the keyring holds a secret for the account; false on any failure.
  engine::Task<bool> hasSecret();
  engine::Task<void> storeSecret(std::string secret);

 private:
  engine::Task<std::string> accountKey();
  engine::Task<std::string> readOrCreate(std::string key);

  std::shared_ptr<engine::platform::SecureStore> store_;
  std::shared_ptr<AuthTokens> tokens_;
  std::string memoryUser_;
  std::string memorySecret_;
};

std::shared_ptr<DailyCodeService> makeDailyCodeService(engine::Ref& ref);

// For the whole process (the copy in memory belongs to one account and is checked against the signed-in one).
inline const engine::Provider<std::shared_ptr<DailyCodeService>> dailyCodeServiceProvider{
    "dailyCodeServiceProvider", makeDailyCodeService};

}  // namespace velmora::profile
