// The operations of ApiClient that read the record of past and live calls: one conversation and the ask-AI
// question, the usage history, the phone tab's call history, the actor names used as filters, recording
// control of a live call, the credit rate of a destination and the receptionist's recording opt-outs.

#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/errors/contract_errors.h"

namespace velmora {

namespace http = engine::http;

namespace {

constexpr std::string_view kFeedPageSize = "20";
constexpr std::string_view kCallHistoryPageSize = "30";

// Adds the parameter when the value is given.
void addGiven(http::QueryParameters& query, std::string name, const std::optional<std::string>& value) {
  if (value) query.emplace_back(std::move(name), *value);
}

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

engine::Task<nlohmann::json> ApiClient::getHistory(std::optional<std::string> cursor,
                                                   std::optional<std::string> type) {
  http::QueryParameters query{{"limit", std::string(kFeedPageSize)}};
  addGiven(query, "cursor", cursor);
  addGiven(query, "type", type);
  co_return object(co_await send("GET", "/me/history", {}, withQuery(std::move(query))));
}

engine::Task<nlohmann::json> ApiClient::getCallHistory(std::optional<std::string> cursor) {
  http::QueryParameters query{{"limit", std::string(kCallHistoryPageSize)}};
  addGiven(query, "cursor", cursor);
  co_return object(co_await send("GET", "/me/call-history", {}, withQuery(std::move(query))));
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

engine::Task<std::optional<double>> ApiClient::getRate(std::string destination,
                                                       std::optional<std::string> source) {
  // A rate is only shown beside a number, so no failure of its request is worth more than showing none; a
  // cancelled chain is still let through, since nobody waits for its answer.
  const engine::CancelToken chain = co_await engine::currentCancelToken();
  http::QueryParameters query{{"destination", std::move(destination)}};
  addGiven(query, "source", source);
  try {
    const http::HttpResponse response = co_await send("GET", "/rate", {}, withQuery(std::move(query)));
    const nlohmann::json& body = response.json();
    if (!response.isJson() || !body.is_object()) co_return std::nullopt;
    const auto credits = body.find("credits");
    if (credits == body.end() || !credits->is_number()) co_return std::nullopt;
    co_return credits->get<double>();
  } catch (...) {
    if (chain.isCancelled()) throw;
  }
  co_return std::nullopt;
}

engine::Task<nlohmann::json> ApiClient::listRecordingOptOuts() {
  co_return memberList(co_await send("GET", "/me/recording-optouts"), "entries");
}

engine::Task<void> ApiClient::deleteRecordingOptOut(std::string entryId) {
  co_await send("DELETE", "/me/recording-optouts/" + segment(entryId));
}

}  // namespace velmora
