// The subscriptions answer, the catalogue records and the service availability report, read from the JSON
// the service sends, with the edge cases the plan tab and the billing notices depend on.
#include "clientcore/core/models/billing/subscriptions_data.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/billing/billing_catalogue.h"
#include "clientcore/core/models/billing/billing_json.h"
#include "clientcore/core/models/billing/service_availability.h"

namespace velmora {
namespace {

using nlohmann::json;
using namespace std::chrono;

// Feeds hand-written JSON to the billing models' readers and checks the values that come out,
// mostly through case tables that print the failing input. bundle() and stripeAnswer() supply
// shared input, while each test parses its own copy and so depends on no other test. Time is
// passed in instead of read from the system: kNow is noon UTC on 5 March 2025, handed to the
// entitlement and plan queries, and the resume test drives its own clock. The expiry cases sit one
// second either side of kNow, so moving it means moving them too.
const utils::UtcInstant kNow{sys_days(year(2025) / 3 / 5) + hours(12)};

// Members in extra overwrite the defaults and the rest stay, so bundle({{"plan_id", "plus"}}) is
// still an active plan in the group bundle, still named Pro. The merge is shallow: a nested object
// in extra is set whole.
json bundle(json extra = json::object()) {
  json plan = {{"group", "bundle"}, {"plan_id", "pro"}, {"plan_name", "Pro"}, {"status", "active"}};
  plan.update(extra);
  return plan;
}

TEST(SubscriptionsData, groupsReadFromAListOrAMapKeyedByGroup) {
  const json asList = {
      {"subscriptions", json::array({bundle(), {{"group", "phone_rental"}, {"plan_id", "phone_rental"}}})}};
  // Here the map key supplies the group, so the entries carry no group member. A json object
  // iterates in key order, bundle before phone_rental, which is also the order of the list above,
  // so the comparison does not hinge on ordering.
  const json asMap = {{"subscriptions",
                       {{"bundle", {{"plan_id", "pro"}, {"plan_name", "Pro"}, {"status", "active"}}},
                        {"phone_rental", {{"plan_id", "phone_rental"}}}}}};
  EXPECT_EQ(SubscriptionsData::fromJson(asList), SubscriptionsData::fromJson(asMap));

  // Five entries shrink to two: the numeric group 0 is kept as the text "0", the empty group and
  // the bare 7 are skipped, and the second bundle takes over the slot of the first instead of
  // being appended.
  const SubscriptionsData later =
      SubscriptionsData::fromJson({{"subscriptions", json::array({bundle(),
                                                                  {{"group", 0}, {"plan_id", "x"}},
                                                                  {{"group", ""}, {"plan_id", "y"}},
                                                                  bundle({{"plan_id", "plus"}}),
                                                                  7})}});
  ASSERT_EQ(later.subscriptions.size(), 2U)
      << "the empty group is dropped, the later bundle replaces the first";
  EXPECT_EQ(later.subscriptions[0].first, "bundle");
  EXPECT_EQ(later.subscriptions[0].second.planId, "plus");
  EXPECT_EQ(later.subscriptions[1].first, "0");
}

TEST(SubscriptionsData, defaultsAndTopLevelMembers) {
  // The values are loosely typed on purpose. "yes" and "TRUE" read as true, "0x2" is read as
  // hexadecimal 2, the text "2" becomes a number, and 12.9 is cut to 12 rather than rounded to 13.
  const SubscriptionsData data = SubscriptionsData::fromJson(
      {{"subscriptions", json::array({{{"group", "bundle"},
                                       {"ai_chat_enabled", "yes"},
                                       {"did_line_limit", "0x2"},
                                       {"monthly_credits_limit", 12.9},
                                       {"recording_minutes_used", " 4"}}})},
       {"plan_change_api", "2"},
       {"account_review_required", "TRUE"},
       {"plan_change_capabilities", {{"stripe", true}, {"apple", "no"}}},
       {"billing_wallet", {{"available_credits", 40}, {"reserved_credits", 0}, {"revision", 3}}}});
  const ProfileSubscription& s = data.subscriptions.at(0).second;
  // Status, billing period and manageable are absent from the input, so these three lines pin the
  // defaults. The active default matters most, because entitlement is decided from the status.
  EXPECT_EQ(s.status, "active");
  EXPECT_EQ(s.billingPeriod, "monthly");
  EXPECT_TRUE(s.manageable);
  EXPECT_TRUE(s.aiChatEnabled);
  EXPECT_EQ(s.didLineLimit, 2);
  EXPECT_EQ(s.monthlyCreditsLimit, 12);
  EXPECT_EQ(s.recordingMinutesUsed, 0) << "an integer text is not trimmed";
  EXPECT_EQ(data.model, "none");
  EXPECT_EQ(data.planChangeApi, 2);
  EXPECT_TRUE(data.accountReviewRequired);
  // The text "no" and a capability missing from the JSON both read as false, so a plan change
  // route has to be granted explicitly.
  EXPECT_EQ(data.planChangeCapabilities, (PlanChangeCapabilities{true, false, false}));
  ASSERT_TRUE(data.billingWallet);
  EXPECT_EQ(data.billingWallet->availableCredits(), 40);
  // An explicit null means there is no wallet, which differs from a malformed wallet, where
  // reading throws.
  EXPECT_FALSE(SubscriptionsData::fromJson({{"billing_wallet", nullptr}}).billingWallet);
}

TEST(SubscriptionsData, anInvalidWalletFailsTheWholeAnswer) {
  // Bad entries in the subscriptions list are skipped, but a bad wallet is not: an object with
  // unacceptable content raises FormatError, and a value that is no object raises JsonTypeError.
  // The text "40" is not taken as a credit balance.
  EXPECT_THROW(SubscriptionsData::fromJson({{"billing_wallet", {{"available_credits", -1}}}}), FormatError);
  EXPECT_THROW(SubscriptionsData::fromJson({{"billing_wallet", "40"}}), JsonTypeError);
}

TEST(SubscriptionsData, entitlementFollowsStatusAndExpiry) {
  struct Case {
    json subscription;
    bool entitled;
  };
  // A missing status counts as active, and a grace period keeps the entitlement. A cancelled plan,
  // in either spelling, runs until its expiry: 11:59:59 is already past at kNow, 12:00:01 is not.
  // With no expiry, or one that cannot be read such as "soon", the cancelled plan stays entitled.
  // Status matching is case-sensitive, so "Active" grants nothing.
  const std::vector<Case> cases{
      {{{"plan_id", "pro"}}, true},
      {{{"status", "grace_period"}}, true},
      {{{"status", "cancelled"}, {"expires_at", "2025-03-05T11:59:59Z"}}, false},
      {{{"status", "canceled"}, {"expires_at", "2025-03-05T12:00:01Z"}}, true},
      {{{"status", "cancelled"}}, true},
      {{{"status", "cancelled"}, {"expires_at", "soon"}}, true},
      {{{"status", "Active"}}, false},
      {{{"status", "expired"}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProfileSubscription::fromJson(c.subscription).isEntitledAt(kNow), c.entitled)
        << c.subscription.dump();
  }
}

TEST(SubscriptionsData, currentPlanAndPaidPlan) {
  // Plan ids are compared without regard to case, and currentPlanId returns the lower-case form.
  const SubscriptionsData proMax =
      SubscriptionsData::fromJson({{"subscriptions", json::array({bundle({{"plan_id", "PRO_MAX"}})})}});
  EXPECT_EQ(proMax.currentPlanId(kNow), "pro_max");
  EXPECT_TRUE(proMax.hasEntitledPaidPlan(kNow));
  const SubscriptionsData none = SubscriptionsData::fromJson(json::object());
  EXPECT_EQ(none.currentPlanId(kNow), "free");
  EXPECT_FALSE(none.hasEntitledPaidPlan(kNow));
  // The subscription is active, so entitlement alone does not make a paid plan. The spaces and the
  // capital letter must not turn the free plan into a paid one.
  const SubscriptionsData free =
      SubscriptionsData::fromJson({{"subscriptions", json::array({bundle({{"plan_id", " Free "}})})}});
  EXPECT_FALSE(free.hasEntitledPaidPlan(kNow));
  EXPECT_TRUE(ProfileSubscription::fromJson(json::object()).isFreePlan()) << "an empty plan id is free";
  EXPECT_TRUE(ProfileSubscription::fromJson({{"plan_id", "ai_talk_free"}}).isFreePlan());
}

TEST(SubscriptionsData, pendingChangeAndTheOlderDateForm) {
  // The two dates differ deliberately. The older member, 5 March, is rewritten to ISO form and
  // wins over the 1 April effective_at inside pending_change.
  const ProfileSubscription s = ProfileSubscription::fromJson(
      {{"pending_plan_id", "plus"},
       {"pending_effective_date", "5 Mar 2025"},
       {"pending_change",
        {{"kind", "plan"},
         {"effective_at", "2025-04-01T00:00:00Z"},
         {"target", {{"plan_id", "plus"}, {"cadence", "yearly"}, {"provider", "paypal"}}},
         {"undo", {{"method", "api"}, {"replacement_mode", "IMMEDIATE"}}}}}});
  EXPECT_TRUE(s.hasPendingChange());
  EXPECT_EQ(s.pendingEffectiveDate, "2025-03-05");
  EXPECT_EQ(s.pendingEffectiveAt(), billing_json::parseBillingDateTime("2025-03-05"));
  ASSERT_TRUE(s.pendingChange && s.pendingChange->target && s.pendingChange->undo);
  EXPECT_EQ(s.pendingChange->target->cadence, BillingCadence::yearly);
  // An unrecognised provider becomes empty without discarding the target around it, so the plan id
  // and cadence remain usable.
  EXPECT_EQ(s.pendingChange->target->provider, std::nullopt);
  EXPECT_EQ(s.pendingChange->undo->replacementMode, std::nullopt);
  EXPECT_EQ(s.pendingChange->undo->toJson()["replacement_mode"], "IMMEDIATE")
      << "an unknown mode is written back";
  // A pending_change holding nothing but a date does not count as a pending change, yet its
  // effective_at still serves as the date when the older member is absent.
  const ProfileSubscription fallback =
      ProfileSubscription::fromJson({{"pending_change", {{"effective_at", "2025-04-01T00:00:00Z"}}}});
  EXPECT_FALSE(fallback.hasPendingChange());
  EXPECT_EQ(fallback.pendingEffectiveAt(), billing_json::parseBillingDateTime("2025-04-01T00:00:00Z"));
}

TEST(SubscriptionsData, overlappingPlansAndTheHighestCoveringOne) {
  const auto plans = [](json list) { return ProfileSubscription::fromJson({{"overlapping_plans", list}}); };
  const ProfileSubscription alone = plans(json::array({{{"plan_id", "pro"}}}));
  EXPECT_TRUE(alone.overlappingPlans.empty()) << "one plan alone is no overlap";
  EXPECT_EQ(alone.highestCoveringPlan([](const OverlappingPlan&) { return true; }), nullptr);

  struct Case {
    json list;
    std::string chosen;
  };
  // The first two cases hold the same tied plans in opposite orders, so phone_rental_3 wins by its
  // id and not by its position. In the last case 9 monthly credits beat 5 although pro comes
  // first, and the stray 3 is skipped.
  const std::vector<Case> cases{
      {json::array({{{"plan_id", "phone_rental"}, {"monthly_credits", 10}},
                    {{"plan_id", "phone_rental_3"}, {"monthly_credits", 10}}}),
       "phone_rental_3"},
      {json::array({{{"plan_id", "phone_rental_3"}, {"monthly_credits", 10}},
                    {{"plan_id", "phone_rental"}, {"monthly_credits", 10}}}),
       "phone_rental_3"},
      {json::array({{{"plan_id", "pro"}}, {{"plan_id", "plus"}}}), "pro"},
      {json::array(
           {{{"plan_id", "pro"}, {"monthly_credits", 5}}, 3, {{"plan_id", "max"}, {"monthly_credits", 9}}}),
       "max"},
  };
  for (const Case& c : cases) {
    const ProfileSubscription s = plans(c.list);
    const OverlappingPlan* chosen = s.highestCoveringPlan([](const OverlappingPlan&) { return true; });
    // The result is a plain pointer that is null when no plan qualifies, so null is ruled out
    // before planId is read.
    ASSERT_NE(chosen, nullptr) << c.list.dump();
    EXPECT_EQ(chosen->planId, c.chosen) << c.list.dump();
  }
  // Pro would win on its 50 credits, but the predicate turns Stripe plans away, leaving plus. Plus
  // names no provider and so passes the test, and its grace_period status is what paymentRetried
  // reports.
  const ProfileSubscription s =
      plans(json::array({{{"plan_id", "pro"}, {"monthly_credits", 50}, {"provider", "stripe"}},
                         {{"plan_id", "plus"}, {"status", "grace_period"}}}));
  const OverlappingPlan* chosen =
      s.highestCoveringPlan([](const OverlappingPlan& p) { return p.provider != BillingProvider::stripe; });
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->planId, "plus") << "a rejected plan is never chosen";
  EXPECT_TRUE(chosen->paymentRetried());
}

TEST(SubscriptionsData, rentalCountOfAPlanId) {
  struct Case {
    std::string id;
    std::optional<std::int64_t> count;
  };
  // The bare id means one number and a numeric suffix gives the count, in any letter case. An
  // empty or non-numeric suffix gives no count rather than falling back to 1. The twenty-digit
  // suffix exceeds the 64-bit range and is refused too, neither wrapped nor clamped.
  const std::vector<Case> cases{{"phone_rental", 1},
                                {"PHONE_RENTAL_3", 3},
                                {"phone_rental_", std::nullopt},
                                {"phone_rental_x", std::nullopt},
                                {"pro", std::nullopt},
                                {"phone_rental_99999999999999999999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(phoneRentalCountFromPlanId(c.id), c.count) << c.id;
}

// One Stripe bundle carries every kind of link and route that a store platform must lose, next to
// a Google rental whose routes must survive and an entry that is no object. Tests address the
// entries by group name and by index 2, so keep the order.
json stripeAnswer() {
  return {{"subscriptions",
           json::array(
               {bundle({{"platform", "stripe"},
                        {"manage",
                         {{"provider", "stripe"},
                          {"method", "stripe_portal"},
                          {"url", "https://billing.stripe.com/p/1"}}},
                        {"payment_issue",
                         {{"kind", "past_due"}, {"action_url", "https://invoice.stripe.com/i/1"}}},
                        {"change_in_progress",
                         {{"attempt_id", "a1"}, {"hosted_invoice_url", "https://invoice.stripe.com/i/2"}}},
                        {"pending_change", {{"kind", "plan"}, {"undo", {{"method", "api"}}}}},
                        {"manageable_here", true}}),
                {{"group", "phone_rental"},
                 {"platform", "google"},
                 {"pending_change", {{"kind", "plan"}, {"undo", {{"method", "play_billing_flow"}}}}},
                 {"payment_issue", {{"action_url", "https://play.google.com/store/account"}}}},
                "not a subscription"})}};
}

TEST(SubscriptionsData, theDesktopReadsTheAnswerUnchanged) {
  const json answer = stripeAnswer();
  // Equality of the whole JSON shows that nothing is added, dropped or normalised for these
  // platforms, including the entry that is no subscription.
  EXPECT_EQ(SubscriptionsData::jsonForPlatform(answer, PlanChangePlatform::web), answer);
  EXPECT_EQ(SubscriptionsData::jsonForPlatform(answer, PlanChangePlatform::macos), answer);
  const SubscriptionsData data = SubscriptionsData::fromJson(answer);
  const ProfileSubscription& s = *data.group("bundle");
  EXPECT_EQ(s.manage->url, "https://billing.stripe.com/p/1");
  EXPECT_EQ(s.paymentIssue->actionUrl, "https://invoice.stripe.com/i/1");
  EXPECT_TRUE(s.pendingChange->undo);
}

TEST(SubscriptionsData, aStorePlatformLosesTheStripeRoutes) {
  // The rewrite works on the JSON before it is parsed, so the model built from it never holds the
  // removed links.
  const json rewritten = SubscriptionsData::jsonForPlatform(stripeAnswer(), PlanChangePlatform::android);
  const SubscriptionsData data = SubscriptionsData::fromJson(rewritten);
  const ProfileSubscription& stripe = *data.group("bundle");
  // The provider survives, so it can still be named as the place where the plan is managed. Only
  // the method changes, and the portal address is cleared.
  EXPECT_EQ(stripe.manage, (ManageRoute{BillingProvider::stripe, ManageMethod::managedOnOtherPlatform,
                                        std::nullopt, std::nullopt}));
  EXPECT_EQ(stripe.paymentIssue->actionUrl, std::nullopt);
  EXPECT_EQ(stripe.changeInProgress->hostedInvoiceUrl, std::nullopt);
  // The undo method decides here: "api" is removed, while "play_billing_flow" on the Google rental
  // below is kept. The pending change itself remains in both.
  EXPECT_EQ(stripe.pendingChange->undo, std::nullopt);
  EXPECT_EQ(stripe.manageableHere, false);
  const ProfileSubscription& google = *data.group("phone_rental");
  EXPECT_TRUE(google.pendingChange->undo) << "a store undo stays on a store platform";
  EXPECT_EQ(google.paymentIssue->actionUrl, "https://play.google.com/store/account");
  EXPECT_EQ(rewritten["subscriptions"][2], "not a subscription");
}

TEST(SubscriptionsData, writingBackKeepsWhatWasRead) {
  const SubscriptionsData data = SubscriptionsData::fromJson(stripeAnswer());
  const ProfileSubscription& s = *data.group("bundle");
  const json written = s.toJson();
  // The group is the key stored beside the subscription, not part of it, so toJson leaves it out
  // and a caller has to keep it separately.
  EXPECT_FALSE(written.contains("group"));
  EXPECT_FALSE(written.contains("overlapping_plans")) << "an empty list is left out";
  EXPECT_EQ(ProfileSubscription::fromJson(written), s);
}

TEST(BillingCatalogue, keysInEitherSpelling) {
  const Bundle snake = Bundle::fromJson({{"bundle_id", "pro"},
                                         {"monthly_price", "19.99"},
                                         {"device_limit", 0},
                                         {"ai_chat_enabled", "yes"},
                                         {"sort_order", 2}});
  // The same record in the other spelling, with a real number and boolean in place of the texts
  // "19.99" and "yes", must compare equal.
  const Bundle pascal = Bundle::fromJson({{"BundleId", "pro"},
                                          {"MonthlyPrice", 19.99},
                                          {"DeviceLimit", 0},
                                          {"AIChatEnabled", true},
                                          {"SortOrder", 2}});
  EXPECT_EQ(snake, pascal);
  EXPECT_DOUBLE_EQ(snake.monthlyPrice, 19.99);
  // A limit of 0 that was sent is kept, and only a missing limit falls back to 1.
  EXPECT_EQ(snake.deviceLimit, 0);
  EXPECT_EQ(Bundle::fromJson(json::object()).deviceLimit, 1);
  // When both spellings are present the Pascal-case key wins, even with an empty text. Null counts
  // as absent, so in that case the other spelling is used.
  EXPECT_EQ(Bundle::fromJson({{"BundleId", "pro"}, {"bundle_id", "max"}}).bundleId, "pro");
  EXPECT_EQ(Bundle::fromJson({{"BundleId", ""}, {"bundle_id", "max"}}).bundleId, "")
      << "present but empty wins";
  EXPECT_EQ(Bundle::fromJson({{"BundleId", nullptr}, {"bundle_id", "max"}}).bundleId, "max");
  // A boolean is not converted to a price of 1; it reads as 0.
  EXPECT_DOUBLE_EQ(Bundle::fromJson({{"MonthlyPrice", true}}).monthlyPrice, 0);
  EXPECT_TRUE(CreditRate::fromJson({{"IsIndicative", "yes"}}).isIndicative);
}

TEST(BillingCatalogue, aRateCostsPerEventOnlyWithoutAPricePerMinute) {
  struct Case {
    std::int64_t perMinute, perEvent;
    CreditRate::Cost cost;
  };
  // Any price per minute takes precedence, so 3 and 5 give 3 per minute, and the 5 is used only
  // when the first is 0. With both at 0 the cost is 0 and is not marked as per event.
  const std::vector<Case> cases{
      {0, 5, {5, true}}, {3, 5, {3, false}}, {0, 0, {0, false}}, {2, 0, {2, false}}};
  for (const Case& c : cases) {
    EXPECT_EQ(
        CreditRate::fromJson({{"credits_per_minute", c.perMinute}, {"CreditsPerEvent", c.perEvent}}).cost(),
        c.cost)
        << c.perMinute << "/" << c.perEvent;
  }
}

TEST(BillingCatalogue, entriesThatAreNoObjectAreLeftOut) {
  // Skipped entries leave no gaps: "large" stands fourth in the input but ends up at index 1.
  const std::vector<CreditPack> packs = readCatalogue<CreditPack>(
      json::array({{{"pack_id", "small"}}, 5, "x", {{"PackId", "large"}, {"CreditAmount", "500"}}}),
      "Credit pack", "Billing");
  ASSERT_EQ(packs.size(), 2U);
  EXPECT_EQ(packs[0].packId, "small");
  EXPECT_EQ(packs[1].creditAmount, 500);
  // A catalogue may also be an object, whose values are the entries. The value of "b" is no
  // object, so one rate remains.
  EXPECT_EQ(
      readCatalogue<CreditRate>(json{{"a", {{"service_type", "sms"}}}, {"b", 1}}, "Credit rate", "Billing")
          .size(),
      1U);
  EXPECT_TRUE(readCatalogue<Bundle>("none", "Plan", "Billing").empty());
  const std::vector<CataloguePlan> plans = readCatalogue<CataloguePlan>(
      json::array({{{"plan_id", "free"}, {"monthly_price", 0}},
                   {{"plan_id", "phone_rental"}, {"monthly_price", 4.99}, {"phone_limit", 1}}}),
      "Plan", "Billing");
  ASSERT_EQ(plans.size(), 2U);
  EXPECT_TRUE(plans[0].isFree());
  // Unlike a bundle's device limit, a missing phone limit has no default and stays empty.
  EXPECT_EQ(plans[0].phoneLimit, std::nullopt);
  EXPECT_EQ(plans[1].phoneLimit, 1);
}

TEST(ServiceAvailability, reportsReadEntryByEntry) {
  // Availability is assumed unless the service says otherwise: job_call is not in the report, so
  // it is available but not reported. One usable entry is enough for the report not to be unknown.
  const ServiceAvailability sms = ServiceAvailability::fromJson({{"sms", false}});
  EXPECT_FALSE(sms.isAvailable("sms"));
  EXPECT_TRUE(sms.isAvailable("job_call"));
  EXPECT_FALSE(sms.isReported("job_call"));
  EXPECT_FALSE(sms.isUnknown());

  struct Case {
    json report;
    bool smsAvailable;
    bool smsReported;
  };
  // Only real booleans count, either directly or under "available". The text "false" and the
  // number 0 are ignored, leaving sms unreported and therefore available, which is stricter than
  // the "yes" accepted elsewhere. A list in place of an object reports nothing.
  const std::vector<Case> cases{
      {{{"sms", {{"available", false}, {"reason", "no_credits"}}}}, false, true},
      {{{"sms", {{"available", "false"}}}}, true, false},
      {{{"sms", true}}, true, true},
      {{{"sms", 0}}, true, false},
      {json::array({{{"sms", false}}}), true, false},
  };
  for (const Case& c : cases) {
    const ServiceAvailability read = ServiceAvailability::fromJson(c.report);
    EXPECT_EQ(read.isAvailable("sms"), c.smsAvailable) << c.report.dump();
    EXPECT_EQ(read.isReported("sms"), c.smsReported) << c.report.dump();
  }
  // Both entries are unusable, one for its empty name and one for its number, so the report is as
  // unknown as an empty one.
  EXPECT_TRUE(ServiceAvailability::fromJson({{"", false}, {"ai_text", 0}}).isUnknown());
  EXPECT_TRUE(ServiceAvailability::fromWalletJson({{"service_availability", json::array()}}).isUnknown());
  EXPECT_TRUE(ServiceAvailability::fromWalletJson("wallet").isUnknown());
  EXPECT_FALSE(ServiceAvailability::fromWalletJson({{"service_availability", {{"recording", false}}}})
                   .isAvailable("recording"));
}

TEST(ServiceAvailability, aResumeRefreshesAtMostOnceAMinute) {
  std::chrono::steady_clock::time_point now{seconds(1000)};
  // The clock is a callback reading now by reference, so the test moves time without sleeping. now
  // is declared first because it must outlive refresh.
  ServiceAvailabilityResumeRefresh refresh([&] { return now; });
  int refreshes = 0;
  const auto invalidate = [&] { ++refreshes; };
  struct Step {
    seconds after;
    bool refreshed;
  };
  // The minute starts at construction, at 1000 s. Resumes at 1030 s and 1060 s give no and yes, so
  // a refused resume does not restart the wait and exactly 60 s is enough. Then 1119 s is 59 s
  // after the last refresh and is refused, 1120 s passes, a second resume at the same instant is
  // refused, and 1720 s passes.
  const std::vector<Step> steps{{seconds(30), false}, {seconds(30), true}, {seconds(59), false},
                                {seconds(1), true},   {seconds(0), false}, {seconds(600), true}};
  int expected = 0;
  for (const Step& step : steps) {
    now += step.after;
    EXPECT_EQ(refresh.onResumed(invalidate), step.refreshed) << "after " << step.after.count() << " s";
    expected += step.refreshed ? 1 : 0;
    // Checking the running total after each step ties the return value to the callback: invalidate
    // runs once when onResumed returns true and not at all when it returns false.
    EXPECT_EQ(refreshes, expected);
  }
}

}  // namespace
}  // namespace velmora
