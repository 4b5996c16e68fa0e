// What plan tiles stand for and what the restriction of a subscription group allows, as tables of the
// options, current plans and platforms they decide on.

#include "clientcore/features/billing/state/plan_change_policy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/models/billing/billing_json.h"

namespace velmora::billing {
namespace {

using nlohmann::json;

// Turns small JSON answers into the records the app works with and checks the decision that
// follows from them. PlanTiles::fromOptions decides a tile from the options, the current plan, the
// chosen cadence and the platform; fallbackOverride answers without options, whileOverlapping
// reworks a decision already made, and phoneRentalDecision adds the question of provisioning. A
// second part derives the restriction of a subscription group and asks which plans it still
// allows. Time enters through a fixed now(), so results do not depend on the clock.
ChangeOptionsRecord optionsOf(const json& options, const json& current = nullptr) {
  json answer = {{"group", "bundle"}, {"options", options}};
  // A null default leaves the key out altogether, so the parser sees an answer without a current
  // plan and not one whose current plan is null.
  if (!current.is_null()) answer["current"] = current;
  return ChangeOptionsRecord::of(ChangeOptions::fromJson(answer, PlanChangePlatform::web));
}

// The common starting point: tests copy it and change one field, so a different result can be put
// down to that field.
PlanTileCurrent stripePlus() {
  return {.planId = "plus",
          .cadence = BillingCadence::monthly,
          .provider = BillingProvider::stripe,
          .manageable = true};
}

// The fields from options to platform are the input, and kind, reason and mode are the decision
// expected from it.
struct TileCase {
  const char* name;
  json options;
  PlanTileCurrent current;
  // Compared with the current plan without regard to case: the tile "PLUS" is the current one for
  // a subscriber of "plus".
  const char* planId;
  // The cadence chosen for the tiles, not the subscriber's own. A target that names a cadence
  // serves tiles of that cadence, so a yearly option leaves the monthly tile unavailable. A target
  // without one matches whichever is chosen, as the cancellation row shows with yearly.
  BillingCadence cadence;
  // Can change the result for the same option: store_manage of an Apple plan is managedInStore on
  // the web, where it can just be pointed out, and manageInStore on macOS.
  PlanChangePlatform platform;
  PlanTileKind kind;
  // A reason may accompany a tile that can still be used: the upgrade that is possible at renewal
  // only keeps its reason while the tile offers the switch.
  std::optional<std::string> reason;
  // "now" goes with an immediate upgrade, and atRenewal with a scheduled change, a cancellation or
  // a provider switch at the period's end. Tiles that are current, unavailable or left to a store
  // have no preview.
  std::optional<PreviewMode> mode;
  // The provider of the option the decision acts on, when it has one.
  std::optional<BillingProvider> optionProvider;
};

void PrintTo(const TileCase& c, std::ostream* out) { *out << c.name; }

class PlanTilesFromOptions : public ::testing::TestWithParam<TileCase> {};

// In stripeWinsOverApple both options lead to monthly pro and Apple's comes first, so the provider
// decides and not the order. An unavailable option whose alternative has the timing period_end
// turns into a switch at renewal. With purchasable_here false, an action that would otherwise
// schedule the change gives an unavailable tile, and a reason unknown to the app, "x_y", is passed
// on as it is. The last row withholds on iOS an upgrade that the options offer.
const TileCase kTileCases[] = {
    {"currentPlan", json::array(), stripePlus(), "PLUS", BillingCadence::monthly, PlanChangePlatform::web,
     PlanTileKind::current, std::nullopt, std::nullopt, std::nullopt},
    {"currentPlanOtherCadenceTakesItsOption",
     {{{"target", {{"plan_id", "plus"}, {"cadence", "yearly"}}}, {"action", "schedule"}}},
     stripePlus(),
     "plus",
     BillingCadence::yearly,
     PlanChangePlatform::web,
     PlanTileKind::switchAtRenewal,
     std::nullopt,
     PreviewMode::atRenewal,
     std::nullopt},
    {"upgradeNow",
     {{{"target", {{"plan_id", "pro"}, {"cadence", "monthly"}}}, {"action", "upgrade_now"}}},
     stripePlus(),
     "pro",
     BillingCadence::monthly,
     PlanChangePlatform::web,
     PlanTileKind::upgradeNow,
     std::nullopt,
     PreviewMode::now,
     std::nullopt},
    {"stripeWinsOverApple",
     {{{"target", {{"plan_id", "pro"}, {"cadence", "monthly"}, {"provider", "apple"}}},
       {"action", "store_purchase"}},
      {{"target", {{"plan_id", "pro"}, {"cadence", "monthly"}, {"provider", "stripe"}}},
       {"action", "upgrade_now"}}},
     stripePlus(),
     "pro",
     BillingCadence::monthly,
     PlanChangePlatform::web,
     PlanTileKind::upgradeNow,
     std::nullopt,
     PreviewMode::now,
     BillingProvider::stripe},
    {"unavailableWithAlternativeAtRenewal",
     {{{"target", {{"plan_id", "pro"}}},
       {"available", false},
       {"action", "schedule"},
       {"reason", "upgrade_at_renewal_only"},
       {"alternative", {{"timing", "period_end"}}}}},
     stripePlus(),
     "pro",
     BillingCadence::monthly,
     PlanChangePlatform::web,
     PlanTileKind::switchAtRenewal,
     "upgrade_at_renewal_only",
     PreviewMode::atRenewal,
     std::nullopt},
    {"notPurchasableHere",
     {{{"target", {{"plan_id", "pro"}}},
       {"action", "schedule"},
       {"purchasable_here", false},
       {"reason", "x_y"}}},
     stripePlus(),
     "pro",
     BillingCadence::monthly,
     PlanChangePlatform::web,
     PlanTileKind::unavailable,
     "x_y",
     std::nullopt,
     std::nullopt},
    {"cancelOfStripePlanOnWeb",
     {{{"target", {{"plan_id", "free"}}}, {"action", "cancel"}}},
     stripePlus(),
     "free",
     BillingCadence::yearly,
     PlanChangePlatform::web,
     PlanTileKind::cancel,
     std::nullopt,
     PreviewMode::atRenewal,
     std::nullopt},
    {"switchProviderLater",
     {{{"target", {{"plan_id", "pro"}}}, {"action", "switch_provider"}, {"timing", "period_end"}}},
     stripePlus(),
     "pro",
     BillingCadence::monthly,
     PlanChangePlatform::web,
     PlanTileKind::switchAtRenewal,
     std::nullopt,
     PreviewMode::atRenewal,
     std::nullopt},
    {"storeManageOfAppleOnWeb",
     {{{"target", {{"plan_id", "pro"}, {"provider", "apple"}}}, {"action", "store_manage"}}},
     stripePlus(),
     "pro",
     BillingCadence::monthly,
     PlanChangePlatform::web,
     PlanTileKind::managedInStore,
     std::nullopt,
     std::nullopt,
     std::nullopt},
    {"storeManageOfAppleOnMacos",
     {{{"target", {{"plan_id", "pro"}, {"provider", "apple"}}}, {"action", "store_manage"}}},
     stripePlus(),
     "pro",
     BillingCadence::monthly,
     PlanChangePlatform::macos,
     PlanTileKind::manageInStore,
     std::nullopt,
     std::nullopt,
     std::nullopt},
    {"noOption", json::array(), stripePlus(), "pro", BillingCadence::monthly, PlanChangePlatform::web,
     PlanTileKind::unavailable, std::nullopt, std::nullopt, std::nullopt},
    {"otherCadenceOnly",
     {{{"target", {{"plan_id", "pro"}, {"cadence", "yearly"}}}, {"action", "upgrade_now"}}},
     stripePlus(),
     "pro",
     BillingCadence::monthly,
     PlanChangePlatform::web,
     PlanTileKind::unavailable,
     std::nullopt,
     std::nullopt,
     std::nullopt},
    {"stripeOnlyPlanOnIos",
     {{{"target", {{"plan_id", "ultra"}}}, {"action", "upgrade_now"}}},
     stripePlus(),
     "Ultra",
     BillingCadence::monthly,
     PlanChangePlatform::ios,
     PlanTileKind::unavailable,
     std::nullopt,
     std::nullopt,
     std::nullopt},
};

TEST_P(PlanTilesFromOptions, decideEachTile) {
  const TileCase& c = GetParam();
  // The options go in without a current plan of their own; what the subscriber has comes from the
  // row alone.
  const PlanTileDecision decision =
      PlanTiles::fromOptions(optionsOf(c.options), c.cadence, c.current, c.planId, c.platform);
  // The whole decision is added to each failure, because a wrong kind is easier to trace with its
  // reason and mode beside it.
  EXPECT_EQ(decision.kind, c.kind) << decision.toString();
  EXPECT_EQ(decision.reason, c.reason) << decision.toString();
  EXPECT_EQ(decision.mode, c.mode) << decision.toString();
  // A row without a provider makes no statement about the option; it does not claim that the
  // decision has none.
  if (c.optionProvider) {
    ASSERT_TRUE(decision.option);
    EXPECT_EQ(decision.option->target.provider, c.optionProvider);
  }
}

INSTANTIATE_TEST_SUITE_P(Tiles, PlanTilesFromOptions, ::testing::ValuesIn(kTileCases),
                         [](const auto& info) { return std::string(info.param.name); });

ProfileSubscription subscription(const json& object) { return ProfileSubscription::fromJson(object); }

TEST(PlanTileCurrent, notesWhereTheCurrentPlanIsManaged) {
  // The options' current plan below has no provider, so the Stripe provider expected further down
  // must come from this subscription's platform.
  const ProfileSubscription plan =
      subscription({{"plan_id", "Plus"}, {"platform", "stripe"}, {"billing_period", "monthly"}});
  // "manageable_here" false in the options' current plan: the current tile says it is managed on the web.
  const PlanTileCurrent offWeb =
      PlanTileCurrent::of(optionsOf(json::array(), {{"manageable_here", false}, {"plan_id", "plus"}}), &plan);
  EXPECT_EQ(offWeb.planId, "plus");
  EXPECT_EQ(offWeb.provider, BillingProvider::stripe);
  // Plan and cadence are those the subscriber has, so the tile remains the current one. Where the
  // plan is managed is told beside it, through note and store, and does not replace the kind.
  const PlanTileDecision tile = PlanTiles::fromOptions(optionsOf(json::array()), BillingCadence::monthly,
                                                       offWeb, "plus", PlanChangePlatform::web);
  EXPECT_EQ(tile.kind, PlanTileKind::current);
  EXPECT_EQ(tile.note, PlanTileKind::managedOnWeb);
  EXPECT_EQ(tile.store, BillingProvider::stripe);
  // Absent there and the subscription manageable: no note.
  const PlanTileCurrent here = PlanTileCurrent::of(std::nullopt, &plan);
  EXPECT_EQ(PlanTiles::fromOptions(optionsOf(json::array()), BillingCadence::monthly, here, "plus",
                                   PlanChangePlatform::web)
                .note,
            std::nullopt);
  // With neither options nor a subscription, the user counts as being on the free plan.
  EXPECT_EQ(PlanTileCurrent::of(std::nullopt, nullptr).planId, "free");
}

TEST(PlanTileCurrent, aPendingPlanShowsScheduledEvenWhenOffered) {
  // The pending plan is given in capitals, and the target is expected in lower case, the form in
  // which the tiles ask for it.
  const ProfileSubscription plan = subscription({{"plan_id", "plus"},
                                                 {"platform", "stripe"},
                                                 {"pending_plan_id", "PRO"},
                                                 {"billing_period", "monthly"}});
  const PlanTileCurrent current = PlanTileCurrent::of(std::nullopt, &plan);
  ASSERT_TRUE(current.pendingTarget);
  EXPECT_EQ(current.pendingTarget->planId, "pro");
  // The same plan is also offered as an immediate upgrade, so the scheduled change has to win over
  // a usable option.
  const ChangeOptionsRecord options =
      optionsOf({{{"target", {{"plan_id", "pro"}}}, {"action", "upgrade_now"}}});
  // A pending plan id says nothing about cadence, so the tile shows as scheduled whichever cadence
  // is chosen.
  for (BillingCadence cadence : {BillingCadence::monthly, BillingCadence::yearly}) {
    EXPECT_EQ(PlanTiles::fromOptions(options, cadence, current, "pro", PlanChangePlatform::web).kind,
              PlanTileKind::scheduled);
  }
  // The scheduled state must also hold where the options are not consulted.
  EXPECT_EQ(PlanTiles::fallbackOverride(current, false, "pro", PlanChangePlatform::web)->kind,
            PlanTileKind::scheduled);
}

TEST(PlanTiles, oneChangeAtATimeOnlyForGoogleSubscribers) {
  // For a subscriber of monthly plus, yearly pro changes plan and cadence at once. That option is
  // refused, while monthly pro, a change of the plan alone, is open.
  const ChangeOptionsRecord options = optionsOf({
      {{"target", {{"plan_id", "pro"}, {"cadence", "yearly"}}},
       {"available", false},
       {"reason", "plan_change_unavailable"}},
      {{"target", {{"plan_id", "pro"}, {"cadence", "monthly"}}}, {"action", "upgrade_now"}},
  });
  PlanTileCurrent google = stripePlus();
  google.provider = BillingProvider::google;
  // The general reason sent with the option gives way to advice the user can act on: first one
  // change, then the other.
  EXPECT_EQ(
      PlanTiles::fromOptions(options, BillingCadence::yearly, google, "pro", PlanChangePlatform::web).reason,
      "one_change_at_a_time");
  // With Stripe as the provider, the same options keep the reason they came with.
  EXPECT_EQ(
      PlanTiles::fromOptions(options, BillingCadence::yearly, stripePlus(), "pro", PlanChangePlatform::web)
          .reason,
      "plan_change_unavailable");
  // It takes a yearly option that can be used. In the second call the yearly option is there but
  // unavailable, and the open monthly one does not make up for it.
  EXPECT_TRUE(PlanTiles::yearlyOffered(
      optionsOf({{{"target", {{"plan_id", "pro"}, {"cadence", "yearly"}}}, {"action", "upgrade_now"}}}),
      stripePlus(), PlanChangePlatform::web));
  EXPECT_FALSE(PlanTiles::yearlyOffered(options, stripePlus(), PlanChangePlatform::web));
}

TEST(PlanTiles, overlappingPlansLeaveOnlyTheirOwnTiles) {
  const OverlappingPlan first = OverlappingPlan::fromJson({{"plan_id", "plus"}, {"provider", "apple"}});
  // Passed as the last argument below, this is the plan whose tile counts as current, in place of
  // the first overlapping plan.
  const OverlappingPlan shown = OverlappingPlan::fromJson({{"plan_id", "pro"}, {"provider", "stripe"}});
  const PlanTileDecision upgrade = PlanTiles::fromOptions(
      optionsOf({{{"target", {{"plan_id", "max"}, {"provider", "stripe"}}}, {"action", "upgrade_now"}}}),
      BillingCadence::monthly, stripePlus(), "max", PlanChangePlatform::web);
  // Makes sure that the starting decision is an enabled one, so the results below are the work of
  // whileOverlapping.
  ASSERT_EQ(upgrade.kind, PlanTileKind::upgradeNow);
  // "plus" is the first plan's own id, but another plan is given as the one shown, so even this
  // tile is closed with the overlap as its reason.
  EXPECT_EQ(PlanTiles::whileOverlapping(upgrade, BillingCadence::monthly, first, "plus",
                                        PlanChangePlatform::web, &shown)
                ->reason,
            "overlapping_plans");
  // The id matches the plan shown, so the enabled upgrade passed in is replaced by the current
  // tile.
  EXPECT_EQ(PlanTiles::whileOverlapping(upgrade, BillingCadence::monthly, first, "pro",
                                        PlanChangePlatform::web, &shown)
                ->kind,
            PlanTileKind::current);
  EXPECT_EQ(PlanTiles::whileOverlapping(upgrade, BillingCadence::monthly, first, "max",
                                        PlanChangePlatform::web, &shown)
                ->reason,
            "overlapping_plans")
      << "an enabled Stripe tile while the first overlapping plan is billed by Apple";
  // A tile that is already unavailable can have its reason replaced: the overlap is what the user
  // has to settle first.
  const PlanTileDecision busy{.kind = PlanTileKind::unavailable, .reason = "plan_change_in_progress"};
  EXPECT_EQ(PlanTiles::whileOverlapping(busy, BillingCadence::monthly, first, "max", PlanChangePlatform::web,
                                        nullptr)
                ->reason,
            "overlapping_plans");
  // This reason is kept, and comparing the whole decision shows that nothing else in it is
  // touched.
  const PlanTileDecision limited{.kind = PlanTileKind::unavailable, .reason = "change_limit_reached"};
  EXPECT_EQ(PlanTiles::whileOverlapping(limited, BillingCadence::monthly, first, "max",
                                        PlanChangePlatform::web, nullptr),
            limited);
  const OverlappingPlan stripeFirst =
      OverlappingPlan::fromJson({{"plan_id", "plus"}, {"provider", "stripe"}});
  // With no decision to rework and a first plan billed by Stripe, there is still none afterwards,
  // so the caller's own handling of the tile stays in force.
  EXPECT_EQ(PlanTiles::whileOverlapping(std::nullopt, BillingCadence::monthly, stripeFirst, "max",
                                        PlanChangePlatform::web, nullptr),
            std::nullopt);
}

// Lies between the two expiry times in the rows below, so that one cancelled subscription has run
// out and the other still has time left.
utils::UtcInstant now() { return *billing_json::parseBillingDateTime(json("2025-06-01T00:00:00Z")); }

SubscriptionsData accountWith(const json& bundle, bool wallet) {
  // A copy, because the row is constant and shared while the group's name has to be added. That
  // name is how the restriction finds the subscription again.
  json group = bundle;
  group["group"] = "bundle";
  json answer = {{"subscriptions", json::array({group})}};
  // Without a wallet the key is left out, not sent with zero credits; the noWallet row relies on
  // this.
  if (wallet)
    answer["billing_wallet"] = {{"available_credits", 10}, {"reserved_credits", 0}, {"revision", 1}};
  return SubscriptionsData::fromJson(answer);
}

struct RestrictionCase {
  const char* name;
  json bundle;
  bool wallet;
  // Whether the App Store is the channel for purchases on this device. An active Apple plan leads
  // to appleActive in the row where it is, and to no restriction in the row where it is not.
  bool appStoreHere;
  PlanChangeRestriction restriction;
};

void PrintTo(const RestrictionCase& c, std::ostream* out) { *out << c.name; }

class Restriction : public ::testing::TestWithParam<RestrictionCase> {};

// walletStripe needs a wallet and an active, paid Stripe plan with nothing pending. A past due
// payment, a pending plan or a cancellation with time left turns it into walletStripeLocked. Take
// away the wallet, make the plan free, or let the subscription expire or its cancelled time run
// out, and there is no restriction. The two cancelled rows differ in their expiry as well as in
// the spelling of the status.
const RestrictionCase kRestrictionCases[] = {
    {"activeStripeWithWallet",
     {{"plan_id", "pro"}, {"platform", "stripe"}, {"status", "active"}},
     true,
     false,
     PlanChangeRestriction::walletStripe},
    {"pastDueStripe",
     {{"plan_id", "pro"}, {"platform", "stripe"}, {"status", "past_due"}},
     true,
     false,
     PlanChangeRestriction::walletStripeLocked},
    {"pendingChange",
     {{"plan_id", "pro"}, {"platform", "stripe"}, {"status", "active"}, {"pending_plan_id", "plus"}},
     true,
     false,
     PlanChangeRestriction::walletStripeLocked},
    {"noWallet",
     {{"plan_id", "pro"}, {"platform", "stripe"}, {"status", "active"}},
     false,
     false,
     PlanChangeRestriction::none},
    {"freePlan",
     {{"plan_id", "free"}, {"platform", "stripe"}, {"status", "active"}},
     true,
     false,
     PlanChangeRestriction::none},
    {"expired",
     {{"plan_id", "pro"}, {"platform", "stripe"}, {"status", "expired"}},
     true,
     false,
     PlanChangeRestriction::none},
    {"cancelledAndOver",
     {{"plan_id", "pro"},
      {"platform", "stripe"},
      {"status", "cancelled"},
      {"expires_at", "2025-05-01T00:00:00Z"}},
     true,
     false,
     PlanChangeRestriction::none},
    {"cancelledStillRunning",
     {{"plan_id", "pro"},
      {"platform", "stripe"},
      {"status", "canceled"},
      {"expires_at", "2025-07-01T00:00:00Z"}},
     true,
     false,
     PlanChangeRestriction::walletStripeLocked},
    {"appleWhereAppStoreIsNotTheChannel",
     {{"plan_id", "pro"}, {"platform", "apple"}, {"status", "active"}},
     true,
     false,
     PlanChangeRestriction::none},
    {"appleWhereAppStoreIsTheChannel",
     {{"plan_id", "pro"}, {"platform", "apple"}, {"status", "active"}},
     false,
     true,
     PlanChangeRestriction::appleActive},
};

TEST_P(Restriction, ofTheGroupsSubscription) {
  // The time is passed in, which is what allows the expiry rows to have a fixed answer.
  EXPECT_EQ(PlanChangePolicy::restrictionFor(accountWith(GetParam().bundle, GetParam().wallet),
                                             GetParam().appStoreHere, SubscriptionsData::kBundle, now()),
            GetParam().restriction);
}

INSTANTIATE_TEST_SUITE_P(Groups, Restriction, ::testing::ValuesIn(kRestrictionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlanChangePolicy, allowsOnlyCheaperPlansAtTheSameCadenceUnderAWallet) {
  // The 3 passed to allows is compared with the sort order, not with the price: starter is allowed
  // below although its price of 9 is higher than 3, because its sort order 1 is lower. Max, with
  // 5, ranks above the current plan.
  const Bundle free{.bundleId = "free", .monthlyPrice = 0, .sortOrder = 0};
  const Bundle starter{.bundleId = "starter", .monthlyPrice = 9, .sortOrder = 1};
  const Bundle max{.bundleId = "max", .monthlyPrice = 99, .sortOrder = 5};
  using R = PlanChangeRestriction;
  // Without a restriction, a higher plan and another cadence may be chosen together.
  EXPECT_TRUE(PlanChangePolicy::allows(R::none, "monthly", 3, max, "yearly"));
  // The locked state closes even the free plan, which the unlocked wallet state allows on the next
  // line.
  EXPECT_FALSE(PlanChangePolicy::allows(R::walletStripeLocked, "monthly", 3, free, "monthly"));
  // The free plan is allowed across cadences, since going to it is no change of billing period.
  // For a paid plan the cadence must stay: starter is allowed monthly and refused yearly.
  EXPECT_TRUE(PlanChangePolicy::allows(R::walletStripe, "monthly", 3, free, "yearly"));
  EXPECT_TRUE(PlanChangePolicy::allows(R::walletStripe, "monthly", 3, starter, "monthly"));
  EXPECT_FALSE(PlanChangePolicy::allows(R::walletStripe, "monthly", 3, starter, "yearly"));
  EXPECT_FALSE(PlanChangePolicy::allows(R::appleActive, "monthly", 3, max, "monthly"));

  const auto catalog = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  // No restriction means that there is nothing to explain, so the result is empty and not a blank
  // text.
  EXPECT_EQ(PlanChangePolicy::phoneRentalExplanation(R::none, *catalog), std::nullopt);
  EXPECT_EQ(PlanChangePolicy::phoneRentalExplanation(R::walletStripeLocked, *catalog),
            "Number plan changes aren’t available yet.");
  EXPECT_EQ(PlanChangePolicy::phoneRentalExplanation(R::appleActive, *catalog),
            "You can switch to fewer numbers at renewal.");
}

TEST(PlanTiles, fallbackWithoutOptions) {
  PlanTileCurrent google = stripePlus();
  google.provider = BillingProvider::google;
  // While Google bills the plan, another plan cannot be chosen without options, but the way to the
  // free plan stays open as a cancellation in the store.
  EXPECT_EQ(PlanTiles::fallbackOverride(google, false, "pro", PlanChangePlatform::android)->kind,
            PlanTileKind::unavailable);
  EXPECT_EQ(PlanTiles::fallbackOverride(google, false, "free", PlanChangePlatform::android)->kind,
            PlanTileKind::cancelInStore);
  // No value means that there is nothing to override and the caller keeps its own tile. This holds
  // for a Stripe plan manageable here, both for another plan and for the subscriber's own.
  EXPECT_EQ(PlanTiles::fallbackOverride(stripePlus(), false, "pro", PlanChangePlatform::web), std::nullopt);
  EXPECT_EQ(PlanTiles::fallbackOverride(stripePlus(), true, "plus", PlanChangePlatform::web), std::nullopt);
  // Just the manageable flag differs from the Stripe case above, which gave no override. With it
  // off, the tile says that the plan is managed on the web, even when the platform is the web.
  PlanTileCurrent notHere = stripePlus();
  notHere.manageable = false;
  EXPECT_EQ(PlanTiles::fallbackOverride(notHere, false, "pro", PlanChangePlatform::web)->kind,
            PlanTileKind::managedOnWeb);
}

}  // namespace
}  // namespace velmora::billing

namespace velmora::billing {
namespace {

// A number rental tile offered by the options stays offered unless it needs numbers that cannot be
// provisioned now; tiles the options do not offer are left as they are.
TEST(PhoneRentalDecision, anOfferedPlanNeedingNumbersThatCannotBeProvisionedIsUnavailable) {
  // Offers exactly the plan asked about as an immediate upgrade, so an unavailable result must
  // come from the provisioning check and not from the options.
  const auto upgradeTo = [](const char* plan) {
    return optionsOf({{{"target", {{"plan_id", plan}, {"cadence", "monthly"}, {"provider", "stripe"}}},
                       {"action", "upgrade_now"}}});
  };
  const ServiceAvailability down = ServiceAvailability::fromJson({{"number_provision", false}});
  const ServiceAvailability up = ServiceAvailability::fromJson({{"number_provision", true}});
  // Left as constructed, with no report on provisioning; the upgrade must then stay open, as if it
  // were available.
  const ServiceAvailability unreported;
  const struct Case {
    const char* name;
    const ServiceAvailability* services;
    // The numbers covered by the present plan. While provisioning is down, going from 1 to
    // phone_rental_3 needs two more and is refused, but from 3 it needs none and stays open. For
    // "pro" the count plays no part, so 0 does not close it.
    std::int64_t currentCount;
    const char* planId;
    PlanTileKind kind;
  } cases[] = {
      {"provisioning available", &up, 1, "phone_rental_3", PlanTileKind::upgradeNow},
      {"provisioning not reported", &unreported, 1, "phone_rental_3", PlanTileKind::upgradeNow},
      {"more numbers than held while provisioning is down", &down, 1, "phone_rental_3",
       PlanTileKind::unavailable},
      {"no more numbers than the present plan", &down, 3, "phone_rental_3", PlanTileKind::upgradeNow},
      {"not a rental plan", &down, 0, "pro", PlanTileKind::upgradeNow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No number data is passed, so the present plan's count alone tells how many numbers are
    // already covered.
    const PlanTileDecision decision =
        phoneRentalDecision(upgradeTo(c.planId), *c.services, stripePlus(), c.currentCount, nullptr, c.planId,
                            PlanChangePlatform::web);
    EXPECT_EQ(decision.kind, c.kind);
  }
  // A plan the options do not offer keeps the options' own decision and reason.
  const PlanTileDecision notOffered = phoneRentalDecision(optionsOf(json::array()), up, stripePlus(), 1,
                                                          nullptr, "phone_rental_3", PlanChangePlatform::web);
  // Compares the whole decision with the one fromOptions makes for the monthly cadence, so a
  // changed reason or note would show as well as a changed kind.
  EXPECT_EQ(notOffered, PlanTiles::fromOptions(optionsOf(json::array()), BillingCadence::monthly,
                                               stripePlus(), "phone_rental_3", PlanChangePlatform::web));
}

}  // namespace
}  // namespace velmora::billing
