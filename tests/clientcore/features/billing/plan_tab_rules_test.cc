// The plan tab's rules as tables: the grid the cards fill, the button of a plan card from the user's plan,
// the credits the hero shows, the best-value credit pack, the number plans the rental sheet lists, the dates
// and in-place texts of the Stripe answers, and the dollar format.

#include "clientcore/features/billing/state/plan_tab_rules.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/billing/state/credit_pack_rules.h"
#include "clientcore/features/billing/state/number_rental_rules.h"
#include "clientcore/features/billing/state/plan_card_rules.h"
#include "clientcore/features/billing/state/plan_change_runner.h"

namespace velmora::billing {
namespace {

using nlohmann::json;

// Every label this document checks is English text, so the tests share this lookup. The result is
// a shared_ptr, which each test keeps in a local for as long as it passes the dereferenced table
// to the rules.
std::shared_ptr<const AppLocalizations> english() {
  return i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
}

// Builds a catalogue entry whose numbers agree with each other: ten months pay for a year, so the
// saving is 2/12, or 16.7%, which rounds to the 17 stored here. A free plan gets 0. The id doubles
// as the display name, so tests about names must overwrite displayName.
Bundle plan(const char* id, double monthly, std::int64_t order) {
  Bundle out;
  out.bundleId = id;
  out.displayName = id;
  out.monthlyPrice = monthly;
  out.yearlyPrice = monthly * 10;
  out.sortOrder = order;
  out.yearlyDiscountPercent = monthly > 0 ? 17 : 0;
  out.monthlyCreditsLimit = 1000;
  out.phoneLimit = 1;
  return out;
}

// The defaults describe a monthly Stripe payer. Fields not set here keep the type's own defaults,
// and tests add a pending plan, a status or limits on top.
ProfileSubscription subscription(const char* planId, const char* platform = "stripe",
                                 const char* period = "monthly") {
  ProfileSubscription out;
  out.planId = planId;
  out.platform = platform;
  out.billingPeriod = period;
  return out;
}

// The expected shapes fit one rule: take as few rows as the width allows, then only as many
// columns as those rows need. Four plans at 995 px need two rows, so they stand 2 by 2 rather than
// 3 and 1, although 800 px already gives five plans three columns.
TEST(PlanGrid, fillsRowsByWhatFits) {
  struct Case {
    int width;
    std::size_t plans;
    int columns;
    int rows;
  };
  // The edges matter most here. Between 995 and 1000 px four plans go from two rows to one. A
  // width of 0 still gives one column, so the two plans stack in two rows, while zero plans give a
  // 0 by 0 grid whatever the width.
  const Case cases[] = {
      {251, 4, 1, 4}, {492, 4, 2, 2}, {500, 4, 2, 2}, {1000, 4, 4, 1}, {995, 4, 2, 2},  {800, 5, 3, 2},
      {800, 7, 3, 3}, {492, 3, 2, 2}, {240, 1, 1, 1}, {0, 2, 1, 2},    {2000, 9, 3, 3}, {800, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const PlanGridShape shape = bundleGridRows(c.plans, plansPerRow(c.width));
    EXPECT_EQ(shape.columns, c.columns) << c.width << " px, " << c.plans << " plans";
    EXPECT_EQ(shape.rows, c.rows) << c.width << " px, " << c.plans << " plans";
  }
  // The table sees only the final shape, where the number of plans can lower the column count.
  // These two lines pin the width rule by itself.
  EXPECT_EQ(plansPerRow(251), 1);
  EXPECT_EQ(plansPerRow(492), 2);
}

TEST(PlanCard, plainButtonFollowsTheCurrentPlan) {
  const auto texts = english();
  const Bundle free = plan("free", 0, 1);
  const Bundle pro = plan("pro", 19.99, 2);
  const Bundle business = plan("business", 49.99, 3);
  const ProfileSubscription stripePro = subscription("pro");
  const ProfileSubscription yearlyPro = subscription("pro", "stripe", "yearly");
  // The pending id is capitalised on purpose: it has to match the bundle id "business" without
  // regard to case, or the card would offer an upgrade that is already scheduled.
  ProfileSubscription scheduled = subscription("pro");
  scheduled.pendingPlanId = "Business";
  // The plan and current pointers refer to locals of this test, so those must be declared before
  // the table and outlive it. A null current means there is no bundle subscription, and
  // currentOrder is then the one thing that places the user among the plans.
  struct Case {
    const char* name;
    const Bundle* plan;
    const ProfileSubscription* current;
    std::int64_t currentOrder;
    bool yearly;
    bool intro;
    PlanCardAction action;
    std::string label;
    bool enabled;
    bool filled;
  };
  // Sort order decides the direction: business (3) against 2 is an upgrade, pro (2) against 3 is a
  // downgrade. Other states come first. A scheduled plan shows its schedule even though its order
  // is higher, and the user's own plan offers a cadence switch when the view differs from the
  // billing period. Free offers a Stripe payer cancellation, but the yearly view disables that
  // button.
  const Case cases[] = {
      {"free user on free", &free, nullptr, 1, false, false, PlanCardAction::current, "Current plan", false,
       false},
      {"free user sees a paid plan", &pro, nullptr, 1, false, false, PlanCardAction::buy, "Upgrade", true,
       true},
      {"intro price subscribes", &pro, nullptr, 1, false, true, PlanCardAction::buy, "Subscribe", true, true},
      {"pro sees business", &business, &stripePro, 2, false, false, PlanCardAction::upgrade, "Upgrade", true,
       true},
      {"pro on pro", &pro, &stripePro, 2, false, false, PlanCardAction::current, "Current plan", false,
       false},
      {"pro in the yearly view", &pro, &stripePro, 2, true, false, PlanCardAction::switchCadence,
       "Switch to Yearly", true, true},
      {"yearly pro in the monthly view", &pro, &yearlyPro, 2, false, false, PlanCardAction::switchCadence,
       "Switch to Monthly", true, true},
      {"free offered to a stripe payer", &free, &stripePro, 2, false, false, PlanCardAction::cancel,
       "Cancel subscription", true, false},
      {"free in the yearly view", &free, &stripePro, 2, true, false, PlanCardAction::cancel,
       "Cancel subscription", false, false},
      {"business sees pro", &pro, nullptr, 3, false, false, PlanCardAction::downgrade, "Downgrade", true,
       false},
      {"scheduled business", &business, &scheduled, 2, false, false, PlanCardAction::scheduled,
       "Scheduled change", false, false},
  };
  for (const Case& c : cases) {
    // Without a subscription the free plan counts as the current one. That is why "free user on
    // free" expects a disabled "Current plan" button while "business sees pro", also without a
    // subscription, is not current.
    const bool isCurrent = c.current ? c.current->planId == c.plan->bundleId : c.plan->bundleId == "free";
    const PlanCardModel card =
        planCardModel({.plan = c.plan,
                       .isCurrent = isCurrent,
                       .currentCadence = c.current ? c.current->billingPeriod : "monthly",
                       .currentSortOrder = c.currentOrder,
                       .showYearly = c.yearly,
                       .hasIntroPrice = c.intro,
                       .bundleSubscription = c.current,
                       .priceText = "$19.99"},
                      *texts);
    EXPECT_EQ(card.action, c.action) << c.name;
    EXPECT_EQ(card.label, c.label) << c.name;
    EXPECT_EQ(card.tapEnabled, c.enabled) << c.name;
    EXPECT_EQ(card.filled, c.filled) << c.name;
    // No decision is passed in this table, so the card must report that its button came from the
    // plain comparison of plans.
    EXPECT_FALSE(card.decided) << c.name;
    // The id carries the cadence of the view, not that of the subscription: a yearly pro user in
    // the monthly view gets the monthly button id. Building it from the expected action also
    // catches an id that disagrees with the button's behaviour.
    EXPECT_EQ(card.buttonId,
              billing_ids::planButton(c.plan->bundleId, c.yearly ? "yearly" : "monthly", c.action))
        << c.name;
  }
}

// When a decision is present it overrides the comparison by sort order. Business (3) is above the
// current order 2 in all these cases, yet the card can say "Switch at renewal" or offer nothing to
// tap.
TEST(PlanCard, decidedTileTakesItsKindLabelAndNote) {
  const auto texts = english();
  const Bundle business = plan("business", 49.99, 3);
  struct Case {
    PlanTileDecision decision;
    std::string label;
    bool enabled;
    bool filled;
    bool textOnly;
  };
  // The two managed kinds are text in place of a button, whereas "Not available" stays a disabled
  // button. The store changes the wording, as with Google Play. Just the last case has a reason,
  // so it alone expects a note.
  const Case cases[] = {
      {{.kind = PlanTileKind::upgradeNow}, "Upgrade now", true, true, false},
      {{.kind = PlanTileKind::switchAtRenewal}, "Switch at renewal", true, false, false},
      {{.kind = PlanTileKind::managedOnWeb}, "Managed on the web", false, false, true},
      {{.kind = PlanTileKind::managedInStore, .store = BillingProvider::google},
       "Managed in Google Play",
       false,
       false,
       true},
      {{.kind = PlanTileKind::unavailable, .reason = "wallet_locked"}, "Not available", false, false, false},
  };
  for (const Case& c : cases) {
    const PlanCardModel card =
        planCardModel({.plan = &business, .currentSortOrder = 2, .decision = c.decision}, *texts);
    EXPECT_TRUE(card.decided);
    EXPECT_EQ(card.label, c.label);
    EXPECT_EQ(card.tapEnabled, c.enabled) << c.label;
    EXPECT_EQ(card.filled, c.filled) << c.label;
    EXPECT_EQ(card.textOnly, c.textOnly) << c.label;
    // The note and its id must appear together and only with a reason; a note without an id, or an
    // id without a note, fails one of these two checks.
    EXPECT_EQ(card.note.has_value(), c.decision.reason.has_value()) << c.label;
    EXPECT_EQ(card.noteId.has_value(), c.decision.reason.has_value()) << c.label;
  }
}

TEST(PlanCard, namesFeaturesAndSavings) {
  const auto texts = english();
  // This id is not one with a translated name, so the display name is used after trimming. Once
  // that is blank, the generic "Subscription" stands in. For PRO_MAX the translated name wins over
  // the display name, which here is the raw id.
  Bundle custom = plan("team_2025", 30, 4);
  custom.displayName = "  Team  ";
  EXPECT_EQ(localizedBundleName(*texts, custom), "Team");
  custom.displayName = " ";
  EXPECT_EQ(localizedBundleName(*texts, custom), "Subscription");
  EXPECT_EQ(localizedBundleName(*texts, plan("PRO_MAX", 1, 1)), "Pro Max");
  // Known ids are matched without regard to case. An unknown one comes back unchanged, underscore
  // included, because there is no display name to fall back on.
  EXPECT_EQ(humanPlanLabel(*texts, "Pro_Max"), "Pro Max");
  EXPECT_EQ(humanPlanLabel(*texts, "Team_X"), "Team_X");

  // The name a change is titled with: nothing where only "Subscription" would stand.
  Bundle team = plan("team_2025", 30, 4);
  team.displayName = "  Team  ";
  Bundle unnamed = plan("team_2026", 30, 5);
  unnamed.displayName = " ";
  // An id is resolved from its own text first, after trimming and ignoring case, and
  // phone_rental_3 takes its count from the suffix. Otherwise the entry's display name is used,
  // provided the entry belongs to that id. An absent name stays empty, so the caller can tell it
  // from a real title.
  const struct {
    const char* planId;
    const Bundle* entry;
    std::optional<std::string> name;
  } targets[] = {
      {" PRO_MAX ", nullptr, "Pro Max"},
      {"phone_rental_3", nullptr, texts->profilePhoneRentalPlanTitle(3)},
      {"team_2025", &team, "Team"},
      {"team_2026", &unnamed, std::nullopt},
      {"team_2027", nullptr, std::nullopt},
      {"team_2027", &team, std::nullopt},  // another plan's entry names nothing
      {"", nullptr, std::nullopt},
  };
  for (const auto& target : targets)
    EXPECT_EQ(changeTargetName(*texts, target.planId, target.entry), target.name) << target.planId;

  Bundle rich = plan("pro", 19.99, 2);
  // The AI and recording limits are counted in seconds despite their names. 90 gives "2 AI
  // minutes", while 29 is under half a minute, rounds to 0 and so leaves no recording row in the
  // list below.
  rich.aiMinutesLimit = 90;  // 1.5 minutes: rounds away from zero
  rich.recordingMinutesLimit = 29;
  rich.yearlyMonthlyCreditsLimit = 1200;
  rich.didLineLimit = 2;
  rich.deviceLimit = 3;
  std::vector<std::string> monthly;
  for (const PlanFeature& row : planFeatures(*texts, rich, false, false, "en")) monthly.push_back(row.text);
  // Comparing the whole list pins the order of the rows as well as their text. The 1,000 credits
  // and the one phone number come from the defaults in plan().
  EXPECT_EQ(monthly, (std::vector<std::string>{"2 AI minutes", "1,000 credits a month", "1 phone number",
                                               "2 Velmora numbers included", "3 devices"}));
  // With both flags on, the credits row keeps its place at index 1 but takes the yearly allowance
  // of 1,200, and an "AI chat" row closes the list.
  const std::vector<PlanFeature> yearly = planFeatures(*texts, rich, true, true, "en");
  EXPECT_EQ(yearly.at(1).text, "1,200 credits a month");
  EXPECT_EQ(yearly.back().text, "AI chat");

  // The largest saving among the plans is shown, so the free plan's 0 does not hide pro's 17. With
  // nothing but a free plan the result is 0, not an error.
  EXPECT_EQ(largestYearlySaving({plan("free", 0, 1), plan("pro", 19.99, 2)}), 17);
  EXPECT_EQ(largestYearlySaving({plan("free", 0, 1)}), 0);
}

TEST(CreditsHero, figuresFromTheWalletOrThePlan) {
  const auto texts = english();
  struct Case {
    const char* name;
    std::optional<std::int64_t> wallet;
    std::int64_t limit;
    std::int64_t used;
    std::int64_t purchased;
    bool hasPlan;
    std::int64_t total;
    std::optional<std::string> line;
  };
  // The plan's remainder is clamped at zero: 1000 - 1200 counts as 0. With a top-up, 1000 - 700
  // leaves 300, and 50 purchased credits make 350. A wallet replaces this sum altogether, so 42
  // stands despite the 1000 and 500 beside it, and no breakdown line is given.
  const Case cases[] = {
      {"overused", std::nullopt, 1000, 1200, 0, true, 0, "0 of 1,000 monthly credits left"},
      {"with top-up", std::nullopt, 1000, 700, 50, true, 350, "300 monthly · 50 purchased"},
      {"wallet", 42, 1000, 0, 500, true, 42, std::nullopt},
      {"no plan", std::nullopt, 0, 0, 0, false, 0, "0 of 0 monthly credits left"},
  };
  for (const Case& c : cases) {
    // An empty object yields data without a wallet, which sends the figures down the plan path.
    // The purchased balance is set afterwards on the parsed data, so it is present in the wallet
    // case too and must be ignored there.
    SubscriptionsData data = SubscriptionsData::fromJson(
        c.wallet ? json{{"billing_wallet",
                         {{"available_credits", *c.wallet}, {"reserved_credits", 0}, {"revision", 1}}}}
                 : json::object());
    data.topupCreditsBalance = c.purchased;
    ProfileSubscription bundle = subscription("pro");
    bundle.monthlyCreditsLimit = c.limit;
    bundle.monthlyCreditsUsed = c.used;
    const CreditsHeroFigures figures = creditsHeroFigures(data, c.hasPlan ? &bundle : nullptr);
    EXPECT_EQ(figures.total, c.total) << c.name;
    EXPECT_EQ(creditsHeroBreakdown(figures, *texts, "en"), c.line) << c.name;
  }
}

TEST(CreditPacks, bestValueAndRows) {
  const auto texts = english();
  const auto pack = [](const char* id, double price, std::int64_t credits) {
    return CreditPack{.packId = id, .price = price, .creditAmount = credits};
  };
  // A badge needs something to compare with, so a single pack gets none, and neither do packs that
  // all cost nothing.
  EXPECT_EQ(bestValuePack({pack("a", 5, 500)}), std::nullopt);
  EXPECT_EQ(bestValuePack({pack("a", 0, 500), pack("b", 0, 900)}), std::nullopt);
  // Both packs give 100 credits per dollar, and the first one wins a tie. In the next check 2000 /
  // 18 is about 111 and beats 100, while the 9000 free credits are left out because a zero price
  // has no ratio.
  EXPECT_EQ(bestValuePack({pack("a", 5, 500), pack("b", 10, 1000)}), std::optional<std::size_t>(0));
  EXPECT_EQ(bestValuePack({pack("a", 5, 500), pack("b", 18, 2000), pack("c", 0, 9000)}),
            std::optional<std::size_t>(1));

  const CreditPackRow row = creditPackRow(pack("credits_2000", 18, 2000), true, *texts, "en");
  EXPECT_EQ(row.credits, "2,000 credits");
  EXPECT_EQ(row.perDollar, std::optional<std::string>("111 credits per $1"));
  EXPECT_EQ(row.buttonLabel, "$18.00");
  EXPECT_EQ(row.buttonId, "billing.credit_pack.credits_2000.buy");
  // A pack priced at 0 has no credits-per-dollar text, since that would divide by zero, but its
  // button still shows a price.
  const CreditPackRow gift = creditPackRow(pack("gift", 0, 100), false, *texts, "en");
  EXPECT_EQ(gift.perDollar, std::nullopt);
  EXPECT_EQ(gift.buttonLabel, "$0.00");
  EXPECT_EQ(formatUsd(1234.5, "de"), "1.234,50\u00a0$");
  EXPECT_EQ(formatUsd(1, "zz_unknown", true), "$1");
}

TEST(CatalogPlanRecord, readsEachMemberLeniently) {
  struct Case {
    const char* name;
    json element;
    std::optional<CatalogPlan> plan;
  };
  // A member that is absent, null or of the wrong type leaves its default and does not reject the
  // record; the text "4.99" is not parsed as a number. Ids are lowercased, a limit of 2.7 is cut
  // to 2, and 1e30 saturates at the largest int64, since casting it directly would be undefined
  // behaviour. Only an element that is not an object gives no plan.
  const std::vector<Case> cases{
      {"every member",
       {{"plan_id", "Phone_Rental_3"}, {"monthly_price", 12.99}, {"phone_limit", 3}},
       CatalogPlan{.planId = "phone_rental_3", .monthlyPrice = 12.99, .phoneLimit = 3}},
      {"members absent", json::object(), CatalogPlan{}},
      {"members null",
       {{"plan_id", nullptr}, {"monthly_price", nullptr}, {"phone_limit", nullptr}},
       CatalogPlan{}},
      {"members of another type",
       {{"plan_id", 7}, {"monthly_price", "4.99"}, {"phone_limit", "3"}},
       CatalogPlan{}},
      {"a whole price and a limit with a fraction",
       {{"plan_id", "phone_rental"}, {"monthly_price", 5}, {"phone_limit", 2.7}},
       CatalogPlan{.planId = "phone_rental", .monthlyPrice = 5, .phoneLimit = 2}},
      {"a limit past the type",
       {{"phone_limit", 1e30}},
       CatalogPlan{.phoneLimit = std::numeric_limits<std::int64_t>::max()}},
      {"no object", json::array({"phone_rental"}), std::nullopt},
      {"a text", "phone_rental", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CatalogPlan::fromJson(c.element), c.plan) << c.name;
  EXPECT_EQ(CatalogPlan::listFromJson(json::array({{{"plan_id", "a"}}, 3, {{"plan_id", "b"}}})).size(), 2u)
      << "the elements that are no objects are left out";
  // A lone object is not treated as a list of one; anything but an array here would hide a wrongly
  // shaped answer.
  EXPECT_TRUE(CatalogPlan::listFromJson(json::object({{"plan_id", "a"}})).empty());
}

TEST(NumberRental, listsNumberPlansByCountThenPrice) {
  const auto texts = english();
  // The count comes from phone_limit or, without it, from the id: phone_rental is 1 and
  // phone_rental_2 is 2. The list also holds entries that must drop out: pro is no number plan,
  // phone_rental_x has no numeric suffix, and the text is already removed by listFromJson. The
  // repeated phone_rental_2 without a price is kept.
  const std::vector<CatalogPlan> plans = CatalogPlan::listFromJson(json::array({
      {{"plan_id", "phone_rental"}, {"monthly_price", 4.99}},
      {{"plan_id", "Phone_Rental_3"}, {"monthly_price", 12.99}, {"phone_limit", 3}},
      {{"plan_id", "pro"}, {"monthly_price", 19.99}},
      {{"plan_id", "phone_rental_2"}, {"monthly_price", 9.99}},
      {{"plan_id", "phone_rental_2"}},
      {{"plan_id", "phone_rental_x"}, {"monthly_price", 1}},
      "not an object",
  }));
  std::vector<std::string> order;
  for (const RentalPlanEntry& entry : rentalPlanEntries(plans)) order.push_back(entry.planId);
  EXPECT_EQ(order,
            (std::vector<std::string>{"phone_rental", "phone_rental_2", "phone_rental_2", "phone_rental_3"}));
  // The second argument is a count the user must exceed: with 2, the plans for one and two numbers
  // go and the three-number plan remains.
  EXPECT_EQ(rentalPlanEntries(plans, 2).size(), 1u);

  const std::vector<RentalPlanEntry> entries = rentalPlanEntries(plans);
  // The current plan is recognised without regard to case and cannot be chosen again, even though
  // the flag after it allows a choice.
  const RentalRow current = rentalRow(entries.front(), "PHONE_RENTAL", true, *texts, "en");
  EXPECT_EQ(current.title, "1 Velmora number");
  EXPECT_EQ(current.priceLine, "$4.99 a month");
  EXPECT_EQ(current.buttonLabel, "Current plan");
  EXPECT_FALSE(current.enabled);
  const RentalRow offered = rentalRow(entries.back(), "phone_rental", true, *texts, "en");
  EXPECT_EQ(offered.title, "3 Velmora numbers");
  EXPECT_EQ(offered.buttonLabel, "Choose plan");
  EXPECT_TRUE(offered.enabled);
  const RentalRow refused = rentalRow(entries.back(), "", false, *texts, "en");
  EXPECT_EQ(refused.buttonLabel, "Not available");
  EXPECT_FALSE(refused.enabled);

  // The starting price ignores entries that would make it misleadingly low: phone_rental_x at 1 is
  // no number plan, and a missing or zero price does not count, so the second list gives 3 and not
  // 0.
  EXPECT_EQ(phoneRentalFromPrice(plans), std::optional<double>(4.99));
  EXPECT_EQ(phoneRentalFromPrice(CatalogPlan::listFromJson(
                json::array({{{"plan_id", "PHONE_RENTAL"}, {"monthly_price", 3}},
                             {{"plan_id", "phone_rental"}, {"monthly_price", 0}}}))),
            std::optional<double>(3));
}

TEST(PlanTabTexts, checkoutAnswersAndDates) {
  const auto texts = english();
  struct Case {
    json answer;
    std::optional<std::string> link;
    std::string text;
  };
  // When both links are present checkout_url wins over url. A known status such as "scheduled" or
  // "resumed" has its own text; a redirect, an unknown status or an answer that is no object falls
  // back to the text the caller passes in.
  const Case cases[] = {
      {{{"checkout_url", "https://checkout.stripe.com/c/1"}, {"status", "redirect"}, {"url", "https://x"}},
       "https://checkout.stripe.com/c/1",
       "Plan updated"},
      {{{"status", "redirect"}, {"url", "https://billing.stripe.com/p/1"}},
       "https://billing.stripe.com/p/1",
       "Plan updated"},
      {{{"status", "redirect"}}, std::nullopt, "Plan updated"},
      {{{"status", "scheduled"}}, std::nullopt, "Change scheduled for the end of your billing period."},
      {{{"status", "resumed"}}, std::nullopt, "Subscription resumed"},
      {{{"status", "something_new"}}, std::nullopt, "Plan updated"},
      {json::array(), std::nullopt, "Plan updated"},
  };
  for (const Case& c : cases) {
    const CheckoutAnswer read = readCheckoutAnswer(c.answer);
    EXPECT_EQ(read.link, c.link) << c.answer.dump();
    EXPECT_EQ(planChangeOutcomeText(*texts, read.status, "Plan updated"), c.text) << c.answer.dump();
  }

  const std::optional<std::string> day = formatExpiresDate(std::string("2027-03-05"), "en");
  // This must stop the test on failure, because the lines below dereference the optional.
  ASSERT_TRUE(day.has_value());
  EXPECT_NE(day->find("2027"), std::string::npos) << *day;
  // The year 2027 holds no 5, so finding one shows that the day survived and was not shifted to
  // the 4th by a time zone conversion.
  EXPECT_NE(day->find('5'), std::string::npos) << *day;
  // Besides empty and unreadable text, dates in 1999 are refused with or without a time, so a
  // placeholder from long ago is not shown as an expiry.
  for (const char* bad : {"", "soon", "1999-12-31", "1999-12-31T10:00:00Z"})
    EXPECT_EQ(formatExpiresDate(std::string(bad), "en"), std::nullopt) << bad;
  EXPECT_EQ(formatExpiresDate(std::nullopt, "en"), std::nullopt);

  ProfileSubscription pending = subscription("pro");
  pending.pendingPlanId = "PRO_MAX";
  // A 1990 date is refused by the date rule, so the banner names the end of the billing period
  // instead of a day.
  pending.pendingEffectiveDate = "1990-01-01";
  const StripeBanner scheduled = stripeBanner(&pending, true, *texts, "en");
  EXPECT_EQ(scheduled.kind, StripeBannerKind::scheduledChange);
  EXPECT_EQ(scheduled.body, "Switching to Pro Max at the end of your billing period.");
  EXPECT_TRUE(stripeBannerShowsPendingChange(pending, true));
  // The same subscription is reused, so this must come after the checks above. Once pendingChange
  // is set, the banner for the pending plan id gives way.
  pending.pendingChange = PendingChange{};
  EXPECT_EQ(stripeBanner(&pending, true, *texts, "en").kind, StripeBannerKind::none);
  ProfileSubscription cancelled = subscription("pro");
  cancelled.status = "canceled";
  EXPECT_EQ(stripeBanner(&cancelled, true, *texts, "en").body,
            "Your plan is cancelled. You’ll keep access until the end of your billing period.");
  ProfileSubscription store = subscription("pro", "apple");
  store.manageable = false;
  EXPECT_EQ(stripeBanner(&store, true, *texts, "en").kind, StripeBannerKind::managedElsewhere);
  // Overlapping plans likewise silence the managed-elsewhere banner that the same subscription
  // showed one step earlier.
  store.overlappingPlans = {OverlappingPlan{}, OverlappingPlan{}};
  EXPECT_EQ(stripeBanner(&store, true, *texts, "en").kind, StripeBannerKind::none);

  // A price needs both a cadence and a source. With neither entry nor list there is none, and the
  // last check shows that an entry without a cadence gives none either. The list is searched
  // ignoring case, and the yearly price is 19.99 * 10.
  EXPECT_EQ(catalogPrice("pro", BillingCadence::yearly, nullptr, nullptr, "en"), std::nullopt);
  const std::vector<CatalogPlan> list =
      CatalogPlan::listFromJson(json::array({{{"plan_id", "phone_rental_3"}, {"monthly_price", 12.99}}}));
  EXPECT_EQ(catalogPrice("PHONE_RENTAL_3", BillingCadence::monthly, nullptr, &list, "en"),
            std::optional<std::string>("$12.99"));
  const Bundle pro = plan("pro", 19.99, 2);
  EXPECT_EQ(catalogPrice("pro", BillingCadence::yearly, &pro, nullptr, "en"),
            std::optional<std::string>("$199.90"));
  EXPECT_EQ(catalogPrice("pro", std::nullopt, &pro, nullptr, "en"), std::nullopt);
}

TEST(ChangeOptionsState, failsOnlyWithNothingToShowAndNothingComing) {
  const ChangeOptions loaded =
      ChangeOptions::fromJson({{"group", "bundle"}, {"options", json::array({{{"action", "upgrade_now"}}})}},
                              PlanChangePlatform::web);
  const std::exception_ptr down = std::make_exception_ptr(std::runtime_error("down"));
  // Carries the loaded options along inside an error, the state after a refresh fails. It differs
  // from the bare error below, which has nothing left to show.
  const auto errorAfter = engine::AsyncValue<ChangeOptions>::error(down).withPrevious(
      engine::AsyncValue<ChangeOptions>::data(loaded));
  const struct {
    const char* name;
    std::optional<engine::AsyncValue<ChangeOptions>> value;
    bool options, failed, pending;
  } cases[] = {
      {"not followed", std::nullopt, false, false, false},
      {"loading", engine::AsyncValue<ChangeOptions>::loading(), false, false, true},
      {"loaded", engine::AsyncValue<ChangeOptions>::data(loaded), true, false, false},
      {"reloading", engine::AsyncValue<ChangeOptions>::data(loaded).reloading(), true, false, false},
      {"failed", engine::AsyncValue<ChangeOptions>::error(down), false, true, false},
      {"failed, loading again", engine::AsyncValue<ChangeOptions>::error(down).reloading(), false, false,
       true},
      {"failed after data", errorAfter, true, false, false},
  };
  for (const auto& c : cases) {
    const ChangeOptionsState state =
        changeOptionsState(c.value ? &*c.value : nullptr, PlanChangePlatform::web);
    EXPECT_EQ(state.options.has_value(), c.options) << c.name;
    EXPECT_EQ(state.failed, c.failed) << c.name;
    EXPECT_EQ(state.pending, c.pending) << c.name;
  }
}

TEST(PlanCardModel, anIntroductoryPriceHeadsTheCardInItsCadence) {
  const std::shared_ptr<const AppLocalizations> t = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  // Amounts are in cents, the regular price before the introductory one: 2900 - 2552 = 348, which
  // is 12% of 2900. The yearly case saves 870 of 29000, or 3%. The cadence picks both the price
  // suffix and the stated length, 3 months or 1 year.
  EXPECT_EQ(introHeaderOf(StripeIntroPrice{"pro", BillingCadence::monthly, 2900, 2552}, *t, "en"),
            (PlanCardModel::IntroHeader{"12% off for 3 months", "$25.52/mo", "Then $29.00/mo"}));
  EXPECT_EQ(introHeaderOf(StripeIntroPrice{"pro", BillingCadence::yearly, 29000, 28130}, *t, "en"),
            (PlanCardModel::IntroHeader{"3% off for 1 year", "$281.30/yr", "Then $290.00/yr"}));
}

}  // namespace
}  // namespace velmora::billing
