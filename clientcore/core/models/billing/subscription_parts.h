#pragma once

// The parts of a subscription as the subscriptions answer reports them (subscriptions_data.h holds the
// subscription and the answer): how it is managed and how its plan is changed, this cycle's credits and
// their pace, a payment problem, plans billed twice, a plan that continues after a provider switch, a change
// still being paid for, a scheduled change, and which providers take plan changes through the service.
//
//   std::optional<PendingChange> pending = PendingChange::maybe(object["pending_change"]);
//
// Reading degrades quietly, as for the whole answer: a member of the wrong kind is its default or absent,
// an unknown enumeration text is absent.

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clientcore/core/models/billing/billing_wallet.h"
#include "clientcore/core/models/billing/billing_wire.h"
#include "clientcore/core/models/billing/plan_change_platform.h"
#include "clientcore/core/utils/utc_instant.h"

namespace velmora {

// How a subscription is managed.
struct ManageRoute {
  std::optional<BillingProvider> provider;
  std::optional<ManageMethod> method;
  std::optional<std::string> subscriptionGroupId;
  std::optional<std::string> url;

  static std::optional<ManageRoute> maybe(const nlohmann::json& value);
  static ManageRoute fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;
  // The route as the platform may show it: on ios and android a Stripe route becomes "managed on another
  // platform" without a link, and a Stripe link leaves every other route; elsewhere the route itself.
  ManageRoute forPlatform(PlanChangePlatform platform) const;

  bool operator==(const ManageRoute&) const = default;
};

// How a change is carried out: through the service (api) or a store's purchase flow.
struct ChangeRoute {
  std::optional<RouteMethod> method;
  std::optional<std::string> productId;
  std::optional<std::string> appAccountToken;
  std::optional<std::string> basePlanId;
  std::optional<std::string> offerToken;
  std::optional<PlayReplacementMode> replacementMode;
  // "replacement_mode" as text whatever it names; written back when the mode is unknown.
  std::optional<std::string> replacementModeText;
  std::optional<bool> needsOldToken;
  std::optional<std::string> obfuscatedAccountId;

  static std::optional<ChangeRoute> maybe(const nlohmann::json& value);
  static ChangeRoute fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;

  bool operator==(const ChangeRoute&) const = default;
};

// PlanTarget (plan_target.h) read from a subscription answer.
std::optional<PlanTarget> planTargetMaybe(const nlohmann::json& value);
PlanTarget planTargetFromJson(const nlohmann::json& object);
// Whether the target is the free plan (plan id exactly "free").
inline bool isFreeTarget(const PlanTarget& target) { return target.planId == "free"; }

// This billing cycle's credit figures.
struct CycleSummary {
  std::optional<utils::UtcInstant> windowEnd;
  std::optional<std::int64_t> limit, used, topUp, carry, settle;

  static std::optional<CycleSummary> maybe(const nlohmann::json& value);
  static CycleSummary fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;
  bool operator==(const CycleSummary&) const = default;
};

// Monthly credits released over the cycle.
struct CreditPace {
  bool paced = false;
  std::optional<std::int64_t> drawableNow;
  std::optional<utils::UtcInstant> unlocksFullyAt;

  static std::optional<CreditPace> maybe(const nlohmann::json& value);
  static CreditPace fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;
  bool operator==(const CreditPace&) const = default;
};

// A payment problem and where to resolve it.
struct PaymentIssue {
  std::optional<PaymentIssueKind> kind;
  std::optional<std::string> actionUrl;

  static std::optional<PaymentIssue> maybe(const nlohmann::json& value);
  static PaymentIssue fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;
  bool operator==(const PaymentIssue&) const = default;
};

// One of several plans billed at the same time.
struct OverlappingPlan {
  std::optional<BillingProvider> provider;
  std::optional<std::string> chainId;
  std::optional<std::string> planId;
  std::optional<BillingCadence> cadence;
  std::optional<std::string> status;
  std::optional<bool> autoRenewing;
  std::optional<utils::UtcInstant> renewsAt;
  std::optional<utils::UtcInstant> endsAt;
  std::optional<std::int64_t> monthlyCredits;
  std::optional<std::int64_t> creditsRemaining;
  std::optional<OverlapAction> action;
  std::optional<ManageRoute> manage;

  static OverlappingPlan fromJson(const nlohmann::json& object);
  // The plans of a list; fewer than two is no overlap and gives an empty list.
  static std::vector<OverlappingPlan> parseList(const nlohmann::json& value);
  nlohmann::json toJson() const;
  bool paymentRetried() const { return status == "grace_period"; }
  bool operator==(const OverlappingPlan&) const = default;
};

// The plan that keeps running after a switch of provider.
struct ContinuingPlan {
  std::optional<BillingProvider> provider;
  std::optional<std::string> planId;
  std::optional<BillingCadence> cadence;
  std::optional<utils::UtcInstant> endsAt;
  std::optional<bool> autoRenewing;
  std::optional<std::int64_t> creditsRemaining;

  static std::optional<ContinuingPlan> maybe(const nlohmann::json& value);
  static ContinuingPlan fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;
  bool operator==(const ContinuingPlan&) const = default;
};

// A plan change whose payment is not settled.
struct ChangeInProgress {
  std::optional<std::string> attemptId;
  std::optional<ChangeAttemptState> state;
  std::optional<std::string> hostedInvoiceUrl;

  static std::optional<ChangeInProgress> maybe(const nlohmann::json& value);
  static ChangeInProgress fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;
  bool operator==(const ChangeInProgress&) const = default;
};

// A change scheduled for later.
struct PendingChange {
  std::optional<ScheduledChangeKind> kind;
  std::optional<std::string> source;
  std::optional<std::string> state;
  std::optional<PlanTarget> target;
  std::optional<utils::UtcInstant> effectiveAt;
  std::optional<ChangeRoute> undo;

  static std::optional<PendingChange> maybe(const nlohmann::json& value);
  static PendingChange fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;
  bool operator==(const PendingChange&) const = default;
};

// Which providers take plan changes through the service.
struct PlanChangeCapabilities {
  bool stripe = false;
  bool apple = false;
  bool google = false;

  // fromJson of an object; all false for anything else.
  static PlanChangeCapabilities read(const nlohmann::json& value);
  nlohmann::json toJson() const;
  bool operator==(const PlanChangeCapabilities&) const = default;
};

}  // namespace velmora
