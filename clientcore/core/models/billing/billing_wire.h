#pragma once

// The enumerations the client exchanges with the billing service, each member with one fixed wire text, and
// the one rule that reads them: a string equal to a member's text, exactly (letter case counts, nothing is
// trimmed), gives that member; anything else, an unknown or empty text included, gives nothing and is never
// an error. Writing uses the member's text.
//
//   std::optional<ManageMethod> method = fromWire<ManageMethod>(route, "method");   // "stripe_portal"
//   json["method"] = wire(ManageMethod::stripePortal);
//
// An enumeration joins by a specialisation of WireTexts listing its members in declaration order.

#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/models/billing/change_attempt_status.h"
#include "clientcore/core/models/billing/plan_target.h"
#include "engine/json/json_reader.h"

namespace velmora {

template <typename E>
struct WireMember {
  E member;
  std::string_view text;
};

template <typename E>
struct WireTexts;

template <typename E>
concept WireEnum = requires {
  WireTexts<E>::members;
};

// The first of `members` whose text the value is exactly; nothing for a value that is no string, is empty
// or names no member.
template <typename E, std::size_t N>
std::optional<E> wireValue(const std::array<WireMember<E>, N>& members, const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  if (text.empty()) return std::nullopt;
  for (const WireMember<E>& entry : members) {
    if (entry.text == text) return entry.member;
  }
  return std::nullopt;
}

template <WireEnum E>
std::optional<E> fromWire(const nlohmann::json& value) {
  return wireValue(WireTexts<E>::members, value);
}

// A text read as E, as a JSON string of it would be (a record's member kept as text, such as a
// subscription's platform).
template <WireEnum E>
std::optional<E> fromWireText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (const WireMember<E>& entry : WireTexts<E>::members) {
    if (entry.text == text) return entry.member;
  }
  return std::nullopt;
}

// The member `key` of the reader's object read as E.
template <WireEnum E>
std::optional<E> fromWire(const engine::JsonReader& in, std::string_view key) {
  if (!in.isObject()) return std::nullopt;
  const auto found = in.raw().find(key);
  if (found == in.raw().end()) return std::nullopt;
  return fromWire<E>(*found);
}

// The wire text of a member.
template <WireEnum E>
constexpr std::string_view wire(E value) {
  for (const WireMember<E>& entry : WireTexts<E>::members) {
    if (entry.member == value) return entry.text;
  }
  return {};
}

enum class ManageMethod {
  storekitManageSheet,
  storeManageUrl,
  playDeepLink,
  stripePortal,
  inApp,
  managedOnOtherPlatform,
};
enum class RouteMethod { storekitPurchase, playBillingFlow, api };
enum class PlayReplacementMode {
  withTimeProration,
  chargeProratedPrice,
  withoutProration,
  chargeFullPrice,
  deferred
};
enum class PaymentIssueKind { billingRetry, pastDue, requiresAction, onHold };
enum class ScheduledChangeKind { plan, cadence, cancel, providerSwitch, priceIncrease, followUp };
enum class OverlapAction { storeManage, cancel, none };
enum class PreviewWarning {
  overuseDeduction,
  yearlyMonthlyCreditsLower,
  storeRenewalMustBeOff,
  paysTwoProvidersUntil,
  numbersReleasedAtRenewal,
  numberCoverageChanges,
  playDowngradeNewToken,
};
enum class SubscriptionChangeAction {
  changeApplied,
  changePendingPayment,
  changeFailed,
  changeScheduled,
  changeCleared,
  preconditionSatisfied,
  doubleBillingWarning,
};
// How an overlap of plans is to be stopped; computed by the client, never on the wire.
enum class OverlapStop { manageInStore, managedInStore, cancel, none };

template <>
struct WireTexts<BillingCadence> {
  static constexpr std::array<WireMember<BillingCadence>, 2> members{{
      {BillingCadence::monthly, "monthly"},
      {BillingCadence::yearly, "yearly"},
  }};
};

template <>
struct WireTexts<BillingProvider> {
  static constexpr std::array<WireMember<BillingProvider>, 3> members{{
      {BillingProvider::stripe, "stripe"},
      {BillingProvider::apple, "apple"},
      {BillingProvider::google, "google"},
  }};
};

template <>
struct WireTexts<ManageMethod> {
  static constexpr std::array<WireMember<ManageMethod>, 6> members{{
      {ManageMethod::storekitManageSheet, "storekit_manage_sheet"},
      {ManageMethod::storeManageUrl, "store_manage_url"},
      {ManageMethod::playDeepLink, "play_deep_link"},
      {ManageMethod::stripePortal, "stripe_portal"},
      {ManageMethod::inApp, "in_app"},
      {ManageMethod::managedOnOtherPlatform, "managed_on_other_platform"},
  }};
};

template <>
struct WireTexts<RouteMethod> {
  static constexpr std::array<WireMember<RouteMethod>, 3> members{{
      {RouteMethod::storekitPurchase, "storekit_purchase"},
      {RouteMethod::playBillingFlow, "play_billing_flow"},
      {RouteMethod::api, "api"},
  }};
};

// The only upper-case wire texts.
template <>
struct WireTexts<PlayReplacementMode> {
  static constexpr std::array<WireMember<PlayReplacementMode>, 5> members{{
      {PlayReplacementMode::withTimeProration, "WITH_TIME_PRORATION"},
      {PlayReplacementMode::chargeProratedPrice, "CHARGE_PRORATED_PRICE"},
      {PlayReplacementMode::withoutProration, "WITHOUT_PRORATION"},
      {PlayReplacementMode::chargeFullPrice, "CHARGE_FULL_PRICE"},
      {PlayReplacementMode::deferred, "DEFERRED"},
  }};
};

template <>
struct WireTexts<PaymentIssueKind> {
  static constexpr std::array<WireMember<PaymentIssueKind>, 4> members{{
      {PaymentIssueKind::billingRetry, "billing_retry"},
      {PaymentIssueKind::pastDue, "past_due"},
      {PaymentIssueKind::requiresAction, "requires_action"},
      {PaymentIssueKind::onHold, "on_hold"},
  }};
};

template <>
struct WireTexts<ScheduledChangeKind> {
  static constexpr std::array<WireMember<ScheduledChangeKind>, 6> members{{
      {ScheduledChangeKind::plan, "plan"},
      {ScheduledChangeKind::cadence, "cadence"},
      {ScheduledChangeKind::cancel, "cancel"},
      {ScheduledChangeKind::providerSwitch, "provider_switch"},
      {ScheduledChangeKind::priceIncrease, "price_increase"},
      {ScheduledChangeKind::followUp, "follow_up"},
  }};
};

template <>
struct WireTexts<OverlapAction> {
  static constexpr std::array<WireMember<OverlapAction>, 3> members{{
      {OverlapAction::storeManage, "store_manage"},
      {OverlapAction::cancel, "cancel"},
      {OverlapAction::none, "none"},
  }};
};

template <>
struct WireTexts<PreviewWarning> {
  static constexpr std::array<WireMember<PreviewWarning>, 7> members{{
      {PreviewWarning::overuseDeduction, "overuse_deduction"},
      {PreviewWarning::yearlyMonthlyCreditsLower, "yearly_monthly_credits_lower"},
      {PreviewWarning::storeRenewalMustBeOff, "store_renewal_must_be_off"},
      {PreviewWarning::paysTwoProvidersUntil, "pays_two_providers_until"},
      {PreviewWarning::numbersReleasedAtRenewal, "numbers_released_at_renewal"},
      {PreviewWarning::numberCoverageChanges, "number_coverage_changes"},
      {PreviewWarning::playDowngradeNewToken, "play_downgrade_new_token"},
  }};
};

template <>
struct WireTexts<SubscriptionChangeAction> {
  static constexpr std::array<WireMember<SubscriptionChangeAction>, 7> members{{
      {SubscriptionChangeAction::changeApplied, "change_applied"},
      {SubscriptionChangeAction::changePendingPayment, "change_pending_payment"},
      {SubscriptionChangeAction::changeFailed, "change_failed"},
      {SubscriptionChangeAction::changeScheduled, "change_scheduled"},
      {SubscriptionChangeAction::changeCleared, "change_cleared"},
      {SubscriptionChangeAction::preconditionSatisfied, "precondition_satisfied"},
      {SubscriptionChangeAction::doubleBillingWarning, "double_billing_warning"},
  }};
};

template <>
struct WireTexts<ChangeAttemptState> {
  static constexpr std::array<WireMember<ChangeAttemptState>, 7> members{{
      {ChangeAttemptState::pendingConfirmation, "pending_confirmation"},
      {ChangeAttemptState::pendingPayment, "pending_payment"},
      {ChangeAttemptState::applied, "applied"},
      {ChangeAttemptState::failed, "failed"},
      {ChangeAttemptState::retired, "retired"},
      {ChangeAttemptState::scheduled, "scheduled"},
      {ChangeAttemptState::awaitingPrecondition, "awaiting_precondition"},
  }};
};

template <>
struct WireTexts<PlanChangePlatform> {
  static constexpr std::array<WireMember<PlanChangePlatform>, 4> members{{
      {PlanChangePlatform::ios, "ios"},
      {PlanChangePlatform::android, "android"},
      {PlanChangePlatform::web, "web"},
      {PlanChangePlatform::macos, "macos"},
  }};
};

}  // namespace velmora
