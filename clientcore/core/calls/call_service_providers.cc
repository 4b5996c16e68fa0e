// The makers of the one WebRTC layer and the one softphone behind their providers (voip_service.h).

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/calls/voip_service.h"

namespace velmora {

namespace detail {

std::shared_ptr<WebRTCCallService> makeWebRTCCallService(engine::Ref& ref) {
  auto calls = std::make_shared<WebRTCCallService>(ref.watch(apiClientProvider),
                                                   ref.watch(webrtcStackProvider), ref.container());
  // The receptionist's test calls are journaled under the signed-in account as they are placed.
  std::weak_ptr<AuthTokens> tokens = ref.watch(authTokensProvider);
  calls->setPreviewJournal({ref.watch(receptionistPreviewRecoveryStoreProvider),
                            [tokens]() -> engine::Task<std::optional<std::string>> {
                              const std::shared_ptr<AuthTokens> held = tokens.lock();
                              if (!held) co_return std::nullopt;
                              engine::Task<std::optional<std::string>> reading = held->getUserId();
                              co_return co_await std::move(reading);
                            }});
  return calls;
}

std::shared_ptr<VoIPService> makeVoIPService(engine::Ref& ref) {
  return std::make_shared<VoIPService>(ref.container(), ref.watch(apiClientProvider),
                                       ref.watch(webrtcCallServiceProvider));
}

}  // namespace detail

}  // namespace velmora
