/*
 * Builds the account service from the container's providers and ties its lifetime to what it
 * stands on. The service keeps plain references, so the referenced objects and the service share
 * one holder, and callers get a pointer that keeps the whole holder alive.
 */
#include "clientcore/core/auth/auth_service_provider.h"

#include <optional>
#include <stdexcept>

#include "clientcore/core/api/startup_gate.h"
#include "clientcore/core/utils/required_value.h"

namespace velmora::detail {

namespace {

// Members go in reverse order: the service, declared last, is destroyed before what it references.
struct AuthServiceHolder {
  std::shared_ptr<AuthTokens> tokens;
  std::shared_ptr<DeviceIdManager> deviceIds;
  std::shared_ptr<SessionPresence> presence;
  std::shared_ptr<PostAuthGate> gate;
  std::shared_ptr<SessionEvents> events;
  // Optional because the service can only be built once the pointers above are filled; it is then
  // constructed in place, as it cannot be copied.
  std::optional<AuthService> service;
};

}  // namespace

std::shared_ptr<AuthService> makeAuthService(engine::Ref& ref) {
  auto holder = std::make_shared<AuthServiceHolder>();
  holder->tokens = requiredValue(ref.watch(authTokensProvider), "authTokensProvider");
  holder->deviceIds = requiredValue(ref.watch(deviceIdManagerProvider), "deviceIdManagerProvider");
  holder->presence = requiredValue(ref.watch(sessionPresenceProvider), "sessionPresenceProvider");
  holder->gate = requiredValue(ref.watch(postAuthGateProvider), "postAuthGateProvider");
  holder->events = requiredValue(ref.watch(sessionEventsProvider), "sessionEventsProvider");
  const std::shared_ptr<const AuthServiceSettings> settings =
      requiredValue(ref.watch(authServiceSettingsProvider), "authServiceSettingsProvider");
  // The references bind to objects the holder already owns, so they stay valid when the container
  // lets go of its own pointers.
  holder->service.emplace(AuthServiceContext{.tokens = *holder->tokens,
                                             .deviceIds = *holder->deviceIds,
                                             .presence = *holder->presence,
                                             .gate = *holder->gate,
                                             .events = *holder->events,
                                             .userContexts = ref.watch(sessionUserContextsProvider),
                                             .baseUrl = settings->baseUrl,
                                             .deviceCountry = settings->deviceCountry,
                                             .started = ref.watch(startupGateProvider)});
  // Aliasing constructor: the result points at the service but counts references on the holder.
  // The last release destroys the service and then the objects it refers to.
  return std::shared_ptr<AuthService>(holder, &*holder->service);
}

}  // namespace velmora::detail
