/*
 * Turns subscription data, catalogue entries and service answers into the figures, texts and
 * banner of the plan tab. The functions keep no state between calls, and where there is nothing to
 * show they return an empty optional, a null pointer or a default banner. Some build on others:
 * the credit figures feed their breakdown line, the date formatter feeds the Stripe banner, and
 * the dollar formatter feeds the catalogue price.
 */
#include "clientcore/features/billing/state/plan_tab_rules.h"

#include <unicode/currunit.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/features/billing/state/plan_card_rules.h"

namespace velmora::billing {

namespace {

// Works byte by byte and is used here for plan ids. The cast to unsigned char is needed because
// std::tolower has undefined behaviour for negative values other than EOF.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// An answer that is not an object, a missing key and a value of another type, such as null or a
// number, all read as absent, so an unexpected answer does not throw here.
std::optional<std::string> textOf(const nlohmann::json& answer, const char* key) {
  if (!answer.is_object()) return std::nullopt;
  const auto found = answer.find(key);
  if (found == answer.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

// Without a bundle the limit and the use both count as 0, which leaves only the wallet or the
// purchased credits in the total.
CreditsHeroFigures creditsHeroFigures(const SubscriptionsData& data, const ProfileSubscription* bundle) {
  CreditsHeroFigures figures;
  figures.walletPresent = data.billingWallet.has_value();
  figures.monthlyLimit = bundle ? bundle->monthlyCreditsLimit : 0;
  const std::int64_t used = bundle ? bundle->monthlyCreditsUsed : 0;
  // Keeps the rest between 0 and the limit: a limit of 1000 with 1200 used gives 0, not -200. The
  // inner max keeps the upper bound from falling below the lower one when the limit is negative,
  // which std::clamp does not allow.
  figures.monthlyRemaining = std::clamp<std::int64_t>(figures.monthlyLimit - used, 0,
                                                      std::max<std::int64_t>(0, figures.monthlyLimit));
  figures.purchased = data.topupCreditsBalance;
  // The wallet's own figure wins when there is one. Otherwise 300 left this month and 50 purchased
  // give 350.
  figures.total = data.billingWallet ? data.billingWallet->availableCredits()
                                     : figures.monthlyRemaining + figures.purchased;
  return figures;
}

std::optional<std::string> creditsHeroBreakdown(const CreditsHeroFigures& figures,
                                                const AppLocalizations& texts, std::string_view localeName) {
  (void)localeName;
  // With a wallet the total comes from the wallet and not from the monthly and purchased parts, so
  // no split is offered.
  if (figures.walletPresent) return std::nullopt;
  if (figures.purchased < 1)
    return texts.profileCreditsRemaining(figures.monthlyRemaining, figures.monthlyLimit);
  return texts.profileCreditsRemainingWithTopUp(figures.monthlyRemaining, figures.purchased);
}

std::string formatUsd(double amount, std::string_view localeName, bool wholeUnits) {
  const std::string tag = billingDateLocale(localeName);
  const icu::Locale locale(tag.c_str());
  // ICU reports errors through this status instead of throwing, and its calls do nothing once it
  // holds a failure, so one check after the chain covers each step.
  UErrorCode status = U_ZERO_ERROR;
  const icu::CurrencyUnit usd(u"USD", status);
  icu::UnicodeString formatted;
  if (U_SUCCESS(status)) {
    formatted = icu::number::NumberFormatter::withLocale(locale)
                    .unit(usd)
                    .precision(icu::number::Precision::fixedFraction(wholeUnits ? 0 : 2))
                    .formatDouble(amount, status)
                    .toString(status);
  }
  // Reached when the currency or the number could not be formatted, so the caller still gets an
  // amount.
  if (U_FAILURE(status) || formatted.isEmpty()) return "$" + std::to_string(amount);
  std::string out;
  formatted.toUTF8String(out);
  return out;
}

// The fallback serves both a missing status and a word not listed here. The comparison is exact,
// so "Scheduled" with a capital falls back too.
std::string planChangeOutcomeText(const AppLocalizations& texts, const std::optional<std::string>& status,
                                  const std::string& fallback) {
  if (!status) return fallback;
  const std::string& value = *status;
  if (value == "scheduled") return texts.profilePlanChangeScheduledToast();
  if (value == "updated") return texts.profilePlanChangeSubmittedToast();
  if (value == "cancelled") return texts.billingCancelledBannerBodyNoDate();
  if (value == "resumed") return texts.billingResumedToast();
  return fallback;
}

CheckoutAnswer readCheckoutAnswer(const nlohmann::json& answer) {
  CheckoutAnswer read;
  read.status = textOf(answer, "status");
  // "checkout_url" counts whatever the status is, but "url" only with the status "redirect". An
  // answer with "updated" and a "url" therefore leaves the link empty, which checkingOut takes as
  // a change made in place.
  if (auto checkout = textOf(answer, "checkout_url")) {
    read.link = checkout;
  } else if (textOf(answer, "status") == std::optional<std::string>("redirect")) {
    read.link = textOf(answer, "url");
  }
  return read;
}

std::optional<std::string> formatExpiresDate(const std::optional<std::string>& text,
                                             std::string_view localeTag) {
  if (!text || text->empty()) return std::nullopt;
  std::optional<utils::UtcInstant> moment;
  // Ten characters is the length of a day such as "2025-03-01", which becomes
  // "2025-03-01T12:00:00Z". Longer or shorter texts are parsed as a date with a time.
  if (text->size() == 10) {
    // A plain day: noon UTC of that day keeps the same calendar day in every time zone's short date.
    moment = utils::parseUtcInstant(*text + "T12:00:00Z");
  } else {
    moment = utils::parseDateTime(*text);
  }
  if (!moment) return std::nullopt;
  const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(*moment)};
  // Dates before 2000 count as no date, so a zero timestamp read as 1970-01-01 is not shown.
  if (day.year() < std::chrono::year{2000}) return std::nullopt;
  return i18n::formatShortDateWithYear(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(*moment), localeTag);
}

// Holds under the same conditions as the scheduledChange banner below, so the two have to be
// changed together.
bool stripeBannerShowsPendingChange(const ProfileSubscription& subscription, bool stripeCheckoutSupported) {
  return !subscription.pendingChange && subscription.hasPendingChange() &&
         subscription.platform == "stripe" && subscription.manageable && stripeCheckoutSupported;
}

StripeBanner stripeBanner(const ProfileSubscription* subscription, bool stripeCheckoutSupported,
                          const AppLocalizations& texts, std::string_view localeTag) {
  if (!subscription) return {};
  if (subscription->manageable && subscription->platform == "stripe" && stripeCheckoutSupported) {
    // The expiry date comes first, then the renewal date. If neither can be shown the text is
    // empty, which selects the cancelled body without a date.
    std::string access = formatExpiresDate(subscription->expiresAt, localeTag)
                             .value_or(formatExpiresDate(subscription->renewalDate, localeTag).value_or(""));
    // Checked before the cancelled case, so a plan that is both shows its scheduled change. When
    // `pendingChange` itself is filled, neither banner appears.
    if (subscription->hasPendingChange() && !subscription->pendingChange) {
      const std::string label = humanPlanLabel(texts, *subscription->pendingPlanId);
      const std::optional<std::string> on = formatExpiresDate(subscription->pendingEffectiveDate, localeTag);
      return {
          .kind = StripeBannerKind::scheduledChange,
          .title = texts.billingScheduledChange(),
          .body = on ? texts.billingSwitchingToOn(label, *on) : texts.billingSwitchingToEndOfPeriod(label),
          .buttonLabel = texts.billingCancelScheduledChange()};
    }
    if (subscription->isCancelled() && !subscription->pendingChange) {
      return {.kind = StripeBannerKind::cancelled,
              .body = access.empty() ? texts.billingCancelledBannerBodyNoDate()
                                     : texts.billingCancelledBannerBody(access),
              .buttonLabel = texts.billingResumeSubscription()};
    }
    return {};
  }
  // Still manageable here means that it is not a Stripe plan or that Stripe checkout is not
  // supported, and the banner then stays empty.
  if (subscription->manageable) return {};
  // Two or more overlapping plans suppress the notice; with one or none it is shown.
  if (subscription->overlappingPlans.size() >= 2) return {};
  return {.kind = StripeBannerKind::managedElsewhere, .body = texts.billingMobileManageElsewhere()};
}

void logCatalogueUnavailable(const SubscriptionsData& data, const std::string& error) {
  std::string groups;
  // The comma goes before each name except the first, so groups "a" and "b" are logged as "a,b".
  for (const auto& [group, subscription] : data.subscriptions) groups += (groups.empty() ? "" : ",") + group;
  devWarn("Plan bundle catalog unavailable", "ProfilePlan",
          LogPayload(nlohmann::json{{"model", data.model}, {"subscription_groups", groups}}), error);
}

// Ignores case on both sides and returns the first match. The pointer leads into the caller's
// vector, so it is valid only while that vector lives and is not changed.
const Bundle* catalogueEntry(const std::vector<Bundle>* catalogue, std::string_view planId) {
  if (!catalogue) return nullptr;
  const std::string id = lowered(planId);
  for (const Bundle& plan : *catalogue) {
    if (lowered(plan.bundleId) == id) return &plan;
  }
  return nullptr;
}

// No subscription, an empty plan id and "free" in any case all count as not paid.
bool isPaidPlan(const ProfileSubscription* subscription) {
  return subscription && !subscription->planId.empty() && lowered(subscription->planId) != "free";
}

std::optional<double> phoneRentalFromPrice(const std::vector<CatalogPlan>& plans) {
  std::optional<double> price;
  for (const CatalogPlan& plan : plans) {
    // A price of 0 or less does not replace one already found, and among several positive ones the
    // last wins.
    if (plan.planId == "phone_rental" && plan.monthlyPrice > 0) price = plan.monthlyPrice;
  }
  return price;
}

std::optional<std::string> catalogPrice(std::string_view planId, std::optional<BillingCadence> cadence,
                                        const Bundle* entry, const std::vector<CatalogPlan>* plans,
                                        std::string_view localeName) {
  if (!cadence) return std::nullopt;
  std::optional<double> price;
  // A bundle entry settles the price even when it has none for this cadence; the plan list is not
  // tried after it. Without an entry the list can supply only a monthly price, so yearly gives
  // nothing.
  if (entry) {
    price = *cadence == BillingCadence::yearly ? entry->yearlyPrice : entry->monthlyPrice;
  } else if (*cadence == BillingCadence::monthly && plans) {
    const std::string id = lowered(planId);
    for (const CatalogPlan& plan : *plans) {
      if (plan.planId == id) price = plan.monthlyPrice;
    }
  }
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // prices.
  if (!price || !(*price > 0)) return std::nullopt;
  return formatUsd(*price, localeName);
}

}  // namespace velmora::billing
