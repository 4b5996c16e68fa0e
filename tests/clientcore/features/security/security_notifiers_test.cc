// The security pages' notifiers without a display: the real account service of a container wired like the
// start-up's, against the fake service on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/features/security/state/mfa_settings_notifier.h"
#include "clientcore/features/security/state/mfa_setup_notifier.h"
#include "clientcore/features/security/state/passkeys_notifier.h"
#include "engine/async/spawn.h"
#include "engine/async/when_all.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/fake_time.h"

namespace velmora::security {
namespace {

using nlohmann::json;
using testing::AuthTestContainer;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// Delay put on the reply that begins a registration, so the first call is still waiting for its
// answer when the second one is tried.
constexpr std::chrono::milliseconds kSlow{300};

// The display name follows from the id, so "a" becomes "Key a". The creation time is the same for
// every key, which leaves the credential id as the value the tests tell keys apart by.
json passkey(const std::string& id) {
  return {{"credential_id", id}, {"display_name", "Key " + id}, {"created_at", "2031-01-05T10:00:00Z"}};
}

// Starts from an explicit array so that an empty list of ids gives an empty JSON array and not
// null.
json passkeysBody(const std::vector<std::string>& ids) {
  json list = json::array();
  for (const std::string& id : ids) list.push_back(passkey(id));
  return {{"passkeys", list}};
}

// Keeps two states apart: nullopt means the notifier holds no list, while an empty vector would
// mean a list without keys. A failed first load must end in the former.
std::optional<std::vector<std::string>> idsOf(const PasskeysState& state) {
  if (!state.list) return std::nullopt;
  std::vector<std::string> ids;
  for (const PasskeyInfo& one : *state.list) ids.push_back(one.credentialId);
  return ids;
}

// A signed-in account on the fake service, and a container whose notifiers stay while the test watches them
// (they go when the page that watches them goes).
class SecurityNotifiersTest : public ::testing::Test {
 protected:
  // The members are already built when this body runs, so the token is in the keyring before a
  // test body reads a notifier or sends a request.
  SecurityNotifiersTest() {
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
  }

  // Subscribes first and reads the notifier afterwards. The callback does nothing: the
  // subscription is there to keep the notifier, and it is stored in the fixture so that it
  // outlives this call and lasts for the whole test. Tests that loop over cases on the shared
  // container take a local subscription instead, which ends with each pass.
  template <typename N>
  N& watched(const engine::NotifierProvider<N>& provider) {
    watching_.push_back(wired.container.listen(
        provider, [](const auto&, const typename N::State&) {}, true));
    return wired.container.read(provider.notifier());
  }

  // Each comparison adds 0 or 1, so the result is the number of requests matching both method and
  // path exactly. Looping tests clear the recorded requests at the start of a pass, so their
  // counts cover one case.
  std::size_t requestsTo(const std::string& method, const std::string& path) const {
    std::size_t count = 0;
    for (const auto& request : service.requests()) count += request.method == method && request.path == path;
    return count;
  }

  // Declared before the container, which is constructed on it. Members are destroyed in reverse
  // order, so the container goes before the service it talks to.
  testing::FakeService service;
  AuthTestContainer wired{service};

 private:
  // Last member, so it is destroyed first: the subscriptions end while the container they listen
  // to still exists.
  std::vector<engine::Subscription> watching_;
};

class PasskeysNotifierTest : public SecurityNotifiersTest {};

// The list and the error are independent parts of the state. After {200, 500} the notifier holds
// both the ids a and b and an error; after {500, 200} the list is there and the error is gone.
TEST_F(PasskeysNotifierTest, LoadsShowTheLatestListAndAFailureKeepsTheLastOne) {
  struct Case {
    const char* name;
    std::vector<int> statuses;  // one load each
    std::optional<std::vector<std::string>> ids;
    bool error;
  };
  const std::vector<Case> cases{
      {"a load gives the list", {200}, std::vector<std::string>{"a", "b"}, false},
      {"a failed first load has no list", {500}, std::nullopt, true},
      {"a failed reload keeps the last list", {200, 500}, std::vector<std::string>{"a", "b"}, true},
      {"a reload after a failure clears it", {500, 200}, std::vector<std::string>{"a", "b"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A service and container for each case, since the second case expects no list at all and a
    // list loaded by the first one must not carry over.
    testing::FakeService own;
    AuthTestContainer container(own);
    // This container has its own keyring, so the fixture's token does not count here and has to be
    // written again.
    runUntilDone(container.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
    std::size_t answered = 0;
    own.onGet("/api/v1/auth/passkeys", [&](const RecordedRequest&, FakeReply& reply) {
      // The n-th request gets the n-th status: with {500, 200} the first load fails and the second
      // succeeds. A request beyond the listed ones makes at() throw instead of being answered
      // quietly.
      const int status = c.statuses.at(answered++);
      if (status == 200) {
        reply.json(passkeysBody({"a", "b"}));
      } else {
        reply.json({{"error", "down"}}, status);
      }
    });
    engine::Subscription watching = container.container.listen(
        passkeysProvider, [](const auto&, const PasskeysState&) {}, true);
    PasskeysNotifier& notifier = container.container.read(passkeysProvider.notifier());
    // Checked before load() is called, so loading is the state a new notifier starts in.
    EXPECT_TRUE(notifier.state().loading) << "the skeleton until a list arrives";
    // Each load ends before the next begins. Overlapping loads are the subject of the next test.
    for (std::size_t i = 0; i < c.statuses.size(); ++i) runUntilDone(notifier.load());
    EXPECT_EQ(idsOf(notifier.state()), c.ids);
    EXPECT_EQ(static_cast<bool>(notifier.state().error), c.error);
    EXPECT_FALSE(notifier.state().loading);
  }
}

// Starts two loads that overlap and controls which answer comes last by holding one reply back.
// The state must end with the newer load's list in both orders, so a late answer to the older load
// has to be dropped.
TEST_F(PasskeysNotifierTest, OnlyTheLatestOfTwoLoadsLands) {
  struct Case {
    const char* name;
    bool olderSlow;
  };
  for (const Case& c :
       {Case{"the older answer arrives last", true}, Case{"the newer answer arrives last", false}}) {
    SCOPED_TRACE(c.name);
    service.clearRequests();
    int asked = 0;
    // The handler below captures this by copy, yet arrived() and answer() are called on this
    // object, so the copies have to share the one held reply.
    testing::HeldReply last;
    service.onGet("/api/v1/auth/passkeys", [&asked, &c, last](const RecordedRequest&, FakeReply& reply) {
      // The first request to come in counts as the older load's, the second as the newer one's.
      const bool older = ++asked == 1;
      reply.json(passkeysBody({older ? "old" : "new"}));
      // With olderSlow true the first request is held (true == true) and the second is answered at
      // once. With olderSlow false the first passes and the second is held (false == false). One
      // reply is held in either case.
      if (older == c.olderSlow) last.hold(reply);
    });
    engine::Subscription watching = wired.container.listen(
        passkeysProvider, [](const auto&, const PasskeysState&) {}, true);
    PasskeysNotifier& notifier = wired.container.read(passkeysProvider.notifier());
    engine::Task<void> older = notifier.load();
    engine::Task<void> newer = notifier.load();
    bool loaded = false;
    // The tasks and the flag are passed as parameters, not captured. Parameters live in the
    // coroutine's frame, while captures would belong to the temporary lambda, which is gone after
    // this statement although the coroutine may still be suspended.
    engine::spawn(
        [](auto both, bool& done) -> engine::Task<void> {
          co_await std::move(both);
          done = true;
        }(engine::whenAll(std::move(older), std::move(newer)), loaded),
        "loads");
    // Both requests must have reached the service before a reply is released, or the loads would
    // not overlap and there might be no held reply to answer.
    ASSERT_TRUE(runMainLoopUntil([&] { return asked == 2 && last.arrived(); }));
    testing::runUntilQuiet();  // the other answer has landed
    last.answer();
    // Both tasks have to finish, including the one whose answer is dropped: an outdated load ends
    // normally and does not hang.
    ASSERT_TRUE(runMainLoopUntil([&] { return loaded; }));
    EXPECT_EQ(idsOf(notifier.state()), std::vector<std::string>{"new"});
    // Dropping the outdated answer must not cause a third request.
    EXPECT_EQ(asked, 2);
  }
}

// The service side keeps its own list and changes it only when it accepts the removal, so the ids
// seen afterwards show whether the notifier asked again.
TEST_F(PasskeysNotifierTest, ARemovalReloadsTheListAndAFailedOneChangesNothing) {
  struct Case {
    const char* name;
    int status;
    std::vector<std::string> idsAfter;
  };
  const std::vector<Case> cases{
      {"removed", 204, {"a"}},
      {"refused", 500, {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.clearRequests();
    // What the service would list now. The GET handler reads it by reference on each request, so a
    // change made by the DELETE handler shows in the next load.
    std::vector<std::string> held{"a", "b"};
    service.onGet("/api/v1/auth/passkeys",
                  [&](const RecordedRequest&, FakeReply& reply) { reply.json(passkeysBody(held)); });
    service.onDelete("/api/v1/auth/passkeys", [&](const RecordedRequest& request, FakeReply& reply) {
      EXPECT_EQ(request.json(), (json{{"credential_id", "b"}}));
      if (c.status != 204) {
        reply.json({{"error", "down"}}, c.status);
        return;
      }
      // Changed before the 204 is sent, so a reload that follows the answer already finds only
      // "a".
      held = {"a"};
      reply.status(204);
    });
    engine::Subscription watching = wired.container.listen(
        passkeysProvider, [](const auto&, const PasskeysState&) {}, true);
    PasskeysNotifier& notifier = wired.container.read(passkeysProvider.notifier());
    runUntilDone(notifier.load());
    if (c.status == 204) {
      runUntilDone(notifier.remove("b"));
      // The removal's task may end before the reload has landed, so this waits for both signs: the
      // second GET (the load above was the first) and a list of one key.
      EXPECT_TRUE(runMainLoopUntil([&] {
        return requestsTo("GET", "/api/v1/auth/passkeys") == 2 && idsOf(notifier.state())->size() == 1;
      }));
    } else {
      // A refusal reaches the caller as an exception, and the state keeps both its list and its
      // empty error.
      EXPECT_ANY_THROW(runUntilDone(notifier.remove("b")));
      EXPECT_EQ(requestsTo("GET", "/api/v1/auth/passkeys"), 1u) << "no reload after a failure";
      EXPECT_FALSE(notifier.state().error) << "a failed removal is the page's notice, not the list's error";
    }
    EXPECT_EQ(idsOf(notifier.state()), c.idsAfter);
    EXPECT_EQ(requestsTo("DELETE", "/api/v1/auth/passkeys"), 1u);
  }
}

// Two registrations are tried while the first one's reply is delayed. The first fails with
// PasskeyUnavailableError after the service has answered, the second returns false without a
// request of its own.
TEST_F(PasskeysNotifierTest, RegisteringEndsWithTheUnavailableErrorAndClearsTheFlag) {
  service.onPost("/api/v1/auth/passkey/register/begin", [](const RecordedRequest&, FakeReply& reply) {
    // The service answers normally, only late, so the error expected below does not stem from a
    // refused request.
    reply.header("x-webauthn-session", "S-1").json({{"publicKey", {{"challenge", "abc"}}}}).delay(kSlow);
  });
  PasskeysNotifier& notifier = watched(passkeysProvider);
  engine::Task<bool> first = notifier.registerNew();
  engine::Task<bool> second = notifier.registerNew();
  bool firstFailed = false;
  std::optional<bool> secondRan;
  engine::AliveToken alive;
  engine::spawn(
      [](engine::Task<bool> task, bool& failed) -> engine::Task<void> {
        // Only this exception type sets the flag. With any other outcome the wait for firstFailed
        // further down fails.
        try {
          (void)co_await std::move(task);
        } catch (const PasskeyUnavailableError&) {
          failed = true;
        }
      }(std::move(first), firstFailed),
      alive);
  // Checked right after the spawn, without a turn of the main loop in between: the flag is up
  // before the service has answered.
  EXPECT_TRUE(notifier.state().registering);
  secondRan = runUntilDone(std::move(second));
  EXPECT_EQ(secondRan, false) << "one registration at a time";
  ASSERT_TRUE(runMainLoopUntil([&] { return firstFailed; }));
  // The flag must fall on the failing path too; left up, it would block later attempts, as it
  // blocked the second one here.
  EXPECT_FALSE(notifier.state().registering);
  EXPECT_EQ(requestsTo("POST", "/api/v1/auth/passkey/register/begin"), 1u);
}

// The handler reads the two members through this at each request, so a test chooses the next
// answer by assigning to them and need not register a new handler.
class MFASettingsNotifierTest : public SecurityNotifiersTest {
 protected:
  MFASettingsNotifierTest() {
    service.onGet("/api/v1/auth/mfa/status", [this](const RecordedRequest&, FakeReply& reply) {
      if (statusFails) {
        reply.json({{"error", "down"}}, 503);
        return;
      }
      reply.json(status);
    });
  }

  json status = {{"totp_enabled", true}, {"backup_codes_remaining", 2}};
  bool statusFails = false;
};

TEST_F(MFASettingsNotifierTest, AFailedLoadHoldsTheErrorAndTheNextOneTheStatus) {
  MFASettingsNotifier& notifier = watched(mfaSettingsProvider);
  EXPECT_TRUE(notifier.state().loading);
  EXPECT_FALSE(notifier.state().loaded);
  runUntilDone(notifier.load());
  // Compares the whole state. The error is not named in the expected value and so has its default,
  // which means a leftover error would fail here as well.
  EXPECT_EQ(notifier.state(),
            (MFASettingsState{.loading = false, .loaded = true, .enabled = true, .codesLeft = 2}));

  statusFails = true;
  runUntilDone(notifier.load());
  EXPECT_FALSE(notifier.state().loading);
  // Unlike the passkeys, which keep their last list when a reload fails, this state gives up its
  // loaded status.
  EXPECT_FALSE(notifier.state().loaded) << "the error block, not the last status";
  EXPECT_TRUE(notifier.state().error);

  statusFails = false;
  // The count of backup codes is left out of this answer; the state then reads 0, not the 2 from
  // the earlier load.
  status = {{"totp_enabled", false}};
  runUntilDone(notifier.load());
  EXPECT_EQ(notifier.state(),
            (MFASettingsState{.loading = false, .loaded = true, .enabled = false, .codesLeft = 0}));
}

TEST_F(MFASettingsNotifierTest, TurningOffTakesEffectOnlyWhenTheServiceAgrees) {
  struct Case {
    const char* name;
    int status;
    bool enabledAfter;
    // Includes the load made before the change: 2 is that load and the reload, 1 is that load
    // alone.
    std::size_t statusLoads;
  };
  const std::vector<Case> cases{
      {"turned off, then the status loads again", 204, false, 2},
      {"refused: nothing changes and nothing reloads", 403, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.clearRequests();
    status = {{"totp_enabled", true}, {"backup_codes_remaining", 2}};
    service.onDelete("/api/v1/auth/mfa/totp", [&](const RecordedRequest& request, FakeReply& reply) {
      EXPECT_EQ(request.json(), (json{{"password", "pw"}, {"totp_code", "123456"}}));
      if (c.status != 204) {
        reply.json({{"code", "mfa_invalid_code"}, {"error", "That code is not right"}}, c.status);
        return;
      }
      // Switched before the reply goes out, so the status load that follows agrees with what the
      // notifier already shows. Otherwise it would turn the state back on.
      status = {{"totp_enabled", false}};
      reply.status(204);
    });
    engine::Subscription watching = wired.container.listen(
        mfaSettingsProvider, [](const auto&, const MFASettingsState&) {}, true);
    MFASettingsNotifier& notifier = wired.container.read(mfaSettingsProvider.notifier());
    runUntilDone(notifier.load());
    const MFAChangeProof proof{.password = "pw", .code = "123456"};
    if (c.status == 204) {
      runUntilDone(notifier.disable(proof));
      EXPECT_FALSE(notifier.state().enabled) << "off at once";
      // Waits for the reload to end, so that the checks below see the service's own answer and not
      // just the value set in advance.
      EXPECT_TRUE(runMainLoopUntil([&] { return !notifier.state().loading; }));
    } else {
      // The refusal goes to the caller, who can show it next to the form. The state's error stays
      // empty, as checked below, because the loaded status is still valid.
      EXPECT_THROW(runUntilDone(notifier.disable(proof)), AuthException);
    }
    EXPECT_EQ(notifier.state().enabled, c.enabledAfter);
    EXPECT_FALSE(notifier.state().error);
    EXPECT_EQ(requestsTo("GET", "/api/v1/auth/mfa/status"), c.statusLoads);
  }
}

TEST_F(MFASettingsNotifierTest, NewCodesAndAFinishedSetupShowTheirCountAtOnce) {
  service.onPost("/api/v1/auth/mfa/backup-codes/regenerate", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"backup_codes", {"Q1", "Q2", "Q3", "Q4", "Q5"}}});
  });
  MFASettingsNotifier& notifier = watched(mfaSettingsProvider);
  runUntilDone(notifier.load());
  // Set before the call because new codes are followed by a status load. With the old answer, that
  // load would put the count back to 2.
  status = {{"totp_enabled", true}, {"backup_codes_remaining", 5}};
  EXPECT_EQ(runUntilDone(notifier.regenerateBackupCodes({.password = "pw", .code = "654321"})),
            (std::vector<std::string>{"Q1", "Q2", "Q3", "Q4", "Q5"}));
  // Comes from the five codes in the reply.
  EXPECT_EQ(notifier.state().codesLeft, 5);
  EXPECT_TRUE(runMainLoopUntil([&] { return !notifier.state().loading; }));

  status = {{"totp_enabled", true}, {"backup_codes_remaining", 8}};
  notifier.setupEnded(8);
  // The 8 is the argument just given: no main loop turn has run since the call, so the reload
  // cannot have supplied it.
  EXPECT_EQ(notifier.state().codesLeft, 8);
  EXPECT_TRUE(notifier.state().loading) << "and the status loads again";
  EXPECT_TRUE(runMainLoopUntil([&] { return !notifier.state().loading; }));
  // The explicit load, the one after the new codes and the one after the finished setup.
  EXPECT_EQ(requestsTo("GET", "/api/v1/auth/mfa/status"), 3u);
}

class MFASetupNotifierTest : public SecurityNotifiersTest {};

TEST_F(MFASetupNotifierTest, StartingGivesTheSecretOrTheErrorOrLeaves) {
  // A start ends in one of three ways. A success carries on with a secret. A 503 also carries on,
  // staying on the page with a start error. A 409 saying it is already on returns false with no
  // error and ends the flow, as there is nothing left to set up.
  struct Case {
    const char* name;
    int status;
    json body;
    bool carriesOn;
    bool failed;
    std::string secret;
  };
  const std::vector<Case> cases{
      {"begun",
       200,
       {{"secret", "JBSWY3DP"}, {"provisioning_uri", "otpauth://totp/V?secret=JBSWY3DP"}},
       true,
       false,
       "JBSWY3DP"},
      {"down", 503, {{"error", "down"}}, true, true, ""},
      {"already on", 409, {{"code", "mfa_already_enabled"}, {"error", "on"}}, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeService own;
    AuthTestContainer container(own);
    runUntilDone(container.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
    own.onPost("/api/v1/auth/mfa/totp/setup",
               [&](const RecordedRequest&, FakeReply& reply) { reply.json(c.body, c.status); });
    engine::Subscription watching = container.container.listen(
        mfaSetupProvider, [](const auto&, const MFASetupFlow&) {}, true);
    MFASetupNotifier& notifier = container.container.read(mfaSetupProvider.notifier());
    EXPECT_TRUE(notifier.state().starting());
    EXPECT_EQ(runUntilDone(notifier.start()), c.carriesOn);
    // A page that leaves does so from its placeholder, without showing an empty first step.
    EXPECT_EQ(notifier.state().starting(), !c.carriesOn);
    EXPECT_EQ(static_cast<bool>(notifier.state().startError()), c.failed);
    EXPECT_EQ(notifier.state().secret(), c.secret);
    // Finished goes together with the false return, so a page can leave on either sign.
    EXPECT_EQ(notifier.state().finished(), !c.carriesOn);
  }
}

// Walks one notifier through the whole flow, so the order of the calls matters: start, next, a
// refused code, an accepted code, finish.
TEST_F(MFASetupNotifierTest, ACheckedCodeMovesOnAndARefusedOneStays) {
  service.onPost("/api/v1/auth/mfa/totp/setup", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"secret", "S"}, {"provisioning_uri", "otpauth://totp/V?secret=S"}});
  });
  service.onPost("/api/v1/auth/mfa/totp/verify-setup", [](const RecordedRequest& request, FakeReply& reply) {
    // Compares the whole body, so an extra or missing member is refused like a wrong code.
    if (request.json() != json{{"totp_code", "123456"}}) {
      reply.json({{"code", "mfa_invalid_code"}, {"error", "That code is not right"}}, 401);
      return;
    }
    reply.json({{"backup_codes", {"AAAA1111", "BBBB2222"}}});
  });
  MFASetupNotifier& notifier = watched(mfaSetupProvider);
  ASSERT_TRUE(runUntilDone(notifier.start()));
  // The code itself is right; the step alone makes this return false, and it does so without
  // throwing.
  EXPECT_FALSE(runUntilDone(notifier.verify("123456"))) << "not in the verify step yet";
  notifier.next();
  // Leaves an error in the state so that the check after the accepted code can show it was
  // cleared.
  notifier.setCodeError("Enter a 6-digit code");

  EXPECT_THROW(runUntilDone(notifier.verify("000000")), AuthException);
  // The verifying flag falls on the throwing path too, and the step stays where another code can
  // be entered.
  EXPECT_FALSE(notifier.state().verifying());
  EXPECT_EQ(notifier.state().step(), MFASetupFlow::Step::verify);

  EXPECT_TRUE(runUntilDone(notifier.verify("123456")));
  EXPECT_FALSE(notifier.state().verifying());
  EXPECT_EQ(notifier.state().step(), MFASetupFlow::Step::backupCodes);
  EXPECT_EQ(notifier.state().issuedCount(), 2u);
  EXPECT_FALSE(notifier.state().codeError());
  // Once codes are issued, going back asks for confirmation until finish() is called; after that
  // it simply closes.
  EXPECT_EQ(notifier.back(), MFASetupFlow::Back::confirmLeave);
  notifier.finish();
  EXPECT_EQ(notifier.back(), MFASetupFlow::Back::close);
}

}  // namespace
}  // namespace velmora::security
