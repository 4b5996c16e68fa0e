#pragma once

// WorkflowReadiness: what the signed-in account still lacks before a workflow (one VelmoraCapability) can be
// used, as GET "/me/workflows/readiness" answers it: service availability and eligibility, the account's
// numbers, caller ids, number slots and credits. A value, built only by fromJson, which validates strictly:
// an answer that breaks a rule is a FormatError ("Unconfirmed workflow readiness", "... eligibility", "...
// number") or a JsonDecodeError naming the path, never a guessed snapshot. stage() turns a snapshot into the
// one next step of a capability; the screens choose what to offer from it.
//
//   WorkflowReadiness snapshot = WorkflowReadiness::fromJson(answer, pendingOrder);
//   if (snapshot.stage(VelmoraCapability::sms) == WorkflowStage::ready) ...
//
// The freshness rule (checkReadinessFreshness) compares the answer's "checked_at" with the service's own
// clock (the answer's Date header) where the service sent one, so that a desktop clock a few minutes off
// does not turn every answer stale; without a Date header it compares with the local clock.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/billing/service_availability.h"
#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "clientcore/core/utils/utc_instant.h"
#include "engine/json/json_reader.h"

namespace velmora::onboarding {

// The order matters: texts are chosen by position.
enum class WorkflowStage {
  unavailable,
  checking,
  coverage,
  number,
  numberPending,
  numberReview,
  callerId,
  subscription,
  credits,
  configure,
  ready
};

// "WorkflowStage." and the member's name.
std::string toString(WorkflowStage stage);

inline constexpr std::string_view kNumberProvisionService = "number_provision";

// The service id that stands for a capability (live call notes count as calling).
std::string_view workflowService(VelmoraCapability capability);

struct WorkflowNumber {
  std::string phone;
  std::string label;
  std::string reason;
  bool purchased = false;
  bool callerReady = false;
  bool didReady = false;

  // FormatError "Unconfirmed workflow number" unless every required key holds its type.
  static WorkflowNumber fromJson(const nlohmann::json& value);

  bool operator==(const WorkflowNumber&) const = default;
};

struct ServiceEligibility {
  bool eligible = false;
  std::string reason;

  bool operator==(const ServiceEligibility&) const = default;
};

class WorkflowReadiness {
 public:
  // `pendingNumberOrder`: the local number-order journal's answer for the account (true: a pending order,
  // false: none, nothing: the journal could not be read).
  static WorkflowReadiness fromJson(const nlohmann::json& answer, std::optional<bool> pendingNumberOrder);

  const std::vector<std::string>& numberCountries() const { return numberCountries_; }
  std::optional<bool> pendingNumberOrder() const { return pendingNumberOrder_; }
  const std::string& userId() const { return userId_; }
  std::int64_t availableCredits() const { return availableCredits_; }
  std::int64_t reservedCredits() const { return reservedCredits_; }
  std::int64_t didCapacity() const { return didCapacity_; }
  const std::vector<WorkflowNumber>& numbers() const { return numbers_; }
  const ServiceAvailability& serviceAvailability() const { return serviceAvailability_; }
  const std::map<std::string, ServiceEligibility, std::less<>>& serviceEligibility() const {
    return serviceEligibility_;
  }

  // The numbers able to receive calls and texts, and those usable as caller id, in the server's order.
  std::vector<WorkflowNumber> dids() const;
  std::vector<WorkflowNumber> callers() const;
  // A local pending order, or a purchased number still being confirmed ("number_pending").
  bool pendingNumber() const;

  // The next step of `capability`. `selectedService` defaults to workflowService(capability); `configured`
  // says whether a receptionist is set up (only the receptionist looks at it).
  WorkflowStage stage(VelmoraCapability capability, bool configured = false,
                      std::optional<std::string_view> selectedService = std::nullopt) const;

  bool operator==(const WorkflowReadiness&) const = default;

 private:
  std::vector<std::string> numberCountries_;
  std::optional<bool> pendingNumberOrder_;
  std::string userId_;
  std::int64_t availableCredits_ = 0;
  std::int64_t reservedCredits_ = 0;
  std::int64_t didCapacity_ = 0;
  std::vector<WorkflowNumber> numbers_;
  ServiceAvailability serviceAvailability_;
  std::map<std::string, ServiceEligibility, std::less<>> serviceEligibility_;
};

// How far "checked_at" may lie from the clock it is compared with, either way (exactly this passes).
inline constexpr std::chrono::seconds kReadinessTolerance{120};

// An RFC 7231 date ("Sun, 06 Nov 1994 08:49:37 GMT"); nothing for any other text.
std::optional<utils::UtcInstant> parseHttpDate(std::string_view text);

// FormatError "Stale workflow readiness" when `checkedAt` (the answer's text) lies more than the tolerance
// from `serviceNow` (the answer's Date header) or, without one, from `localNow`; FormatError "Unconfirmed
// workflow readiness" when it is no date-time.
void checkReadinessFreshness(std::string_view checkedAt, std::optional<utils::UtcInstant> serviceNow,
                             utils::UtcInstant localNow);

}  // namespace velmora::onboarding
