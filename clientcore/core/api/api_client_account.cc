// The account, device and security operations of ApiClient: the profile and its avatar, the first-run
// capability choice, this desktop's device record and the account's devices, the daily security code and the
// custom password, account deletion, the recent security notifications, the workflow readiness and the
// selectable AI models.

#include <algorithm>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/file_upload_form.h"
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

engine::Task<void> ApiClient::updateFirstRunPreferences(std::vector<VelmoraCapability> preferredCapabilities,
                                                        VelmoraCapability primaryCapability) {
  const std::vector<VelmoraCapability> preferred = VelmoraCapability::normalize(preferredCapabilities);
  const VelmoraCapability primary = primaryCapability == VelmoraCapability::liveCallNotes
                                        ? VelmoraCapability(VelmoraCapability::calling)
                                        : primaryCapability;
  if (std::find(preferred.begin(), preferred.end(), primary) == preferred.end()) {
    throw ArgumentError("primaryCapability", "must be included in preferredCapabilities",
                        std::string(primaryCapability.id()));
  }
  std::vector<std::string> ids;
  for (const VelmoraCapability capability : preferred) ids.emplace_back(capability.id());
  // Named, not a temporary of the co_await: GCC 12 destroys such a temporary twice.
  ProfileUpdate update{.firstRunOutcomesVersion = 1,
                       .preferredCapabilities = std::move(ids),
                       .primaryCapability = std::string(primary.id())};
  engine::Task<void> sending = updateProfile(std::move(update));
  co_await std::move(sending);
}

engine::Task<nlohmann::json> ApiClient::uploadAvatar(std::string imagePath) {
  co_return object(co_await send("POST", "/me/profile/avatar", fileUploadForm(std::move(imagePath))));
}

engine::Task<void> ApiClient::deleteAvatar() { co_await send("DELETE", "/me/profile/avatar"); }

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

engine::Task<nlohmann::json> ApiClient::checkDeviceSpace() {
  co_return object(co_await send("POST", "/me/devices/check-space"));
}

engine::Task<nlohmann::json> ApiClient::removeDevice(std::string deviceId) {
  co_return object(co_await send("DELETE", "/me/devices/" + segment(deviceId)));
}

engine::Task<nlohmann::json> ApiClient::setupDailyCode(std::string code) {
  nlohmann::json body{{"secret", std::move(code)}};
  co_return object(co_await send("POST", "/me/daily-code", std::move(body)));
}

engine::Task<nlohmann::json> ApiClient::getDailyCodeStatus() {
  co_return object(co_await send("GET", "/me/daily-code"));
}

engine::Task<nlohmann::json> ApiClient::setCustomPassword(std::int64_t expirationDays, std::string password) {
  nlohmann::json body{{"password", std::move(password)}, {"expiration_days", expirationDays}};
  co_return object(co_await send("POST", "/me/custom-password", std::move(body)));
}

engine::Task<nlohmann::json> ApiClient::deleteCustomPassword() {
  co_return object(co_await send("DELETE", "/me/custom-password"));
}

engine::Task<nlohmann::json> ApiClient::getDeletionStatus() {
  co_return object(co_await send("GET", "/auth/account/deletion-status"));
}

engine::Task<nlohmann::json> ApiClient::listRecentNotifications() {
  http::HttpOptions options;
  options.query = {{"limit", "50"}, {"category", "security"}};
  co_return object(co_await send("GET", "/me/notifications/recent", {}, std::move(options)));
}

engine::Task<nlohmann::json> ApiClient::getWorkflowReadiness() {
  co_return object(co_await send("GET", "/me/workflows/readiness"));
}

engine::Task<nlohmann::json> ApiClient::getAIModels(std::string service) {
  http::HttpOptions options;
  options.query = {{"service", std::move(service)}};
  co_return object(co_await send("GET", "/me/ai-models", {}, std::move(options)));
}

}  // namespace velmora
