#include "clientcore/features/integrations/state/integration_account_writes.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/providers/account_providers.h"
#include "engine/async/settle.h"

namespace velmora::integrations {
namespace {

std::string textOf(const nlohmann::json& answer, const char* key) {
  if (!answer.is_object()) return {};
  const auto found = answer.find(key);
  return found != answer.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

engine::Task<IntegrationAuthorizationStart> requestIntegrationAuthorization(
    engine::ProviderContainer& container, IntegrationProvider provider,
    std::shared_ptr<const AppLocalizations> texts) {
  const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  engine::Task<nlohmann::json> asking = api->getIntegrationAuthUrl(accountIntegrationOf(provider));
  const nlohmann::json answer = co_await std::move(asking);
  IntegrationAuthorizationStart start{.authUrl = textOf(answer, "auth_url"),
                                      .state = textOf(answer, "state")};
  if (start.authUrl.empty()) throw UserFacingException(integrationAuthUrlMissing(provider, *texts));
  co_return start;
}

IntegrationAccountWritesNotifier::IntegrationAccountWritesNotifier(engine::Ref ref)
    : Notifier(std::move(ref), IntegrationAccountWritesState{}) {}

engine::Task<std::exception_ptr> IntegrationAccountWritesNotifier::changeSetting(
    IntegrationProvider provider, ApiClient::IntegrationSetting setting, bool value) {
  return runOwnWork(changing(provider, setting, value), "integration setting");
}

engine::Task<std::exception_ptr> IntegrationAccountWritesNotifier::disconnect(IntegrationProvider provider) {
  return runOwnWork(disconnecting(provider), "integration disconnect");
}

void IntegrationAccountWritesNotifier::mark(std::array<bool, 3> IntegrationAccountWritesState::*flags,
                                            IntegrationProvider provider, bool on) {
  IntegrationAccountWritesState next = state();
  (next.*flags)[static_cast<std::size_t>(provider)] = on;
  setState(std::move(next));
}

engine::Task<std::exception_ptr> IntegrationAccountWritesNotifier::changing(
    IntegrationProvider provider, ApiClient::IntegrationSetting setting, bool value) {
  mark(&IntegrationAccountWritesState::updating, provider, true);
  engine::Task<nlohmann::json> saving =
      ref()
          .read(apiClientProvider)
          ->updateIntegrationSettings(accountIntegrationOf(provider), {{setting, value}});
  const engine::JobOutcome<nlohmann::json> outcome = co_await engine::settle(std::move(saving));
  mark(&IntegrationAccountWritesState::updating, provider, false);
  if (outcome.failed()) co_return outcome.error();
  ref().invalidate(profileProvider);
  co_return nullptr;
}

engine::Task<std::exception_ptr> IntegrationAccountWritesNotifier::disconnecting(
    IntegrationProvider provider) {
  mark(&IntegrationAccountWritesState::disconnecting, provider, true);
  engine::Task<nlohmann::json> sending =
      ref().read(apiClientProvider)->disconnectIntegration(accountIntegrationOf(provider));
  const engine::JobOutcome<nlohmann::json> outcome = co_await engine::settle(std::move(sending));
  mark(&IntegrationAccountWritesState::disconnecting, provider, false);
  if (outcome.failed()) co_return outcome.error();
  ref().invalidate(profileProvider);
  co_return nullptr;
}

}  // namespace velmora::integrations
