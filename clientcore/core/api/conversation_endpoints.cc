#include "clientcore/core/api/conversation_endpoints.h"

#include <chrono>
#include <utility>

#include "clientcore/core/api/answer_shapes.h"
#include "clientcore/core/api/assistant_tool_choice.h"
#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/api/wire_timestamp.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/page_reader.h"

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
  return "/me/conversations/" + ApiTransport::segment(conversationId);
}

}  // namespace

engine::Task<nlohmann::json> ConversationEndpoints::getConversation(std::string conversationId) {
  co_return ApiTransport::object(co_await api_.send("GET", conversationPath(conversationId)));
}

engine::Task<nlohmann::json> ConversationEndpoints::askConversation(std::string conversationId,
                                                                    std::string question,
                                                                    std::optional<std::string> requestId) {
  http::HttpOptions options = fundedRequestOptions(requestId);
  nlohmann::json body{{"question", std::move(question)}};
  co_return ApiTransport::object(co_await api_.send("POST", conversationPath(conversationId) + "/ask",
                                                    std::move(body), std::move(options)));
}

engine::Task<std::vector<std::string>> ConversationEndpoints::getActors(std::string kind) {
  http::QueryParameters query{{"type", std::move(kind)}};
  const nlohmann::json names =
      ApiTransport::list(co_await api_.send("GET", "/me/actors", {}, withQuery(std::move(query))));
  std::vector<std::string> actors;
  actors.reserve(names.size());
  for (const nlohmann::json& name : names) {
    if (!name.is_string()) throw JsonTypeError("a JSON array of texts");
    actors.push_back(name.get<std::string>());
  }
  co_return actors;
}

engine::Task<nlohmann::json> ConversationEndpoints::triggerRecording(std::string callId) {
  co_return ApiTransport::object(co_await api_.send("POST", "/call/record", callSidBody(std::move(callId))));
}

engine::Task<nlohmann::json> ConversationEndpoints::pauseRecording(std::string callId) {
  co_return ApiTransport::object(
      co_await api_.send("POST", "/call/record-pause", callSidBody(std::move(callId))));
}

engine::Task<nlohmann::json> ConversationEndpoints::stopRecording(std::string callId) {
  co_return ApiTransport::object(
      co_await api_.send("POST", "/call/record-stop", callSidBody(std::move(callId))));
}

namespace {

nlohmann::json contactBody(std::optional<std::string> email, std::string firstName, std::string lastName,
                           std::optional<std::string> phone) {
  nlohmann::json body = nlohmann::json::object();
  body["first_name"] = std::move(firstName);
  if (!lastName.empty()) body["last_name"] = std::move(lastName);
  if (phone && !phone->empty()) body["phone_number"] = {{"number", std::move(*phone)}, {"label", "mobile"}};
  if (email && !email->empty()) body["email"] = {{"address", std::move(*email)}, {"label", "personal"}};
  return body;
}

}  // namespace

engine::Task<std::vector<MCPServerSelection>> ConversationEndpoints::getAssistantMcpTools() {
  const http::HttpResponse response = co_await api_.send("GET", "/me/assistant/mcp-tools");
  co_return assistantToolChoiceOf(response);
}

engine::Task<nlohmann::json> ConversationEndpoints::getContacts(
    int limit, std::optional<std::string> cursor,
    std::optional<std::chrono::system_clock::time_point> updatedSince) {
  http::HttpOptions options;
  options.query.emplace_back("limit", std::to_string(limit));
  if (cursor) options.query.emplace_back("cursor", std::move(*cursor));
  if (updatedSince) options.query.emplace_back("updated_since", wireTimestamp(*updatedSince));
  http::HttpResponse response = co_await api_.send("GET", "/me/contacts", {}, std::move(options));
  // The page's contacts up to the page bound, cut on the page readers' worker before anything reads them.
  engine::Task<nlohmann::json> reading =
      readPageAnswer(std::move(response), PageShape::object, [](const nlohmann::json& body) {
        nlohmann::json page = nlohmann::json::object();
        for (const auto& [key, value] : body.items()) {
          if (key != "contacts" || !value.is_array()) {
            page[key] = value;
            continue;
          }
          page[key] = readPageItems(value, "contacts", UnreadableItems::refusePage,
                                    [](const nlohmann::json& entry) { return entry; });
        }
        return page;
      });
  co_return co_await std::move(reading);
}

engine::Task<nlohmann::json> ConversationEndpoints::getContact(std::string contactId) {
  const http::HttpResponse response =
      co_await api_.send("GET", "/me/contacts/" + ApiTransport::segment(contactId));
  co_return ApiTransport::object(response);
}

engine::Task<nlohmann::json> ConversationEndpoints::createContact(std::optional<std::string> email,
                                                                  std::string firstName, std::string lastName,
                                                                  std::optional<std::string> phone) {
  nlohmann::json body =
      contactBody(std::move(email), std::move(firstName), std::move(lastName), std::move(phone));
  const http::HttpResponse response = co_await api_.send("POST", "/me/contacts", std::move(body));
  co_return ApiTransport::object(response);
}

engine::Task<nlohmann::json> ConversationEndpoints::updateContact(std::string contactId,
                                                                  std::optional<std::string> email,
                                                                  std::string firstName, std::string lastName,
                                                                  std::optional<std::string> phone) {
  nlohmann::json body =
      contactBody(std::move(email), std::move(firstName), std::move(lastName), std::move(phone));
  const http::HttpResponse response =
      co_await api_.send("PUT", "/me/contacts/" + ApiTransport::segment(contactId), std::move(body));
  co_return ApiTransport::object(response);
}

engine::Task<nlohmann::json> ConversationEndpoints::deleteContact(std::string contactId) {
  const http::HttpResponse response =
      co_await api_.send("DELETE", "/me/contacts/" + ApiTransport::segment(contactId));
  co_return ApiTransport::object(response);
}

}  // namespace velmora
