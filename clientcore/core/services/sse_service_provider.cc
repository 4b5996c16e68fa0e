#include "clientcore/core/services/sse_service_provider.h"

#include <optional>
#include <stdexcept>

#include "clientcore/core/auth/auth_service_provider.h"

namespace velmora::detail {

namespace {

template <typename T>
std::shared_ptr<T> required(std::shared_ptr<T> value, const char* name) {
  if (!value) throw std::logic_error(std::string(name) + " holds no object");
  return value;
}

// Members go in reverse order: the service, declared last, is destroyed before what it references.
struct SSEServiceHolder {
  std::shared_ptr<AuthTokens> tokens;
  std::shared_ptr<DeviceIdManager> deviceIds;
  std::shared_ptr<SessionPresence> presence;
  std::shared_ptr<AuthService> auth;
  std::optional<SSEService> service;
};

}  // namespace

std::shared_ptr<SSEService> makeSSEService(engine::Ref& ref) {
  auto holder = std::make_shared<SSEServiceHolder>();
  holder->tokens = required(ref.watch(authTokensProvider), "authTokensProvider");
  holder->deviceIds = required(ref.watch(deviceIdManagerProvider), "deviceIdManagerProvider");
  holder->presence = required(ref.watch(sessionPresenceProvider), "sessionPresenceProvider");
  holder->auth = required(ref.watch(authServiceProvider), "authServiceProvider");
  const std::shared_ptr<const SSEServiceSettings> settings =
      required(ref.watch(sseServiceSettingsProvider), "sseServiceSettingsProvider");
  holder->service.emplace(SSEServiceContext{.tokens = *holder->tokens,
                                            .deviceIds = *holder->deviceIds,
                                            .presence = *holder->presence,
                                            .sessionResets = &holder->auth->sessionResets(),
                                            .baseUrl = settings->baseUrl});
  return std::shared_ptr<SSEService>(holder, &*holder->service);
}

}  // namespace velmora::detail
