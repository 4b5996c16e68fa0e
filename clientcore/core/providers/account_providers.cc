/*
 * Loads the signed-in user's data through the API client and turns the JSON into models. Loading
 * the profile also writes some of its settings to the preferences store, while the security code
 * status is only fetched and parsed. Exceptions are not caught here, so they end the load.
 */
#include "clientcore/core/providers/account_providers.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "clientcore/core/auth/account_profile_preferences.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"

namespace velmora::detail {

engine::Task<BasicProfile> loadProfile(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  // Without an override this provider throws, so the load fails before any request is made; the
  // check below covers only an override that holds null.
  const std::shared_ptr<engine::platform::Preferences> preferences = ref.read(preferencesProvider);
  engine::Task<nlohmann::json> fetching = api->getProfile();
  const nlohmann::json body = co_await std::move(fetching);
  BasicProfile profile = BasicProfile::fromJson(body);
  if (preferences) {
    // Reached only once the request and the parsing have succeeded, so a failed load leaves the
    // stored values as they were.
    preferences->setBool(kAutoRecordingInboundEnabledKey, profile.autoRecordingInboundEnabled);
    preferences->setBool(kAutoRecordingOutboundEnabledKey, profile.autoRecordingOutboundEnabled);
    preferences->setString(kAiVoiceKey, profile.aiVoice);
  }
  LogPayload payload{{"autoRecordingInboundEnabled", profile.autoRecordingInboundEnabled},
                     {"autoRecordingOutboundEnabled", profile.autoRecordingOutboundEnabled},
                     {"aiVoice", profile.aiVoice}};
  devLog("Profile loaded", "Providers", {.payload = std::move(payload)});
  co_return profile;
}

engine::Task<SecurityCodeStatus> loadSecurityCodeStatus(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<nlohmann::json> fetching = api->getDailyCodeStatus();
  const nlohmann::json body = co_await std::move(fetching);
  co_return SecurityCodeStatus::fromJson(body);
}

}  // namespace velmora::detail
