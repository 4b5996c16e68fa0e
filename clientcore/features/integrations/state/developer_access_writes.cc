#include "clientcore/features/integrations/state/developer_access_writes.h"

#include <memory>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/developer_access_providers.h"
#include "clientcore/features/integrations/api/integrations_requests.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::integrations {

DeveloperAccessWritesNotifier::DeveloperAccessWritesNotifier(engine::Ref ref)
    : Notifier(std::move(ref), DeveloperAccessWritesState{}) {}

engine::Task<std::exception_ptr> DeveloperAccessWritesNotifier::revokeKey(std::string keyId) {
  return runOwnWork(revoking(std::move(keyId)), "revoke key");
}

engine::Task<std::exception_ptr> DeveloperAccessWritesNotifier::disconnectGrant(std::string clientId) {
  return runOwnWork(disconnecting(std::move(clientId)), "disconnect app");
}

engine::Task<std::exception_ptr> DeveloperAccessWritesNotifier::revoking(std::string keyId) {
  DeveloperAccessWritesState busy = state();
  busy.revokingKey = keyId;
  setState(std::move(busy));
  engine::Task<void> deleting = deleteApiKey(ref().read(apiClientProvider), keyId);
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(deleting));
  DeveloperAccessWritesState done = state();
  // A second revoke started meanwhile keeps its row busy.
  if (done.revokingKey == keyId) done.revokingKey.reset();
  setState(std::move(done));
  if (outcome.failed()) {
    devWarn("Failed to revoke API key", kLogName, nullptr, engine::describeException(outcome.error()));
    co_return outcome.error();
  }
  ref().invalidate(apiKeysProvider);
  co_return nullptr;
}

engine::Task<std::exception_ptr> DeveloperAccessWritesNotifier::disconnecting(std::string clientId) {
  DeveloperAccessWritesState busy = state();
  busy.disconnectingGrant = clientId;
  setState(std::move(busy));
  engine::Task<void> revoking = revokeOAuthGrant(ref().read(apiClientProvider), clientId);
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(revoking));
  DeveloperAccessWritesState done = state();
  if (done.disconnectingGrant == clientId) done.disconnectingGrant.reset();
  setState(std::move(done));
  if (outcome.failed()) {
    devWarn("Failed to revoke OAuth grant", kLogName, nullptr, engine::describeException(outcome.error()));
    co_return outcome.error();
  }
  ref().invalidate(oauthGrantsProvider);
  co_return nullptr;
}

}  // namespace velmora::integrations
