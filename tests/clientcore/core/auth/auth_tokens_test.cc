// The stored session: keyring entries, preferences facts, the memory copy when the keyring refuses, and the
// one-time move of clear-text tokens that an earlier version left in the preferences.
#include "clientcore/core/auth/auth_tokens.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/auth/session_presence.h"
#include "engine/async/gate.h"
#include "engine/async/spawn.h"
#include "tests/support/platform_fakes/memory_secure_store.h"
#include "tests/support/platform_fakes/platform_fakes.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using testing::runUntilDone;

// Only the user id varies and both tokens stay fixed, so a test that must tell two sessions apart
// sets accessToken itself, as the later ones do with "access-2".
AuthTokenResponse session(std::string userId = "U-1") {
  AuthTokenResponse response;
  response.accessToken = "access-1";
  response.refreshToken = "refresh-1";
  response.userId = std::move(userId);
  return response;
}

// Members are built in the order they are declared, so tokens must stay below the keyring and the
// preferences it is given. GoogleTest makes a new fixture object for each test, so no entry or
// remembered value passes from one test to the next.
class AuthTokensTest : public ::testing::Test {
 protected:
  std::shared_ptr<testing::MemorySecureStore> keyring = std::make_shared<testing::MemorySecureStore>();
  std::shared_ptr<engine::platform::JsonPreferences> preferences = testing::makeTempPreferences();
  AuthTokens tokens{keyring, preferences};
};

TEST(AuthTokenResponse, readsDefaultsAndRefusesWrongTypes) {
  const auto full = AuthTokenResponse::fromJson(
      engine::JsonReader(nlohmann::json{{"access_token", "a"},
                                        {"refresh_token", "r"},
                                        {"user_id", "U"},
                                        {"scope", "device_mgmt_only"},
                                        {"device_limit", 3},
                                        {"token_version", 7},
                                        {"deletion_scheduled_for", "2030-01-01T00:00:00Z"},
                                        {"expires_in", 3600},
                                        {"token_type", "bearer"}}));
  EXPECT_EQ(full.scope, "device_mgmt_only");
  EXPECT_EQ(full.deviceLimit, 3);
  EXPECT_EQ(full.tokenVersion, 7);
  EXPECT_TRUE(full.hasPendingDeletion());

  // A null scope counts as an absent one and reads as "full". Missing tokens read as empty strings
  // instead of failing the parse, and an empty deletion date is no pending deletion.
  const auto bare = AuthTokenResponse::fromJson(engine::JsonReader(
      nlohmann::json{{"user_id", "U"}, {"scope", nullptr}, {"deletion_scheduled_for", ""}}));
  EXPECT_EQ(bare.accessToken, "");
  EXPECT_EQ(bare.scope, "full");
  EXPECT_EQ(bare.deviceLimit, 1);
  EXPECT_EQ(bare.tokenVersion, 0);
  EXPECT_FALSE(bare.hasPendingDeletion());

  // The first body shows that user_id is required, although the bare body above may leave out the
  // tokens. The next four give a present field the wrong type: a limit of "3" is refused, not
  // converted to 3. The last two are not objects at all.
  const nlohmann::json refused[] = {
      nlohmann::json{{"access_token", "a"}},
      nlohmann::json{{"user_id", 5}},
      nlohmann::json{{"user_id", "U"}, {"device_limit", "3"}},
      nlohmann::json{{"user_id", "U"}, {"expires_in", "soon"}},
      nlohmann::json{{"user_id", "U"}, {"token_type", 1}},
      nlohmann::json::array({"U"}),
      nlohmann::json("U"),
  };
  for (const auto& body : refused) {
    EXPECT_THROW(AuthTokenResponse::fromJson(engine::JsonReader(body)), engine::JsonDecodeError)
        << body.dump();
  }
}

// The secret fields go in through persistSecureAuthFields, while the test writes scope and email
// straight into the preferences. That is why getScope, getEmail and getTokenVersion answer
// directly, and the keyring getters have to be run to their end as tasks.
TEST_F(AuthTokensTest, readsTheKeyringEntriesAndThePlainFacts) {
  EXPECT_TRUE(runUntilDone(tokens.persistSecureAuthFields(session())));
  preferences->setString(AuthTokens::kScopeKey, "full");
  preferences->setString(AuthTokens::kEmailKey, "ann@example.com");

  EXPECT_EQ(keyring->entries().at("auth_token"), "access-1");
  EXPECT_EQ(runUntilDone(tokens.getAccessToken()), "access-1");
  EXPECT_EQ(runUntilDone(tokens.getRefreshToken()), "refresh-1");
  EXPECT_EQ(runUntilDone(tokens.getUserId()), "U-1");
  EXPECT_EQ(tokens.getScope(), "full");
  EXPECT_EQ(tokens.getEmail(), "ann@example.com");
  EXPECT_EQ(tokens.getTokenVersion(), 0) << "an absent token version reads as 0";

  // After the clear, the read must also give nothing, so clearing has to forget the remembered
  // values together with the keyring entries.
  EXPECT_TRUE(runUntilDone(tokens.clearSecureAuthFields()));
  EXPECT_TRUE(keyring->entries().empty());
  EXPECT_EQ(runUntilDone(tokens.getAccessToken()), std::nullopt);
}

// failWritesWith refuses writes only, whereas failWith makes the whole keyring fail. In both cases
// the refusal comes back as false and not as an exception, so a caller has to look at the result.
TEST_F(AuthTokensTest, aRefusedWriteLeavesNoEntryBehind) {
  keyring->failWritesWith("the keyring is locked");
  EXPECT_FALSE(runUntilDone(tokens.persistSecureAuthFields(session())));
  EXPECT_TRUE(keyring->entries().empty());

  keyring->failWritesWith(std::nullopt);
  keyring->failWith("no keyring");
  EXPECT_FALSE(runUntilDone(tokens.clearSecureAuthFields()));
}

TEST_F(AuthTokensTest, aClearTextTokenOfAnEarlierVersionMovesIntoTheKeyringOnce) {
  // The old preferences entry has the same key as the keyring entry. The first read returns the
  // value and moves it as a side effect, so the two checks on where the token now lies have to
  // come after that read.
  preferences->setString("auth_token", "old-access");
  EXPECT_EQ(runUntilDone(tokens.getAccessToken()), "old-access");
  EXPECT_FALSE(preferences->containsKey("auth_token"));
  EXPECT_EQ(keyring->entries().at("auth_token"), "old-access");
  EXPECT_EQ(runUntilDone(tokens.getAccessToken()), "old-access");

  // A keyring that refuses the move keeps the token in memory for this run, never in the preferences.
  keyring->failWritesWith("refused");
  // The clear-text entry goes away even though the keyring refused the token. From here on the
  // memory copy is the only place that holds it, which is why the second read must still find it
  // there.
  preferences->setString("auth_refresh_token", "old-refresh");
  EXPECT_EQ(runUntilDone(tokens.getRefreshToken()), "old-refresh");
  EXPECT_FALSE(preferences->containsKey("auth_refresh_token"));
  EXPECT_TRUE(tokens.holdsMemoryCopy());
  EXPECT_EQ(runUntilDone(tokens.getRefreshToken()), "old-refresh");
}

TEST_F(AuthTokensTest, aStaleKeyringIsNotReadButTheUserIdCopyAndTheMemoryCopyAre) {
  ASSERT_TRUE(runUntilDone(tokens.persistSecureAuthFields(session())));
  // The flag is set after a successful write, so the keyring still holds "access-1" and "U-1".
  // Getting nothing for the tokens and "U-plain" for the user shows that the flag outranks both
  // the entries and whatever was remembered from writing them.
  preferences->setBool(AuthTokens::kSecureStorageStaleKey, true);
  preferences->setString(AuthTokens::kUserIdKey, "U-plain");

  EXPECT_EQ(runUntilDone(tokens.getAccessToken()), std::nullopt);
  EXPECT_EQ(runUntilDone(tokens.getRefreshToken()), std::nullopt);
  EXPECT_EQ(runUntilDone(tokens.getUserId()), "U-plain");

  // The memory copy is served even while the stale flag is set. Once it is dropped the answer is
  // nothing again, not the "access-1" that still lies in the keyring.
  tokens.holdInMemory("memory-access", "memory-refresh");
  EXPECT_EQ(runUntilDone(tokens.getAccessToken()), "memory-access");
  tokens.dropMemoryCopy();
  EXPECT_EQ(runUntilDone(tokens.getAccessToken()), std::nullopt);
}

TEST_F(AuthTokensTest, anUnreadableKeyringFallsBackOnTheUserIdCopy) {
  preferences->setString(AuthTokens::kUserIdKey, "U-plain");
  // Only the user id has a plain copy in the preferences, so with the keyring failing the access
  // token reads as absent while the user id is still known.
  keyring->failWith("no keyring");
  EXPECT_EQ(runUntilDone(tokens.getAccessToken()), std::nullopt);
  EXPECT_EQ(runUntilDone(tokens.getUserId()), "U-plain");

  keyring->failWith(std::nullopt);
  // The failed read before this must not be kept as a final answer. This call reaches the working
  // keyring, finds no user id there and writes the copy back, so the check of the entry has to
  // follow it.
  EXPECT_EQ(runUntilDone(tokens.getUserId()), "U-plain");
  EXPECT_EQ(keyring->entries().at("auth_user_id"), "U-plain") << "the copy is written back into the keyring";
}

TEST_F(AuthTokensTest, anEntryIsReadFromTheKeyringOnceAndWhatThisSessionWroteNeedsNoRead) {
  ASSERT_TRUE(runUntilDone(tokens.persistSecureAuthFields(session())));
  // The count is taken after the write, so the keyring operations of the write itself do not
  // matter. The six reads below must leave it unchanged.
  const int before = keyring->operationCount();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(runUntilDone(tokens.getAccessToken()), "access-1");
    EXPECT_EQ(runUntilDone(tokens.getUserId()), "U-1");
  }
  EXPECT_EQ(keyring->operationCount(), before) << "what this session wrote needs no keyring read";

  // Both the token and the user change here, so a remembered value that a second write failed to
  // replace would show up in either getter.
  AuthTokenResponse next = session("U-2");
  next.accessToken = "access-2";
  ASSERT_TRUE(runUntilDone(tokens.persistSecureAuthFields(next)));
  EXPECT_EQ(runUntilDone(tokens.getAccessToken()), "access-2");
  EXPECT_EQ(runUntilDone(tokens.getUserId()), "U-2");

  ASSERT_TRUE(runUntilDone(tokens.clearSecureAuthFields()));
  EXPECT_EQ(runUntilDone(tokens.getAccessToken()), std::nullopt);

  // An entry this session did not write is read from the keyring once.
  runUntilDone(keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-3"));
  // The read just before found no token, and that absence must not be remembered, or the entry
  // written beside the store would stay unseen. Of the three reads below, the first costs one
  // keyring operation and the other two none, hence the count plus 1.
  const int beforeOwn = keyring->operationCount();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(runUntilDone(tokens.getAccessToken()), "access-3");
  EXPECT_EQ(keyring->operationCount(), beforeOwn + 1) << "one keyring read";

  // After a refused write nothing is served from memory: the keyring holds what it holds.
  ASSERT_TRUE(runUntilDone(tokens.persistSecureAuthFields(session())));
  EXPECT_EQ(runUntilDone(tokens.getAccessToken()), "access-1");
  keyring->failWritesWith("the keyring is locked");
  EXPECT_FALSE(runUntilDone(tokens.persistSecureAuthFields(next)));
  keyring->failWritesWith(std::nullopt);
  // The refused session carried "access-2", yet the entry of the earlier session is still
  // "access-1". The remembered value was dropped with the refusal, so this read has to go to the
  // keyring. Counting starts after the refused write, so the plus 1 is the read alone.
  const int beforeRead = keyring->operationCount();
  EXPECT_EQ(runUntilDone(tokens.getAccessToken()), "access-1");
  EXPECT_EQ(keyring->operationCount(), beforeRead + 1);
}

// A keyring whose reads take their value at once and answer only when released, as a daemon that is slow to
// reply: a write can then land between the two.
class SlowReadKeyring : public testing::MemorySecureStore {
 public:
  // The value is fetched before the wait on the gate. The other way round, a write landing during
  // the wait would be seen by the read, and the reply would no longer be out of date.
  engine::Task<std::optional<std::string>> read(std::string key) override {
    std::optional<std::string> value = co_await MemorySecureStore::read(std::move(key));
    co_await released.wait();
    co_return value;
  }
  engine::Gate released;
};

TEST(AuthTokensRace, aReadOvertakenByAWriteIsNotKeptAsTheEntry) {
  auto keyring = std::make_shared<SlowReadKeyring>();
  // The gate is open during the set-up so that no keyring read can hang there. Assigning a fresh
  // Gate further down closes it again.
  keyring->released.open();
  AuthTokens tokens(keyring, testing::makeTempPreferences());
  ASSERT_TRUE(runUntilDone(tokens.persistSecureAuthFields(session())));

  keyring->released = engine::Gate();
  std::optional<std::string> early;
  bool read = false;
  // The coroutine gets its references as parameters, not as captures: parameters live in the
  // coroutine frame, while captures would die with the temporary lambda at the end of this
  // statement. The locals it refers to must outlive it, so the test runs the loop until it has
  // finished.
  engine::spawn(
      [](AuthTokens& from, std::optional<std::string>& into, bool& done) -> engine::Task<void> {
        into = co_await from.getAccessToken();
        done = true;
      }(tokens, early, read),
      "early read");
  AuthTokenResponse next = session();
  next.accessToken = "access-2";
  ASSERT_TRUE(runUntilDone(tokens.persistSecureAuthFields(next)));
  keyring->released.open();
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return read; }));
  EXPECT_EQ(early, "access-1") << "the read began before the write";
  EXPECT_EQ(runUntilDone(tokens.getAccessToken()), "access-2");
}

// A null keyring is a valid argument. Writing and clearing then report false and reading gives
// nothing, so callers need no null check of their own.
TEST_F(AuthTokensTest, aDesktopWithoutASecureStoreReadsNothingAndRefusesWrites) {
  AuthTokens none(nullptr, preferences);
  EXPECT_FALSE(runUntilDone(none.persistSecureAuthFields(session())));
  EXPECT_FALSE(runUntilDone(none.clearSecureAuthFields(false)));
  EXPECT_EQ(runUntilDone(none.getAccessToken()), std::nullopt);
}

// Presence has three states: unknown, signed out and signed in. Going from unknown to false
// already counts as a change, the repeated false and the repeated true do not, and false to true
// does, which gives 2.
TEST(SessionPresence, startsUnknownAndNotifiesOnlyOnChange) {
  SessionPresence presence;
  int changes = 0;
  auto subscription = presence.changes().listen([&] { ++changes; });
  EXPECT_EQ(presence.present(), std::nullopt);
  presence.set(false);
  presence.set(false);
  EXPECT_EQ(presence.present(), false);
  presence.set(true);
  presence.set(true);
  EXPECT_TRUE(presence.signedIn());
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace velmora
