#pragma once

// The rules of a provider switch (a plan change that moves a subscription from an app store to Stripe and
// waits until the store subscription stops renewing): the switch's preconditions as the change's answer gave
// them, which step the switch is at, whether fresh subscription data lets it go on, and the store page where
// renewal is turned off. The provider switch sheet shows them.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/billing/change_result.h"
#include "clientcore/core/models/billing/subscriptions_data.h"
#include "clientcore/features/billing/records/plan_change_records.h"
#include "engine/async/clock.h"
#include "engine/state/provider.h"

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

// The store or provider a precondition concerns.
std::optional<BillingProvider> preconditionProvider(const ChangePrecondition& precondition);
// The preconditions not satisfied yet, in order.
std::vector<ChangePrecondition> openPreconditions(const ProviderSwitch& required);

}  // namespace velmora::billing
