#pragma once

// How billing texts show moments, dates, money, credit counts and plan names, and the messages of the
// prepaid wallet (paced credits, the unpaid-usage limit), of scheduled changes and of refused Stripe
// checkouts. Every function is pure over its inputs and the catalog; a locale name is the catalog's.
//
//   formatMinorAmount(1999, " usd ", "de")          -> "19,99 $"
//   planDisplayName(catalog, "phone_rental_3")      -> "3 Velmora numbers"
//   checkoutRefusalMessage(error, catalog)          -> {"Your earlier payment went through. ...", info}

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/models/billing/plan_target.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

enum class OutcomeTone { success, info, error };

// The text and tone of a billing outcome shown through the notification overlay.
struct OutcomeMessage {
  std::string text;
  OutcomeTone tone = OutcomeTone::info;

  // "OutcomeMessage(info: ...)".
  std::string toString() const;
  bool operator==(const OutcomeMessage&) const = default;
};

// The locale name when the date data knows it, else "en".
std::string billingDateLocale(std::string_view localeName);
// Local time: the abbreviated date with year, then the hour and minute in the locale's clock.
std::string formatBillingMoment(utils::UtcInstant moment, std::string_view localeName);
// Local time: the abbreviated date with year.
std::string formatBillingDate(utils::UtcInstant moment, std::string_view localeName);
// An amount in the currency's minor unit, with the currency's symbol and number of decimals (two for a
// currency the format does not know) in the locale's style ("en" for a locale the number data does not
// know). The code is trimmed and upper-cased first.
std::string formatMinorAmount(std::int64_t minorAmount, std::string_view currencyCode,
                              std::string_view localeName);
// The count in the locale's decimal pattern with grouping.
std::string formatGroupedCount(std::int64_t count, std::string_view localeName);
// "1 credit", "1,250 credits".
std::string formatCreditAmount(const AppLocalizations& catalog, std::int64_t credits,
                               std::string_view localeName);
// The name of a plan id: "Free", "Starter", "Plus", "Pro", "Pro Max", "Ultra", "<n> Velmora numbers" for a
// rental plan, else "Subscription".
std::string planDisplayName(const AppLocalizations& catalog, std::optional<std::string_view> planId);

// Credits that become available later ("... become available at <moment>. ...", or the text without a time).
std::string creditPaceAdmissionText(std::optional<utils::UtcInstant> availableAt,
                                    const AppLocalizations& catalog, std::string_view localeName);
// The unpaid-usage limit ("... or try again after <moment>.", or the text without a time).
std::string unpaidUsageLimitText(std::optional<utils::UtcInstant> liftsAt, const AppLocalizations& catalog,
                                 std::string_view localeName);
// A change scheduled for later: a cadence switch names its cadence, a plan switch its plan, each with the
// date when there is one.
std::string scheduledChangeText(const AppLocalizations& catalog, std::optional<utils::UtcInstant> effectiveAt,
                                std::string_view localeName,
                                std::optional<BillingCadence> cadence = std::nullopt,
                                std::optional<std::string> planName = std::nullopt);

// The message of a refused Stripe checkout start: 403 "sandbox_purchase_not_allowed", 409
// "checkout_already_paid" (info) and 429 "billing_rate_limited"; nothing for any other error.
std::optional<OutcomeMessage> checkoutRefusalMessage(const std::exception_ptr& error,
                                                     const AppLocalizations& catalog);
// Status 409 with code "checkout_already_paid".
bool isCheckoutAlreadyPaid(const std::exception_ptr& error);

}  // namespace velmora
