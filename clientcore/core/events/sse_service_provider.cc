/*
 * Builds the event stream's service in one shared holder, next to owning pointers to the session
 * objects it refers to. The caller gets a pointer to the service alone, yet that pointer keeps the
 * whole holder alive.
 */
#include "clientcore/core/events/sse_service_provider.h"

#include <optional>
#include <stdexcept>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/utils/required_value.h"

namespace velmora::detail {

namespace {

// Members go in reverse order: the service, declared last, is destroyed before what it references.
struct SSEServiceHolder {
  std::shared_ptr<AuthTokens> tokens;
  std::shared_ptr<DeviceIdManager> deviceIds;
  std::shared_ptr<SessionPresence> presence;
  // Kept because the service gets only a raw pointer to this object's session reset broadcast.
  std::shared_ptr<AuthService> auth;
  // Empty until the pointers above are filled, since the service takes references to their
  // targets; emplace then builds it in place, as it cannot be copied.
  std::optional<SSEService> service;
};

}  // namespace

std::shared_ptr<SSEService> makeSSEService(engine::Ref& ref) {
  auto holder = std::make_shared<SSEServiceHolder>();
  holder->tokens = requiredValue(ref.watch(authTokensProvider), "authTokensProvider");
  holder->deviceIds = requiredValue(ref.watch(deviceIdManagerProvider), "deviceIdManagerProvider");
  holder->presence = requiredValue(ref.watch(sessionPresenceProvider), "sessionPresenceProvider");
  holder->auth = requiredValue(ref.watch(authServiceProvider), "authServiceProvider");
  const std::shared_ptr<const SSEServiceSettings> settings =
      requiredValue(ref.watch(sseServiceSettingsProvider), "sseServiceSettingsProvider");
  // The container is the one reference here that the holder does not keep alive.
  holder->service.emplace(SSEServiceContext{.tokens = *holder->tokens,
                                            .deviceIds = *holder->deviceIds,
                                            .presence = *holder->presence,
                                            .events = ref.container(),
                                            .sessionResets = &holder->auth->sessionResets(),
                                            .baseUrl = settings->baseUrl});
  // Shares the holder's count while pointing at the service: releasing the last copy destroys the
  // holder.
  return std::shared_ptr<SSEService>(holder, &*holder->service);
}

}  // namespace velmora::detail
