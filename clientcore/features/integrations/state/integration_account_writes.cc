/*
 * Sends the account requests for a provider and tracks the running ones in one flag per provider
 * and kind of write. A setting change or a disconnect raises its flag, settles the request, lowers
 * the flag and then rethrows a failure or invalidates the profile. Starting a sign-in touches
 * neither the flags nor the profile; it only turns the service's answer into an address and a
 * state.
 */
#include "clientcore/features/integrations/state/integration_account_writes.h"

#include <exception>
#include <memory>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/features/integrations/api/integrations_requests.h"
#include "engine/async/settle.h"

namespace velmora::integrations {

IntegrationAccountWritesNotifier::IntegrationAccountWritesNotifier(engine::Ref ref)
    : Notifier(std::move(ref), IntegrationAccountWritesState{}) {}

engine::Task<IntegrationAuthorizationStart> IntegrationAccountWritesNotifier::requestAuthorization(
    IntegrationProvider provider, std::shared_ptr<const AppLocalizations> texts) {
  return runOwnWork(asking(provider, std::move(texts)), "integration sign-in start");
}

engine::Task<IntegrationAuthorizationStart> IntegrationAccountWritesNotifier::asking(
    IntegrationProvider provider, std::shared_ptr<const AppLocalizations> texts) {
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  engine::Task<SignInStart> starting = integrationAuthorizationStart(api, accountIntegrationOf(provider));
  const SignInStart answer = co_await std::move(starting);
  IntegrationAuthorizationStart start{.authUrl = answer.url, .state = answer.state};
  // A request can succeed and still name no address; that is turned into a failure here, so a
  // caller that gets a start has somewhere to go.
  if (start.authUrl.empty()) throw UserFacingException(integrationAuthUrlMissing(provider, *texts));
  co_return start;
}

engine::Task<void> IntegrationAccountWritesNotifier::changeSetting(IntegrationProvider provider,
                                                                   IntegrationSetting setting, bool value) {
  return runOwnWork(changing(provider, setting, value), "integration setting");
}

engine::Task<void> IntegrationAccountWritesNotifier::disconnect(IntegrationProvider provider) {
  return runOwnWork(disconnecting(provider), "integration disconnect");
}

// The member pointer chooses the array, updating or disconnecting, and the provider's enum value
// is the index, so those values must stay within 0 to 2. Working on a copy of the current state
// leaves the flags of other providers as they are.
void IntegrationAccountWritesNotifier::mark(std::array<bool, 3> IntegrationAccountWritesState::*flags,
                                            IntegrationProvider provider, bool on) {
  IntegrationAccountWritesState next = state();
  (next.*flags)[static_cast<std::size_t>(provider)] = on;
  setState(std::move(next));
}

engine::Task<void> IntegrationAccountWritesNotifier::changing(IntegrationProvider provider,
                                                              IntegrationSetting setting, bool value) {
  mark(&IntegrationAccountWritesState::updating, provider, true);
  // Carries just the one setting that changed, so the request doesn't repeat values from a profile
  // that may be out of date.
  IntegrationSettingsUpdate change{{setting, value}};
  engine::Task<void> saving = updateIntegrationSettings(ref().read(apiClientProvider),
                                                        accountIntegrationOf(provider), std::move(change));
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(saving));
  // Comes before the rethrow, as a failed change must also free the account's row.
  mark(&IntegrationAccountWritesState::updating, provider, false);
  if (outcome.failed()) std::rethrow_exception(outcome.error());
  ref().invalidate(profileProvider);
}

engine::Task<void> IntegrationAccountWritesNotifier::disconnecting(IntegrationProvider provider) {
  mark(&IntegrationAccountWritesState::disconnecting, provider, true);
  engine::Task<void> sending =
      disconnectIntegration(ref().read(apiClientProvider), accountIntegrationOf(provider));
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(sending));
  mark(&IntegrationAccountWritesState::disconnecting, provider, false);
  if (outcome.failed()) std::rethrow_exception(outcome.error());
  // Reached only on success; after a failure the profile is left as it was, since the account is
  // still taken to be connected.
  ref().invalidate(profileProvider);
}

}  // namespace velmora::integrations
