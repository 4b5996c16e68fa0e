// The developer page's removals without a display, against the fake service through the real ApiClient: a
// revoke and a disconnect name their row while they run and reload their list when they land, a refusal
// comes back to the page with nothing reloaded, and a removal started by a page that went still lands.

#include "clientcore/features/integrations/state/developer_access_writes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/providers/developer_access_providers.h"
#include "engine/async/alive_token.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::integrations {
namespace {

using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;

// How long the fake service holds back the answer to a removal. The tests read the busy state
// between the arrival of the request and this answer.
constexpr std::chrono::milliseconds kSlow{300};

class DeveloperAccessWritesTest : public testing::ApiClientTest {
 protected:
  DeveloperAccessWritesTest() {
    signIn();
    // The handlers are in place before the lists are listened to below, and each load is counted
    // under its path, so a reload shows as one more.
    for (const char* list : {"/api/v1/auth/api-keys", "/api/v1/auth/oauth-grants"}) {
      service.onGet(list, [this, list](const RecordedRequest&, FakeReply& reply) {
        ++loads[list];
        reply.json(nlohmann::json::array());
      });
    }
    for (const char* removal : {"/api/v1/auth/api-keys/:id", "/api/v1/auth/oauth-grants/:id"}) {
      // The path is recorded before the delay, so a test can tell that a removal is on its way.
      // The status is read when the request arrives, which lets each case set its own after the
      // handler was registered.
      service.onDelete(removal, [this](const RecordedRequest& request, FakeReply& reply) {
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
    // Waits until both lists have loaded once. A first load that came later would otherwise be
    // counted as a reload.
    EXPECT_TRUE(runMainLoopUntil([&] { return loads.size() == 2; }));
  }

  DeveloperAccessWritesNotifier& notifier() {
    return wired.container.read(developerAccessWritesProvider.notifier());
  }

  // Runs a removal as the page would, in a task bound to page_. The outcome is held by reference
  // and must outlive that task; it stays empty until the removal ends, then holds a null pointer
  // for success or the error.
  void start(std::function<engine::Task<std::exception_ptr>()> removal,
             std::optional<std::exception_ptr>& outcome) {
    // The lambda captures nothing and takes its values as parameters, because a coroutine keeps
    // parameters in its own frame while captures would go with the temporary lambda.
    engine::spawn(
        [](std::function<engine::Task<std::exception_ptr>()> run,
           std::optional<std::exception_ptr>& out) -> engine::Task<void> {
          engine::Task<std::exception_ptr> running = run();
          out = co_await std::move(running);
        }(std::move(removal), outcome),
        page_, "removal");
  }

  int status = 200;
  std::vector<std::string> removed;
  std::map<std::string, int> loads;
  engine::Subscription keys_;
  engine::Subscription grants_;
  engine::Subscription writes_;
  engine::AliveToken page_;
};

TEST_F(DeveloperAccessWritesTest, ARemovalNamesItsRowAndReloadsItsListOrComesBackRefused) {
  struct Case {
    const char* name;
    int status;
    bool key;
  };
  // Each kind of removal runs once accepted and once refused, on the same fixture, so the recorded
  // paths are cleared and the load count is taken anew for every case.
  for (const Case& c : {Case{"revoked", 200, true}, Case{"revoke refused", 500, true},
                        Case{"disconnected", 200, false}, Case{"disconnect refused", 403, false}}) {
    SCOPED_TRACE(c.name);
    status = c.status;
    removed.clear();
    const std::string list = c.key ? "/api/v1/auth/api-keys" : "/api/v1/auth/oauth-grants";
    const int before = loads[list];
    std::optional<std::exception_ptr> outcome;
    start([&] { return c.key ? notifier().revokeKey("k1") : notifier().disconnectGrant("app.example.com"); },
          outcome);
    ASSERT_TRUE(runMainLoopUntil([&] { return !removed.empty(); }));
    // The request has arrived and its answer is still held back, so the state has to name the row
    // being removed.
    const DeveloperAccessWritesState busy = notifier().state();
    EXPECT_EQ(c.key ? busy.revokingKey : busy.disconnectingGrant,
              std::optional<std::string>(c.key ? "k1" : "app.example.com"));
    EXPECT_EQ(removed[0], c.key ? "/api/v1/auth/api-keys/k1" : "/api/v1/auth/oauth-grants/app.example.com");
    ASSERT_TRUE(runMainLoopUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(notifier().state(), DeveloperAccessWritesState{}) << "no row stays busy";
    if (c.status == 200) {
      // The outcome is set but null, which means the removal ended without an error. The reload
      // may come after that, so it is waited for.
      EXPECT_FALSE(*outcome);
      EXPECT_TRUE(runMainLoopUntil([&] { return loads[list] == before + 1; })) << "the list reloads";
    } else {
      ASSERT_TRUE(*outcome);
      EXPECT_THROW(std::rethrow_exception(*outcome), engine::http::HttpError);
      // Lets pending work run first, so that a reload started by mistake would show in the count.
      testing::drainMainLoop();
      EXPECT_EQ(loads[list], before) << "nothing changed, nothing reloads";
    }
  }
}

TEST_F(DeveloperAccessWritesTest, ARevokeLandsAfterThePageWent) {
  std::optional<std::exception_ptr> outcome;
  start([&] { return notifier().revokeKey("k1"); }, outcome);
  ASSERT_TRUE(runMainLoopUntil([&] { return !removed.empty(); }));
  // Taken while the answer is still held back, so any load beyond this count follows the revoke.
  const int before = loads["/api/v1/auth/api-keys"];
  // The page goes while the removal is on its way: its task ends, the notifier's own work does not.
  page_.end();
  // The page's listener on the writes goes as well. The one on the keys stays, so the reload can
  // still be seen.
  writes_.reset();
  EXPECT_TRUE(runMainLoopUntil([&] { return loads["/api/v1/auth/api-keys"] > before; }))
      << "the keys reload after the revoke landed";
  // The page's task ended before the answer came, so nothing was handed back to it even though the
  // revoke went through.
  EXPECT_FALSE(outcome.has_value());
}

}  // namespace
}  // namespace velmora::integrations
