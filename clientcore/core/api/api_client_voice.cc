// The voice operations of ApiClient: the account owner's voice-recognition sample and the voicemail greeting
// (an upload, the paid generation of a default greeting, the state of a generation and the re-application
// of a saved default greeting). Every greeting answer is checked to belong to its own request, so that an
// answer to another request is never taken for this one.

#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/file_upload_form.h"
#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/api/greeting_request_identity.h"

namespace velmora {

namespace http = engine::http;

engine::Task<nlohmann::json> ApiClient::uploadVoiceRecognitionSample(std::string audioPath) {
  co_return object(
      co_await send("POST", "/me/voice-recognition/upload", fileUploadForm(std::move(audioPath))));
}

engine::Task<nlohmann::json> ApiClient::getVoiceRecognitionSample() {
  co_return object(co_await send("GET", "/me/voice-recognition/sample"));
}

engine::Task<void> ApiClient::deleteVoiceRecognitionSample() {
  co_await send("DELETE", "/me/voice-recognition/sample");
}

engine::Task<nlohmann::json> ApiClient::uploadVoicemailGreeting(std::string audioPath) {
  co_return object(co_await send("POST", "/me/voicemail/upload", fileUploadForm(std::move(audioPath))));
}

engine::Task<nlohmann::json> ApiClient::getVoicemailGreeting() {
  co_return object(co_await send("GET", "/me/voicemail/greeting"));
}

engine::Task<nlohmann::json> ApiClient::generateVoicemailGreeting(std::optional<std::string> requestId) {
  http::HttpOptions options = fundedRequestOptions(requestId);
  const std::string key = *options.headers.get(kIdempotencyKeyHeader);
  const http::HttpResponse response =
      co_await send("POST", "/me/voicemail/generate", nlohmann::json::object(), std::move(options));
  nlohmann::json answer = object(response);
  verifyGreetingMutationIdentity(response.headers, key);
  answer["request_id"] = key;
  co_return answer;
}

engine::Task<nlohmann::json> ApiClient::getVoicemailGreetingRequest(std::string requestId) {
  // The options check the id first, so that a value that is not a key never reaches the path.
  http::HttpOptions options = fundedRequestOptions(requestId);
  const http::HttpResponse response =
      co_await send("GET", "/me/voicemail/requests/" + segment(requestId), {}, std::move(options));
  const nlohmann::json answer = object(response);
  co_return verifyGreetingRequestIdentity(answer, requestId);
}

engine::Task<nlohmann::json> ApiClient::recoverDefaultVoicemailGreeting() {
  const http::HttpResponse response = co_await send("POST", "/me/voicemail/default/recover", {},
                                                    fundedRequestOptions(kDefaultGreetingRecoveryKey));
  verifyGreetingMutationIdentity(response.headers, kDefaultGreetingRecoveryKey);
  co_return object(response);
}

}  // namespace velmora
