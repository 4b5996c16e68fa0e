#pragma once

// apiClientProvider: the one REST client of the container, made on first read and kept for the container's
// life, with the account service's session (AuthApiSession) as its ApiSession. It lives here, above the
// client, because it is the account layer that ties the two together; the client itself knows only the
// interface. When the container lets the client go (the container ends, or new settings make another), the
// client is closed: a task that still holds it gets cancelled requests instead of reaching a container that
// is gone.
//
//   std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
//   nlohmann::json profile = co_await api->getProfile();

#include <memory>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/auth_api_session.h"
#include "engine/state/provider.h"

namespace velmora {

inline const engine::Provider<std::shared_ptr<ApiClient>> apiClientProvider{
    "apiClientProvider", [](engine::Ref& ref) {
      const std::shared_ptr<const ApiClientSettings> settings = ref.watch(apiClientSettingsProvider);
      auto client = std::make_shared<ApiClient>(ref.container(),
                                                std::make_shared<AuthApiSession>(ref.container()), *settings);
      ref.onDispose([weak = std::weak_ptr<ApiClient>(client)] {
        if (const std::shared_ptr<ApiClient> held = weak.lock()) held->close();
      });
      return client;
    }};

}  // namespace velmora
