// The provider switch sheet against the fake service: its three steps, the poll that moves it on, the
// refusal that brings back the first step, the checkout it ends in; and the rules it is built on.

#include "clientcore/features/billing/widgets/provider_switch_sheet.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/clientcore/features/billing/billing_screen_fixture.h"

namespace velmora::billing {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;

// The path carries att_1, the attempt id of every switch this file opens in a sheet. The sheet
// posts here from its checkout step, not when the renewal step's button is clicked.
constexpr const char* kContinue = "/api/v1/me/subscription/bundle/change/att_1/continue";

// The flag alone picks the step a sheet opens at: false starts at renewal, true leaves nothing to
// wait for and starts at checkout. No manage route is set, so the store page has to be derived
// from the provider.
ChangePrecondition appleRenewal(bool satisfied) {
  return {.kind = PreconditionKind::storeAutoRenewOff,
          .provider = BillingProvider::apple,
          .satisfied = satisfied};
}

class ProviderSwitchSheet : public testing::BillingScreensTest {
 protected:
  ProviderSwitchSheet() {
    // Both lists are registered before open(), so whatever the screen loads as it opens finds an
    // empty answer waiting.
    service.onGet("/api/v1/me/purchases/stripe/payment-methods",
                  [](const RecordedRequest&, FakeReply& reply) {
                    reply.json({{"methods", json::array()}});
                  });
    service.onGet("/api/v1/me/purchases/stripe/invoices", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"invoices", json::array()}});
    });
    open("/settings/billing");
  }

  void openSwitch(billing::ProviderSwitch required) {
    // One test opens the sheet twice. A flag left true by the first close would satisfy the next
    // wait for closing at once.
    sheetDone = false;
    widgets::ModalContext modal{router->rootNavigator(), texts, screen()};
    // The lambda captures nothing and takes its values as parameters: a coroutine copies
    // parameters into its own frame, while captures would stay in the temporary lambda object and
    // dangle once this statement ends.
    engine::spawn(
        [](ProviderSwitchSheet* self, widgets::ModalContext modal,
           billing::ProviderSwitch required) -> engine::Task<void> {
          engine::Task<std::optional<billing::PlanChangeFlowResult>> showing =
              billing::showProviderSwitchSheet(modal, self->wired.container,
                                               {.required = std::move(required),
                                                .targetCadence = BillingCadence::yearly,
                                                .listPrice = "$490.00",
                                                .targetPlanName = "Pro"});
          // The result is stored before the flag is raised, so a test that has seen sheetDone can
          // read sheetResult.
          self->sheetResult = co_await std::move(showing);
          self->sheetDone = true;
        }(this, modal, std::move(required)),
        "provider switch");
    settle();
  }
};

TEST_F(ProviderSwitchSheet, WalksTheStepsFromRenewalToCheckout) {
  std::string attempt = "awaiting_precondition";
  // The handlers hold references to this body's locals. Assigning attempt, continued or
  // continueStatus between clicks changes the next answer without registering again, but the
  // handlers are valid only while the body runs.
  service.onGet("/api/v1/me/subscription/bundle/change/att_1",
                [&attempt](const RecordedRequest&, FakeReply& reply) {
                  reply.json({{"state", attempt}});
                });
  // This refusal is in place from the start yet has no effect until the checkout button is
  // clicked, because the first two steps only read the attempt.
  json continued = {{"code", "store_auto_renew_on"}};
  int continueStatus = 409;
  service.onPost(kContinue,
                 [&](const RecordedRequest&, FakeReply& reply) { reply.json(continued, continueStatus); });

  openSwitch({.attemptId = "att_1", .preconditions = {appleRenewal(false)}});
  waitFor([&] { return showsName("billing.provider_switch.continue"); });
  EXPECT_TRUE(showsText("Switch to Pro?"));
  // The sentence joins two inputs of openSwitch: the list price as given, and "a year" from the
  // yearly cadence.
  EXPECT_TRUE(showsText("Renews at $490.00 a year until you cancel."));
  EXPECT_TRUE(
      showsText("On your iPhone, open Settings, tap your name, then Subscriptions. Choose Velmora, then "
                "Cancel Subscription."));
  clickName("billing.provider_switch.open_store.0");
  // Calling back() on an empty list is undefined, so the launch has to be on record before its
  // address is compared.
  waitFor([&] { return !launcher->launched().empty(); });
  EXPECT_EQ(launcher->launched().back(), "https://apps.apple.com/account/subscriptions");
  screenshot("provider-switch-renewal");

  // Waiting: the poll keeps the step while the store still renews; pending payment moves on to checkout.
  clickName("billing.provider_switch.continue");
  waitFor([&] {
    return showsText("We continue once the store confirms renewal is off. This can take a few minutes.");
  });
  // A poll must be on record before attempt changes; otherwise the very first one could already
  // read pending_payment, and the stay in the waiting step would go untested.
  waitFor([&] { return !requestsTo("GET", "/api/v1/me/subscription/bundle/change/att_1").empty(); });
  attempt = "pending_payment";
  // The step changes only after a later poll reads the new state, hence pollUntil here and waitFor
  // where no further poll is needed.
  pollUntil([&] { return showsText("Renewal is off"); });

  // A refusal because the store still renews brings back the first step with its reason.
  clickName("billing.provider_switch.checkout");
  waitFor([&] { return showsName("billing.provider_switch.error"); });
  // Seeing this button together with the error proves that the sheet went back to renewal and
  // didn't merely report the refusal at checkout.
  EXPECT_TRUE(showsName("billing.provider_switch.continue"));

  // Continuing to a checkout page opens it and closes the sheet.
  continued = {{"state", "checkout"}, {"url", "https://checkout.stripe.com/c/switch_1"}};
  continueStatus = 200;
  // The second round uses a different state on purpose: pending_confirmation has to lead to
  // checkout just as pending_payment did.
  attempt = "pending_confirmation";
  clickName("billing.provider_switch.continue");
  // Being visible isn't enough, since GTK ignores a click on an insensitive button.
  pollUntil([&] {
    return showsName("billing.provider_switch.checkout") && sensitive("billing.provider_switch.checkout");
  });
  clickName("billing.provider_switch.checkout");
  waitFor([&] { return sheetDone; });
  // The store page was launched earlier in this test, so only the latest launch is compared.
  EXPECT_EQ(launcher->launched().back(), "https://checkout.stripe.com/c/switch_1");
  EXPECT_EQ(finished().message,
            (OutcomeMessage{.text = "Checkout opens in your browser.", .tone = OutcomeTone::info}));
}

// The two openings share an attempt id and differ in the precondition: satisfied goes straight to
// checkout, unsatisfied has to wait on the poll, which here reports a failure.
TEST_F(ProviderSwitchSheet, OpensAtCheckoutWhenNothingIsLeftAndEndsOnAFailedAttempt) {
  openSwitch({.attemptId = "att_1", .preconditions = {appleRenewal(true)}});
  waitFor([&] { return showsText("Renewal is off"); });
  screenshot("provider-switch-checkout");
  // Escape closes it without a result.
  key(GDK_KEY_Escape);
  waitFor([&] { return sheetDone; });
  // An empty result is how the caller tells a dismissal from an ending that carries a message.
  EXPECT_FALSE(sheetResult.has_value());
  service.onGet("/api/v1/me/subscription/bundle/change/att_1", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"state", "failed"}});
  });
  openSwitch({.attemptId = "att_1", .preconditions = {appleRenewal(false)}});
  waitFor([&] { return showsName("billing.provider_switch.continue"); });
  clickName("billing.provider_switch.continue");
  // No click follows the one on the renewal step: reading the failed state is enough to close the
  // sheet with an error outcome.
  pollUntil([&] { return sheetDone; });
  EXPECT_EQ(finished().message,
            (OutcomeMessage{.text = "Your plan didn’t change. Try again.", .tone = OutcomeTone::error}));
}

TEST(ProviderSwitchRules, StepsPagesAndFreshData) {
  using billing::ProviderSwitch;
  // A switch without preconditions has nothing to wait for, so it starts at checkout; a single
  // unsatisfied one is enough to put renewal first.
  EXPECT_EQ(billing::providerSwitchStepOf(ProviderSwitch{}), billing::ProviderSwitchStep::checkout);
  EXPECT_EQ(billing::providerSwitchStepOf({.preconditions = {appleRenewal(false)}}),
            billing::ProviderSwitchStep::renewal);

  // The url in the manage route doesn't come back: for this foreign host the result is the page
  // fixed for the provider.
  ChangePrecondition elsewhere = appleRenewal(false);
  elsewhere.manage = ManageRoute{.url = "https://evil.example/account/subscriptions"};
  EXPECT_EQ(billing::storeRenewalPage(elsewhere), "https://apps.apple.com/account/subscriptions");
  ChangePrecondition play{.provider = BillingProvider::google};
  EXPECT_EQ(billing::storeRenewalPage(play), "https://play.google.com/store/account/subscriptions");
  // Stripe has no store page where renewal could be turned off, so the answer is empty and not a
  // default address.
  EXPECT_EQ(billing::storeRenewalPage(ChangePrecondition{.provider = BillingProvider::stripe}), std::nullopt);

  // The same waiting attempt is resumed under two platforms. With stripe it comes back with its id
  // alone, which would open at checkout; with apple it gains one precondition, which would open at
  // renewal.
  ProfileSubscription waiting;
  waiting.platform = "stripe";
  waiting.changeInProgress =
      ChangeInProgress{.attemptId = "att_9", .state = ChangeAttemptState::awaitingPrecondition};
  EXPECT_EQ(billing::resumableSwitchOf(waiting), (ProviderSwitch{.attemptId = "att_9"}));
  waiting.platform = "apple";
  const std::optional<ProviderSwitch> resumed = billing::resumableSwitchOf(waiting);
  // These two checks stop the test on failure, because the lines after them dereference the
  // optional and index the list.
  ASSERT_TRUE(resumed);
  ASSERT_EQ(resumed->preconditions.size(), 1u);
  EXPECT_FALSE(resumed->preconditions[0].satisfied);  // renewing unknown: not off

  // Renewal is off here, but on the google subscription, so the apple precondition stays unmet:
  // the platform has to match as well as the flag. Changing only the platform to apple below turns
  // the answer to true.
  SubscriptionsData data = SubscriptionsData::fromJson(
      {{"subscriptions",
        {{{"group", "bundle"}, {"plan_id", "plus"}, {"platform", "google"}, {"auto_renewing", false}}}}});
  const ProviderSwitch apple{.attemptId = "att_1", .preconditions = {appleRenewal(false)}};
  EXPECT_FALSE(billing::switchPreconditionsMetIn(&data, "bundle", apple));
  data = SubscriptionsData::fromJson(
      {{"subscriptions",
        {{{"group", "bundle"}, {"plan_id", "plus"}, {"platform", "apple"}, {"auto_renewing", false}}}}});
  EXPECT_TRUE(billing::switchPreconditionsMetIn(&data, "bundle", apple));
  // Absent data counts as not met, so a switch can't move on before the subscriptions are known.
  EXPECT_FALSE(billing::switchPreconditionsMetIn(nullptr, "bundle", apple));
}

}  // namespace
}  // namespace velmora::billing
