// The assistant's tool choice, the server-side contacts, and the assistant chat, whose operations hand each
// call to a ChatApi of their own (text messages are the phone tab's own: features/phone/api).

#include <chrono>
#include <utility>

#include "clientcore/core/api/answer_shapes.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/assistant_tool_choice.h"
#include "clientcore/core/api/chat_api.h"
#include "clientcore/core/api/wire_timestamp.h"
#include "clientcore/core/platform/local_time_zone_provider.h"
#include "clientcore/core/utils/platform_utils.h"

namespace velmora {

namespace http = engine::http;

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

engine::Task<std::vector<MCPServerSelection>> ApiClient::getAssistantMcpTools() {
  const http::HttpResponse response = co_await send("GET", "/me/assistant/mcp-tools");
  co_return assistantToolChoiceOf(response);
}

engine::Task<nlohmann::json> ApiClient::getContacts(
    int limit, std::optional<std::string> cursor,
    std::optional<std::chrono::system_clock::time_point> updatedSince) {
  http::HttpOptions options;
  options.query.emplace_back("limit", std::to_string(limit));
  if (cursor) options.query.emplace_back("cursor", std::move(*cursor));
  if (updatedSince) options.query.emplace_back("updated_since", wireTimestamp(*updatedSince));
  const http::HttpResponse response = co_await send("GET", "/me/contacts", {}, std::move(options));
  co_return object(response);
}

engine::Task<nlohmann::json> ApiClient::getContact(std::string contactId) {
  const http::HttpResponse response = co_await send("GET", "/me/contacts/" + segment(contactId));
  co_return object(response);
}

engine::Task<nlohmann::json> ApiClient::createContact(std::optional<std::string> email, std::string firstName,
                                                      std::string lastName,
                                                      std::optional<std::string> phone) {
  nlohmann::json body =
      contactBody(std::move(email), std::move(firstName), std::move(lastName), std::move(phone));
  const http::HttpResponse response = co_await send("POST", "/me/contacts", std::move(body));
  co_return object(response);
}

engine::Task<nlohmann::json> ApiClient::updateContact(std::string contactId, std::optional<std::string> email,
                                                      std::string firstName, std::string lastName,
                                                      std::optional<std::string> phone) {
  nlohmann::json body =
      contactBody(std::move(email), std::move(firstName), std::move(lastName), std::move(phone));
  const http::HttpResponse response =
      co_await send("PUT", "/me/contacts/" + segment(contactId), std::move(body));
  co_return object(response);
}

engine::Task<nlohmann::json> ApiClient::deleteContact(std::string contactId) {
  const http::HttpResponse response = co_await send("DELETE", "/me/contacts/" + segment(contactId));
  co_return object(response);
}

engine::Task<nlohmann::json> ApiClient::chat(std::string message, std::optional<std::string> chatId,
                                             std::optional<std::string> requestId) {
  const std::shared_ptr<engine::platform::LocalTimeZone> zones = container().read(localTimeZoneProvider);
  std::optional<std::string> timeZone = co_await getLocalIANATimezone(zones.get());
  ChatApi api(*client_);
  co_return co_await api.send(std::move(message), std::move(chatId), std::move(requestId),
                              std::move(timeZone));
}

engine::Task<ChatTurnsPage> ApiClient::getChatTurns(std::string chatId, std::optional<std::string> cursor) {
  ChatApi api(*client_);
  co_return co_await api.turns(std::move(chatId), std::move(cursor));
}

engine::Task<std::optional<std::string>> ApiClient::getLatestChatId() {
  ChatApi api(*client_);
  co_return co_await api.latestChatId();
}

engine::Task<void> ApiClient::deleteChat(std::string chatId) {
  ChatApi api(*client_);
  co_await api.del(std::move(chatId));
}

}  // namespace velmora
