// The consent gate's write without a display, against the fake service through the real ApiClient of a
// container wired like the start-up's: the versions it records, a second accept while one is on its way, a
// refused write, and a write that lands after the gate went.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/providers/account_providers.h"
#include "clientcore/features/legal/state/consent_acceptance_notifier.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::legal {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;

constexpr std::chrono::milliseconds kSlow{300};

class ConsentAcceptanceTest : public testing::ApiClientTest {
 protected:
  ConsentAcceptanceTest() {
    signIn();
    service.onGet("/api/v1/me/profile", [this](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"user_id", "user-1"}, {"current_consent_versions", {{"terms_of_service", "12"}}}});
    });
    service.onPost("/api/v1/me/profile", [this](const RecordedRequest& request, FakeReply& reply) {
      sent.push_back(request.json());
      reply.delay(kSlow);
      reply.json(json::object(), status);
    });
  }

  // The notifier as the gate holds it, watched until the test drops it.
  ConsentAcceptanceNotifier& watched() {
    watching_ = wired.container.listen(
        consentAcceptanceProvider, [](const auto&, const ConsentAcceptanceState&) {}, true);
    return wired.container.read(consentAcceptanceProvider.notifier());
  }

  // Starts an accept as the gate does; its outcome lands in `outcome`.
  void accept(ConsentAcceptanceNotifier& notifier, std::optional<engine::JobOutcome<bool>>& outcome) {
    engine::spawn(
        [](ConsentAcceptanceNotifier& on,
           std::optional<engine::JobOutcome<bool>>& out) -> engine::Task<void> {
          engine::Task<bool> accepting = on.accept();
          out = co_await engine::settle(std::move(accepting));
        }(notifier, outcome),
        gate_, "accept");
  }

  std::size_t profileLoads() const {
    std::size_t count = 0;
    for (const RecordedRequest& request : service.requests())
      if (request.method == "GET" && request.path == "/api/v1/me/profile") ++count;
    return count;
  }

  int status = 200;
  std::vector<json> sent;
  engine::Subscription watching_;
  engine::AliveToken gate_;
};

TEST_F(ConsentAcceptanceTest, AnAcceptRecordsTheFiveOnceAndReloadsTheProfileOrTakesItsStateBack) {
  struct Case {
    const char* name;
    int status;
  };
  for (const Case& c : {Case{"recorded", 200}, Case{"refused", 500}}) {
    SCOPED_TRACE(c.name);
    status = c.status;
    sent.clear();
    ConsentAcceptanceNotifier& notifier = watched();
    std::optional<engine::JobOutcome<bool>> first;
    std::optional<engine::JobOutcome<bool>> second;
    accept(notifier, first);
    EXPECT_TRUE(notifier.state().submitting) << "the gate's controls stand still at once";
    accept(notifier, second);
    ASSERT_TRUE(runMainLoopUntil([&] { return first.has_value() && second.has_value(); }));
    ASSERT_FALSE(second->failed());
    EXPECT_FALSE(second->value()) << "the second tap sends nothing";
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].at("consents").at("terms_of_service"), "12") << "the service's own version";
    EXPECT_EQ(sent[0].at("consents").size(), 5u);
    const std::size_t loads = profileLoads();
    if (c.status == 200) {
      ASSERT_FALSE(first->failed());
      EXPECT_TRUE(first->value());
      EXPECT_TRUE(notifier.state().submitting) << "the gate is left for the start-up routing";
      (void)testing::runUntilDone(wired.container.future(profileProvider));
      EXPECT_EQ(profileLoads(), loads + 1) << "the profile reloaded after the write";
    } else {
      ASSERT_TRUE(first->failed());
      EXPECT_THROW(std::rethrow_exception(first->error()), engine::http::HttpError);
      EXPECT_FALSE(notifier.state().submitting) << "the user may try again";
    }
    watching_.reset();
    testing::drainMainLoop();
  }
}

TEST_F(ConsentAcceptanceTest, AWriteLandsAfterTheGateWent) {
  ConsentAcceptanceNotifier& notifier = watched();
  std::optional<engine::JobOutcome<bool>> outcome;
  accept(notifier, outcome);
  ASSERT_TRUE(runMainLoopUntil([&] { return !sent.empty(); }));
  const std::size_t loads = profileLoads();
  // The gate goes while the write is on its way: its task ends, the notifier's own work does not.
  gate_.end();
  watching_.reset();
  ASSERT_TRUE(runMainLoopUntil([&] {
    (void)wired.container.read(profileProvider);
    return profileLoads() > loads;
  })) << "the profile reloads after the write landed";
  EXPECT_EQ(sent.size(), 1u);
}

}  // namespace
}  // namespace velmora::legal
