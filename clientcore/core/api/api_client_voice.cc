// The voice operations of ApiClient that two features send: the upload of the account owner's
// voice-recognition sample and of a voicemail greeting, the paid generation of a default greeting and the
// state of a generation. Every greeting answer is checked to belong to its own request, so that an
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

engine::Task<nlohmann::json> ApiClient::uploadVoicemailGreeting(std::string audioPath) {
  co_return object(co_await send("POST", "/me/voicemail/upload", fileUploadForm(std::move(audioPath))));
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

}  // namespace velmora
