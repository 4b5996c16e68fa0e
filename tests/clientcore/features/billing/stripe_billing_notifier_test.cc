// The billing screen's notifier without a display, against the fake service through the real ApiClient: a
// card change holds its card busy until the cards reloaded, a second change of that card meanwhile sends
// nothing, a refusal ends the busy card and reaches the screen, and a link that is no Stripe page is never
// opened.

#include "clientcore/features/billing/state/stripe_billing_notifier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/fake_service/held_reply.h"

namespace velmora::billing {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

constexpr const char* kMethods = "/api/v1/me/purchases/stripe/payment-methods";

class StripeBillingNotifierTest : public testing::ApiClientTest {
 protected:
  StripeBillingNotifierTest() {
    signIn();
    service.onGet(kMethods, [](const RecordedRequest&, FakeReply& reply) {
      reply.json(
          {{"methods", {{{"id", "pm_1"}, {"last4", "0005"}, {"is_default", true}}, {{"id", "pm_2"}}}}});
    });
    watching_.push_back(wired.container.listen(
        stripeBillingProvider, [](const auto&, const StripeBillingState&) {}, true));
    watching_.push_back(wired.container.listen(
        stripePaymentMethodsProvider, [](const auto&, const auto&) {}, true));
    EXPECT_TRUE(
        runMainLoopUntil([&] { return wired.container.read(stripePaymentMethodsProvider).hasValue(); }));
  }

  StripeBillingNotifier& notifier() { return wired.container.read(stripeBillingProvider.notifier()); }
  // The billing page goes: nothing watches the notifier any more.
  void stopWatching() { watching_.clear(); }

  std::size_t requestsTo(const std::string& method, const std::string& path) const {
    std::size_t count = 0;
    for (const auto& request : service.requests()) count += request.method == method && request.path == path;
    return count;
  }

 private:
  std::vector<engine::Subscription> watching_;
};

TEST_F(StripeBillingNotifierTest, ACardStaysBusyUntilTheCardsReloadedAndTakesNoSecondChange) {
  struct Case {
    const char* name;
    bool remove;
    int status;
  };
  for (const Case& c : {Case{"made the default", false, 200}, Case{"removed", true, 200},
                        Case{"a refused default", false, 402}, Case{"a refused removal", true, 500}}) {
    SCOPED_TRACE(c.name);
    service.clearRequests();
    const std::string route =
        c.remove ? std::string(kMethods) + "/pm_2" : "/api/v1/me/purchases/stripe/default-payment-method";
    testing::HeldReply change;
    const auto answer = [&c, change](const RecordedRequest&, FakeReply& reply) {
      change.hold(reply.json(c.status == 200 ? json::object() : json{{"error", "no"}}, c.status));
    };
    if (c.remove) {
      service.onDelete(route, answer);
    } else {
      service.onPatch(route, answer);
    }
    std::optional<engine::JobOutcome<bool>> outcome;
    engine::AliveToken screen;
    engine::spawn(
        [](StripeBillingNotifier& on, bool remove,
           std::optional<engine::JobOutcome<bool>>& out) -> engine::Task<void> {
          engine::Task<bool> changing = remove ? on.removeCard("pm_2") : on.makeDefault("pm_2");
          out = co_await engine::settle(std::move(changing));
        }(notifier(), c.remove, outcome),
        screen, "card change");
    EXPECT_TRUE(notifier().state().busyCards.contains("pm_2"));
    EXPECT_FALSE(runUntilDone(notifier().makeDefault("pm_2"))) << "a second change of the busy card";
    EXPECT_FALSE(runUntilDone(notifier().removeCard("pm_2")));
    const std::size_t loads = requestsTo("GET", kMethods);
    ASSERT_TRUE(runMainLoopUntil([&] { return change.arrived(); }));
    EXPECT_TRUE(notifier().state().busyCards.contains("pm_2"));
    change.answer();
    ASSERT_TRUE(runMainLoopUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(notifier().state().busyCards.empty());
    EXPECT_EQ(outcome->failed(), c.status != 200);
    EXPECT_EQ(requestsTo(c.remove ? "DELETE" : "PATCH", route), 1u);
    // A change reloads the cards before the card stops being busy; a refusal changes nothing.
    EXPECT_EQ(requestsTo("GET", kMethods), loads + (c.status == 200 ? 1u : 0u));
  }
}

// The page that asked goes while the change is on its way: the change still lands and the cards reload.
TEST_F(StripeBillingNotifierTest, ACardChangeLandsAfterThePageHasGone) {
  const std::string route = "/api/v1/me/purchases/stripe/default-payment-method";
  service.onPatch(route, [](const RecordedRequest&, FakeReply& reply) {
    reply.delay(std::chrono::milliseconds(300)).json(json::object());
  });
  const std::size_t loads = requestsTo("GET", kMethods);
  {
    engine::AliveToken screen;
    engine::spawn(notifier().makeDefault("pm_2"), screen, "card change");
    ASSERT_TRUE(runMainLoopUntil([&] { return requestsTo("PATCH", route) == 1u; }));
    stopWatching();
  }
  ASSERT_TRUE(runMainLoopUntil([&] { return requestsTo("GET", kMethods) > loads; }))
      << "the cards reload after the change landed";
  EXPECT_EQ(requestsTo("PATCH", route), 1u);
}

TEST_F(StripeBillingNotifierTest, APageThatIsNoStripePageIsNeverOpened) {
  for (const char* link :
       {"https://evil.example/in_10", "http://invoice.stripe.com/i/in_1", "", "stripe.com"}) {
    SCOPED_TRACE(link);
    EXPECT_FALSE(runUntilDone(notifier().openPage(link)));
  }
}

}  // namespace
}  // namespace velmora::billing
