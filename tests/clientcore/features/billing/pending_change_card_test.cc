// The pending change card and the overlapping plans card as widgets: what each says for a subscription's
// scheduled change or overlapping plans, and which step it offers on this desktop.

#include "clientcore/features/billing/widgets/pending_change_card.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/billing/widgets/overlapping_plans_notice.h"
#include "tests/support/gtk_input.h"

namespace velmora::billing {
namespace {

// Builds each billing card as a real widget from plain records, then finds its parts by widget
// name and compares what they say with the English texts. Table rows and hand-made overlapping
// plans supply the input, and textOf turns the named label or button into a string. Callbacks
// write into local counters and lists, so a click can be traced to the handler and the plan it was
// given. The last checks of the second test call the functions behind the overlap card directly,
// for a platform and for failures that the widget itself does not show here.
std::shared_ptr<const AppLocalizations> english() {
  return i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
}

// An empty string stands for a name that is not in the tree as well as for a widget that is
// neither label nor button: dynamic_cast of a null pointer gives null, so both branches are passed
// over. That lets a row state "no button" as an expected text of "".
std::string textOf(Gtk::Widget& root, const std::string& name) {
  Gtk::Widget* found = testing::findByName(root, name);
  if (auto* label = dynamic_cast<Gtk::Label*>(found)) return label->get_text();
  if (auto* button = dynamic_cast<Gtk::Button*>(found)) return button->get_label();
  return {};
}

TEST(PendingChangeCard, SaysWhatIsScheduledAndOffersTheReleaseForStripePlans) {
  struct Case {
    const char* name;
    std::string platform;
    std::optional<PendingChange> pending;
    std::optional<std::string> pendingPlanId;
    std::string bodyId;
    std::string body;
    std::string undo;
  };
  // "starter" reads as a change of plan and "free" as a cancellation, while "Free" is announced
  // like any other plan, because the match with the free plan is case sensitive. The yearly target
  // names "pro", the plan the subscription below already has, so the cadence is all that changes.
  const PlanTarget starter{.planId = "starter"};
  const PlanTarget free{.planId = "free"};
  const PlanTarget capitalFree{.planId = "Free"};
  const PlanTarget yearly{.planId = "pro", .cadence = BillingCadence::yearly};
  // The "apple" row expects the same sentence as Stripe but an empty undo text, since the card has
  // no release button for a store plan. The last row has no PendingChange, and the pending plan id
  // alone must lead to the same card.
  const std::vector<Case> cases{
      {"plan", "stripe", PendingChange{.target = starter}, std::nullopt, "billing.pending_change.plan",
       "Switching to Starter at the end of your billing period.", "Cancel scheduled change"},
      {"free is a cancellation", "stripe", PendingChange{.target = free}, std::nullopt,
       "billing.pending_change.cancel",
       "Your plan is cancelled. You’ll keep access until the end of your billing period.",
       "Resume subscription"},
      {"Free in capitals is a plan", "stripe", PendingChange{.target = capitalFree}, std::nullopt,
       "billing.pending_change.plan", "Switching to Free at the end of your billing period.",
       "Cancel scheduled change"},
      {"cadence", "stripe", PendingChange{.target = yearly}, std::nullopt, "billing.pending_change.cadence",
       "Switching to yearly billing at the end of your billing period.", "Cancel scheduled change"},
      {"store plan", "apple", PendingChange{.target = starter}, std::nullopt, "billing.pending_change.plan",
       "Switching to Starter at the end of your billing period.", ""},
      {"pending plan id only", "stripe", std::nullopt, "starter", "billing.pending_change.plan",
       "Switching to Starter at the end of your billing period.", "Cancel scheduled change"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileSubscription subscription;
    subscription.planId = "pro";
    subscription.platform = c.platform;
    subscription.pendingChange = c.pending;
    subscription.pendingPlanId = c.pendingPlanId;
    // Declared before the card because the callback holds a reference to it, so the counter
    // outlives the card in each round.
    int undone = 0;
    PendingChangeCard card(*english(), subscription, {.onUndo = [&undone] { ++undone; }});
    EXPECT_EQ(textOf(card, "billing.pending_change"), "Scheduled change");
    EXPECT_EQ(textOf(card, c.bodyId), c.body);
    EXPECT_EQ(textOf(card, "billing.pending_change.undo"), c.undo);
    // Skipping the click when there is no button hides nothing: the comparison above already fails
    // if a button is expected and not found.
    if (auto* undo = dynamic_cast<Gtk::Button*>(testing::findByName(card, "billing.pending_change.undo"))) {
      undo->clicked();
      EXPECT_EQ(undone, 1);
    }
  }
  // The platform is one that would get an undo button, so the empty card is due to there being no
  // scheduled change.
  ProfileSubscription nothing;
  nothing.platform = "stripe";
  PendingChangeCard empty(*english(), nothing, {});
  EXPECT_TRUE(empty.get_children().empty());
  ProfileSubscription busy;
  busy.platform = "stripe";
  busy.pendingPlanId = "starter";
  // With forNumberPlan the widget names move under "billing.number_plan", which keeps this card
  // apart from the bundle's. While busy, the button stays in place but cannot be used.
  PendingChangeCard disabled(*english(), busy, {.forNumberPlan = true, .busy = true});
  Gtk::Widget* undo = testing::findByName(disabled, "billing.number_plan.pending_change.undo");
  ASSERT_NE(undo, nullptr);
  EXPECT_FALSE(undo->is_sensitive());
}

TEST(OverlappingPlansCard, ListsEachPlanWithTheStepThatStopsItHere) {
  // A Stripe plan has no chain id here, so its widget name ends at the provider. The two Apple
  // plans share provider and plan id, and just the chain id, "a" or "b", tells their names apart.
  OverlappingPlan stripe{
      .provider = BillingProvider::stripe, .planId = "pro", .action = OverlapAction::cancel};
  OverlappingPlan appleA{.provider = BillingProvider::apple,
                         .chainId = "a",
                         .planId = "plus",
                         .action = OverlapAction::storeManage};
  // The action is cancel, as for the Stripe plan, but the provider is Apple: the card must offer
  // no button for it.
  OverlappingPlan appleB{
      .provider = BillingProvider::apple, .chainId = "b", .planId = "plus", .action = OverlapAction::cancel};
  std::vector<std::string> cancelled;
  std::vector<std::string> managed;
  // onManage reads the chain id without a check, which holds because the plan whose manage button
  // is clicked below is appleA, with chain id "a".
  OverlappingPlansNotice card(
      *english(), {stripe, appleA, appleB},
      {.onManage = [&](const OverlappingPlan& p) { managed.push_back(*p.chainId); },
       .onCancel = [&](const OverlappingPlan& p) { cancelled.push_back(*p.planId); }});
  EXPECT_EQ(textOf(card, "billing.overlapping_plans"), "You’re paying for multiple plans");
  EXPECT_EQ(textOf(card, "billing.overlapping_plans.stripe.action"), "Cancel subscription");
  EXPECT_EQ(textOf(card, "billing.overlapping_plans.apple.a.action"), "Manage in App Store");
  EXPECT_EQ(testing::findByName(card, "billing.overlapping_plans.apple.b.action"), nullptr);
  dynamic_cast<Gtk::Button*>(testing::findByName(card, "billing.overlapping_plans.stripe.action"))->clicked();
  dynamic_cast<Gtk::Button*>(testing::findByName(card, "billing.overlapping_plans.apple.a.action"))
      ->clicked();
  // One entry in each list shows that a click reached its own handler once and not the other one.
  EXPECT_EQ(cancelled, std::vector<std::string>{"pro"});
  EXPECT_EQ(managed, std::vector<std::string>{"a"});
  // One plan overlaps with nothing, so the notice stays without children.
  OverlappingPlansNotice single(*english(), {stripe}, {});
  EXPECT_TRUE(single.get_children().empty());
  // The platform takes part in the choice: the plan that gets a manage button in the card above is
  // managedInStore when asked for Android.
  EXPECT_EQ(overlapStopFor(appleA, PlanChangePlatform::android), OverlapStop::managedInStore);
  // Status 400 gives the neutral hint that the plan has changed, while 500 below gives the general
  // failure with the advice to try again.
  EXPECT_EQ(
      overlapCancelErrorMessage(PlanChangeApiException(std::nullopt, 400, "whatever"), *english()),
      (OutcomeMessage{.text = "Your plan changed. Check the updated options.", .tone = OutcomeTone::info}));
  EXPECT_EQ(
      overlapCancelErrorMessage(PlanChangeApiException(std::nullopt, 500, std::nullopt), *english()).text,
      "Couldn’t cancel the subscription. Try again.");
}

}  // namespace
}  // namespace velmora::billing
