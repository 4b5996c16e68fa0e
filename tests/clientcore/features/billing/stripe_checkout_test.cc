// The rules of Stripe's hosted pages: the return address, which links may be opened, the price check of an
// intro-priced checkout, the Stripe-only plans, opening a page through the real launch rule, and the return
// links that bring the browser back into the app.

#include "clientcore/core/api/stripe_checkout.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/config/env.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/features/billing/state/stripe_return.h"
#include "tests/support/platform_fakes/recording_url_launcher.h"
#include "tests/support/run_until_done.h"

namespace velmora::billing {
namespace {

using nlohmann::json;

// Only webAppOrigin is set. The other members keep their defaults, which is why the addresses
// expected below carry scheme=velmora and why a link to a local service is refused under these
// settings.
const StripeLinkSettings kSettings{.webAppOrigin = "https://app.velmora.example"};
const StripeLinkSettings kLocalSettings{.webAppOrigin = "https://app.velmora.example",
                                        .localServiceOrigin = "http://127.0.0.1:8181"};

TEST(StripeReturnUrl, carriesSchemeRouteAndFallbackEncodedAsFormComponents) {
  // The whole text is compared, so the order of the parameters counts too. The route appears
  // twice: alone, where /profile?tab=1 becomes %2Fprofile%3Ftab%3D1, and at the end of the
  // fallback, where the complete web address with its /# is encoded as one value and so stays one
  // parameter.
  EXPECT_EQ(stripeReturnUrl("/profile?tab=1", kSettings),
            "https://app.velmora.example/desktop-return.html?scheme=velmora&route=%2Fprofile%3Ftab%3D1"
            "&fallback=https%3A%2F%2Fapp.velmora.example%2F%23%2Fprofile%3Ftab%3D1");
  EXPECT_EQ(stripeReturnUrl("profile", kSettings), stripeReturnUrl("/profile", kSettings));
  // As a form component a space becomes + and not %20, while ~ . _ and - stay as they are.
  EXPECT_EQ(stripeReturnUrl("/a b~c._-", kSettings),
            "https://app.velmora.example/desktop-return.html?scheme=velmora&route=%2Fa+b~c._-"
            "&fallback=https%3A%2F%2Fapp.velmora.example%2F%23%2Fa+b~c._-");
  // A build that registers another deep-link scheme is brought back by that one.
  StripeLinkSettings dev = kSettings;
  dev.scheme = "velmora-dev";
  EXPECT_NE(stripeReturnUrl("/profile", dev).find("?scheme=velmora-dev&route="), std::string::npos);
  EXPECT_NE(stripeReturnUrl("/profile").find("?scheme=" + Env::desktopDeepLinkScheme() + "&"),
            std::string::npos);
  // Every byte of a character outside ASCII travels percent-encoded.
  EXPECT_NE(stripeReturnUrl("/é", kSettings).find("route=%2F%C3%A9&"), std::string::npos);
}

// One link and what stripeUrlFor must give for it. An opened of nullopt means that the link is
// refused; a link of nullopt is an absent link, kept apart from the empty text.
struct LinkCase {
  const char* name;
  std::optional<std::string> link;
  PlanChangePlatform platform;
  std::optional<std::string> opened;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LinkCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class StripeUrlFor : public ::testing::TestWithParam<LinkCase> {};

// An accepted link comes back trimmed but otherwise as written: the outer spaces go, while :443
// and the capitals of CHECKOUT.Stripe.COM stay. notstripe.com ends in stripe.com, so the host test
// has to include the dot. The ios and android rows use a host that web may open, so the platform
// alone refuses them.
const LinkCase kLinkCases[] = {
    {"invoice", "https://invoice.stripe.com/i/acct_1/inv_2", PlanChangePlatform::web,
     "https://invoice.stripe.com/i/acct_1/inv_2"},
    {"trimmed", "  https://checkout.stripe.com/c/pay/cs_1 ", PlanChangePlatform::macos,
     "https://checkout.stripe.com/c/pay/cs_1"},
    {"port443", "https://billing.stripe.com:443/p/session", PlanChangePlatform::web,
     "https://billing.stripe.com:443/p/session"},
    {"upperCaseHost", "https://CHECKOUT.Stripe.COM/c/1", PlanChangePlatform::web,
     "https://CHECKOUT.Stripe.COM/c/1"},
    {"absent", std::nullopt, PlanChangePlatform::web, std::nullopt},
    {"empty", "", PlanChangePlatform::web, std::nullopt},
    {"plainHttp", "http://checkout.stripe.com/c/1", PlanChangePlatform::web, std::nullopt},
    {"otherPort", "https://checkout.stripe.com:8443/c/1", PlanChangePlatform::web, std::nullopt},
    {"userInfo", "https://user@checkout.stripe.com/c/1", PlanChangePlatform::web, std::nullopt},
    {"lookalikeHost", "https://stripe.com.evil.example/c/1", PlanChangePlatform::web, std::nullopt},
    {"suffixWithoutDot", "https://notstripe.com/c/1", PlanChangePlatform::web, std::nullopt},
    {"notALink", "checkout.stripe.com/c/1", PlanChangePlatform::web, std::nullopt},
    {"onIos", "https://invoice.stripe.com/i/1", PlanChangePlatform::ios, std::nullopt},
    {"onAndroid", "https://invoice.stripe.com/i/1", PlanChangePlatform::android, std::nullopt},
    {"localServiceWithoutSetting", "http://127.0.0.1:8181/dev/checkout/1", PlanChangePlatform::web,
     std::nullopt},
};

TEST_P(StripeUrlFor, opensOnlySecureStripePages) {
  EXPECT_EQ(stripeUrlFor(GetParam().link, GetParam().platform, kSettings), GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(Links, StripeUrlFor, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// This plain TEST can share the name StripeUrlFor with the fixture because the parameterised suite
// is registered as Links/StripeUrlFor.
TEST(StripeUrlFor, takesPagesOfTheLocalTestServiceOnlyOnItsOwnOrigin) {
  EXPECT_EQ(stripeUrlFor("http://127.0.0.1:8181/dev/checkout/1", PlanChangePlatform::web, kLocalSettings),
            "http://127.0.0.1:8181/dev/checkout/1");
  EXPECT_EQ(stripeUrlFor("http://127.0.0.1:8182/dev/checkout/1", PlanChangePlatform::web, kLocalSettings),
            std::nullopt);
  EXPECT_EQ(stripeUrlFor("http://a@127.0.0.1:8181/dev/checkout/1", PlanChangePlatform::web, kLocalSettings),
            std::nullopt);
  // A store platform is refused even on the configured origin.
  EXPECT_EQ(stripeUrlFor("http://127.0.0.1:8181/x", PlanChangePlatform::android, kLocalSettings),
            std::nullopt);
}

// Agrees with the price shown in the test below: 2900 less 1450 leaves 1450. A row then replaces
// or removes a single member, so a refusal can be traced to that member.
json checkoutAnswer() {
  return {{"currency", "usd"},
          {"amount_subtotal", 2900},
          {"discount_minor", 1450},
          {"amount_total", 1450},
          {"checkout_url", "https://checkout.stripe.com/c/pay/cs_test_1"}};
}

struct AnswerCase {
  const char* name;
  const char* member;
  // A null here means that the member is removed from the answer, not that it is sent as null.
  json value;
  // The error's text; empty: the answer passes.
  std::string refusal;
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class IntroCheckout : public ::testing::TestWithParam<AnswerCase> {};

// The total may lie above the offer but not below it: against 1450, 1500 passes and 1449 is
// refused. The discount has to match list less offer, so 1000 fails. An amount may come as text,
// but the currency has to be lower case. invoice.stripe.com, which stripeUrlFor opens, does not
// count as a Checkout host here.
const AnswerCase kAnswerCases[] = {
    {"asOffered", "currency", "usd", ""},
    {"totalAboveOffer", "amount_total", 1500, ""},
    {"totalAsText", "amount_total", "1450", ""},
    {"explicitPort443", "checkout_url", "https://checkout.stripe.com:443/c/pay/cs_1", ""},
    {"upperCaseCurrency", "currency", "USD", "The Checkout price changed"},
    {"otherCurrency", "currency", "eur", "The Checkout price changed"},
    {"otherSubtotal", "amount_subtotal", 3900, "The Checkout price changed"},
    {"otherDiscount", "discount_minor", 1000, "The Checkout price changed"},
    {"totalBelowOffer", "amount_total", 1449, "The Checkout price changed"},
    {"totalMissing", "amount_total", nullptr, "The Checkout price changed"},
    {"urlOtherPort", "checkout_url", "https://checkout.stripe.com:8443/c/1", "Invalid Stripe Checkout URL"},
    {"urlUserInfo", "checkout_url", "https://me@checkout.stripe.com/c/1", "Invalid Stripe Checkout URL"},
    {"urlPlainHttp", "checkout_url", "http://checkout.stripe.com/c/1", "Invalid Stripe Checkout URL"},
    {"urlOtherStripeHost", "checkout_url", "https://invoice.stripe.com/c/1", "Invalid Stripe Checkout URL"},
    {"urlMissing", "checkout_url", nullptr, "Invalid Stripe Checkout URL"},
};

TEST_P(IntroCheckout, sendsTheUserOnlyToThePriceShown) {
  json answer = checkoutAnswer();
  if (GetParam().value.is_null()) {
    answer.erase(GetParam().member);
  } else {
    answer[GetParam().member] = GetParam().value;
  }
  const IntroCheckoutPrice price{.listAmountMinor = 2900, .offerAmountMinor = 1450};
  if (GetParam().refusal.empty()) {
    EXPECT_EQ(checkedIntroCheckoutUrl(answer, price, kSettings), answer["checkout_url"].get<std::string>());
    return;
  }
  try {
    checkedIntroCheckoutUrl(answer, price, kSettings);
    // Reached only if nothing was thrown. An exception of another type than FormatError is not
    // caught here, and googletest reports it as a failure.
    ADD_FAILURE() << "accepted";
  } catch (const FormatError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().refusal);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, IntroCheckout, ::testing::ValuesIn(kAnswerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StripeOnlyPlans, areDroppedOnlyWhereStripeCheckoutIsNotSupported) {
  const std::vector<std::string> plans{"free", "PRO_MAX", "pro", "ultra", "Ultra2"};
  const auto id = [](const std::string& plan) { return plan; };
  EXPECT_EQ(bundlesOffered(plans, true, id), plans);
  // PRO_MAX and ultra go whatever their case, while Ultra2 stays because the whole id is compared
  // and not just its beginning. The ids that stay keep their order and spelling.
  EXPECT_EQ(bundlesOffered(plans, false, id), (std::vector<std::string>{"free", "pro", "Ultra2"}));
  EXPECT_TRUE(isStripeOnlyBundle("Pro_Max"));
  // A leading space makes it another id: nothing is trimmed here, unlike the links above.
  EXPECT_FALSE(isStripeOnlyBundle(" ultra"));
}

TEST(LaunchHostedBillingLink, reportsWhetherTheDesktopOpenedThePage) {
  // Inside velmora the name testing means velmora::testing, which is why googletest's own names
  // are written with a leading :: in this namespace.
  testing::RecordingUrlLauncher launcher;
  EXPECT_TRUE(testing::runUntilDone(launchHostedBillingLink(launcher, "https://checkout.stripe.com/c/1")));
  EXPECT_EQ(launcher.launched(), std::vector<std::string>{"https://checkout.stripe.com/c/1"});
  launcher.failLaunchesWith("no browser");
  EXPECT_FALSE(testing::runUntilDone(launchHostedBillingLink(launcher, "https://checkout.stripe.com/c/2")));
  // The launch rule itself refuses what is not a web link.
  EXPECT_FALSE(testing::runUntilDone(launchHostedBillingLink(launcher, "file:///etc/passwd")));
  // The link whose launch failed is not in this list: refused() holds what the rule turned away,
  // not what failed to open.
  EXPECT_EQ(launcher.refused(), std::vector<std::string>{"file:///etc/passwd"});
}

struct ReturnCase {
  const char* name;
  std::string link;
  // nullopt stands for a session whose state is not known; the table expects no route for it, just
  // as for false.
  std::optional<bool> signedIn;
  std::optional<std::string> route;
};

void PrintTo(const ReturnCase& c, std::ostream* out) { *out << c.name; }

class StripeReturnLinks : public ::testing::TestWithParam<ReturnCase> {};

// The route given back is the allowed place and not the link's own text: buy=credits is dropped
// and /profile?tab=1 remains. The web form carries its route after the #. %2F is not taken as a
// slash, so the encoded path matches no place. The rows are built during static initialisation, so
// Env::webAppHost() has to work before the tests start.
const ReturnCase kReturnCases[] = {
    {"planTab", "velmora://app/profile?tab=1", true, "/profile?tab=1"},
    {"profile", "velmora://app/profile", true, "/profile"},
    {"creditPurchase", "velmora://app/profile?tab=1&buy=credits", true, "/profile?tab=1"},
    {"billingSettings", "velmora://app/settings/billing", true, "/settings/billing"},
    {"webFallback", "https://" + Env::webAppHost() + "/#/profile?tab=1", true, "/profile?tab=1"},
    {"otherWebHost", "https://app.velmora.example.evil/#/profile?tab=1", true, std::nullopt},
    {"otherTab", "velmora://app/profile?tab=2", true, std::nullopt},
    {"otherScreen", "velmora://app/settings/security", true, std::nullopt},
    {"encodedSlash", "velmora://app/profile%2F..%2Fsettings", true, std::nullopt},
    {"foreignScheme", "stripe://app/profile?tab=1", true, std::nullopt},
    {"signedOut", "velmora://app/profile?tab=1", false, std::nullopt},
    {"sessionUnknown", "velmora://app/profile?tab=1", std::nullopt, std::nullopt},
    {"controlByte", "velmora://app/profile?tab=1\x01", true, std::nullopt},
};

TEST_P(StripeReturnLinks, bringOnlyTheBillingPlacesBack) {
  EXPECT_EQ(stripeReturnRoute(GetParam().link, GetParam().signedIn), GetParam().route);
}

INSTANTIATE_TEST_SUITE_P(Returns, StripeReturnLinks, ::testing::ValuesIn(kReturnCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::billing
