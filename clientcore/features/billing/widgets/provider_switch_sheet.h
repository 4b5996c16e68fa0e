#pragma once

// The provider switch sheet: a plan change that moves a subscription from an app store to Stripe waits
// until the store subscription stops renewing. The sheet takes the user through the three steps: turn off
// renewal in the store, wait for the service to confirm it (polling the change attempt and following fresh
// subscription data), pay for the new plan in Stripe's hosted checkout. It closes with the flow's result.
//
//   std::optional<PlanChangeFlowResult> result =
//       co_await showProviderSwitchSheet(modal, container, {.required = needs.required, .planName = "Pro"});

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/subscriptions_data.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/billing/records/plan_change_records.h"
#include "clientcore/features/billing/state/plan_change_runner.h"
#include "engine/async/clock.h"
#include "engine/async/task.h"
#include "engine/state/provider.h"
#include "engine/state/provider_container.h"

namespace velmora::billing {

enum class ProviderSwitchStep { renewal, wait, checkout };

// The delay between polls of the waiting switch: 10 s.
extern const engine::Provider<engine::Clock::Duration> providerSwitchPollIntervalProvider;

// The switch's attempt and its preconditions, as the change's answer gave them.
struct ProviderSwitch {
  std::optional<std::string> attemptId;
  std::vector<ChangePrecondition> preconditions;

  static ProviderSwitch of(const ChangePreconditionRequired& required);
  bool operator==(const ProviderSwitch&) const = default;
};

// checkout when every precondition is satisfied (or there is none), else renewal.
ProviderSwitchStep providerSwitchStepOf(const ProviderSwitch& required);
// The switch of a subscription whose change waits for its precondition, or nothing.
std::optional<ProviderSwitch> resumableSwitchOf(const ProfileSubscription& subscription);
// Fresh subscription data shows that the switch may go on.
bool switchPreconditionsMetIn(const SubscriptionsData* data, const std::string& subscriptionId,
                              const ProviderSwitch& required);
// The store page where renewal is turned off, or nothing for a provider without one.
std::optional<std::string> storeRenewalPage(const ChangePrecondition& precondition);

struct ProviderSwitchInput {
  std::string subscriptionId = "bundle";
  ProviderSwitch required;
  std::optional<BillingCadence> targetCadence;
  std::optional<std::string> listPrice;
  std::optional<std::string> targetPlanName;
};

engine::Task<std::optional<PlanChangeFlowResult>> showProviderSwitchSheet(
    const widgets::ModalContext& modal, engine::ProviderContainer& container, ProviderSwitchInput input);

}  // namespace velmora::billing
