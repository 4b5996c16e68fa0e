#pragma once

// PrepaidRefusal: a paid request that the account's prepaid wallet did not admit, decoded from the service's
// refusal answer (its HTTP status and the body's "code", "reason", "limit" and "raisable"). Ten kinds; four
// share the code "funds_reserved" and the status 409 and differ only by the body's reason. Decoding never
// fails: an unknown status or code gives no refusal, and a wrong type in an optional member leaves that
// member out.
//
//   if (std::optional<PrepaidRefusal> refusal = PrepaidRefusal::fromError(error))
//     show(refusal->callMessage(catalog));
//
// The billing screens read more of a refusal than the error texts do: the moment that paced credits become
// available ("available_at") is not read here yet, so the two kinds that carry one give their messages
// without a time.

#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

// In the order the decoder tries them.
enum class PrepaidRefusalKind {
  insufficientCredits,   // "insufficient_credits", 402
  creditsPaced,          // "credits_paced", 402
  unpaidUsageLimit,      // "unpaid_usage_limit", 402
  fundsReserved,         // "funds_reserved", 409, without a known reason
  creditsHeld,           // "funds_reserved", 409, reason "credits_held"
  concurrencyLimit,      // "funds_reserved", 409, reason "concurrency_limit"
  peerBusy,              // "funds_reserved", 409, reason "peer_busy"
  pricingUnavailable,    // "pricing_unavailable", 503
  billingUnavailable,    // "billing_unavailable", 503
  clientUpdateRequired,  // "upgrade_required", 426
};

// "PrepaidRefusalKind.insufficientCredits", ...
std::string toString(PrepaidRefusalKind kind);

class PrepaidRefusal {
 public:
  // The limits a concurrency refusal may name.
  static constexpr std::int64_t kMinLimit = 1;
  static constexpr std::int64_t kMaxLimit = 1000;

  // The refusal an HTTP error carries: only an HttpError with a response whose body is a JSON object counts.
  static std::optional<PrepaidRefusal> fromError(const std::exception_ptr& error);
  // The refusal of a status (none: no refusal) and the body's raw members; a member that is absent is null.
  // The kind is the first whose status and code match and whose reason, when it has one, equals `reason`;
  // else the first match without a reason. The limit (a whole number from 1 to 1000) and `raisable` (the
  // JSON value true only) are kept for the concurrency limit alone.
  static std::optional<PrepaidRefusal> fromStatusCode(std::optional<int> status, const nlohmann::json& code,
                                                      const nlohmann::json& reason = nullptr,
                                                      const nlohmann::json& limit = nullptr,
                                                      const nlohmann::json& raisable = nullptr);

  PrepaidRefusalKind kind() const { return kind_; }
  std::optional<std::int64_t> limit() const { return limit_; }
  bool raisable() const { return raisable_; }

  // The message of a refused call start of this kind.
  std::string callMessage(const AppLocalizations& catalog) const;

  bool operator==(const PrepaidRefusal&) const = default;

 private:
  PrepaidRefusal(PrepaidRefusalKind kind, std::optional<std::int64_t> limit, bool raisable)
      : kind_(kind), limit_(limit), raisable_(raisable) {}

  PrepaidRefusalKind kind_;
  std::optional<std::int64_t> limit_;
  bool raisable_ = false;
};

}  // namespace velmora
