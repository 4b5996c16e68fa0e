/*
 * Turns plan change outcomes into localized text with a tone. The answer to a request and the
 * state of a followed attempt go through fixed cases, where an empty result tells the caller that
 * there is no final message to show. A refused call picks its own text for a few codes and passes
 * the others, as wire strings, to planChangeReasonMessage, so refusals and tile notes draw on one
 * table. That table is the sole shared state; it is built on first use and not changed afterwards.
 */
#include "clientcore/features/billing/state/plan_change_messages.h"

#include <map>
#include <type_traits>
#include <variant>

#include "clientcore/core/models/billing/billing_json.h"

namespace velmora::billing {
namespace {

using Text = const std::string& (AppLocalizations::*)() const;

// Stores member function pointers instead of texts, so one table serves whichever catalog the
// caller passes and a change of language needs no rebuild. The keys are views of string literals,
// which live as long as the program; a key viewing a temporary string would dangle.
const std::map<std::string_view, Text>& reasonTexts() {
  static const std::map<std::string_view, Text> texts{
      {"account_review_required", &AppLocalizations::planChangeReasonAccountReview},
      {"payment_recovery_required", &AppLocalizations::planChangeReasonPaymentRecovery},
      {"change_limit_reached", &AppLocalizations::planChangeReasonChangeLimit},
      {"plan_change_settling", &AppLocalizations::planChangeReasonSettling},
      {"upgrade_at_renewal_only", &AppLocalizations::planChangeReasonAtRenewalOnly},
      {"interval_change_would_clip", &AppLocalizations::planChangeReasonWouldClip},
      {"choose_numbers_to_keep", &AppLocalizations::planChangeReasonChooseNumbers},
      {"store_auto_renew_on", &AppLocalizations::planChangeReasonStoreAutoRenewOn},
      {"acknowledgement_pending", &AppLocalizations::planChangeReasonAcknowledgementPending},
      {"plan_change_in_progress", &AppLocalizations::planChangeReasonInProgress},
      {"managed_on_other_platform", &AppLocalizations::billingMobileManageElsewhere},
      {"sandbox_purchase_not_allowed", &AppLocalizations::planChangeTestPurchaseNotAllowed},
      {"billing_rate_limited", &AppLocalizations::billingRateLimited},
      {"store_purchase_on_ios", &AppLocalizations::planChangeReasonBuyOnIphone},
      {"store_purchase_on_android", &AppLocalizations::planChangeReasonBuyOnAndroid},
      {"preview_changed", &AppLocalizations::planChangePreviewChanged},
      {"preview_expired", &AppLocalizations::planChangePreviewChanged},
      {"subscription_changed", &AppLocalizations::planChangeSubscriptionChanged},
      {"one_change_at_a_time", &AppLocalizations::planChangeOneAtATime},
      {"overlapping_plans", &AppLocalizations::overlapPlanChangeUnavailable},
  };
  return texts;
}

OutcomeMessage success(std::string text) { return {.text = std::move(text), .tone = OutcomeTone::success}; }
OutcomeMessage info(std::string text) { return {.text = std::move(text), .tone = OutcomeTone::info}; }
OutcomeMessage error(std::string text) { return {.text = std::move(text), .tone = OutcomeTone::error}; }

}  // namespace

std::optional<OutcomeMessage> changeResultMessage(const ChangeResult& result, const AppLocalizations& catalog,
                                                  std::string_view localeName,
                                                  std::optional<BillingCadence> cadence,
                                                  std::optional<std::string> planName) {
  // The branch is picked at compile time for each answer type. A type newly added to ChangeResult
  // still compiles without a branch of its own and lands in the last else, which shows no message.
  return std::visit(
      [&](const auto& kind) -> std::optional<OutcomeMessage> {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, ChangeApplied>) {
          return success(catalog.planChangeApplied());
        } else if constexpr (std::is_same_v<Kind, ChangeScheduled>) {
          // The answer carries its date as text, so it goes through the shared JSON date parser;
          // an absent date is handed over as empty text instead of being dereferenced.
          return success(scheduledChangeText(
              catalog, billing_json::parseBillingDateTime(nlohmann::json(kind.effectiveAt.value_or(""))),
              localeName, cadence, planName));
        } else if constexpr (std::is_same_v<Kind, ChangeReleased>) {
          return success(catalog.billingScheduledChangeCancelled());
        } else if constexpr (std::is_same_v<Kind, ChangeResumed>) {
          return success(catalog.billingResumedToast());
        } else if constexpr (std::is_same_v<Kind, ChangeUnrecognized>) {
          return error(catalog.planChangeFailed());
        } else {
          return std::nullopt;
        }
      },
      result.kind());
}

std::optional<OutcomeMessage> attemptStateMessage(ChangeAttemptState state, const AppLocalizations& catalog,
                                                  std::string_view localeName,
                                                  std::optional<BillingCadence> cadence,
                                                  std::optional<utils::UtcInstant> effectiveAt,
                                                  std::optional<std::string> planName) {
  // There is no default label, so a compiler can warn when a state is added without a case. The
  // return after the switch covers a value outside the named states.
  switch (state) {
    case ChangeAttemptState::applied:
      return success(catalog.planChangeApplied());
    case ChangeAttemptState::scheduled:
      return success(scheduledChangeText(catalog, effectiveAt, localeName, cadence, std::move(planName)));
    case ChangeAttemptState::failed:
    case ChangeAttemptState::retired:
      return error(catalog.planChangeNotApplied());
    case ChangeAttemptState::pendingConfirmation:
    case ChangeAttemptState::pendingPayment:
    case ChangeAttemptState::awaitingPrecondition:
      return std::nullopt;
  }
  return std::nullopt;
}

OutcomeMessage planChangeErrorMessage(const PlanChangeApiException& refusal,
                                      const AppLocalizations& catalog) {
  // This check must come first, because the switch below dereferences the code.
  if (!refusal.code()) return error(catalog.planChangeFailed());
  switch (*refusal.code()) {
    case PlanChangeErrorCode::previewChanged:
    case PlanChangeErrorCode::previewExpired:
      return info(catalog.planChangePreviewChanged());
    case PlanChangeErrorCode::subscriptionChanged:
      return info(catalog.planChangeSubscriptionChanged());
    case PlanChangeErrorCode::intervalChangeWouldClip:
      // Handled apart from the default because the reason table gives interval_change_would_clip a
      // text of its own, while a refused call shows the at-renewal wording.
      return error(catalog.planChangeReasonAtRenewalOnly());
    case PlanChangeErrorCode::creditsPaced:
    case PlanChangeErrorCode::retry:
      return error(catalog.planChangeFailed());
    default:
      // The code's wire name is looked up like a reason sent by the service. A code with no entry
      // in the table therefore ends in the general unavailable text, still with the error tone.
      return error(planChangeReasonMessage(std::string(wire(*refusal.code())), catalog));
  }
}

std::string planChangeReasonMessage(const std::optional<std::string>& reason,
                                    const AppLocalizations& catalog) {
  if (reason) {
    // The match is exact and case-sensitive, so a reason in another spelling counts as unknown.
    const auto found = reasonTexts().find(*reason);
    if (found != reasonTexts().end()) return (catalog.*(found->second))();
  }
  return catalog.planChangeReasonUnavailable();
}

}  // namespace velmora::billing
