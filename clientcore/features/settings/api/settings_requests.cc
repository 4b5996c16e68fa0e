/*
 * Sends the settings pages' requests through a shared ApiClient. The two reads turn the answered
 * JSON object into a StoredVoiceClip; the other functions give back nothing, so a caller learns of
 * failure only through an exception. Each coroutine holds its own shared_ptr, which keeps the
 * client alive until the answer has arrived.
 */
#include "clientcore/features/settings/api/settings_requests.h"

#include <utility>

#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/api/greeting_request_identity.h"

namespace velmora::settings {

// Every request is started into a local before it is awaited: GCC 12 mishandles temporaries (string
// literals taken as std::string, braced bodies) inside a co_await expression.

engine::Task<StoredVoiceClip> getVoicemailGreeting(std::shared_ptr<ApiClient> api) {
  engine::Task<engine::http::HttpResponse> sending = api->get("/me/voicemail/greeting");
  co_return StoredVoiceClip::fromJson(ApiClient::object(co_await std::move(sending)));
}

engine::Task<void> recoverDefaultVoicemailGreeting(std::shared_ptr<ApiClient> api) {
  engine::Task<engine::http::HttpResponse> sending =
      api->send("POST", "/me/voicemail/default/recover", {}, fundedRequestOptions(kDefaultGreetingRequestId));
  const engine::http::HttpResponse response = co_await std::move(sending);
  // Runs before the body is looked at, so an answer that carries another identity fails even when
  // its body is well formed.
  verifyGreetingMutationIdentity(response.headers, kDefaultGreetingRequestId);
  (void)ApiClient::object(response);
}

engine::Task<StoredVoiceClip> getVoiceRecognitionSample(std::shared_ptr<ApiClient> api) {
  engine::Task<engine::http::HttpResponse> sending = api->get("/me/voice-recognition/sample");
  co_return StoredVoiceClip::fromJson(ApiClient::object(co_await std::move(sending)));
}

engine::Task<void> deleteVoiceRecognitionSample(std::shared_ptr<ApiClient> api) {
  engine::Task<engine::http::HttpResponse> sending = api->del("/me/voice-recognition/sample");
  co_await std::move(sending);
}

engine::Task<void> setDeviceNotificationsMuted(std::shared_ptr<ApiClient> api, std::string deviceId,
                                               bool muted) {
  // The double braces make an object with one member: muted = true gives {"muted": true}.
  nlohmann::json body{{"muted", muted}};
  // An id containing a slash would add a level to the path if it were joined without segment().
  engine::Task<engine::http::HttpResponse> sending =
      api->send("PATCH", "/me/devices/" + ApiClient::segment(deviceId) + "/notifications", std::move(body));
  co_await std::move(sending);
}

}  // namespace velmora::settings
