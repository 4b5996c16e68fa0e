// The Stripe offers: the readers as tables of the campaign's rules, the offer endpoints and the checked
// checkout against the fake service, and the providers' choices (no first offer for a paying user, the
// reload at the end of the store term).

#include "clientcore/core/api/stripe_switch_offer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/stripe_switch_providers.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {
namespace {

using billing::StripeIntroPrice;
using billing::StripeSwitchApi;
using billing::StripeSwitchOffer;
using billing::StripeSwitchStage;
using json = nlohmann::json;

// The parameters are JSON so that a row can pass the wrong type: nullptr gives a null member,
// "2900" a text.
json price(json plan, json cadence, json list, json offer, json currency = "usd") {
  return {{"target_plan_id", plan},
          {"target_cadence", cadence},
          {"list_amount_minor", list},
          {"offer_amount_minor", offer},
          {"currency", currency}};
}

// A complete offer that can be read; the tests change or remove one member of it at a time.
// reserved is JSON so that a text can be sent for it.
json switchOffer(const std::string& state, json reserved = false) {
  json offer = price("pro", "monthly", 2900, 2552);
  offer["eligible"] = true;
  offer["source_provider"] = "apple";
  offer["state"] = state;
  offer["paid_through"] = "2027-01-20T10:00:00Z";
  offer["reserved"] = reserved;
  return offer;
}

TEST(StripeIntroPrice, KeepsOnlyTheCampaignsDiscount) {
  // The offer has to be the list price less 12 percent for monthly or 3 percent for yearly: 2900
  // less 348 is 2552, and 29000 less 870 is 28130. One cent counts, as 9699 instead of 9700 is
  // refused, and 900 of 1000 fails because the monthly offer would be 880.
  const struct {
    const char* name;
    json value;
    bool read;
  } cases[] = {
      {"monthly 12 %", price("pro", "monthly", 2900, 2552), true},
      {"yearly 3 %", price("pro", "yearly", 29000, 28130), true},
      {"yearly, half a cent up", price("pro", "yearly", 10000, 9700), true},
      {"yearly a cent off", price("pro", "yearly", 10000, 9699), false},
      {"monthly 10 %", price("pro", "monthly", 1000, 900), false},
      {"upper-case currency", price("pro", "monthly", 2900, 2552, "USD"), false},
      {"no currency", price("pro", "monthly", 2900, 2552, nullptr), false},
      {"the free plan", price("free", "monthly", 2900, 2552), false},
      {"an unknown cadence", price("pro", "weekly", 2900, 2552), false},
      {"an offer above the list", price("pro", "monthly", 2552, 2900), false},
      {"no list amount", price("pro", "monthly", nullptr, 2552), false},
      {"not an object", json::array({1, 2}), false},
  };
  for (const auto& c : cases) EXPECT_EQ(StripeIntroPrice::parse(c.value).has_value(), c.read) << c.name;
  // A whole amount written as text or as a floating-point number is read as the same integer.
  EXPECT_EQ(StripeIntroPrice::parse(price("pro", "monthly", "2900", 2552.0)),
            (StripeIntroPrice{"pro", BillingCadence::monthly, 2900, 2552}))
      << "the billing readers' integers";
}

TEST(StripeSwitchOffer, ReadsOnlyEligibleStoreOffersInAKnownStage) {
  const std::optional<StripeSwitchOffer> read =
      StripeSwitchOffer::parse(switchOffer("waiting_for_expiry", true));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->sourceProvider, BillingProvider::apple);
  EXPECT_EQ(read->stage, StripeSwitchStage::waitingForExpiry);
  EXPECT_EQ(read->price(), (StripeIntroPrice{"pro", BillingCadence::monthly, 2900, 2552}));
  EXPECT_EQ(read->paidThrough, *utils::parseUtcInstant("2027-01-20T10:00:00Z"));
  EXPECT_TRUE(read->reserved);

  // Each refused offer below breaks one condition: eligible has to be the boolean, the source a
  // store and not Stripe, and paid_through has to be present. Stage names are matched with their
  // case, so Ready is refused like the unknown expired.
  json text = switchOffer("ready");
  text["eligible"] = "true";
  json stripe = switchOffer("ready");
  stripe["source_provider"] = "stripe";
  json noDate = switchOffer("ready");
  noDate.erase("paid_through");
  for (const json& refused : {text, stripe, noDate, switchOffer("Ready"), switchOffer("expired")})
    EXPECT_FALSE(StripeSwitchOffer::parse(refused)) << refused.dump();
  // A text in eligible refuses the whole offer, but a text in reserved only leaves it unreserved.
  EXPECT_FALSE(StripeSwitchOffer::parse(switchOffer("ready", "true"))->reserved)
      << "only the boolean reserves";
}

TEST(StripeFirstPrices, OnePlanAndCadenceTwiceEmptiesTheList) {
  const json monthly = price("pro", "monthly", 2900, 2552);
  const json yearly = price("pro", "yearly", 29000, 28130);
  const auto read = [](json offers, json eligible = true) {
    return billing::stripeFirstPricesOf({{"eligible", eligible}, {"offers", std::move(offers)}});
  };
  // The second pro monthly price is not 12 percent off, so it is skipped before duplicates count;
  // taken as a duplicate it would empty the list.
  EXPECT_EQ(read({monthly, price("pro", "monthly", 1000, 900), yearly}).size(), 2u) << "unreadable skipped";
  // A repeated plan and cadence drops the yearly price too, even though the two monthly ones are
  // equal.
  EXPECT_TRUE(read({monthly, yearly, monthly}).empty());
  EXPECT_TRUE(read({monthly}, "true").empty());
  EXPECT_TRUE(read("none").empty());
  EXPECT_EQ(read({yearly, monthly}).front().targetCadence, BillingCadence::yearly) << "in their order";
}

TEST(StripeOfferReload, WaitsForTheTermInStepsOfTheLongestTimer) {
  const utils::UtcInstant now = *utils::parseUtcInstant("2027-01-01T00:00:00Z");
  using std::chrono::milliseconds;
  // 40 days are 3,456,000,000 ms, more than the greatest signed 32-bit number, so the delay is cut
  // to 2,147,483,647 ms, a little under 25 days. The rest of the term needs another delay, worked
  // out when this one has passed.
  EXPECT_EQ(billing::stripeOfferReloadDelay(now + std::chrono::hours(24 * 40), now),
            milliseconds(2'147'483'647));
  EXPECT_EQ(billing::stripeOfferReloadDelay(now + std::chrono::minutes(5), now), milliseconds(300'000));
  // Rounded up: 300 microseconds cut down to whole milliseconds would give 0, a reload before the
  // term has ended.
  EXPECT_EQ(billing::stripeOfferReloadDelay(now + std::chrono::microseconds(300), now), milliseconds(1));
  // From the end of the term on there is no delay at all, which is not the same as a delay of 0.
  EXPECT_FALSE(billing::stripeOfferReloadDelay(now, now));
  EXPECT_FALSE(billing::stripeOfferReloadDelay(now - std::chrono::hours(1), now));
}

class StripeSwitchApiTest : public ApiClientTest {
 protected:
  // The base class and offers are built before this body runs, so api exists when offers takes it
  // and the sign-in comes last.
  StripeSwitchApiTest() { signIn(); }
  StripeSwitchApi offers{api, billing::StripeLinkSettings{.webAppOrigin = "https://app.velmora.example"}};
};

TEST_F(StripeSwitchApiTest, AsksTheOfferEndpointsForTheWebPlatform) {
  service.onGet("/api/v1/me/subscriptions/stripe-switch-offer", [](const RecordedRequest&, FakeReply& reply) {
    reply.json(switchOffer("turn_off_renewal"));
  });
  service.onPost(
      "/api/v1/me/subscriptions/stripe-switch-offer/reserve",
      [](const RecordedRequest&, FakeReply& reply) { reply.json(switchOffer("turn_off_renewal", true)); });
  service.onPost("/api/v1/me/subscriptions/stripe-switch-offer/impression",
                 [](const RecordedRequest&, FakeReply& reply) {
                   reply.json({{"claimed", true}});
                 });
  service.onPost("/api/v1/me/subscriptions/stripe-first-offer/impression",
                 [](const RecordedRequest&, FakeReply& reply) {
                   reply.json({{"claimed", "true"}});
                 });
  EXPECT_EQ(runUntilDone(offers.offer(PlanChangePlatform::web))->stage, StripeSwitchStage::turnOffRenewal);
  EXPECT_TRUE(runUntilDone(offers.reserve(PlanChangePlatform::web))->reserved);
  EXPECT_TRUE(runUntilDone(offers.claimImpression(PlanChangePlatform::web)));
  // The second argument turns to the first-offer impression, whose answer here is the text "true";
  // the switch endpoint would have given true.
  EXPECT_FALSE(runUntilDone(offers.claimImpression(PlanChangePlatform::web, true)))
      << "only the boolean claims";
  for (const RecordedRequest& request : service.requests()) {
    EXPECT_EQ(request.rawQuery, "platform=web") << request.path;
    if (request.method == "POST") {
      EXPECT_TRUE(request.body.empty()) << request.path;
    }
  }
}

TEST_F(StripeSwitchApiTest, ChecksOutOnlyAReadyOfferAtThePriceShown) {
  json answer = {{"currency", "usd"},
                 {"amount_subtotal", 2900},
                 {"discount_minor", 348},
                 {"amount_total", 2552},
                 {"checkout_url", "https://checkout.stripe.com/c/pay/cs_switch"}};
  // The handler reads answer by reference, so the edits below change the next reply without
  // registering it again.
  service.onPost("/api/v1/me/purchases/stripe/checkout",
                 [&answer](const RecordedRequest&, FakeReply& reply) { reply.json(answer); });
  const StripeSwitchOffer pending = *StripeSwitchOffer::parse(switchOffer("verifying_expiry", true));
  // Checking out an offer that is not ready is a mistake of the caller and ends in logic_error
  // before a request goes out, whereas a wrong answer from the service ends in FormatError.
  EXPECT_THROW(runUntilDone(offers.checkout(PlanChangePlatform::web, pending)), std::logic_error);
  EXPECT_TRUE(service.requests().empty()) << "nothing asked before the store term ended";

  const StripeSwitchOffer ready = *StripeSwitchOffer::parse(switchOffer("ready", true));
  EXPECT_EQ(runUntilDone(offers.checkout(PlanChangePlatform::web, ready)),
            "https://checkout.stripe.com/c/pay/cs_switch");
  const json body = service.requests().back().json();
  EXPECT_EQ(body["switch_offer"], true);
  EXPECT_EQ(body["product_id"], "pro");
  EXPECT_EQ(body["billing_period"], "monthly");
  // Paying and giving up lead back to the same address, whose route is /profile?tab=1 in encoded
  // form.
  EXPECT_EQ(body["success_url"], body["cancel_url"]);
  EXPECT_NE(body["success_url"].get<std::string>().find("route=%2Fprofile%3Ftab%3D1"), std::string::npos);

  answer["amount_total"] = 2551;
  EXPECT_THROW(runUntilDone(offers.checkout(PlanChangePlatform::web, ready)), FormatError);
  // The total is put right first, so that only the port can cause the next refusal.
  answer["amount_total"] = 2552;
  answer["checkout_url"] = "https://checkout.stripe.com:8443/c/pay/cs_switch";
  EXPECT_THROW(runUntilDone(offers.checkout(PlanChangePlatform::web, ready)), FormatError);

  answer["checkout_url"] = "https://checkout.stripe.com/c/pay/cs_first";
  EXPECT_EQ(runUntilDone(offers.firstCheckout(PlanChangePlatform::web, ready.price())),
            "https://checkout.stripe.com/c/pay/cs_first");
  // The first checkout takes just a price, with no stage to check, and sends the offer amount
  // along in the request.
  EXPECT_EQ(service.requests().back().json()["expected_offer_amount_minor"], 2552);
  EXPECT_EQ(service.requests().back().json()["require_first_offer"], true);
}

TEST_F(StripeSwitchApiTest, APayingUserGetsNoFirstOfferAFreePlanDoes) {
  std::string plan = "pro";
  service.onGet("/api/v1/me/subscriptions", [&plan](const RecordedRequest&, FakeReply& reply) {
    reply.json(
        {{"subscriptions",
          json::array(
              {{{"group", "bundle"}, {"plan_id", plan}, {"status", "active"}, {"platform", "stripe"}}})}});
  });
  service.onGet("/api/v1/me/subscriptions/stripe-first-offer", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"eligible", true}, {"offers", {price("pro", "monthly", 2900, 2552)}}});
  });
  // The offer endpoint says eligible, yet the active pro plan is enough to empty the list.
  EXPECT_TRUE(runUntilDone(wired.container.future(billing::stripeFirstPricesProvider("u-1"))).empty());
  // Case and outer spaces are ignored, so this still counts as the free plan.
  plan = " AI_TALK_FREE ";
  // Both are invalidated so that the new plan is asked for and the prices are worked out from it
  // again, not taken from the first read.
  wired.container.invalidate(subscriptionsProvider);
  wired.container.invalidate(billing::stripeFirstPricesProvider);
  EXPECT_EQ(runUntilDone(wired.container.future(billing::stripeFirstPricesProvider("u-1"))).size(), 1u);
  // Unicode spaces are trimmed as well: U+00A0 and U+3000 surround the id here. Trimming ASCII
  // spaces alone would leave an id that is not the free plan, and the list would be empty.
  plan = "\u00A0ai_talk_free\u3000";
  wired.container.invalidate(subscriptionsProvider);
  wired.container.invalidate(billing::stripeFirstPricesProvider);
  EXPECT_EQ(runUntilDone(wired.container.future(billing::stripeFirstPricesProvider("u-1"))).size(), 1u);
  EXPECT_TRUE(runUntilDone(wired.container.future(billing::stripeFirstPricesProvider(""))).empty())
      << "no user, no offer";
}

}  // namespace
}  // namespace velmora::testing
