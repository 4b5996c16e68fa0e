#pragma once

// CallQuote: the service's statement of what one call to one target will cost at most, what the user must
// hold to start it, how long it may last, which priced parts make up the price and until when the statement
// holds. Screens show it before a call, a job start or a job creation; it never reserves credits. It is a
// contract record: fromJson accepts it only when every rule of the contract holds, and each group of rules
// refuses with its own fixed FormatError:
//   "Invalid call quote"                        the basic members (service, amounts, durations, price
//   version,
//                                               expiry, recording notice, the answer's code, the component
//                                               list)
//   "Invalid call quote component"              one priced part
//   "Call quote component total overflow"       the parts' total passes 2^53 - 1
//   "Unqualified free call quote"               a quote without a minimum that is not a free in-app call
//   "Incomplete paid call quote"                a paid quote whose parts do not cover it
//   "Unfunded shared duration"                  an unfunded in-app call that still offers shared time
//   "Incomplete or mismatched job estimate"     a job estimate of another job, target or draft, or incomplete
//
//   CallQuote quote = CallQuote::fromJson(body, target, /*insufficient=*/status == 402);
//   if (quote.insufficient()) ...               // the user's credits do not cover the minimum

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/call_quote_component.h"
#include "clientcore/core/models/call_quote_target.h"
#include "clientcore/core/utils/utc_instant.h"

namespace velmora {

class CallQuote {
 public:
  // The longest call a quote covers: 365 days.
  static constexpr std::int64_t kMaxDurationSeconds = 31536000;
  static constexpr std::size_t kMaxComponents = 64;

  // `insufficient`: the service answered 402, the user's credits do not cover the minimum.
  static CallQuote fromJson(const nlohmann::json& body, const CallQuoteTarget& target, bool insufficient);
  // The members this quote holds, in the form fromJson reads; the members that are only checked
  // ("price_version", "recording_budgeted", "code" and the job estimate's) are not written.
  nlohmann::json toJson() const;

  // The quote text rule: a JSON string of 1 to 256 UTF-16 code units without a control character
  // (U+0000..U+001F, U+007F). The notices about unavailable recording read their reasons by it too.
  static bool isQuoteText(const nlohmann::json* value);

  const CallQuoteTarget& target() const { return target_; }
  // "pstn_outbound", "in_app_call", "ai_live", "recording" or "job_call".
  const std::string& service() const { return service_; }
  // An estimate: starting the call checks the credits again.
  std::int64_t estimatedCredits() const { return estimatedCredits_; }
  // 0 only for a free in-app call.
  std::int64_t minimumRequiredCredits() const { return minimumRequiredCredits_; }
  std::int64_t maxDurationSeconds() const { return maxDurationSeconds_; }
  // The shared limit of an in-app call between two users; the maximum duration for every other service.
  std::int64_t sharedMaxDurationSeconds() const { return sharedMaxDurationSeconds_; }
  // Set aside so that the call can be completed; part of the components' total.
  std::int64_t finalizationCredits() const { return finalizationCredits_; }
  // In the order received.
  const std::vector<CallQuoteComponent>& components() const { return components_; }
  // The quote is void from this instant.
  utils::UtcInstant expiresAt() const { return expiresAt_; }
  bool insufficient() const { return insufficient_; }
  // Why recording cannot be offered on this call, a short reason the call screens turn into a message.
  const std::optional<std::string>& recordingUnavailable() const { return recordingUnavailable_; }

  // An in-app call the user joins at no charge.
  bool isFreeParticipant() const;
  // The duration screens show: the shared limit of an in-app call, else the maximum.
  std::int64_t displaySeconds() const;

  bool operator==(const CallQuote&) const = default;

 private:
  explicit CallQuote(CallQuoteTarget target) : target_(std::move(target)) {}

  CallQuoteTarget target_;
  std::string service_;
  std::int64_t estimatedCredits_ = 0;
  std::int64_t minimumRequiredCredits_ = 0;
  std::int64_t maxDurationSeconds_ = 0;
  std::int64_t sharedMaxDurationSeconds_ = 0;
  std::int64_t finalizationCredits_ = 0;
  std::vector<CallQuoteComponent> components_;
  utils::UtcInstant expiresAt_{};
  bool insufficient_ = false;
  std::optional<std::string> recordingUnavailable_;
};

}  // namespace velmora
