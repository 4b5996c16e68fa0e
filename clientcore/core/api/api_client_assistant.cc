// The assistant's tool choice and the server-side contacts (the assistant chat is the conversations
// feature's own: features/conversations/api, text messages the phone tab's: features/phone/api).

#include <chrono>
#include <utility>

#include "clientcore/core/api/answer_shapes.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/assistant_tool_choice.h"
#include "clientcore/core/api/wire_timestamp.h"
#include "clientcore/core/models/page_reader.h"

namespace velmora {

namespace http = engine::http;

namespace {

// Builds the body createContact and updateContact share. The first name is sent even when empty,
// while the last name, phone and email are left out when empty or unset. For example, "Ana" with
// an empty last name, phone "555" and no email gives first_name "Ana" and phone_number {"number":
// "555", "label": "mobile"}, and nothing else.
nlohmann::json contactBody(std::optional<std::string> email, std::string firstName, std::string lastName,
                           std::optional<std::string> phone) {
  nlohmann::json body = nlohmann::json::object();
  body["first_name"] = std::move(firstName);
  if (!lastName.empty()) body["last_name"] = std::move(lastName);
  // The label is fixed here, so callers can't choose another kind of number; the email below is
  // fixed to "personal" in the same way.
  if (phone && !phone->empty()) body["phone_number"] = {{"number", std::move(*phone)}, {"label", "mobile"}};
  if (email && !email->empty()) body["email"] = {{"address", std::move(*email)}, {"label", "personal"}};
  return body;
}

}  // namespace

// The whole answer goes to assistantToolChoiceOf, so the rules for reading the selection are kept
// there and not in this method.
engine::Task<std::vector<MCPServerSelection>> ApiClient::getAssistantMcpTools() {
  const http::HttpResponse response = co_await send("GET", "/me/assistant/mcp-tools");
  co_return assistantToolChoiceOf(response);
}

// Reads one page of contacts. The limit is always sent, while cursor and updated_since join the
// query only when set. A cursor that is set but empty is still sent.
engine::Task<nlohmann::json> ApiClient::getContacts(
    int limit, std::optional<std::string> cursor,
    std::optional<std::chrono::system_clock::time_point> updatedSince) {
  http::HttpOptions options;
  options.query.emplace_back("limit", std::to_string(limit));
  if (cursor) options.query.emplace_back("cursor", std::move(*cursor));
  if (updatedSince) options.query.emplace_back("updated_since", wireTimestamp(*updatedSince));
  // Not const, unlike the answers elsewhere in this file, because the response is moved into the
  // page reader.
  http::HttpResponse response = co_await send("GET", "/me/contacts", {}, std::move(options));
  // The page's contacts up to the page bound, cut on the page readers' worker before anything reads them.
  engine::Task<nlohmann::json> reading =
      readPageAnswer(std::move(response), PageShape::object, [](const nlohmann::json& body) {
        nlohmann::json page = nlohmann::json::object();
        for (const auto& [key, value] : body.items()) {
          // Only an array under "contacts" is rebuilt item by item. Other members, and a
          // "contacts" value of another type, are copied unchanged, so whatever the service sends
          // beside the list still reaches the caller.
          if (key != "contacts" || !value.is_array()) {
            page[key] = value;
            continue;
          }
          // The item reader returns each entry as it came; decoding a contact is left to the
          // caller.
          page[key] = readPageItems(value, "contacts", UnreadableItems::refusePage,
                                    [](const nlohmann::json& entry) { return entry; });
        }
        return page;
      });
  co_return co_await std::move(reading);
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

// An empty last name, phone or email is absent from the PUT body, not sent as blank text or null,
// so the request itself never says that a field is to be cleared.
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

}  // namespace velmora
