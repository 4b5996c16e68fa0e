/*
 * Turns a plan change's preconditions into the decisions a provider switch needs. A ProviderSwitch
 * is built either from the answer to the change or, when a change is already waiting, from the
 * subscription itself; both give the same shape, so the later checks need not know its source.
 * Those checks work on the preconditions still open, and fresh subscription data is compared with
 * them by provider. The functions share no state and change none of their arguments, so they can
 * be asked again after each poll.
 */
#include "clientcore/features/billing/state/provider_switch_rules.h"

#include <algorithm>
#include <cctype>

#include "clientcore/core/api/stripe_checkout.h"
#include "clientcore/core/models/billing/billing_wire.h"
#include "clientcore/core/utils/text_trim.h"

namespace velmora::billing {

namespace {

// The https address on `host` that the route names, when it names one.
std::optional<std::string> httpsOn(const std::optional<std::string>& url, std::string_view host) {
  // The closing slash in the prefix makes the host match as a whole, so a longer host that merely
  // starts with `host` does not pass. Only the head of the link is lowered, so `host` must be in
  // lower case, and the link is returned trimmed with its own letter case. A text shorter than the
  // prefix gives a shorter head and fails the comparison.
  if (!url) return std::nullopt;
  const std::string text = utils::trimmedCopy(*url);
  const std::string prefix = "https://" + std::string(host) + "/";
  std::string head = text.substr(0, prefix.size());
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  if (head != prefix) return std::nullopt;
  return text;
}

}  // namespace

// The precondition's own provider wins over the one of its manage route; nothing comes back when
// neither names one.
std::optional<BillingProvider> preconditionProvider(const ChangePrecondition& precondition) {
  if (precondition.provider) return precondition.provider;
  return precondition.manage ? precondition.manage->provider : std::nullopt;
}

std::vector<ChangePrecondition> openPreconditions(const ProviderSwitch& required) {
  std::vector<ChangePrecondition> out;
  for (const ChangePrecondition& p : required.preconditions) {
    if (!p.satisfied) out.push_back(p);
  }
  return out;
}

const engine::Provider<engine::Clock::Duration> providerSwitchPollIntervalProvider{
    "providerSwitchPollIntervalProvider",
    [](engine::Ref&) -> engine::Clock::Duration { return std::chrono::seconds(10); }};

ProviderSwitch ProviderSwitch::of(const ChangePreconditionRequired& required) {
  ProviderSwitch out{.attemptId = required.attemptId};
  for (const nlohmann::json& object : required.preconditions)
    out.preconditions.push_back(ChangePrecondition::fromJson(object));
  return out;
}

ProviderSwitchStep providerSwitchStepOf(const ProviderSwitch& required) {
  return allSatisfied(required.preconditions) ? ProviderSwitchStep::checkout : ProviderSwitchStep::renewal;
}

// Only a change in awaitingPrecondition that has an attempt id can be resumed. The precondition is
// rebuilt from the subscription's platform, and it counts as satisfied only when autoRenewing is
// false, not when it is unknown. For a platform other than Apple or Google the list stays empty,
// which providerSwitchStepOf takes as checkout.
std::optional<ProviderSwitch> resumableSwitchOf(const ProfileSubscription& subscription) {
  const std::optional<ChangeInProgress>& change = subscription.changeInProgress;
  if (!change || change->state != ChangeAttemptState::awaitingPrecondition || !change->attemptId)
    return std::nullopt;
  ProviderSwitch out{.attemptId = change->attemptId};
  const std::optional<BillingProvider> provider = fromWireText<BillingProvider>(subscription.platform);
  if (provider == BillingProvider::apple || provider == BillingProvider::google) {
    out.preconditions.push_back(ChangePrecondition{.kind = PreconditionKind::storeAutoRenewOff,
                                                   .provider = provider,
                                                   .satisfied = subscription.autoRenewing == false,
                                                   .manage = subscription.manage});
  }
  return out;
}

bool switchPreconditionsMetIn(const SubscriptionsData* data, const std::string& subscriptionId,
                              const ProviderSwitch& required) {
  if (!data) return false;
  const ProfileSubscription* subscription = data->group(subscriptionId);
  if (!subscription) return false;
  // The attempt itself may have moved on to confirmation or payment. The ids must match, so that
  // the progress of another attempt does not release this switch.
  if (const std::optional<ChangeInProgress>& change = subscription->changeInProgress;
      change && change->attemptId == required.attemptId &&
      (change->state == ChangeAttemptState::pendingConfirmation ||
       change->state == ChangeAttemptState::pendingPayment)) {
    return true;
  }
  const std::vector<ChangePrecondition> pending = openPreconditions(required);
  // With no open precondition std::all_of would answer true, so an empty list is turned down
  // first; such a switch goes on only through the attempt's state above.
  if (pending.empty() || subscription->autoRenewing != false) return false;
  const std::optional<BillingProvider> provider = fromWireText<BillingProvider>(subscription->platform);
  // Renewal being off counts only for the store that bills this subscription: an open Apple
  // precondition is met by an Apple subscription with autoRenewing false, but not by a Google one.
  // The test of `provider` keeps two unknown providers from comparing equal.
  return std::all_of(pending.begin(), pending.end(), [&](const ChangePrecondition& p) {
    return provider && preconditionProvider(p) == provider;
  });
}

std::optional<std::string> storeRenewalPage(const ChangePrecondition& precondition) {
  const std::optional<BillingProvider> provider = preconditionProvider(precondition);
  const std::optional<std::string> url = precondition.manage ? precondition.manage->url : std::nullopt;
  // The argument of value_or is evaluated even when the route's own link is used, so
  // storeSubscriptionsPage must hold a page for both stores.
  if (provider == BillingProvider::apple) {
    return httpsOn(url, kAppStoreHost).value_or(*storeSubscriptionsPage(BillingProvider::apple));
  }
  if (provider == BillingProvider::google) {
    return httpsOn(url, kPlayStoreHost).value_or(*storeSubscriptionsPage(BillingProvider::google));
  }
  return std::nullopt;
}

}  // namespace velmora::billing
