/*
 * Maps refusal codes to their wire text and HTTP status through one table, and builds the
 * exception from a refused answer. The same table serves both directions: `wire` and `httpStatus`
 * search it by code, `matchPlanChangeErrorCode` by status and text together. `fromResponse` reads
 * the raw code, tries to match it and passes both on, so a code that finds no match is still kept
 * in the exception.
 */
#include "clientcore/core/models/billing/plan_change_api_exception.h"

#include <array>
#include <utility>

#include "clientcore/core/models/billing/lenient_json.h"

namespace velmora {

namespace {

// One row ties a code to its text and status. A new enum value needs a row here and a matching
// array size; without a row it would be answered with the last entry.
struct CodeEntry {
  PlanChangeErrorCode code;
  std::string_view wire;
  int status;
};

// In declaration order: matching takes the first entry whose status and wire text fit.
constexpr std::array<CodeEntry, 18> kCodes{{
    {PlanChangeErrorCode::previewChanged, "preview_changed", 409},
    {PlanChangeErrorCode::previewExpired, "preview_expired", 409},
    {PlanChangeErrorCode::planChangeInProgress, "plan_change_in_progress", 409},
    {PlanChangeErrorCode::changeLimitReached, "change_limit_reached", 409},
    {PlanChangeErrorCode::planChangeSettling, "plan_change_settling", 409},
    {PlanChangeErrorCode::chooseNumbersToKeep, "choose_numbers_to_keep", 409},
    {PlanChangeErrorCode::upgradeAtRenewalOnly, "upgrade_at_renewal_only", 409},
    {PlanChangeErrorCode::intervalChangeWouldClip, "interval_change_would_clip", 409},
    {PlanChangeErrorCode::storeAutoRenewOn, "store_auto_renew_on", 409},
    {PlanChangeErrorCode::paymentRecoveryRequired, "payment_recovery_required", 409},
    {PlanChangeErrorCode::subscriptionChanged, "subscription_changed", 409},
    {PlanChangeErrorCode::acknowledgementPending, "acknowledgement_pending", 409},
    {PlanChangeErrorCode::creditsPaced, "credits_paced", 402},
    {PlanChangeErrorCode::accountReviewRequired, "account_review_required", 403},
    {PlanChangeErrorCode::managedOnOtherPlatform, "managed_on_other_platform", 403},
    {PlanChangeErrorCode::sandboxPurchaseNotAllowed, "sandbox_purchase_not_allowed", 403},
    {PlanChangeErrorCode::billingRateLimited, "billing_rate_limited", 429},
    {PlanChangeErrorCode::retry, "retry", 503},
}};

const CodeEntry& entryOf(PlanChangeErrorCode code) {
  for (const CodeEntry& entry : kCodes) {
    if (entry.code == code) return entry;
  }
  // Reached only for a value that has no row; the last row, `retry` with 503, stands in so that a
  // reference can be returned.
  return kCodes.back();
}

// Builds the `what()` text, for example "PlanChangeApiException(preview_expired, status: 409)".
// The raw code only decides between two fixed phrases.
std::string describe(const std::optional<PlanChangeErrorCode>& code, const std::optional<int>& status,
                     const std::optional<std::string>& rawCode) {
  std::string text = "PlanChangeApiException(";
  if (code) {
    text += wire(*code);
  } else {
    // A known text sent with another status also lands here as unrecognised, since it was not
    // matched.
    text += rawCode ? "unrecognised code" : "no code";
  }
  text += ", status: ";
  text += status ? std::to_string(*status) : "none";
  text += ")";
  return text;
}

}  // namespace

std::string_view wire(PlanChangeErrorCode code) { return entryOf(code).wire; }

int httpStatus(PlanChangeErrorCode code) { return entryOf(code).status; }

std::optional<PlanChangeErrorCode> matchPlanChangeErrorCode(std::optional<int> status,
                                                            std::string_view code) {
  // Without a status nothing can match, whatever the code says.
  if (!status) return std::nullopt;
  for (const CodeEntry& entry : kCodes) {
    // Both must agree: 402 with "credits_paced" gives `creditsPaced`, but 409 with "credits_paced"
    // gives nothing.
    if (entry.status == *status && entry.wire == code) return entry.code;
  }
  return std::nullopt;
}

// The base class is initialised first, so `describe` reads `rawCode` before it is moved into the
// member.
PlanChangeApiException::PlanChangeApiException(std::optional<PlanChangeErrorCode> code,
                                               std::optional<int> status, std::optional<std::string> rawCode)
    : std::runtime_error(describe(code, status, rawCode)),
      code_(code),
      status_(status),
      rawCode_(std::move(rawCode)) {}

PlanChangeApiException PlanChangeApiException::fromResponse(std::optional<int> status,
                                                            const std::optional<nlohmann::json>& body) {
  // A body that is not an object, or whose code is empty or no string, gives no raw code, the same
  // as no body at all.
  std::optional<std::string> rawCode = body ? lenient_json::text(*body, "code") : std::nullopt;
  std::optional<PlanChangeErrorCode> code =
      rawCode ? matchPlanChangeErrorCode(status, *rawCode) : std::nullopt;
  return PlanChangeApiException(code, status, std::move(rawCode));
}

}  // namespace velmora
