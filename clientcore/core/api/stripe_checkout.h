#pragma once

// The rules every Stripe hosted page shares. Payments on this desktop happen in Stripe's hosted pages in the
// browser; the client asks the service for a page, checks the page's address and opens it, and gives the
// service a return address that leads the browser back into the app through the web app's return page.
//
//   std::string back = billing::stripeReturnUrl("/profile?tab=1");
//   // https://<web app>/desktop-return.html?scheme=velmora&route=%2Fprofile%3Ftab%3D1&fallback=...
//   if (auto link = billing::stripeUrlFor(answer.url, kDesktopPlanChangePlatform))
//     bool opened = co_await billing::launchHostedBillingLink(launcher, *link);
//
// Only an https address of Stripe's domain, without user information and on the standard port, is ever
// opened; an invoice or portal link anywhere below stripe.com counts, a checkout page only on Stripe's
// hosted-checkout host. A test build that reads its service from the environment also takes hosted pages of
// that same loopback service (the development service serves a stand-in checkout page).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clientcore/core/models/billing/plan_change_platform.h"
#include "clientcore/core/models/billing/plan_target.h"
#include "engine/async/task.h"
#include "engine/platform/url_launcher.h"

namespace velmora::billing {

// The app's deep-link scheme the return page sends the browser back to, unless the build registers another.
inline constexpr std::string_view kStripeReturnScheme = "velmora";
// The web app's return page.
inline constexpr std::string_view kStripeReturnPath = "/desktop-return.html";
// Stripe's hosted-checkout host.
inline constexpr std::string_view kStripeCheckoutHost = "checkout.stripe.com";
// The app stores' web hosts.
inline constexpr std::string_view kAppStoreHost = "apps.apple.com";
inline constexpr std::string_view kPlayStoreHost = "play.google.com";

struct StripeLinkSettings {
  // The web app's origin, without a trailing "/" ("https://app.velmora.example").
  std::string webAppOrigin;
  std::string checkoutHost{kStripeCheckoutHost};
  // The scheme the desktop opens this program for (Env::desktopDeepLinkScheme, "velmora" by default).
  std::string scheme{kStripeReturnScheme};
  // A loopback service origin ("http://127.0.0.1:8181") whose pages count as hosted pages; test builds only.
  std::optional<std::string> localServiceOrigin = std::nullopt;
};

// The settings of this build: the web app's origin from Env::webAppHost(), Stripe's checkout host, the
// build's deep-link scheme, and in a test build with a loopback service from the environment, that service's
// origin.
StripeLinkSettings stripeLinkSettings();

// The return address for an app route ("/profile", "/profile?tab=1"); a route without a leading "/" gets
// one. Its query is exactly "scheme", "route" and "fallback" (the web app's origin, "/#" and the route), each
// encoded as a form component.
std::string stripeReturnUrl(std::string_view route, const StripeLinkSettings& settings);
std::string stripeReturnUrl(std::string_view route);

// The link to open for a hosted billing page, trimmed, or nothing: refused when absent, on the store
// platforms (ios, android), outside Stripe's domain, not https, with user information, or with a port other
// than 443.
std::optional<std::string> stripeUrlFor(const std::optional<std::string>& link, PlanChangePlatform platform,
                                        const StripeLinkSettings& settings);
std::optional<std::string> stripeUrlFor(const std::optional<std::string>& link, PlanChangePlatform platform);

// Whether the address is a Stripe checkout page: https, exactly the checkout host, no user information, no
// port or port 443.
bool isStripeCheckoutUrl(std::string_view url, const StripeLinkSettings& settings);

// The plan ids only Stripe sells ("pro_max", "ultra"), in any letter case.
bool isStripeOnlyBundle(std::string_view planId);

// The plans as this platform offers them: all where Stripe checkout is supported (every platform but ios
// and android), else without the Stripe-only ones, order kept.
template <typename Plan, typename PlanIdOf>
std::vector<Plan> bundlesOffered(std::vector<Plan> plans, bool stripeCheckoutSupported, PlanIdOf planIdOf) {
  if (stripeCheckoutSupported) return plans;
  std::vector<Plan> offered;
  for (Plan& plan : plans) {
    if (!isStripeOnlyBundle(planIdOf(plan))) offered.push_back(std::move(plan));
  }
  return offered;
}

// An intro-priced checkout the service offers: the plan's list amount and the offer amount the user was
// shown, both in minor units of US dollars.
struct IntroCheckoutPrice {
  std::int64_t listAmountMinor = 0;
  std::int64_t offerAmountMinor = 0;
};

// The checkout page of an intro-priced checkout answer. Throws FormatError "The Checkout price changed"
// unless the answer states "currency" exactly "usd", "amount_subtotal" the list amount, "discount_minor" the
// list amount less the offer and "amount_total" at least the offer; FormatError "Invalid Stripe Checkout URL"
// unless "checkout_url" is a Stripe checkout page. The user is never sent to a page whose price differs from
// the one shown.
std::string checkedIntroCheckoutUrl(const nlohmann::json& answer, const IntroCheckoutPrice& price,
                                    const StripeLinkSettings& settings);

// The app store's page of the account's subscriptions, where a store plan's renewal is turned off: the App
// Store's for apple, Google Play's for google (nothing for stripe).
std::optional<std::string> storeSubscriptionsPage(BillingProvider provider);

// Opens a hosted billing page in the default browser: true when the desktop opened it, false (logged, without
// the link) when the launcher refused it or the desktop could not open it.
engine::Task<bool> launchHostedBillingLink(engine::platform::UrlLauncher& launcher, std::string uri);

}  // namespace velmora::billing
