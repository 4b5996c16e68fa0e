// The operations of ApiClient that read the record of past and live calls: one conversation with its live
// transcript and the ask-AI question, the actor names used as filters and recording control of a live call
// (the feed and its search are the conversations feature's own, the usage history the profile's, the call
// history and the rates the phone tab's, the recording opt-outs the receptionist's).

#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/errors/contract_errors.h"

namespace velmora {

namespace http = engine::http;

namespace {

http::HttpOptions withQuery(http::QueryParameters query) {
  http::HttpOptions options;
  options.query = std::move(query);
  return options;
}

// The body of the recording controls: the live call's id.
nlohmann::json callSidBody(std::string callId) { return nlohmann::json{{"callSid", std::move(callId)}}; }

std::string conversationPath(const std::string& conversationId) {
  return "/me/conversations/" + ApiClient::segment(conversationId);
}

}  // namespace

engine::Task<nlohmann::json> ApiClient::getConversation(std::string conversationId) {
  co_return object(co_await send("GET", conversationPath(conversationId)));
}

engine::Task<nlohmann::json> ApiClient::askConversation(std::string conversationId, std::string question,
                                                        std::optional<std::string> requestId) {
  http::HttpOptions options = fundedRequestOptions(requestId);
  nlohmann::json body{{"question", std::move(question)}};
  co_return object(
      co_await send("POST", conversationPath(conversationId) + "/ask", std::move(body), std::move(options)));
}

engine::Task<std::vector<std::string>> ApiClient::getActors(std::string kind) {
  http::QueryParameters query{{"type", std::move(kind)}};
  const nlohmann::json names = list(co_await send("GET", "/me/actors", {}, withQuery(std::move(query))));
  std::vector<std::string> actors;
  actors.reserve(names.size());
  for (const nlohmann::json& name : names) {
    if (!name.is_string()) throw JsonTypeError("a JSON array of texts");
    actors.push_back(name.get<std::string>());
  }
  co_return actors;
}

engine::Task<nlohmann::json> ApiClient::triggerRecording(std::string callId) {
  co_return object(co_await send("POST", "/call/record", callSidBody(std::move(callId))));
}

engine::Task<nlohmann::json> ApiClient::pauseRecording(std::string callId) {
  co_return object(co_await send("POST", "/call/record-pause", callSidBody(std::move(callId))));
}

engine::Task<nlohmann::json> ApiClient::stopRecording(std::string callId) {
  co_return object(co_await send("POST", "/call/record-stop", callSidBody(std::move(callId))));
}

}  // namespace velmora
