// The plan tab's change flows without a display: the rules that decide a rental's refusal and what the change
// sheet starts from, and the order in which the flows follow the sheets' and dialogs' outcomes, with the
// page's steps played by recorders and the plan tab notifier against the fake service.

#include "clientcore/features/billing/state/plan_tab_changes.h"

#include <gtest/gtest.h>

#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/features/billing/state/plan_tab_rules.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::billing {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// Returns shared ownership. A test that works with a plain reference to the texts keeps the
// pointer in a local beside it, or the reference could dangle.
std::shared_ptr<const AppLocalizations> english() {
  return i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
}

// Fields in extra win over the defaults with the same key: {"platform", "apple"} turns the Stripe
// plan into a store's, {"manageable", false} is added. The default is an empty object because
// update() throws on a null value.
json subscription(const std::string& group, const std::string& planId, json extra = json::object()) {
  json one = {{"group", group}, {"plan_id", planId}, {"status", "active"}, {"platform", "stripe"}};
  one.update(extra);
  return one;
}

// A table of answers the service could give, each with the refusal expected for one wanted number
// plan. Refusals are compared as finished texts, and nullopt means that the rental may go ahead.
TEST(PlanTabChangeRules, ARentalIsRefusedForWhatForbidsIt) {
  const std::shared_ptr<const AppLocalizations> texts = english();
  const AppLocalizations& t = *texts;
  // Marks number provisioning as down. The other cases pass an empty set of services, which must
  // not be taken for a service that is down.
  const ServiceAvailability provisioningDown(
      std::map<std::string, ServiceStatus, std::less<>>{{"number_provision", ServiceStatus{false}}});
  struct Case {
    const char* name;
    json answer;
    ServiceAvailability services;
    std::string planId;
    std::optional<std::string> refusal;
  };
  // The last two cases differ only in direction: going from phone_rental_1 to phone_rental_2 needs
  // one more number and is refused while provisioning is down, going from phone_rental_3 to
  // phone_rental_2 needs none and passes.
  const Case cases[] = {
      {"free to rent", {{"subscriptions", json::array()}}, {}, "phone_rental_2", std::nullopt},
      {"a number plan managed elsewhere",
       {{"subscriptions", {subscription("phone_rental", "phone_rental_1", {{"manageable", false}})}}},
       {},
       "phone_rental_2",
       t.billingMobileManageElsewhere()},
      {"a Stripe number plan of a wallet account",
       {{"billing_wallet", {{"available_credits", 500}, {"reserved_credits", 0}, {"revision", 3}}},
        {"subscriptions", {subscription("phone_rental", "phone_rental_1")}}},
       {},
       "phone_rental_2",
       t.planChangePhoneRentalNotYet()},
      {"more numbers while provisioning is down",
       {{"subscriptions", {subscription("phone_rental", "phone_rental_1")}}},
       provisioningDown,
       "phone_rental_2",
       t.prepaidPhoneRentalUnavailable()},
      {"fewer numbers while provisioning is down",
       {{"subscriptions", {subscription("phone_rental", "phone_rental_3")}}},
       provisioningDown,
       "phone_rental_2",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SubscriptionsData data = SubscriptionsData::fromJson(c.answer);
    EXPECT_EQ(rentalRefusal(c.planId, &data, c.services, nullptr, t), c.refusal);
  }
  // A null pointer stands for plans that have not loaded; the rule then refuses nothing.
  EXPECT_EQ(rentalRefusal("phone_rental_1", nullptr, {}, nullptr, t), std::nullopt) << "no data yet";
}

// Three inputs built from the same function: a bundle with its plan loaded, a number plan without
// a bundle, and a start with no data at all. Together they show which fields fall back to what.
TEST(PlanTabChangeRules, TheChangeSheetStartsFromTheCurrentPlanAndTheTarget) {
  const std::shared_ptr<const AppLocalizations> texts = english();
  const SubscriptionsData data = SubscriptionsData::fromJson(
      {{"subscriptions",
        {subscription("bundle", "pro", {{"billing_period", "yearly"}, {"auto_renewing", false}}),
         subscription("phone_rental", "phone_rental_2", {{"platform", "apple"}})}}});
  Bundle business;
  business.bundleId = "business";
  // The source of targetNumberSlots in the first input; a bundle brings its count with it, while a
  // number plan's count is read from its id.
  business.didLineLimit = 5;
  // The plans and the bundle are passed as pointers, so both locals have to outlive the call.
  const PlanChangeSheetInput plan =
      planChangeSheetInput(*texts, "en", "bundle", "business", PlanTileDecision{}, {&data, &business});
  EXPECT_EQ(plan.group, "bundle");
  EXPECT_EQ(plan.currentPlanId, std::optional<std::string>("pro"));
  EXPECT_EQ(plan.currentCadence, BillingCadence::yearly);
  EXPECT_TRUE(plan.currentPlanEnding) << "a Stripe plan that does not renew";
  EXPECT_EQ(plan.targetNumberSlots, 5);
  // Compared with the lookup's own result, so a reworded plan name does not break the test.
  EXPECT_EQ(plan.currentPlanName, planDisplayName(*texts, std::optional<std::string_view>("pro")));
  EXPECT_EQ(plan.targetPlanName, planDisplayName(*texts, std::optional<std::string_view>("business")));

  const PlanChangeSheetInput numbers = planChangeSheetInput(*texts, "en", "phone_rental", "phone_rental_4",
                                                            PlanTileDecision{}, {.data = &data});
  // phone_rental_2 counts as 2 and the target phone_rental_4 as 4, though neither the subscription
  // nor the call names a number of slots. The subscription has no billing period either, and its
  // cadence is then taken as monthly.
  EXPECT_EQ(numbers.currentNumberSlots, 2) << "a number plan counts its numbers by its id";
  EXPECT_EQ(numbers.targetNumberSlots, 4);
  EXPECT_EQ(numbers.currentCadence, BillingCadence::monthly);
  EXPECT_FALSE(numbers.currentPlanEnding) << "a store's plan";

  const PlanChangeSheetInput first =
      planChangeSheetInput(*texts, "en", "bundle", "pro", PlanTileDecision{}, {});
  EXPECT_EQ(first.currentPlanId, std::nullopt) << "no plan yet";
  // Without a current plan the count starts from 0, so all the numbers of the target would be new.
  EXPECT_EQ(first.currentNumberSlots, 0);
}

// The page's steps, recorded: each sheet answers what the test queued for it.
struct RecordedSteps {
  // One text for each step in the order the steps ran. Tests compare the whole list, so an extra
  // or a swapped step fails as surely as a missing one.
  std::vector<std::string> calls;
  // Results for the sheets still to be opened, first in, first out. Once it is empty, a sheet
  // counts as closed by the user.
  std::deque<std::optional<PlanChangeFlowResult>> sheetResults;
  std::vector<ProviderSwitchInput> switches;
  // The default lets a flow go on. Tests set busy or notNeeded to stop it before a sheet opens.
  RestoreSlot slot = RestoreSlot::noTarget;
  bool confirms = true;

  // A static coroutine that takes its result by value: the value then lives in the coroutine's own
  // frame and does not depend on the lambda that called it.
  static engine::Task<std::optional<PlanChangeFlowResult>> answer(
      std::optional<PlanChangeFlowResult> result) {
    co_return result;
  }
  // Takes the next queued result. With a switch, a switch and a finish queued, three calls return
  // them in that order and a fourth returns nullopt.
  std::optional<PlanChangeFlowResult> next() {
    if (sheetResults.empty()) return std::nullopt;
    std::optional<PlanChangeFlowResult> result = sheetResults.front();
    sheetResults.pop_front();
    return result;
  }

  // The lambdas keep a pointer to this object, so it must neither move nor go away while a
  // PlanTabChanges built from these steps is in use.
  PlanTabChangeSteps steps() {
    return PlanTabChangeSteps{
        .changeSheet =
            [this](PlanChangeSheetInput input) {
              calls.push_back("change sheet " + input.group);
              // next() runs when the sheet is opened, not when its task is awaited, so results are
              // handed out in the order of opening.
              return answer(next());
            },
        .switchSheet =
            [this](ProviderSwitchInput input) {
              calls.push_back("switch sheet");
              switches.push_back(input);
              return answer(next());
            },
        .confirmEndOverlapping = [this](OverlappingPlan) -> engine::Task<bool> {
          calls.push_back("confirm end");
          co_return confirms;
        },
        .offerNumbers = [this](std::int64_t count) -> engine::Task<void> {
          calls.push_back("offer " + std::to_string(count) + " numbers");
          co_return;
        },
        .ownedElsewhere = [this]() -> engine::Task<void> {
          calls.push_back("owned elsewhere");
          co_return;
        },
        .confirmCancelPlan = [this](std::optional<std::string> date) -> engine::Task<bool> {
          calls.push_back("confirm cancel " + date.value_or("without a date"));
          co_return confirms;
        },
        .notify = [this](const std::string& message) { calls.push_back("notify " + message); },
        .tell =
            [this](const engine::JobOutcome<PlanTabOutcome>& outcome, std::optional<std::string>) {
              // Asked first, because an outcome that failed has no value to read a message from.
              if (outcome.failed()) {
                calls.push_back("tell the failure");
              } else {
                const std::optional<OutcomeMessage>& message = outcome.value().message;
                calls.push_back("tell " + (message ? message->text : std::string("nothing")));
              }
            },
        .showProgress = [this] { calls.push_back("progress"); },
        .hideProgress = [this] { calls.push_back("progress gone"); },
        .restoreSlot = [this]() -> engine::Task<RestoreSlot> { co_return slot; }};
  }
};

class PlanTabChangesTest : public testing::ApiClientTest {
 protected:
  // Signs in, registers the plans' answer and then starts watching, in that order, as watching is
  // what makes the plans load. The body runs after all members are set up, so the answer and the
  // counter declared further down are ready for the handler.
  PlanTabChangesTest() {
    signIn();
    service.onGet("/api/v1/me/subscriptions", [this](const RecordedRequest&, FakeReply& reply) {
      ++subscriptionLoads;
      reply.json(subscriptions);
    });
    watching_.push_back(wired.container.listen(
        planTabProvider, [](const auto&, const PlanTabState&) {}, true));
    watching_.push_back(wired.container.listen(
        subscriptionsProvider, [](const auto&, const auto&) {}, true));
    // Waits for the first load so that later counts have a fixed start: any load a test causes is
    // number 2 or higher.
    EXPECT_TRUE(runMainLoopUntil([&] { return subscriptionLoads == 1; }));
  }

  const std::shared_ptr<const AppLocalizations> texts = english();
  // The plans the service holds, read again by hold().
  void hold(json answer) {
    subscriptions = std::move(answer);
    // Taken before the plans are invalidated; read afterwards it might already include the reload
    // it is meant to detect.
    const int before = subscriptionLoads;
    wired.container.invalidate(subscriptionsProvider);
    // The count rises when the request arrives, before the answer has been read, and the old plans
    // may still be showing during the reload. All three conditions are needed to be sure that the
    // new plans are the ones a flow will see.
    EXPECT_TRUE(runMainLoopUntil([&] {
      return subscriptionLoads > before && wired.container.read(subscriptionsProvider).hasValue() &&
             !wired.container.read(subscriptionsProvider).isLoading();
    }));
  }

  // Must stay above changes: members are set up in the order they are declared, and changes is
  // built from steps that point into this one.
  RecordedSteps recorded;
  PlanTabChanges changes{engine::Ref(wired.container), texts, recorded.steps()};
  json subscriptions = {{"subscriptions", json::array()}};
  int subscriptionLoads = 0;

 private:
  // Declared last and so destroyed first: the watching ends while the members its handlers use are
  // still there.
  std::vector<engine::Subscription> watching_;
};

TEST_F(PlanTabChangesTest, AChangeFollowsItsSwitchesThenTellsAndOffersTheNewNumbers) {
  const OutcomeMessage done{.text = "Plan changed", .tone = OutcomeTone::success};
  // The first result is taken by recorded.next() below, as if the change sheet had returned it. It
  // leads to a switch sheet, which returns the second switch; the next switch sheet returns the
  // finish with 2 numbers. That makes two switch sheets, one message and one offer.
  recorded.sheetResults = {PlanChangeNeedsSwitch{}, PlanChangeNeedsSwitch{},
                           PlanChangeFinished{.message = done, .refresh = true, .numberSlots = 2}};
  runUntilDone(changes.followResult("bundle", recorded.next(), "Business", BillingCadence::yearly, "$49"));
  EXPECT_EQ(recorded.calls, (std::vector<std::string>{"switch sheet", "switch sheet", "tell Plan changed",
                                                      "offer 2 numbers"}));
  // An assertion, as the lines below index into the list.
  ASSERT_EQ(recorded.switches.size(), 2u);
  EXPECT_EQ(recorded.switches[0].subscriptionId, "bundle");
  EXPECT_EQ(recorded.switches[0].targetPlanName, std::optional<std::string>("Business"));
  EXPECT_EQ(recorded.switches[0].targetCadence, BillingCadence::yearly);
  EXPECT_EQ(recorded.switches[0].listPrice, std::optional<std::string>("$49"));
  EXPECT_TRUE(runMainLoopUntil([&] { return subscriptionLoads >= 2; })) << "the plans reload";
}

TEST_F(PlanTabChangesTest, EachOutcomeOfASheetLeadsToItsOwnStep) {
  struct Case {
    const char* name;
    std::optional<PlanChangeFlowResult> result;
    std::vector<std::string> calls;
  };
  // Nothing is queued here, so the switch sheet in the last case closes without a result and the
  // flow ends there with no message. A finished change without numbers still goes through tell,
  // but offers nothing.
  const Case cases[] = {
      {"closed", std::nullopt, {}},
      {"owned by another account", PlanChangeOwnedElsewhere{}, {"owned elsewhere"}},
      {"finished without numbers", PlanChangeFinished{}, {"tell nothing"}},
      {"a switch closed", PlanChangeNeedsSwitch{}, {"switch sheet"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorded.calls.clear();
    runUntilDone(changes.followResult("bundle", c.result, std::nullopt));
    EXPECT_EQ(recorded.calls, c.calls);
  }
}

// Three presses on two kinds of tile; in none of them may a sheet open. The first is answered with
// a notice, the other two with nothing at all.
TEST_F(PlanTabChangesTest, ATilePressOpensItsSheetOnlyWhenItStartsAChange) {
  PlanTileDecision store{.kind = PlanTileKind::manageInStore, .store = BillingProvider::google};
  runUntilDone(changes.tapPlanTile("bundle", "pro", store));
  EXPECT_EQ(recorded.calls,
            (std::vector<std::string>{"notify " + texts->planChangeGoogleManageUnavailable()}));

  recorded.calls.clear();
  runUntilDone(changes.tapPlanTile("bundle", "pro", PlanTileDecision{.kind = PlanTileKind::unavailable}));
  EXPECT_TRUE(recorded.calls.empty()) << "a tile that is not enabled";

  recorded.calls.clear();
  // The tile is the one that gave a notice above, so the empty list shows that the restore is
  // looked at before the tile is.
  recorded.slot = RestoreSlot::busy;
  runUntilDone(changes.tapPlanTile("bundle", "pro", store));
  EXPECT_TRUE(recorded.calls.empty()) << "a restore on its way goes first";
}

// The sheet passes in a callback for closing itself. It must be called once when the number no
// longer needs a slot and not while the restore is still running, and in both cases the flow ends
// before a change sheet.
TEST_F(PlanTabChangesTest, ARecoverySheetClosesOnceTheNumberNeedsNoSlot) {
  struct Case {
    const char* name;
    RestoreSlot slot;
    bool closes;
  };
  for (const Case& c :
       {Case{"restored", RestoreSlot::notNeeded, true}, Case{"restoring", RestoreSlot::busy, false}}) {
    SCOPED_TRACE(c.name);
    recorded.calls.clear();
    recorded.slot = c.slot;
    int closed = 0;
    // The counter is captured by reference, which holds because runUntilDone() returns only after
    // the flow has ended.
    runUntilDone(
        changes.chooseRental("phone_rental_2", true, [&closed](std::function<void()>) { ++closed; }));
    EXPECT_EQ(closed, c.closes ? 1 : 0);
    EXPECT_TRUE(recorded.calls.empty()) << "nothing is rented";
  }
}

// Choosing the free plan amounts to cancelling the paid one, so the flow asks first where the plan
// can be cancelled here and sends the user to the store where it cannot.
TEST_F(PlanTabChangesTest, AFreePlanCancelsAPaidOneOnlyWhereItIsBilledAndOnceConfirmed) {
  Bundle free;
  free.bundleId = "free";
  struct Case {
    const char* name;
    json plan;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"a Stripe plan, asked with its end",
       subscription("bundle", "pro", {{"expires_at", "2099-03-01"}}),
       {"confirm cancel " + formatExpiresDate("2099-03-01", "en").value_or("?")}},
      {"a Stripe plan without a date", subscription("bundle", "pro"), {"confirm cancel without a date"}},
      {"a plan billed by Google",
       subscription("bundle", "pro", {{"platform", "google"}}),
       {"notify " + texts->planChangeGoogleManageUnavailable()}},
      {"a plan managed elsewhere",
       subscription("bundle", "pro", {{"manageable", false}}),
       {"confirm cancel without a date"}},
  };
  // Declines the question, so a flow has to stop right after it; the expected lists end with the
  // question for that reason.
  recorded.confirms = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The braces around the single plan make it a list of one, as the service sends it. The
    // recorder is cleared only after the reload, so that it holds nothing but the steps of the
    // choice.
    hold({{"subscriptions", {c.plan}}});
    recorded.calls.clear();
    runUntilDone(changes.selectBundle(free, std::nullopt, "monthly"));
    EXPECT_EQ(recorded.calls, c.calls) << "nothing is bought without the confirmation";
  }
}

TEST_F(PlanTabChangesTest, AnOverlappingPlanEndsOnlyOnceConfirmed) {
  recorded.confirms = false;
  runUntilDone(changes.endOverlappingPlan("bundle", OverlappingPlan{}));
  EXPECT_EQ(recorded.calls, (std::vector<std::string>{"confirm end"}));
  // Ending a plan takes a POST, so finding only GET requests, the fixture's own load included,
  // shows that a declined question changes nothing at the service.
  for (const RecordedRequest& request : service.requests()) EXPECT_EQ(request.method, "GET") << request.path;
}

}  // namespace
}  // namespace velmora::billing
