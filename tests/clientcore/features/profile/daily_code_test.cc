// The daily security code: the code against RFC 6238's SHA-256 vectors and at the UTC day's edges, and the
// secret kept in line with the service's against the fake service, per account.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/utils/canonical_base64.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/features/profile/state/daily_code_service.h"
#include "clientcore/features/profile/state/daily_code_sync.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/async/subscription.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/run_until_done.h"

namespace velmora::profile {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runUntilDone;

std::chrono::system_clock::time_point at(const char* iso) {
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(*utils::parseUtcInstant(iso));
}

TEST(DailyCode, MatchesRfc6238Sha256VectorsWithADayStep) {
  // RFC 6238 appendix B, SHA-256 (the 32-byte ASCII seed); its counters are T / 30, and the six-digit code
  // is the last six digits of the eight-digit value.
  const std::string seed = "12345678901234567890123456789012";
  const std::span<const std::uint8_t> key(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
  struct Vector {
    std::int64_t time;
    const char* code;
  };
  for (const Vector& v :
       {Vector{59, "119246"}, Vector{1111111109, "084774"}, Vector{1111111111, "062674"},
        Vector{1234567890, "819424"}, Vector{2000000000, "698825"}, Vector{20000000000, "737706"}}) {
    EXPECT_EQ(dailyCodeOf(key, v.time / 30), v.code) << v.time;
  }
  // The same key as Base64, on the UTC day 1 (counter 1).
  const std::string secret = utils::encodeBase64(key.data(), key.size());
  EXPECT_EQ(generateDailyCode(secret, at("1970-01-02T12:00:00Z")), "119246");
  // URL-safe and unpadded spellings read alike.
  std::string unpadded = secret;
  while (!unpadded.empty() && unpadded.back() == '=') unpadded.pop_back();
  EXPECT_EQ(generateDailyCode(unpadded, at("1970-01-02T12:00:00Z")), "119246");
  EXPECT_THROW(generateDailyCode("not base64!", at("1970-01-02T12:00:00Z")), std::invalid_argument);
}

TEST(DailyCode, ChangesExactlyAtMidnightUtc) {
  EXPECT_EQ(utcDayNumber(at("2026-03-01T23:59:59.999Z")) + 1, utcDayNumber(at("2026-03-02T00:00:00Z")));
  // The zone of the text does not matter: the same instant, the same day.
  EXPECT_EQ(utcDayNumber(at("2026-03-02T01:30:00+02:00")), utcDayNumber(at("2026-03-01T23:30:00Z")));
  const std::string secret = utils::encodeBase64(std::vector<std::uint8_t>(32, 7));
  EXPECT_NE(generateDailyCode(secret, at("2026-03-01T23:59:59.999Z")),
            generateDailyCode(secret, at("2026-03-02T00:00:00Z")));
  EXPECT_EQ(generateDailyCode(secret, at("2026-03-02T00:00:00Z")),
            generateDailyCode(secret, at("2026-03-02T23:59:59Z")));
  for (const char* day : {"2026-01-01T10:00:00Z", "2026-01-02T10:00:00Z", "2026-01-03T10:00:00Z"}) {
    EXPECT_EQ(generateDailyCode(secret, at(day)).size(), 6u);
  }
}

class DailyCodeSync : public ::testing::Test {
 protected:
  DailyCodeSync() {
    signIn("user-1");
    service.onPost("/api/v1/me/daily-code", [this](const RecordedRequest& request, FakeReply& reply) {
      uploaded.push_back(request.json().value("secret", ""));
      reply.json({{"ok", true}});
    });
  }

  void signIn(const std::string& user) { wired.storeSession(user, "access-" + user); }
  std::optional<std::string> stored(const std::string& user) {
    const auto& entries = wired.keyring->entries();
    const auto found = entries.find(std::string(DailyCodeService::kSecretKey) + "_" + user);
    return found == entries.end() ? std::nullopt : std::optional(found->second);
  }
  std::string code(std::optional<SecurityCodeStatus> status) {
    return runUntilDone(wired.container.read(dailyCodeSyncProvider.notifier()).codeFor(std::move(status)));
  }

  testing::FakeService service;
  testing::AuthTestContainer wired{
      service,
      {engine::overrideWithValue(
          apiClientSettingsProvider,
          std::make_shared<const ApiClientSettings>(ApiClientSettings{service.baseUrl() + "/api/v1"}))}};
  std::vector<std::string> uploaded;
};

TEST_F(DailyCodeSync, FirstTimeCreatesStoresAndSendsOneSecret) {
  const std::string first = code(SecurityCodeStatus{});
  ASSERT_TRUE(stored("user-1").has_value());
  EXPECT_EQ(stored("user-1")->size(), 44u);
  ASSERT_EQ(uploaded.size(), 1u);
  EXPECT_EQ(uploaded[0], *stored("user-1"));
  EXPECT_EQ(first, generateDailyCode(*stored("user-1")));
  // Next time the local secret exists: the same secret goes to the service again, the same code comes.
  EXPECT_EQ(code(std::nullopt), first);
  ASSERT_EQ(uploaded.size(), 2u);
  EXPECT_EQ(uploaded[1], uploaded[0]);
}

TEST_F(DailyCodeSync, TheServicesCodeAndSecretWin) {
  const std::string theirs = utils::encodeBase64(std::vector<std::uint8_t>(32, 9));
  SecurityCodeStatus withCode;
  withCode.dailyCode = "004211";
  withCode.secret = theirs;
  EXPECT_EQ(code(withCode), "004211");
  EXPECT_EQ(stored("user-1"), theirs);
  EXPECT_TRUE(uploaded.empty());

  SecurityCodeStatus withSecret;
  withSecret.hasSecret = true;
  withSecret.secret = utils::encodeBase64(std::vector<std::uint8_t>(32, 3));
  EXPECT_EQ(code(withSecret), generateDailyCode(*withSecret.secret));
  EXPECT_EQ(stored("user-1"), withSecret.secret);
  EXPECT_TRUE(uploaded.empty());
}

TEST_F(DailyCodeSync, AnUnreachableServiceStillGivesTheLocalCode) {
  service.onPost("/api/v1/me/daily-code", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"error", "down"}}, 503);
  });
  const std::string local = code(std::nullopt);
  ASSERT_TRUE(stored("user-1").has_value());
  EXPECT_EQ(local, generateDailyCode(*stored("user-1")));
}

TEST_F(DailyCodeSync, AnotherAccountNeverSeesTheFirstOnesSecret) {
  code(SecurityCodeStatus{});
  const std::optional<std::string> firstSecret = stored("user-1");
  signIn("user-2");
  code(SecurityCodeStatus{});
  ASSERT_TRUE(stored("user-2").has_value());
  EXPECT_NE(stored("user-2"), firstSecret);
  ASSERT_EQ(uploaded.size(), 2u);
  EXPECT_EQ(uploaded[1], *stored("user-2"));
}

// The first secret goes to the service as the sync's own work: when the security section that asked goes
// before the service answers, the secret still lands and the status is read again (it has a secret now).
TEST_F(DailyCodeSync, ASecretSentAfterTheSectionWentStillReloadsTheStatus) {
  int statusReads = 0;
  service.onGet("/api/v1/me/daily-code", [&statusReads](const RecordedRequest&, FakeReply& reply) {
    ++statusReads;
    reply.json({{"has_secret", statusReads > 1}});
  });
  service.onPost("/api/v1/me/daily-code", [this](const RecordedRequest& request, FakeReply& reply) {
    uploaded.push_back(request.json().value("secret", ""));
    reply.json({{"ok", true}}).delay(std::chrono::milliseconds(200));
  });
  const engine::Subscription status = wired.container.listen(
      securityCodeStatusProvider, [](const auto&, const auto&) {}, true);
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return statusReads == 1; }));
  auto section = std::make_unique<engine::AliveToken>();
  bool heard = false;
  engine::Task<std::string> asking =
      wired.container.read(dailyCodeSyncProvider.notifier()).codeFor(SecurityCodeStatus{});
  engine::spawn(
      [](engine::Task<std::string> ask, bool& out) -> engine::Task<void> {
        (void)co_await engine::settle(std::move(ask));
        out = true;
      }(std::move(asking), heard),
      *section, "daily code");
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return uploaded.size() == 1; }));
  section.reset();
  EXPECT_TRUE(testing::runMainLoopUntil([&] { return statusReads == 2; })) << "the status is read again";
  EXPECT_FALSE(heard) << "the section that went hears nothing";
  EXPECT_EQ(uploaded[0], stored("user-1"));
}

TEST_F(DailyCodeSync, AKeyringThatCannotBeUsedFailsAfterThreeTries) {
  // A keyring that reads but cannot store: three tries of read and write, then the failure.
  wired.keyring->failWritesWith("locked");
  std::shared_ptr<DailyCodeService> codes = wired.container.read(dailyCodeServiceProvider);
  EXPECT_FALSE(runUntilDone(codes->hasSecret()));
  const int before = wired.keyring->operationCount();
  EXPECT_THROW(runUntilDone(codes->getOrCreateSecret()), engine::platform::SecureStoreError);
  EXPECT_EQ(wired.keyring->operationCount() - before, 2 * DailyCodeService::kAttempts)
      << "a read and a write per try (the account's id is known from the first read)";
  // The code cannot be made at all then (the card shows dashes); nothing reached the service.
  EXPECT_ANY_THROW(code(std::nullopt));
  EXPECT_TRUE(uploaded.empty());
}

}  // namespace
}  // namespace velmora::profile
