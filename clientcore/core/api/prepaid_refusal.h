#pragma once

// PrepaidRefusal: a paid request that the account's prepaid wallet did not admit, decoded from the service's
// refusal answer (its HTTP status and the body's "code", "reason", "limit", "raisable" and "available_at").
// Ten kinds; four share the code "funds_reserved" and the status 409 and differ only by the body's reason.
// Decoding never fails: an unknown status or code gives no refusal, and a wrong type in an optional member
// leaves that member out.
//
//   if (std::optional<PrepaidRefusal> refusal = PrepaidRefusal::fromError(error))
//     show(refusal->callMessage(catalog), refusal->actionLabel(catalog));
//
// callStartRefusalProvider (core/providers/billing_providers.h) carries the latest refused call start to
// the refusal dialog.

#include <chrono>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/clock.h"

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
  // `availableAt` (a string holding an ISO 8601 date-time, trimmed; one without a zone is local time) is
  // kept for paced credits and the unpaid-usage limit alone. `at` is when it was decoded: now when not given.
  static std::optional<PrepaidRefusal> fromStatusCode(std::optional<int> status, const nlohmann::json& code,
                                                      const nlohmann::json& reason = nullptr,
                                                      const nlohmann::json& limit = nullptr,
                                                      const nlohmann::json& raisable = nullptr,
                                                      const nlohmann::json& availableAt = nullptr,
                                                      std::optional<utils::UtcInstant> at = std::nullopt);

  PrepaidRefusalKind kind() const { return kind_; }
  std::optional<std::int64_t> limit() const { return limit_; }
  bool raisable() const { return raisable_; }
  // When paced credits become available, or the unpaid-usage limit lifts.
  std::optional<utils::UtcInstant> availableAt() const { return availableAt_; }
  // When the refusal was decoded, on the wall clock (`at`, or now).
  utils::UtcInstant at() const { return at_; }
  // When the refusal was decoded, on the monotonic engine clock: what its age is measured from (the refusal
  // dialog drops stale ones), so that a change of the wall clock neither keeps nor drops it.
  engine::Clock::TimePoint decodedAt() const { return decodedAt_; }

  // The message of a refused call start of this kind; moments in the catalog's locale.
  std::string callMessage(const AppLocalizations& catalog) const;
  // The label of the one next step ("Add credits", "View plans", "View credits"); nothing when there is none.
  std::optional<std::string> actionLabel(const AppLocalizations& catalog) const;

  // The same refusal: the same kind and values, whenever each was decoded.
  bool operator==(const PrepaidRefusal& other) const {
    return kind_ == other.kind_ && limit_ == other.limit_ && raisable_ == other.raisable_ &&
           availableAt_ == other.availableAt_ && at_ == other.at_;
  }

 private:
  PrepaidRefusal(PrepaidRefusalKind kind, std::optional<std::int64_t> limit, bool raisable,
                 std::optional<utils::UtcInstant> availableAt, utils::UtcInstant at)
      : kind_(kind),
        limit_(limit),
        raisable_(raisable),
        availableAt_(availableAt),
        at_(at),
        decodedAt_(engine::Clock::current().now()) {}

  PrepaidRefusalKind kind_;
  std::optional<std::int64_t> limit_;
  bool raisable_ = false;
  std::optional<utils::UtcInstant> availableAt_;
  utils::UtcInstant at_;
  engine::Clock::TimePoint decodedAt_;
};

// Whether a refused start needs the caller's own message: true when the error carries no prepaid refusal
// (the softphone has handed a refusal to the refusal dialog already).
bool callStartErrorNeedsOwnMessage(const std::exception_ptr& error);

// Whether an answer refuses a paid request before the service took it up, for the kinds that count for the
// caller: the body must be an object without any member naming a request the service took up
// ("message_id", "request_id", "reservation_id", "status", "job_id", "purchase_id"); its status and code
// (the reason not consulted) must give a kind of `kinds`; an unavailable billing service or a required
// client update never counts.
bool isDefinitivePreAdmissionRefusal(std::optional<int> status, const nlohmann::json& body,
                                     const std::vector<PrepaidRefusalKind>& kinds);

}  // namespace velmora
