// The account, device and security operations of ApiClient: the profile, this desktop's device record and
// the account's devices, the status of the daily security code, account deletion and the selectable AI
// models (the profile's own writes are the profile feature's: features/profile/api).

#include <algorithm>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"

namespace velmora {

namespace http = engine::http;

engine::Task<nlohmann::json> ApiClient::getProfile() {
  // The store is taken before the request: the client may be gone by the time the answer is read.
  const std::shared_ptr<engine::platform::Preferences> store = preferences();
  nlohmann::json profile = object(co_await send("GET", "/me/profile"));
  const auto name = profile.find("name");
  if (name != profile.end() && name->is_string() && !name->get_ref<const std::string&>().empty()) {
    store->setString(kUserDisplayNameKey, name->get_ref<const std::string&>());
  }
  co_return profile;
}

engine::Task<void> ApiClient::updateProfile(ProfileUpdate update) {
  co_await send("POST", "/me/profile", update.toJson());
}

engine::Task<nlohmann::json> ApiClient::registerDevice(std::string appLocale, std::string deviceId,
                                                       std::string systemLocale,
                                                       std::string pushEnvironment) {
  nlohmann::json body{{"device_id", std::move(deviceId)},
                      {"platform", "linux"},
                      {"push_env", std::move(pushEnvironment)},
                      {"app_locale", std::move(appLocale)},
                      {"app_locale_rule", "ui"},
                      {"os_locale", std::move(systemLocale)}};
  co_return object(co_await send("PUT", "/me/device", std::move(body)));
}

engine::Task<nlohmann::json> ApiClient::updateDeviceTokens(std::string appLocale, std::string deviceId,
                                                           std::string systemLocale) {
  nlohmann::json body{{"device_id", std::move(deviceId)},
                      {"app_locale", std::move(appLocale)},
                      {"app_locale_rule", "ui"},
                      {"os_locale", std::move(systemLocale)}};
  co_return object(co_await send("PUT", "/me/device/tokens", std::move(body)));
}

engine::Task<nlohmann::json> ApiClient::listDevices() {
  co_return object(co_await send("GET", "/me/devices"));
}

engine::Task<nlohmann::json> ApiClient::removeDevice(std::string deviceId) {
  co_return object(co_await send("DELETE", "/me/devices/" + segment(deviceId)));
}

engine::Task<nlohmann::json> ApiClient::getDailyCodeStatus() {
  co_return object(co_await send("GET", "/me/daily-code"));
}

engine::Task<nlohmann::json> ApiClient::getDeletionStatus() {
  co_return object(co_await send("GET", "/auth/account/deletion-status"));
}

engine::Task<nlohmann::json> ApiClient::getAIModels(std::string service) {
  http::HttpOptions options;
  options.query = {{"service", std::move(service)}};
  co_return object(co_await send("GET", "/me/ai-models", {}, std::move(options)));
}

}  // namespace velmora
