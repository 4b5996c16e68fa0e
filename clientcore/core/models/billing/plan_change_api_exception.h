#pragma once

// PlanChangeApiException: the service refused a plan-change request. It keeps the HTTP status, the body's
// "code" as sent (the raw code) and, when that code is one the client knows for that very status, the
// PlanChangeErrorCode, so that callers can tell a known refusal, an unknown one and one without a body.
//
//   try { co_await changes.confirm("bundle", request, platform); }   // a SubscriptionChangeApi
//   catch (const PlanChangeApiException& refusal) {
//     if (refusal.code() == PlanChangeErrorCode::previewExpired) previewAgain();
//   }
//
// Its text names the known code's wire text; an unknown raw code is not echoed into it (a text that may be
// logged carries no bytes from outside), only said to be there.

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora {

enum class PlanChangeErrorCode {
  previewChanged,
  previewExpired,
  planChangeInProgress,
  changeLimitReached,
  planChangeSettling,
  chooseNumbersToKeep,
  upgradeAtRenewalOnly,
  intervalChangeWouldClip,
  storeAutoRenewOn,
  paymentRecoveryRequired,
  subscriptionChanged,
  acknowledgementPending,
  creditsPaced,
  accountReviewRequired,
  managedOnOtherPlatform,
  sandboxPurchaseNotAllowed,
  billingRateLimited,
  retry,
};

// "preview_changed", ..., "retry".
std::string_view wire(PlanChangeErrorCode code);
// The one HTTP status the service sends the code with (409, 402, 403, 429 or 503).
int httpStatus(PlanChangeErrorCode code);
// The code whose status and wire text both equal the answer's; nothing when none does.
std::optional<PlanChangeErrorCode> matchPlanChangeErrorCode(std::optional<int> status, std::string_view code);

class PlanChangeApiException : public std::runtime_error {
 public:
  PlanChangeApiException(std::optional<PlanChangeErrorCode> code, std::optional<int> status,
                         std::optional<std::string> rawCode);

  // From a refused answer: the raw code is the body's "code" when the body is an object and the code a
  // non-empty string.
  static PlanChangeApiException fromResponse(std::optional<int> status,
                                             const std::optional<nlohmann::json>& body);

  const std::optional<PlanChangeErrorCode>& code() const { return code_; }
  const std::optional<int>& status() const { return status_; }
  const std::optional<std::string>& rawCode() const { return rawCode_; }

 private:
  std::optional<PlanChangeErrorCode> code_;
  std::optional<int> status_;
  std::optional<std::string> rawCode_;
};

}  // namespace velmora
