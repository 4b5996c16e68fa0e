#pragma once

// The typed records of a plan change: the priced preview with its money, credit, entitlement, step and
// rented-number parts; the change options with the current plan and each option; the preconditions of a
// result that waits for one; and the store routes of the results that hand over to a store. ChangePreview,
// ChangeOptions and ChangeResult (change_preview.h, change_options.h, change_result.h) carry these parts as
// the service's objects; the readers here give them their types.
//
//   ChangePreviewRecord preview = ChangePreviewRecord::of(co_await previewSubscriptionChange(api, group,
//   request)); if (preview.money && preview.money->amountDueMinor) show(*preview.money->amountDueMinor);
//   ChangeOptionsRecord options = ChangeOptionsRecord::of(co_await getChangeOptions(api, "bundle"));
//   for (const ChangeOption& option : options.options) if (option.effectiveAction() ==
//   ChangeAction::upgradeNow) ...
//
// Reading never fails (only a preview without a quote does, as ChangePreview already said): a member of the
// wrong kind reads as absent, an unknown enumeration text as absent, a list that is no list as empty. Each
// toJson() writes the optional members only when set, dates in UTC with "Z" and enumerations as their wire
// texts, in the order of the members below.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clientcore/core/models/billing/billing_wire.h"
#include "clientcore/core/models/billing/change_options.h"
#include "clientcore/core/models/billing/change_preview.h"
#include "clientcore/core/models/billing/change_requests.h"
#include "clientcore/core/models/billing/change_result.h"
#include "clientcore/core/models/billing/plan_change_platform.h"
#include "clientcore/core/models/billing/plan_target.h"
#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/core/utils/utc_instant.h"

namespace velmora::billing {

enum class ChangeAction {
  upgradeNow,
  schedule,
  cancel,
  switchProvider,
  storePurchase,
  storeManage,
  unavailable
};
enum class ChangeTiming { immediate, periodEnd };
enum class ChangeShape { keepAnchor, reset, paidThrough, rebind };
enum class PreconditionKind { storeAutoRenewOff };

}  // namespace velmora::billing

// The wire texts specialise the template of core/models/billing/billing_wire.h, which lives in velmora.
namespace velmora {

template <>
struct WireTexts<billing::ChangeAction> {
  static constexpr std::array<WireMember<billing::ChangeAction>, 7> members{{
      {billing::ChangeAction::upgradeNow, "upgrade_now"},
      {billing::ChangeAction::schedule, "schedule"},
      {billing::ChangeAction::cancel, "cancel"},
      {billing::ChangeAction::switchProvider, "switch_provider"},
      {billing::ChangeAction::storePurchase, "store_purchase"},
      {billing::ChangeAction::storeManage, "store_manage"},
      {billing::ChangeAction::unavailable, "unavailable"},
  }};
};
template <>
struct WireTexts<billing::ChangeTiming> {
  static constexpr std::array<WireMember<billing::ChangeTiming>, 2> members{{
      {billing::ChangeTiming::immediate, "immediate"},
      {billing::ChangeTiming::periodEnd, "period_end"},
  }};
};
template <>
struct WireTexts<billing::ChangeShape> {
  static constexpr std::array<WireMember<billing::ChangeShape>, 4> members{{
      {billing::ChangeShape::keepAnchor, "keep_anchor"},
      {billing::ChangeShape::reset, "reset"},
      {billing::ChangeShape::paidThrough, "paid_through"},
      {billing::ChangeShape::rebind, "rebind"},
  }};
};
template <>
struct WireTexts<billing::PreconditionKind> {
  static constexpr std::array<WireMember<billing::PreconditionKind>, 1> members{{
      {billing::PreconditionKind::storeAutoRenewOff, "store_auto_renew_off"},
  }};
};

}  // namespace velmora

namespace velmora::billing {

// One line of what a change costs ("unused_time", "remaining_time").
struct MoneyLine {
  std::optional<std::string> kind;
  std::optional<std::int64_t> amountMinor;

  static MoneyLine fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;
  bool operator==(const MoneyLine&) const = default;
};

struct ChangeMoney {
  std::optional<BillingProvider> provider;
  // False when absent or unreadable; written always.
  bool exact = false;
  std::optional<std::int64_t> amountDueMinor;
  std::optional<std::string> currency;
  std::optional<utils::UtcInstant> prorationDate;
  // Written only when not empty.
  std::vector<MoneyLine> lines;
  std::optional<std::int64_t> chargeMinorEstimate;
  std::optional<std::int64_t> refundMinorEstimate;
  std::optional<std::string> noteKey;

  static ChangeMoney fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;
  bool operator==(const ChangeMoney&) const = default;
};

struct ChangeCredits {
  std::optional<std::int64_t> availableNow, availableAfter, topUp, carry, deducted, expiresNow, spill,
      nextGrant;
  std::optional<utils::UtcInstant> nextGrantAt;
  // Every integer member "estimated_<name>" but "estimated_next_grant_at", as (name, value), in the order
  // the parsed answer holds its keys.
  std::vector<std::pair<std::string, std::int64_t>> estimates;
  std::optional<utils::UtcInstant> estimatedNextGrantAt;
  std::optional<utils::UtcInstant> asOf;

  bool isEstimate() const { return !estimates.empty() || estimatedNextGrantAt || asOf; }
  static ChangeCredits fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;
  bool operator==(const ChangeCredits&) const = default;
};

struct ChangeEntitlement {
  // "now" when the features change at once.
  std::optional<std::string> effective;
  std::optional<std::int64_t> phoneLimit;
  std::optional<std::int64_t> didLineLimit;

  static ChangeEntitlement fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;
  bool operator==(const ChangeEntitlement&) const = default;
};

struct ChangeStep {
  std::optional<ChangeTiming> timing;
  // Empty when the answer has none; written always.
  PlanTarget target;
  std::optional<utils::UtcInstant> effectiveAt;

  static ChangeStep fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;
  bool operator==(const ChangeStep&) const = default;
};

// A rented number whose coverage the change alters.
struct AffectedRentalNumber {
  std::string purchaseId;
  std::string phoneE164;
  utils::UtcInstant coverageEndsAt;
  std::optional<utils::UtcInstant> restoreBy;

  // Nothing when "purchase_id", "phone_e164" or "coverage_ends_at" is missing or unreadable.
  static std::optional<AffectedRentalNumber> parse(const nlohmann::json& object);
  nlohmann::json toJson() const;
  bool operator==(const AffectedRentalNumber&) const = default;
};

struct ChangePreviewRecord {
  std::string quoteId;
  std::optional<utils::UtcInstant> expiresAt;
  std::optional<ChangeAction> action;
  std::optional<ChangeShape> shape;
  std::optional<ChangeTiming> timing;
  std::optional<utils::UtcInstant> effectiveAt;
  std::optional<ChangeMoney> money;
  std::optional<ChangeCredits> credits;
  std::optional<ChangeEntitlement> entitlement;
  std::vector<ChangeStep> steps;
  // Non-empty strings only, as sent.
  std::vector<std::string> warnings;
  std::vector<AffectedRentalNumber> affectedNumbers;

  // The warnings that name a PreviewWarning, in order.
  std::vector<PreviewWarning> knownWarnings() const;
  static ChangePreviewRecord of(const ChangePreview& preview);
  // FormatError "Missing plan change quote" unless "quote_id" is a non-empty string.
  static ChangePreviewRecord fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;
  bool operator==(const ChangePreviewRecord&) const = default;
};

struct ChangeCurrent {
  std::optional<BillingProvider> provider;
  std::optional<std::string> planId;
  std::optional<BillingCadence> cadence;
  std::optional<std::string> status;
  std::optional<utils::UtcInstant> periodEnd;
  std::optional<bool> autoRenewing;
  std::optional<bool> manageableHere;

  static ChangeCurrent fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;
  bool operator==(const ChangeCurrent&) const = default;
};

// The same change offered at another moment.
struct ChangeAlternative {
  std::optional<ChangeTiming> timing;
  std::optional<utils::UtcInstant> effectiveAt;

  static ChangeAlternative fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;
  bool operator==(const ChangeAlternative&) const = default;
};

// Numbers the user must choose to keep; 0 when absent or unreadable, written always.
struct NumberSelectionRequirement {
  std::int64_t keep = 0;
  std::int64_t owned = 0;

  static NumberSelectionRequirement fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;
  bool operator==(const NumberSelectionRequirement&) const = default;
};

struct ChangeOption {
  // Empty when the answer has none; written always.
  PlanTarget target;
  std::optional<ChangeAction> action;
  std::optional<ChangeTiming> timing;
  std::optional<ChangeShape> shape;
  // "api", "storekit_manage_sheet", "store_manage_url", ...
  std::optional<std::string> route;
  std::optional<bool> purchasableHere;
  std::optional<utils::UtcInstant> effectiveAt;
  std::optional<NumberSelectionRequirement> requiresNumberSelection;
  std::optional<bool> available;
  std::optional<std::string> reason;
  std::optional<ChangeAlternative> alternative;

  // The action when the option is available (absent counts) and names one other than unavailable; else
  // unavailable.
  ChangeAction effectiveAction() const;
  static ChangeOption fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;
  bool operator==(const ChangeOption&) const = default;
};

struct ChangeOptionsRecord {
  std::string group;
  std::optional<std::int64_t> optionsVersion;
  std::optional<ChangeCurrent> current;
  std::vector<ChangeOption> options;

  static ChangeOptionsRecord of(const ChangeOptions& options);
  // The options as offered on the platform: unchanged where Stripe routes are allowed (this desktop's web);
  // on ios and android no option that leads to Stripe or the service's own change path survives but as a
  // non-actionable one.
  ChangeOptionsRecord forPlatform(PlanChangePlatform platform) const;
  nlohmann::json toJson() const;
  bool operator==(const ChangeOptionsRecord&) const = default;
};

struct ChangePrecondition {
  std::optional<PreconditionKind> kind;
  std::optional<BillingProvider> provider;
  // False when absent; written always.
  bool satisfied = false;
  std::optional<ManageRoute> manage;

  static ChangePrecondition fromJson(const nlohmann::json& object);
  nlohmann::json toJson() const;
  bool operator==(const ChangePrecondition&) const = default;
};

// The preconditions of a result that waits for one, each manage route as the platform may show it.
std::vector<ChangePrecondition> preconditionsOf(const ChangePreconditionRequired& result,
                                                PlanChangePlatform platform);
// Every precondition satisfied (true for none).
bool allSatisfied(const std::vector<ChangePrecondition>& preconditions);
// The store purchase route of a result (an empty route when it has none).
ChangeRoute storePurchaseRouteOf(const ChangeStorePurchaseRequired& result);
// The manage route of a store-manage result as the platform may show it (an empty route when it has none).
ManageRoute storeManageRouteOf(const ChangeStoreManage& result, PlanChangePlatform platform);

}  // namespace velmora::billing
