// The integrations pages' writes without a display, against the fake service through the real ApiClient:
// the developer page's revoke and disconnect, the account integrations' setting change and disconnect, and
// the start of an account's sign-in.

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/developer_access_providers.h"
#include "clientcore/features/integrations/state/developer_access_writes.h"
#include "clientcore/features/integrations/state/integration_account_writes.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::integrations {
namespace {

using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;

// Holds back the answer to a write, so a test has time to see the busy state between the request's
// arrival and its reply.
constexpr std::chrono::milliseconds kSlow{300};

using Write = std::function<engine::Task<void>()>;

// Starts a write as a page does, owned by `page`, and settles it: its failure (null once it landed) goes
// into `outcome`.
void startWrite(Write write, std::optional<std::exception_ptr>& outcome, engine::AliveToken& page) {
  // The outcome has three states: unset while the write runs or after its page ended, a null
  // pointer once it landed, and an exception if it failed. It is passed by reference, so it must
  // outlive the task. The write itself is moved into the coroutine's frame, which keeps its
  // captures alive while it runs.
  engine::spawn(
      [](Write run, std::optional<std::exception_ptr>& out) -> engine::Task<void> {
        engine::Task<void> running = run();
        // settle() turns a thrown failure into a value, so it is stored for the test instead of
        // leaving the spawned task.
        const engine::JobOutcome<void> settled = co_await engine::settle(std::move(running));
        out = settled.failed() ? settled.error() : nullptr;
      }(std::move(write), outcome),
      page, "write");
}

// Drives the developer page's removals through the provider's notifier and watches them from
// outside: which paths were deleted, and how often each list was loaded.
class DeveloperAccessWritesTest : public testing::ApiClientTest {
 protected:
  DeveloperAccessWritesTest() {
    signIn();
    for (const char* list : {"/api/v1/auth/api-keys", "/api/v1/auth/oauth-grants"}) {
      // The path is captured by value, because the loop variable is gone by the time a request
      // comes in.
      service.onGet(list, [this, list](const RecordedRequest&, FakeReply& reply) {
        ++loads[list];
        reply.json(nlohmann::json::array());
      });
    }
    for (const char* removal : {"/api/v1/auth/api-keys/:id", "/api/v1/auth/oauth-grants/:id"}) {
      service.onDelete(removal, [this](const RecordedRequest& request, FakeReply& reply) {
        // The path is recorded before the delay, so a test waiting for it continues while the
        // removal is still unanswered.
        removed.push_back(request.path);
        reply.delay(kSlow);
        reply.json(nlohmann::json::object(), status);
      });
    }
    // The page's lists, listened to as the page does, so that a reload after a removal shows.
    keys_ = wired.container.listen(
        apiKeysProvider, [](const auto&, const auto&) {}, true);
    grants_ = wired.container.listen(
        oauthGrantsProvider, [](const auto&, const auto&) {}, true);
    writes_ = wired.container.listen(
        developerAccessWritesProvider, [](const auto&, const auto&) {}, true);
    // The map gains an entry with the first load of each list, so a size of 2 means both have
    // loaded and later counts start from a settled value. It is an EXPECT because an ASSERT
    // returns from its function, which a constructor doesn't allow.
    EXPECT_TRUE(runMainLoopUntil([&] { return loads.size() == 2; }));
  }

  DeveloperAccessWritesNotifier& notifier() {
    return wired.container.read(developerAccessWritesProvider.notifier());
  }

  void start(Write removal, std::optional<std::exception_ptr>& outcome) {
    startWrite(std::move(removal), outcome, page_);
  }

  // Read when a removal arrives, so a test sets it before starting one.
  int status = 200;
  std::vector<std::string> removed;
  std::map<std::string, int> loads;
  engine::Subscription keys_;
  engine::Subscription grants_;
  engine::Subscription writes_;
  // Stands for the page that owns the spawned write. Declared last, it is destroyed first, so the
  // write's task ends before the subscriptions go.
  engine::AliveToken page_;
};

TEST_F(DeveloperAccessWritesTest, ARemovalNamesItsRowAndReloadsItsListOrComesBackRefused) {
  struct Case {
    const char* name;
    int status;
    bool key;
  };
  // Each kind of removal runs once accepted and once refused. All four share one notifier, so a
  // row left busy by one case would show up in the next.
  for (const Case& c : {Case{"revoked", 200, true}, Case{"revoke refused", 500, true},
                        Case{"disconnected", 200, false}, Case{"disconnect refused", 403, false}}) {
    SCOPED_TRACE(c.name);
    status = c.status;
    removed.clear();
    const std::string list = c.key ? "/api/v1/auth/api-keys" : "/api/v1/auth/oauth-grants";
    // Loads are compared with the count before the case, since earlier cases already added to it.
    const int before = loads[list];
    std::optional<std::exception_ptr> outcome;
    start([&] { return c.key ? notifier().revokeKey("k1") : notifier().disconnectGrant("app.example.com"); },
          outcome);
    // From here the request is recorded and its answer is held back, so the state read next is the
    // one during the write.
    ASSERT_TRUE(runMainLoopUntil([&] { return !removed.empty(); }));
    const DeveloperAccessWritesState busy = notifier().state();
    // The field that belongs to this kind of removal must name the row exactly, so the page can
    // mark that row as busy.
    EXPECT_EQ(c.key ? busy.revokingKey : busy.disconnectingGrant,
              std::optional<std::string>(c.key ? "k1" : "app.example.com"));
    EXPECT_EQ(removed[0], c.key ? "/api/v1/auth/api-keys/k1" : "/api/v1/auth/oauth-grants/app.example.com");
    ASSERT_TRUE(runMainLoopUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(notifier().state(), DeveloperAccessWritesState{}) << "no row stays busy";
    if (c.status == 200) {
      EXPECT_FALSE(*outcome);
      // The reload is a separate request that may come after the outcome, so it is waited for.
      EXPECT_TRUE(runMainLoopUntil([&] { return loads[list] == before + 1; })) << "the list reloads";
    } else {
      // This must stop the test when there is no exception, because std::rethrow_exception may not
      // be given a null pointer.
      ASSERT_TRUE(*outcome);
      EXPECT_THROW(std::rethrow_exception(*outcome), engine::http::HttpError);
      // Lets queued work run first; a wrongly started reload could otherwise be missed by the
      // comparison.
      testing::drainMainLoop();
      EXPECT_EQ(loads[list], before) << "nothing changed, nothing reloads";
    }
  }
}

TEST_F(DeveloperAccessWritesTest, ARevokeLandsAfterThePageWent) {
  std::optional<std::exception_ptr> outcome;
  start([&] { return notifier().revokeKey("k1"); }, outcome);
  ASSERT_TRUE(runMainLoopUntil([&] { return !removed.empty(); }));
  // Counted while the removal is still unanswered, so a reload after this point comes from the
  // revoke.
  const int before = loads["/api/v1/auth/api-keys"];
  // The page goes while the removal is on its way: its task ends, the notifier's own work does not.
  page_.end();
  // Drops the listener on the write state as well, leaving nothing of the page attached. keys_
  // stays subscribed, so the reload can still be seen.
  writes_.reset();
  EXPECT_TRUE(runMainLoopUntil([&] { return loads["/api/v1/auth/api-keys"] > before; }))
      << "the keys reload after the revoke landed";
  // The task that would have set the outcome ended with the page, so it stays unset although the
  // revoke landed.
  EXPECT_FALSE(outcome.has_value());
}

// The account integrations' requests: a setting change and a disconnect name their account while they run
// and reload the profile when they land (a refusal comes back with nothing reloaded, and one started from
// a page that went still lands), and a sign-in start without an address is refused in the page's words.
class IntegrationAccountWritesTest : public testing::ApiClientTest {
 protected:
  IntegrationAccountWritesTest() {
    signIn();
    service.onGet("/api/v1/me/profile", [this](const RecordedRequest&, FakeReply& reply) {
      ++profileLoads;
      reply.json({{"user_id", "user-1"}});
    });
    // One handler serves both routes and records method and path together, which lets a single
    // comparison check both. As with the removals, recording comes before the delay.
    const auto write = [this](const RecordedRequest& request, FakeReply& reply) {
      sent.push_back(request.method + " " + request.path);
      reply.delay(kSlow);
      reply.json(nlohmann::json::object(), status);
    };
    service.onPut("/api/v1/me/google/settings", write);
    service.onPost("/api/v1/me/notion/disconnect", write);
    profile_ = wired.container.listen(
        profileProvider, [](const auto&, const auto&) {}, true);
    writes_ = wired.container.listen(
        integrationAccountWritesProvider, [](const auto&, const auto&) {}, true);
    // Waits for the first profile load, so that a later increase can be put down to a write.
    EXPECT_TRUE(runMainLoopUntil([&] { return profileLoads == 1; }));
  }

  IntegrationAccountWritesNotifier& notifier() {
    return wired.container.read(integrationAccountWritesProvider.notifier());
  }

  void start(Write write, std::optional<std::exception_ptr>& outcome) {
    startWrite(std::move(write), outcome, page_);
  }

  int status = 200;
  int profileLoads = 0;
  std::vector<std::string> sent;
  engine::Subscription profile_;
  engine::Subscription writes_;
  // Last in the class for the same reason as in the removal tests: it is destroyed before the
  // subscriptions.
  engine::AliveToken page_;
};

TEST_F(IntegrationAccountWritesTest, AWriteNamesItsAccountAndReloadsTheProfileOrComesBackRefused) {
  struct Case {
    const char* name;
    int status;
    bool setting;
  };
  for (const Case& c : {Case{"setting saved", 200, true}, Case{"setting refused", 500, true},
                        Case{"disconnected", 200, false}, Case{"disconnect refused", 409, false}}) {
    SCOPED_TRACE(c.name);
    status = c.status;
    sent.clear();
    const int before = profileLoads;
    // The setting change goes to google and the disconnect to notion, matching the two routes the
    // fixture answers.
    const IntegrationProvider provider =
        c.setting ? IntegrationProvider::google : IntegrationProvider::notion;
    std::optional<std::exception_ptr> outcome;
    // The lambda refers to this case's variables, which stay in scope because the case waits for
    // the outcome before it moves on.
    start(
        [&] {
          return c.setting
                     ? notifier().changeSetting(provider, integrations::IntegrationSetting::gmailRead, true)
                     : notifier().disconnect(provider);
        },
        outcome);
    ASSERT_TRUE(runMainLoopUntil([&] { return !sent.empty(); }));
    EXPECT_EQ(sent[0], c.setting ? "PUT /api/v1/me/google/settings" : "POST /api/v1/me/notion/disconnect");
    const IntegrationAccountWritesState busy = notifier().state();
    EXPECT_EQ(c.setting ? busy.isUpdating(provider) : busy.isDisconnecting(provider), true);
    // microsoft takes part in no case, so it shows that the busy mark belongs to one account and
    // not to all of them.
    EXPECT_FALSE(busy.isUpdating(IntegrationProvider::microsoft) ||
                 busy.isDisconnecting(IntegrationProvider::microsoft));
    ASSERT_TRUE(runMainLoopUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(notifier().state(), IntegrationAccountWritesState{}) << "no account stays busy";
    if (c.status == 200) {
      EXPECT_FALSE(*outcome);
      EXPECT_TRUE(runMainLoopUntil([&] { return profileLoads == before + 1; })) << "the profile reloads";
    } else {
      ASSERT_TRUE(*outcome);
      EXPECT_THROW(std::rethrow_exception(*outcome), engine::http::HttpError);
      testing::drainMainLoop();
      // After a refusal the profile is as it was, so no load may have been added.
      EXPECT_EQ(profileLoads, before);
    }
  }
}

TEST_F(IntegrationAccountWritesTest, ADisconnectLandsAfterThePageWent) {
  std::optional<std::exception_ptr> outcome;
  start([&] { return notifier().disconnect(IntegrationProvider::notion); }, outcome);
  ASSERT_TRUE(runMainLoopUntil([&] { return !sent.empty(); }));
  // Taken after the request arrived and before its answer, so it doesn't include the reload the
  // disconnect causes.
  const int before = profileLoads;
  page_.end();
  writes_.reset();
  // The profile is still listened to through profile_, although the page's task and its listener
  // on the writes are gone.
  EXPECT_TRUE(runMainLoopUntil([&] { return profileLoads > before; }))
      << "the profile reloads after it landed";
  EXPECT_FALSE(outcome.has_value());
}

TEST_F(IntegrationAccountWritesTest, ASignInStartReadsTheAddressOrIsRefusedWithoutOne) {
  struct Case {
    const char* name;
    nlohmann::json answer;
    std::optional<std::string> url;
  };
  // An address counts only if it is a JSON string: the number 7 is handled like an address that
  // isn't there. The row without one still has a state, which alone is not enough.
  const Case cases[] = {
      {"address and state",
       {{"auth_url", "https://accounts.example.com/o"}, {"state", "s1"}},
       "https://accounts.example.com/o"},
      {"no address", {{"state", "s1"}}, std::nullopt},
      {"an address of another type", {{"auth_url", 7}}, std::nullopt},
  };
  const std::shared_ptr<const AppLocalizations> texts =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer is set again for each case. The handler refers to the row, which outlives the
    // request because the run below finishes within the same pass of the loop.
    service.onGet("/api/v1/me/google/auth",
                  [&](const RecordedRequest&, FakeReply& reply) { reply.json(c.answer); });
    engine::Task<IntegrationAuthorizationStart> starting =
        wired.container.read(integrationAccountWritesProvider.notifier())
            .requestAuthorization(IntegrationProvider::google, texts);
    // Settling first means a refusal arrives as a value, so both kinds of row go through the same
    // call and are told apart afterwards.
    const engine::JobOutcome<IntegrationAuthorizationStart> started =
        testing::runUntilDone(engine::settle(std::move(starting)));
    if (c.url) {
      ASSERT_FALSE(started.failed());
      EXPECT_EQ(started.value().authUrl, *c.url);
      EXPECT_EQ(started.value().state, "s1");
    } else {
      ASSERT_TRUE(started.failed());
      try {
        std::rethrow_exception(started.error());
      } catch (const UserFacingException& refused) {
        // The expected words come from integrationAuthUrlMissing with the same provider and texts,
        // so a change of wording needs no change here.
        EXPECT_EQ(refused.message(), integrationAuthUrlMissing(IntegrationProvider::google, *texts));
      } catch (...) {
        // Any other exception type is reported under the case's name, and the remaining rows still
        // run.
        ADD_FAILURE() << "another failure";
      }
    }
  }
}

}  // namespace
}  // namespace velmora::integrations
