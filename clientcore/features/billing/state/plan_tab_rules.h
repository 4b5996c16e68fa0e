#pragma once

// The plan tab's figures and texts, decided without a widget: the credits the hero shows, the Stripe banner
// over the plans, the texts of a checkout answer that changed the plan in place, list prices and the dollar
// format every price of the tab uses.
//
//   CreditsHeroFigures hero = creditsHeroFigures(data);        // total, monthly left, purchased
//   std::string price = formatUsd(19.99, "de");                // "19,99 $"
//
// Pure functions of their arguments and the catalog.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/billing/billing_catalogue.h"
#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/features/billing/records/catalog_plan.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::billing {

// The location of the plan tab, and of its credit purchase.
inline constexpr std::string_view kPlanTabLocation = "/profile?tab=1";
inline constexpr std::string_view kProfileLocation = "/profile";

struct CreditsHeroFigures {
  bool walletPresent = false;
  std::int64_t monthlyLimit = 0;
  std::int64_t monthlyRemaining = 0;
  std::int64_t purchased = 0;
  std::int64_t total = 0;
  bool operator==(const CreditsHeroFigures&) const = default;
};
CreditsHeroFigures creditsHeroFigures(const SubscriptionsData& data, const ProfileSubscription* bundle);

// The line under the total while no wallet is reported; nothing with a wallet.
std::optional<std::string> creditsHeroBreakdown(const CreditsHeroFigures& figures,
                                                const AppLocalizations& texts, std::string_view localeName);

// A dollar amount in the locale's currency style ("en" where the locale has no number data); `wholeUnits`
// without decimals.
std::string formatUsd(double amount, std::string_view localeName, bool wholeUnits = false);

// The text of an in-place change by the "status" of a checkout answer, else `fallback`.
std::string planChangeOutcomeText(const AppLocalizations& texts, const std::optional<std::string>& status,
                                  const std::string& fallback);

// What a checkout answer asks for: a page to open, or a change made in place (its "status" when that is a
// text).
struct CheckoutAnswer {
  std::optional<std::string> link;
  std::optional<std::string> status;
  bool operator==(const CheckoutAnswer&) const = default;
};
CheckoutAnswer readCheckoutAnswer(const nlohmann::json& answer);

// A short date with year of a service date or date-time, or nothing: empty, unreadable or before 2000.
// A plain date (10 characters) is that day; a date-time is taken in local time.
std::optional<std::string> formatExpiresDate(const std::optional<std::string>& text,
                                             std::string_view localeTag);

// The Stripe banner over the plans.
enum class StripeBannerKind { none, scheduledChange, cancelled, managedElsewhere };
struct StripeBanner {
  StripeBannerKind kind = StripeBannerKind::none;
  std::string title;
  std::string body;
  std::string buttonLabel;
  bool operator==(const StripeBanner&) const = default;
};
StripeBanner stripeBanner(const ProfileSubscription* subscription, bool stripeCheckoutSupported,
                          const AppLocalizations& texts, std::string_view localeTag);
// The banner shows the subscription's pending plan (the pending change card is left out).
bool stripeBannerShowsPendingChange(const ProfileSubscription& subscription, bool stripeCheckoutSupported);

// A warning that the plan catalogue could not be loaded, with the subscriptions' model and groups.
void logCatalogueUnavailable(const SubscriptionsData& data, const std::string& error);

// The catalogue's plan of `planId` (in any letter case); null when the catalogue is not there or has none.
const Bundle* catalogueEntry(const std::vector<Bundle>* catalogue, std::string_view planId);
// A paid plan: one with a plan id other than "free" (in any letter case).
bool isPaidPlan(const ProfileSubscription* subscription);

// The monthly price of the number rental card: the last monthly price above 0 of the "phone_rental" plans of
// the catalogue.
std::optional<double> phoneRentalFromPrice(const std::vector<CatalogPlan>& plans);

// The list price of a plan at a cadence: the catalogue entry's price, else for the monthly cadence the plans
// list's; nothing for none, 0 or a negative price.
std::optional<std::string> catalogPrice(std::string_view planId, std::optional<BillingCadence> cadence,
                                        const Bundle* entry, const std::vector<CatalogPlan>* plans,
                                        std::string_view localeName);

}  // namespace velmora::billing
