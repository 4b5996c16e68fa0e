/*
 * Turns billing values into localized text and HTTP refusals into messages for the user. The date,
 * money and count functions first map the catalog's locale name to one the locale data knows, or
 * to "en", and the longer sentences put their results into a catalog template. Refusals take
 * another path: refusedOf unpacks a captured exception into a status and a code, which are then
 * matched as a pair. The functions share no state and can be called in any order.
 */
#include "clientcore/core/api/billing_formats.h"

#include <unicode/numberformatter.h>
#include <unicode/ucurr.h>
#include <unicode/unistr.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <string>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/message_runtime.h"
#include "clientcore/core/models/billing/billing_json.h"
#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/core/utils/text_trim.h"
#include "engine/http/http_error.h"

namespace velmora {

namespace {

// ICU locale names use underscores, so "pt-BR" becomes "pt_BR" before the lookup.
std::string icuName(std::string_view localeName) {
  std::string name(localeName);
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

// There is no step to the bare language: if hasExactLocaleData rejects "de_AT", the result is "en"
// and not "de".
std::string knownLocaleOrEnglish(std::string_view localeName) {
  std::string name = icuName(localeName);
  return i18n::hasExactLocaleData(name) ? name : "en";
}

i18n::TimePoint timePoint(utils::UtcInstant instant) {
  return std::chrono::time_point_cast<i18n::TimePoint::duration>(instant);
}

// The HTTP status and the body's "code" of an HTTP error with a response.
struct Refused {
  // Stays 0 when the error has a response but no status code, which matches none of the refusals
  // below.
  int status = 0;
  std::optional<std::string> code;
};

// Rethrowing is the way to look inside an exception_ptr. A null pointer, an HttpError without a
// response and an exception of another type give nullopt.
std::optional<Refused> refusedOf(const std::exception_ptr& error) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const engine::http::HttpError& http) {
    if (!http.response()) return std::nullopt;
    Refused refused{http.statusCode().value_or(0), std::nullopt};
    // The code stays absent for a body that is not JSON or that billing_json::map does not accept;
    // the status is still returned.
    if (http.response()->isJson()) {
      if (const nlohmann::json* body = billing_json::map(http.response()->json()))
        refused.code = billing_json::string(billing_json::member(*body, "code"));
    }
    return refused;
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace

std::string OutcomeMessage::toString() const {
  const char* name = tone == OutcomeTone::success ? "success" : tone == OutcomeTone::info ? "info" : "error";
  return std::string("OutcomeMessage(") + name + ": " + text + ")";
}

std::string billingDateLocale(std::string_view localeName) { return knownLocaleOrEnglish(localeName); }

std::string formatBillingMoment(utils::UtcInstant moment, std::string_view localeName) {
  const std::string tag = billingDateLocale(localeName);
  return i18n::formatLongDateTime(timePoint(moment), tag);
}

std::string formatBillingDate(utils::UtcInstant moment, std::string_view localeName) {
  const std::string tag = billingDateLocale(localeName);
  return i18n::formatShortDateWithYear(timePoint(moment), tag);
}

std::string formatMinorAmount(std::int64_t minorAmount, std::string_view currencyCode,
                              std::string_view localeName) {
  std::string code(utils::trimWhiteSpace(currencyCode));
  // The cast to unsigned char is required: toupper is undefined for negative char values, which
  // bytes above 127 can be.
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const icu::Locale locale(knownLocaleOrEnglish(localeName).c_str());
  const icu::UnicodeString code16 = icu::UnicodeString::fromUTF8(code);
  UErrorCode status = U_ZERO_ERROR;
  int digits = 2;
  // The divisor follows the currency's own decimals: with JPY it is 10^0, so 500 stays 500, and
  // with KWD 10^3, so 1999 becomes 1.999. A code that is not three bytes long skips the lookup and
  // keeps 2.
  if (code.size() == 3) {
    const std::int32_t known = ucurr_getDefaultFractionDigits(code16.getBuffer(), &status);
    if (U_SUCCESS(status) && known >= 0) digits = known;
  }
  const double amount = static_cast<double>(minorAmount) / std::pow(10.0, digits);
  // ICU calls do nothing when handed a failed status, so an error from the digits lookup must be
  // cleared before the unit is made.
  status = U_ZERO_ERROR;
  const icu::CurrencyUnit unit(code16.getBuffer(), status);
  icu::UnicodeString formatted;
  if (U_SUCCESS(status) && code.size() == 3) {
    formatted = icu::number::NumberFormatter::withLocale(locale)
                    .unit(unit)
                    .unitWidth(UNUM_UNIT_WIDTH_SHORT)
                    .precision(icu::number::Precision::fixedFraction(digits))
                    .formatDouble(amount, status)
                    .toString(status);
  }
  if (U_FAILURE(status) || formatted.isEmpty()) {
    // A code that names no currency at all: the amount with two decimals and the code after it.
    status = U_ZERO_ERROR;
    formatted = icu::number::NumberFormatter::withLocale(locale)
                    .precision(icu::number::Precision::fixedFraction(digits))
                    .formatDouble(amount, status)
                    .toString(status);
    // 1999 with "US" becomes "19.99 US" in English; an empty code leaves the bare number without a
    // trailing space.
    if (!code.empty()) formatted += icu::UnicodeString::fromUTF8(" " + code);
  }
  std::string out;
  formatted.toUTF8String(out);
  return out;
}

std::string formatGroupedCount(std::int64_t count, std::string_view localeName) {
  return i18n::formatDecimal(knownLocaleOrEnglish(localeName), count);
}

std::string formatCreditAmount(const AppLocalizations& catalog, std::int64_t credits,
                               std::string_view localeName) {
  return catalog.commonCreditsExact(credits, formatGroupedCount(credits, localeName));
}

std::string planDisplayName(const AppLocalizations& catalog, std::optional<std::string_view> planId) {
  // An absent id is handled as empty text. Trimming and lower-casing come before the comparisons,
  // so " Pro_Max " matches "pro_max".
  std::string id(utils::trimWhiteSpace(planId.value_or("")));
  for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (id == "free") return catalog.profileBundleNameFree();
  if (id == "starter") return catalog.profileBundleNameStarter();
  if (id == "plus") return catalog.profileBundleNamePlus();
  if (id == "pro") return catalog.profileBundleNamePro();
  if (id == "pro_max") return catalog.profileBundleNameProMax();
  if (id == "ultra") return catalog.profileBundleNameUltra();
  if (const std::optional<std::int64_t> count = phoneRentalCountFromPlanId(id)) {
    return catalog.profilePhoneRentalPlanTitle(*count);
  }
  return catalog.profileBundleSubscription();
}

std::string creditPaceAdmissionText(std::optional<utils::UtcInstant> availableAt,
                                    const AppLocalizations& catalog, std::string_view localeName) {
  if (!availableAt) return catalog.planChangePaceAdmissionNoTime();
  return catalog.planChangePaceAdmission(formatBillingMoment(*availableAt, localeName));
}

std::string unpaidUsageLimitText(std::optional<utils::UtcInstant> liftsAt, const AppLocalizations& catalog,
                                 std::string_view localeName) {
  if (!liftsAt) return catalog.prepaidUnpaidUsageLimit();
  return catalog.prepaidUnpaidUsageLimitUntil(formatBillingMoment(*liftsAt, localeName));
}

std::string scheduledChangeText(const AppLocalizations& catalog, std::optional<utils::UtcInstant> effectiveAt,
                                std::string_view localeName, std::optional<BillingCadence> cadence,
                                std::optional<std::string> planName) {
  const std::optional<std::string> date =
      effectiveAt ? std::optional<std::string>(formatBillingDate(*effectiveAt, localeName)) : std::nullopt;
  // A cadence wins over a plan name: when both are given, the plan is not mentioned.
  if (cadence) {
    const std::string_view wireCadence = wire(*cadence);
    return date ? catalog.planChangeCadenceSwitchingOn(wireCadence, *date)
                : catalog.planChangeCadenceSwitchingAtEnd(wireCadence);
  }
  // Without a cadence or a plan the date is dropped too, even when effectiveAt is set.
  if (!planName) return catalog.planChangeChangesAtRenewal();
  return date ? catalog.billingSwitchingToOn(*planName, *date)
              : catalog.billingSwitchingToEndOfPeriod(*planName);
}

std::optional<OutcomeMessage> checkoutRefusalMessage(const std::exception_ptr& error,
                                                     const AppLocalizations& catalog) {
  const std::optional<Refused> refused = refusedOf(error);
  if (!refused || !refused->code) return std::nullopt;
  // Status and code must both match: a 409 with another code gives no message, so the caller has
  // to handle nullopt.
  if (refused->status == 403 && refused->code == "sandbox_purchase_not_allowed")
    return OutcomeMessage{catalog.planChangeTestPurchaseNotAllowed(), OutcomeTone::error};
  if (refused->status == 409 && refused->code == "checkout_already_paid")
    return OutcomeMessage{catalog.planChangeCheckoutAlreadyPaid(), OutcomeTone::info};
  if (refused->status == 429 && refused->code == "billing_rate_limited")
    return OutcomeMessage{catalog.billingRateLimited(), OutcomeTone::error};
  return std::nullopt;
}

// Tests the same pair as the info message in checkoutRefusalMessage, so a change to one belongs in
// both.
bool isCheckoutAlreadyPaid(const std::exception_ptr& error) {
  const std::optional<Refused> refused = refusedOf(error);
  return refused && refused->status == 409 && refused->code == "checkout_already_paid";
}

}  // namespace velmora
