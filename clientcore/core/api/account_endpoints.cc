/*
 * Turns each account operation into one request through the shared transport and hands the JSON
 * object of the answer back to the caller. The methods are coroutines that take their arguments by
 * value, so ids and texts stay alive in the coroutine while the request is under way. Two steps go
 * beyond passing data through: getProfile copies the display name into the preferences, and the
 * two greeting methods compare the answer with the request's idempotency key before they return
 * it.
 */
#include "clientcore/core/api/account_endpoints.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/api/file_upload_form.h"
#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/api/greeting_request_identity.h"
#include "clientcore/core/errors/contract_errors.h"

namespace velmora {

namespace http = engine::http;

engine::Task<nlohmann::json> AccountEndpoints::getProfile() {
  // The store is taken before the request: the client may be gone by the time the answer is read.
  const std::shared_ptr<engine::platform::Preferences> store = api_.preferences();
  nlohmann::json profile = ApiTransport::object(co_await api_.send("GET", "/me/profile"));
  const auto name = profile.find("name");
  // The type is tested before get_ref, which throws on a value that is not a string; a missing,
  // non-text or empty name therefore neither fails the call nor overwrites the stored one.
  if (name != profile.end() && name->is_string() && !name->get_ref<const std::string&>().empty()) {
    store->setString(kUserDisplayNameKey, name->get_ref<const std::string&>());
  }
  co_return profile;
}

// Waits for the request but drops the answer's body; a failure reaches the caller as the exception
// thrown by the transport.
engine::Task<void> AccountEndpoints::updateProfile(ProfileUpdate update) {
  co_await api_.send("POST", "/me/profile", update.toJson());
}

engine::Task<nlohmann::json> AccountEndpoints::registerDevice(std::string appLocale, std::string deviceId,
                                                              std::string systemLocale,
                                                              std::string pushEnvironment) {
  nlohmann::json body{{"device_id", std::move(deviceId)},
                      {"platform", "linux"},
                      {"push_env", std::move(pushEnvironment)},
                      {"app_locale", std::move(appLocale)},
                      {"app_locale_rule", "ui"},
                      {"os_locale", std::move(systemLocale)}};
  co_return ApiTransport::object(co_await api_.send("PUT", "/me/device", std::move(body)));
}

engine::Task<nlohmann::json> AccountEndpoints::updateDeviceTokens(std::string appLocale, std::string deviceId,
                                                                  std::string systemLocale) {
  // Unlike registerDevice this body has no "platform" or "push_env"; it carries the device id and
  // the languages alone.
  nlohmann::json body{{"device_id", std::move(deviceId)},
                      {"app_locale", std::move(appLocale)},
                      {"app_locale_rule", "ui"},
                      {"os_locale", std::move(systemLocale)}};
  co_return ApiTransport::object(co_await api_.send("PUT", "/me/device/tokens", std::move(body)));
}

engine::Task<nlohmann::json> AccountEndpoints::listDevices() {
  co_return ApiTransport::object(co_await api_.send("GET", "/me/devices"));
}

engine::Task<nlohmann::json> AccountEndpoints::removeDevice(std::string deviceId) {
  co_return ApiTransport::object(
      co_await api_.send("DELETE", "/me/devices/" + ApiTransport::segment(deviceId)));
}

engine::Task<nlohmann::json> AccountEndpoints::getDailyCodeStatus() {
  co_return ApiTransport::object(co_await api_.send("GET", "/me/daily-code"));
}

engine::Task<nlohmann::json> AccountEndpoints::getDeletionStatus() {
  co_return ApiTransport::object(co_await api_.send("GET", "/auth/account/deletion-status"));
}

engine::Task<nlohmann::json> AccountEndpoints::getAIModels(std::string service) {
  http::HttpOptions options;
  options.query = {{"service", std::move(service)}};
  // The empty braces fill the body's place so that the options, which hold the query, can follow
  // as the fourth argument.
  co_return ApiTransport::object(co_await api_.send("GET", "/me/ai-models", {}, std::move(options)));
}

engine::Task<nlohmann::json> AccountEndpoints::uploadVoiceRecognitionSample(std::string audioPath) {
  co_return ApiTransport::object(
      co_await api_.send("POST", "/me/voice-recognition/upload", fileUploadForm(std::move(audioPath))));
}

engine::Task<nlohmann::json> AccountEndpoints::uploadVoicemailGreeting(std::string audioPath) {
  co_return ApiTransport::object(
      co_await api_.send("POST", "/me/voicemail/upload", fileUploadForm(std::move(audioPath))));
}

engine::Task<nlohmann::json> AccountEndpoints::generateVoicemailGreeting(
    std::optional<std::string> requestId) {
  http::HttpOptions options = fundedRequestOptions(requestId);
  // Copied out, not referenced, because options is moved into send below while the key is needed
  // twice after the answer. Reading it back from the header also covers the case without a
  // requestId, where the key was made inside fundedRequestOptions.
  const std::string key = *options.headers.get(kIdempotencyKeyHeader);
  // The whole response is kept, as the identity check needs its headers and not just its body.
  const http::HttpResponse response =
      co_await api_.send("POST", "/me/voicemail/generate", nlohmann::json::object(), std::move(options));
  nlohmann::json answer = ApiTransport::object(response);
  verifyGreetingMutationIdentity(response.headers, key);
  // Set after the check has passed, replacing any "request_id" in the body, so that the caller can
  // later pass this value to getVoicemailGreetingRequest even when it gave no id itself.
  answer["request_id"] = key;
  co_return answer;
}

engine::Task<nlohmann::json> AccountEndpoints::getVoicemailGreetingRequest(std::string requestId) {
  // The options check the id first, so that a value that is not a key never reaches the path.
  http::HttpOptions options = fundedRequestOptions(requestId);
  const http::HttpResponse response = co_await api_.send(
      "GET", "/me/voicemail/requests/" + ApiTransport::segment(requestId), {}, std::move(options));
  const nlohmann::json answer = ApiTransport::object(response);
  // Here the identity is read from the answer's body, whereas the generation above compares a
  // response header. requestId is still intact, since the path and the options were built from it
  // without moving it.
  co_return verifyGreetingRequestIdentity(answer, requestId);
}

}  // namespace velmora
