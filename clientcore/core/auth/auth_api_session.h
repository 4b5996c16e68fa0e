#pragma once

// AuthApiSession: the REST client's session (ApiSession) on the account service of a provider container. The
// token, its version and the scope come from the session store, the shared refresh and the sign-outs from the
// account service, each read from the container when it is needed, so that making the client makes nothing
// else. What the service said about the session becomes a session event (SessionEvents), and the device
// limit also holds the device-management destination in the post-sign-in gate while the user is not known to
// be signed out. The REST client owns it; the container outlives it.

#include <cstdint>
#include <optional>
#include <string>

#include "clientcore/core/api/api_session.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora {

class AuthApiSession final : public ApiSession {
 public:
  explicit AuthApiSession(engine::ProviderContainer& container) : container_(container) {}

  engine::Task<std::optional<std::string>> accessToken() override;
  std::int64_t tokenVersion() override;
  engine::Task<bool> refresh() override;
  bool limitedToDeviceManagement() override;

  // AuthService::forceLogout.
  engine::Task<void> signOut(std::string reason) override;
  // AuthService::requestRecentAuthentication.
  void recentAuthenticationRequired() override;
  // Publishes DeviceManagementRequired (without a link), then holds the device-management destination unless
  // the user is known to be signed out.
  void deviceManagementRequired() override;
  // Asks the service for the deletion's dates (a failure leaves them empty) and publishes
  // AccountDeletionPending with them.
  engine::Task<void> deletionPending() override;
  // AuthService::handleUnauthorized.
  engine::Task<void> unauthorized() override;

 private:
  engine::ProviderContainer& container_;
};

}  // namespace velmora
