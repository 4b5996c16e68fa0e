// The plan tab's notifier without a display, against the fake service through the real ApiClient: a change
// holds its busy flag until the service answered and lands (and reloads the plans) after the page that asked
// went, a refused change reloads nothing and keeps the plans shown, and each checkout's answer comes back as
// the message the page tells (a page that is no Stripe page is never opened).

#include "clientcore/features/billing/state/plan_tab_notifier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/providers/billing_providers.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/override.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::billing {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

constexpr const char* kSubscriptions = "/api/v1/me/subscriptions";
constexpr const char* kCheckout = "/api/v1/me/purchases/stripe/checkout";
// Serves both as the page the service answers with and as the page the launcher must receive, so
// it shows that the address is passed on unchanged.
constexpr const char* kStripePage = "https://checkout.stripe.com/c/pay/cs_test_plan";

// Shared ownership matters here: a change may outlast the page that started it and still needs its
// texts when the answer comes.
std::shared_ptr<const AppLocalizations> english() {
  return i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
}

// One active Stripe plan. Its id is read back after a refusal to show that the plans on the page
// have stayed.
json subscriptionsAnswer() {
  return {{"model", "prepaid"},
          {"subscriptions", json::array({{{"group", "bundle"},
                                          {"plan_id", "pro"},
                                          {"status", "active"},
                                          {"platform", "stripe"},
                                          {"billing_period", "monthly"}}})}};
}

class PlanTabNotifierTest : public testing::ApiClientTest {
 protected:
  // The launcher is replaced while the base class is being built, before the members of this class
  // exist. That works because its lambda only stores the pointer then and touches opened when a
  // page is launched.
  PlanTabNotifierTest()
      : ApiClientTest({engine::overrideWithValue(planChangeUrlLauncherProvider,
                                                 PlanChangeUrlLauncher([this](std::string uri) {
                                                   // Notes the page instead of opening it and reports
                                                   // success, so a checkout goes on as if the browser
                                                   // had come up.
                                                   opened.push_back(std::move(uri));
                                                   return answered(true);
                                                 }))}) {
    signIn();
    service.onGet(kSubscriptions,
                  [](const RecordedRequest&, FakeReply& reply) { reply.json(subscriptionsAnswer()); });
    // The page: it watches the notifier and the plans it shows.
    watching_.push_back(wired.container.listen(
        planTabProvider, [](const auto&, const PlanTabState&) {}, true));
    watching_.push_back(wired.container.listen(
        subscriptionsProvider, [](const auto&, const auto&) {}, true));
    // Waits until the plans are there, so that a test's own count of loads does not mix with the
    // first one.
    EXPECT_TRUE(runMainLoopUntil([&] { return wired.container.read(subscriptionsProvider).hasValue(); }));
  }

  // Wraps a plain value in a task, as the launcher has to return one. The value is a parameter and
  // so lives in the coroutine's frame.
  static engine::Task<bool> answered(bool value) { co_return value; }

  PlanTabNotifier& notifier() { return wired.container.read(planTabProvider.notifier()); }
  // The page goes: nothing watches the notifier any more. The plans stay watched (the You tab's header shows
  // the plan), so what the work invalidates loads again at once.
  void pageGoes() { watching_.erase(watching_.begin()); }

  // Counts the requests recorded since the last clearRequests(), with both method and path equal.
  // Tests take a count before they act and compare it later, so a clear in between would spoil the
  // comparison.
  std::size_t requestsTo(const std::string& method, const std::string& path) const {
    std::size_t count = 0;
    for (const auto& request : service.requests()) count += request.method == method && request.path == path;
    return count;
  }

  std::vector<std::string> opened;
  std::shared_ptr<const AppLocalizations> texts = english();
  std::vector<engine::Subscription> watching_;
};

// The Stripe banner's actions and the end of an overlapping plan: each route, its busy flag and its message.
struct ChangeCase {
  const char* name;
  const char* route;
  // Points to the flag of PlanTabState that this change holds, so one test body can read either
  // flag with state().*c.busy. The two Stripe actions share a flag; ending an overlapping plan has
  // its own.
  bool PlanTabState::*busy;
  // Creates the task without waiting for it. One test awaits it under a page that goes away, the
  // other runs it to its end.
  std::function<engine::Task<PlanTabOutcome>(PlanTabNotifier&, std::shared_ptr<const AppLocalizations>)>
      start;
  json answer;
  // A function of the texts, so the expected message is looked up in the same texts as the one the
  // notifier returns.
  std::function<std::string(const AppLocalizations&)> told;
};

std::vector<ChangeCase> changeCases() {
  return {
      {"resume", "/api/v1/me/purchases/stripe/resume", &PlanTabState::stripeActionBusy,
       [](PlanTabNotifier& on, auto texts) { return on.changeStripePlan(true, std::move(texts)); },
       json::object(), [](const AppLocalizations& t) { return t.billingResumedToast(); }},
      {"withdraw the scheduled change", "/api/v1/me/purchases/stripe/cancel-downgrade",
       &PlanTabState::stripeActionBusy,
       [](PlanTabNotifier& on, auto texts) { return on.changeStripePlan(false, std::move(texts)); },
       json::object(), [](const AppLocalizations& t) { return t.billingScheduledChangeCancelled(); }},
      {"end an overlapping plan", "/api/v1/me/subscription/bundle/cancel", &PlanTabState::planActionBusy,
       [](PlanTabNotifier& on, auto texts) {
         // The chain id marks which plan ends; the refusal test further down passes a plan without
         // one.
         return on.endOverlappingPlan("bundle", OverlappingPlan{.chainId = "ch_1"}, std::move(texts));
       },
       json{{"success", true}, {"ended", true}},
       [](const AppLocalizations& t) { return t.billingPlanEndedNow(); }},
  };
}

// Each round starts a change, lets the page go while the answer is held back, and then looks for
// the two traces the change must leave: plans loaded again and a busy flag taken back.
TEST_F(PlanTabNotifierTest, AChangeHoldsItsBusyFlagAndLandsAfterThePageWent) {
  for (const ChangeCase& c : changeCases()) {
    SCOPED_TRACE(c.name);
    service.onPost(c.route, [&c](const RecordedRequest&, FakeReply& reply) {
      // The delay keeps the answer away long enough for the page to go first. Without it the
      // outcome might arrive while the page still stands. The case is captured by reference, which
      // is valid as long as the loop over the list runs.
      reply.delay(std::chrono::milliseconds(300)).json(c.answer);
    });
    const std::size_t loads = requestsTo("GET", kSubscriptions);
    // Declared outside the block below because the coroutine writes to it by reference and the
    // test reads it after the token has gone.
    std::optional<PlanTabOutcome> outcome;
    {
      // Stands for the page: when the block ends, the token dies and the spawned coroutine is no
      // longer resumed with an answer.
      engine::AliveToken page;
      // The coroutine gets what it needs as parameters and captures nothing, because the lambda is
      // a temporary that is gone after this statement while the coroutine still waits.
      engine::spawn(
          [](PlanTabNotifier& on, const ChangeCase& change, std::shared_ptr<const AppLocalizations> texts,
             std::optional<PlanTabOutcome>& out) -> engine::Task<void> {
            engine::Task<PlanTabOutcome> changing = change.start(on, std::move(texts));
            out = co_await std::move(changing);
          }(notifier(), c, texts, outcome),
          page, "change");
      // Checked before the main loop runs again: the flag must be set in the first stretch of the
      // change, or a quick second press could start another one.
      EXPECT_TRUE(notifier().state().*c.busy) << "the button waits while the change runs";
      // The request has to be at the service before the page goes; what is tested is a change
      // already under way, not one that never left.
      ASSERT_TRUE(runMainLoopUntil([&] { return requestsTo("POST", c.route) == 1u; }));
    }
    EXPECT_FALSE(outcome.has_value()) << "the page that asked went; it never hears of the answer";
    pageGoes();
    ASSERT_TRUE(runMainLoopUntil([&] { return requestsTo("GET", kSubscriptions) > loads; }))
        << "the plans reload once the change landed";
    // Still one request: neither the page's going nor the reload may send the change a second
    // time.
    EXPECT_EQ(requestsTo("POST", c.route), 1u);
    // The next page shows the reloaded plans and no busy button.
    watching_.push_back(wired.container.listen(
        planTabProvider, [](const auto&, const PlanTabState&) {}, true));
    watching_.push_back(wired.container.listen(
        subscriptionsProvider, [](const auto&, const auto&) {}, true));
    EXPECT_FALSE(notifier().state().*c.busy);
    ASSERT_TRUE(runMainLoopUntil([&] { return wired.container.read(subscriptionsProvider).hasValue(); }));
    // Resets the record, so that the next round's check for exactly one POST starts from zero.
    service.clearRequests();
  }
}

TEST_F(PlanTabNotifierTest, AChangeTellsItsMessageWhileThePageStands) {
  for (const ChangeCase& c : changeCases()) {
    SCOPED_TRACE(c.name);
    service.onPost(c.route, [&c](const RecordedRequest&, FakeReply& reply) { reply.json(c.answer); });
    const PlanTabOutcome outcome = runUntilDone(c.start(notifier(), texts));
    ASSERT_TRUE(outcome.message.has_value());
    EXPECT_EQ(outcome.message->tone, OutcomeTone::success);
    EXPECT_EQ(outcome.message->text, c.told(*texts));
    EXPECT_FALSE(notifier().state().*c.busy);
  }
}

// Two refusals with opposite rules for the plans: an error status reloads nothing, while an answer
// that says the plan was not ended does reload them.
TEST_F(PlanTabNotifierTest, ARefusedStripeChangeReloadsNothingAndKeepsThePlansShown) {
  service.onPost("/api/v1/me/purchases/stripe/resume", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"error", "no"}}, 500);
  });
  const std::size_t loads = requestsTo("GET", kSubscriptions);
  // settle() turns the exception of the failed request into an outcome that can be looked at;
  // awaited directly, it would be thrown into the test.
  const engine::JobOutcome<PlanTabOutcome> outcome =
      runUntilDone(engine::settle(notifier().changeStripePlan(true, texts)));
  EXPECT_TRUE(outcome.failed()) << "the page shows the service's error";
  EXPECT_FALSE(notifier().state().stripeActionBusy);
  const engine::AsyncValue<SubscriptionsData> shown = wired.container.read(subscriptionsProvider);
  EXPECT_FALSE(shown.isLoading()) << "a refusal changed nothing to reload";
  EXPECT_EQ(requestsTo("GET", kSubscriptions), loads);
  ASSERT_NE(shown.valueOrNull(), nullptr);
  // The plans loaded before the refusal are still there, not an error or an empty state in their
  // place.
  EXPECT_EQ(shown.valueOrNull()->currentPlanId(), "pro");

  // The service refuses to end an overlapping plan: its own words, and the plans reload to show where it
  // stands.
  service.onPost("/api/v1/me/subscription/bundle/cancel", [](const RecordedRequest&, FakeReply& reply) {
    // The status is a success and only the body says no, so the notifier returns an outcome with
    // an error message instead of failing. That is why the call below goes without settle().
    reply.json({{"success", false}});
  });
  const PlanTabOutcome refused =
      runUntilDone(notifier().endOverlappingPlan("bundle", OverlappingPlan{}, texts));
  ASSERT_TRUE(refused.message.has_value());
  EXPECT_EQ(refused.message->tone, OutcomeTone::error);
  EXPECT_FALSE(notifier().state().planActionBusy);
  // The count taken at the top still serves: the check above has shown that the first refusal
  // added no load.
  EXPECT_TRUE(runMainLoopUntil([&] { return requestsTo("GET", kSubscriptions) > loads; }));
}

TEST_F(PlanTabNotifierTest, EachCheckoutAnswerIsToldAsThePageShowsIt) {
  struct Case {
    const char* name;
    bool number;
    int status;
    json answer;
    std::optional<std::string> told;
    // The defaults describe an outcome that opens, closes and reloads nothing. The cases fill the
    // fields by position, so a new field belongs at the end, or the existing rows would shift.
    OutcomeTone tone = OutcomeTone::error;
    bool failure = false;
    bool closesSheet = false;
    bool reloads = false;
    std::vector<std::string> opened = {};
  };
  const auto t = texts;
  const std::vector<Case> cases{
      {"a plan's Stripe page opens",
       false,
       200,
       {{"checkout_url", kStripePage}},
       std::nullopt,
       OutcomeTone::error,
       false,
       false,
       false,
       {kStripePage}},
      {"a page that is no Stripe page",
       false,
       200,
       {{"checkout_url", "https://evil.example/pay"}},
       t->profileOpenLinkFailed()},
      {"a plan changed in place",
       false,
       200,
       {{"status", "scheduled"}},
       t->profilePlanChangeScheduledToast(),
       OutcomeTone::success,
       false,
       false,
       true},
      {"a plan refused by the service",
       false,
       500,
       {{"error", "no"}},
       std::nullopt,
       OutcomeTone::error,
       true},
      {"a number plan changed in place", true, 200, json::object(), t->profilePhoneRentalUpdatedToast(),
       OutcomeTone::success, false, true, true},
      {"a number plan refused by the service",
       true,
       500,
       {{"error", "no"}},
       std::nullopt,
       OutcomeTone::error,
       true},
      // Last: the rental card stays away from then on.
      {"a number plan refused as unavailable",
       true,
       409,
       {{"code", "phone_rental_unavailable"}},
       t->prepaidPhoneRentalUnavailable(),
       OutcomeTone::error,
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, as the launcher only ever adds to the list.
    opened.clear();
    service.onPost(kCheckout,
                   [&c](const RecordedRequest&, FakeReply& reply) { reply.json(c.answer, c.status); });
    const std::size_t loads = requestsTo("GET", kSubscriptions);
    const engine::JobOutcome<PlanTabOutcome> settled =
        runUntilDone(engine::settle(c.number ? notifier().rentNumber("phone_rental_3", texts)
                                             : notifier().subscribe("pro", "yearly", texts)));
    EXPECT_EQ(settled.failed(), c.failure);
    // A failure has no outcome to read, so an empty one takes its place. The checks below then
    // also require that the case expects no message and no closing of the sheet.
    const PlanTabOutcome outcome = settled.failed() ? PlanTabOutcome{} : settled.value();
    EXPECT_EQ(outcome.message ? std::optional<std::string>(outcome.message->text) : std::nullopt, c.told);
    if (outcome.message) {
      EXPECT_EQ(outcome.message->tone, c.tone);
    }
    EXPECT_EQ(outcome.closesSheet, c.closesSheet);
    EXPECT_EQ(opened, c.opened);
    // Only the 409 case may set the flag. As it stays set afterwards, a case placed behind that
    // one would fail here.
    EXPECT_EQ(notifier().state().phoneRentalUnavailable, c.status == 409);
    // Only an expected reload is checked; a case that expects none is not held to it, as its
    // absence could be shown only by waiting.
    if (c.reloads) {
      EXPECT_TRUE(runMainLoopUntil([&] { return requestsTo("GET", kSubscriptions) > loads; }));
    }
  }
  // What the last checkout asked for.
  json last;
  // Keeps overwriting, so what remains is the request of the last case, the refused number plan.
  // rentNumber() is given no billing period, and the monthly one in the body is the notifier's own
  // choice.
  for (const RecordedRequest& request : service.requests()) {
    if (request.path == kCheckout) last = request.json();
  }
  EXPECT_EQ(last.value("product_id", ""), "phone_rental_3");
  EXPECT_EQ(last.value("billing_period", ""), "monthly") << "a number plan is rented monthly";
}

}  // namespace
}  // namespace velmora::billing
