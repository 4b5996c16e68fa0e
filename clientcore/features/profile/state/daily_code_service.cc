/*
 * Derives the six-digit code from a secret and a day number, and looks after the secret: one copy
 * in memory and one entry per account in the secure store. getOrCreateSecret looks in memory, then
 * in the store, and generates a secret when the store has none; storeSecret replaces both copies.
 * Both first ask accountKey for the signed-in user, which ties the memory copy to its account.
 */
#include "clientcore/features/profile/state/daily_code_service.h"

#include <sodium.h>

#include <array>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/utils/canonical_base64.h"
#include "clientcore/core/utils/hmac_sha256.h"
#include "clientcore/core/utils/sodium_init.h"
#include "clientcore/features/profile/api/profile_requests.h"
#include "engine/async/settle.h"
#include "engine/async/sleep_for.h"

namespace velmora::profile {

namespace {

constexpr std::string_view kServiceLog = "DailyCodeService";
constexpr std::int64_t kDayMillis = 86'400'000;

// Standard or URL-safe Base64, with or without padding.
std::optional<std::vector<std::uint8_t>> decodeAnyBase64(std::string_view text) {
  utils::ensureSodium();
  // One sodium call accepts one alphabet and one padding rule, so the four combinations are tried
  // until one fits.
  for (int variant : {sodium_base64_VARIANT_ORIGINAL, sodium_base64_VARIANT_ORIGINAL_NO_PADDING,
                      sodium_base64_VARIANT_URLSAFE, sodium_base64_VARIANT_URLSAFE_NO_PADDING}) {
    // Decoding never yields more bytes than there are characters, so the text's size is room
    // enough. A 32-byte secret is 44 characters with padding, and the buffer is cut from 44 to 32
    // afterwards.
    std::vector<std::uint8_t> bytes(text.size());
    std::size_t length = 0;
    // No ignore list and no end pointer are passed, so white space or trailing characters make the
    // decoding fail instead of being skipped.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
                          variant) == 0) {
      bytes.resize(length);
      return bytes;
    }
  }
  return std::nullopt;
}

std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
  }
  return "unknown";
}

}  // namespace

std::int64_t utcDayNumber(std::chrono::system_clock::time_point now) {
  const std::int64_t millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // Integer division cuts toward zero, which would put the last day before 1970 into day 0. The
  // second branch rounds down instead: for -1 ms, (1 + 86,399,999) / 86,400,000 is 1, which gives
  // day -1.
  return millis >= 0 ? millis / kDayMillis : -((-millis + kDayMillis - 1) / kDayMillis);
}

std::string dailyCodeOf(std::span<const std::uint8_t> key, std::int64_t counter) {
  std::array<std::uint8_t, 8> message{};
  const auto value = static_cast<std::uint64_t>(counter);
  // The counter goes in with its highest byte first: 20,000 is 0x4E20, so the message is six zero
  // bytes, then 0x4E and 0x20. Another byte order would give codes that do not match the
  // service's.
  for (int i = 0; i < 8; ++i) message[i] = static_cast<std::uint8_t>(value >> (56 - 8 * i));
  const utils::HmacSha256Digest digest = utils::hmacSha256(key, message);
  // The low four bits of the last byte pick a start from 0 to 15, so offset + 3 is at most 18 and
  // stays inside the 32-byte digest. The 0x7F mask below clears the top bit, leaving a 31-bit
  // number.
  const unsigned offset = digest[31] & 0x0F;
  const std::uint32_t truncated = (static_cast<std::uint32_t>(digest[offset] & 0x7F) << 24) |
                                  (static_cast<std::uint32_t>(digest[offset + 1]) << 16) |
                                  (static_cast<std::uint32_t>(digest[offset + 2]) << 8) |
                                  static_cast<std::uint32_t>(digest[offset + 3]);
  char code[8];
  // The padding keeps leading zeros: 1,000,042 leaves 42 and becomes "000042". Six digits and the
  // terminator take seven of the eight bytes.
  std::snprintf(code, sizeof code, "%06u", truncated % 1'000'000u);
  return code;
}

std::string generateDailyCode(std::string_view secret, std::chrono::system_clock::time_point now) {
  const std::optional<std::vector<std::uint8_t>> key = decodeAnyBase64(secret);
  if (!key) throw std::invalid_argument("The daily-code secret is not Base64");
  return dailyCodeOf(*key, utcDayNumber(now));
}

DailyCodeService::DailyCodeService(std::shared_ptr<engine::platform::SecureStore> store,
                                   std::shared_ptr<AuthTokens> tokens)
    : store_(std::move(store)), tokens_(std::move(tokens)) {}

engine::Task<std::string> DailyCodeService::accountKey() {
  engine::Task<std::optional<std::string>> reading = tokens_->getUserId();
  const std::optional<std::string> user = co_await std::move(reading);
  // Stopping here keeps a secret from being stored under a key without a user id.
  if (!user || user->empty()) throw StateError("No signed-in account for the daily code");
  co_return *user;
}

engine::Task<std::string> DailyCodeService::readOrCreate(std::string key) {
  engine::Task<std::optional<std::string>> reading = store_->read(key);
  std::optional<std::string> stored = co_await std::move(reading);
  // An empty entry counts as missing and is overwritten below.
  if (stored && !stored->empty()) co_return *stored;
  utils::ensureSodium();
  std::array<std::uint8_t, 32> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  std::string secret = utils::encodeBase64(bytes.data(), bytes.size());
  // The wipe has to follow the encoding. sodium_memzero is used because a plain memset on a buffer
  // that is not read again may be optimised away.
  sodium_memzero(bytes.data(), bytes.size());
  engine::Task<void> writing = store_->write(key, secret);
  // The new secret is returned only once the write is done; if the write throws, the caller gets
  // the error and not a secret that was never stored.
  co_await std::move(writing);
  co_return secret;
}

engine::Task<std::string> DailyCodeService::getOrCreateSecret() {
  engine::Task<std::string> who = accountKey();
  const std::string user = co_await std::move(who);
  // After a change of account the user no longer matches, so the old copy is passed over and later
  // replaced by the new account's secret.
  if (memoryUser_ == user && !memorySecret_.empty()) co_return memorySecret_;
  if (!store_) throw engine::platform::SecureStoreError("No keyring for the daily-code secret");
  const std::string key = std::string(kSecretKey) + "_" + user;
  std::exception_ptr last;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    engine::Task<std::string> getting = readOrCreate(key);
    // settle hands a failure over as a value, which lets the loop wait before the next try; C++
    // does not allow co_await inside a catch handler.
    engine::JobOutcome<std::string> outcome = co_await engine::settle(std::move(getting));
    if (!outcome.failed()) {
      memoryUser_ = user;
      memorySecret_ = outcome.take();
      co_return memorySecret_;
    }
    last = outcome.error();
    devLog("Secure storage access failed while getting daily-code secret", kServiceLog,
           {.level = LogLevel::warn,
            .payload = LogPayload{{"attempt", attempt}, {"maxAttempts", kAttempts}},
            .error = describe(last)});
    // No wait follows the last try, so three failures cost two waits, 400 ms together.
    if (attempt < kAttempts) {
      engine::Task<void> waiting = engine::sleepFor(kRetryDelay);
      co_await std::move(waiting);
    }
  }
  devError("Failed to read/persist daily-code secret after retries",
           {.name = std::string(kServiceLog), .error = describe(last)});
  // Every failed try has set `last` by now. That needs kAttempts to be at least 1, since
  // rethrowing a null exception_ptr is undefined.
  std::rethrow_exception(last);
}

// Looks only at the store, not at the memory copy, and creates nothing. A false may also mean a
// missing store, no signed-in account or a failed read.
engine::Task<bool> DailyCodeService::hasSecret() {
  if (!store_) co_return false;
  engine::Task<std::string> who = accountKey();
  engine::JobOutcome<std::string> user = co_await engine::settle(std::move(who));
  if (user.failed()) co_return false;
  engine::Task<std::optional<std::string>> reading =
      store_->read(std::string(kSecretKey) + "_" + user.value());
  engine::JobOutcome<std::optional<std::string>> stored = co_await engine::settle(std::move(reading));
  co_return !stored.failed() && stored.value() && !stored.value()->empty();
}

engine::Task<void> DailyCodeService::storeSecret(std::string secret) {
  if (!store_) throw engine::platform::SecureStoreError("No keyring for the daily-code secret");
  engine::Task<std::string> who = accountKey();
  const std::string user = co_await std::move(who);
  engine::Task<void> writing = store_->write(std::string(kSecretKey) + "_" + user, secret);
  co_await std::move(writing);
  // The memory copy changes only after the write has succeeded, so a failed write leaves the
  // previous one as it was. `secret` may be moved from only now that the write is over.
  memoryUser_ = user;
  memorySecret_ = std::move(secret);
}

std::shared_ptr<DailyCodeService> makeDailyCodeService(engine::Ref& ref) {
  return std::make_shared<DailyCodeService>(ref.watch(secureStoreProvider), ref.watch(authTokensProvider));
}

namespace {

// Steps 2 to 6: the code once the secrets agree; throws when the service or the keyring fails.
}  // namespace

}  // namespace velmora::profile
