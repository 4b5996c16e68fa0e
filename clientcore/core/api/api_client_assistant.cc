// The assistant's tool choice, the server-side contacts, and text messages with their price quote.

#include <chrono>
#include <cstdint>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/assistant_tool_choice.h"
#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/api/wire_timestamp.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/utils/utc_instant.h"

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

// -1, 0 or 1 as `a` is below, equal to or above `b`; both are JSON integers of either signedness.
int compareIntegers(const nlohmann::json& a, const nlohmann::json& b) {
  const auto negative = [](const nlohmann::json& n) {
    return !n.is_number_unsigned() && n.get<std::int64_t>() < 0;
  };
  if (negative(a) != negative(b)) return negative(a) ? -1 : 1;
  if (negative(a)) {
    const std::int64_t x = a.get<std::int64_t>();
    const std::int64_t y = b.get<std::int64_t>();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  const std::uint64_t x = a.get<std::uint64_t>();
  const std::uint64_t y = b.get<std::uint64_t>();
  return x < y ? -1 : (x > y ? 1 : 0);
}

bool isRefusal(const nlohmann::json& answer) {
  const auto code = answer.find("code");
  if (code == answer.end() || code->is_null()) return false;
  return !(code->is_string() && code->get_ref<const std::string&>().empty());
}

// Whether an answer that is not a refusal is a quote the user may be shown: for "sms", with whole credit
// amounts that cover the minimum, a price version, and an expiry still ahead.
bool isConfirmedQuote(const nlohmann::json& quote) {
  const auto expires = quote.find("expires_at");
  if (expires != quote.end() && !expires->is_null() && !expires->is_string())
    throw JsonTypeError("a JSON text");
  const auto member = [&quote](const char* name) -> const nlohmann::json* {
    const auto found = quote.find(name);
    return found == quote.end() ? nullptr : &*found;
  };
  const nlohmann::json* service = member("service");
  const nlohmann::json* estimated = member("estimated_credits");
  const nlohmann::json* minimum = member("minimum_required_credits");
  const nlohmann::json* priceVersion = member("price_version");
  if (!service || *service != "sms") return false;
  if (!estimated || !estimated->is_number_integer() || !minimum || !minimum->is_number_integer())
    return false;
  if (!priceVersion || !priceVersion->is_string() || priceVersion->get_ref<const std::string&>().empty()) {
    return false;
  }
  if (expires == quote.end() || !expires->is_string()) return false;
  const std::optional<utils::UtcInstant> expiry = utils::parseDateTime(expires->get<std::string>());
  if (!expiry || *expiry <= std::chrono::system_clock::now()) return false;
  return compareIntegers(*estimated, *minimum) >= 0;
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

engine::Task<nlohmann::json> ApiClient::getSMSConversations() {
  const http::HttpResponse response = co_await send("GET", "/me/sms");
  co_return object(response);
}

engine::Task<nlohmann::json> ApiClient::getSMSMessages(std::string peer, std::optional<std::string> cursor) {
  http::HttpOptions options;
  options.query.emplace_back("limit", "50");
  if (cursor) options.query.emplace_back("cursor", std::move(*cursor));
  const http::HttpResponse response =
      co_await send("GET", "/me/sms/" + segment(peer), {}, std::move(options));
  co_return object(response);
}

engine::Task<nlohmann::json> ApiClient::sendSMS(std::string message, std::string from,
                                                std::optional<std::string> requestId, std::string to) {
  http::HttpOptions options =
      requestId ? fundedRequestOptions(std::string_view(*requestId)) : fundedRequestOptions();
  nlohmann::json body = nlohmann::json::object();
  body["to"] = std::move(to);
  body["body"] = std::move(message);
  body["from"] = std::move(from);
  const http::HttpResponse response = co_await send("POST", "/me/sms", std::move(body), std::move(options));
  co_return object(response);
}

engine::Task<nlohmann::json> ApiClient::getSMSQuote(std::string from, std::string text, std::string to) {
  http::HttpOptions options;
  options.validateStatus = [](int status) { return status == 200 || status == 402; };
  nlohmann::json body = nlohmann::json::object();
  body["service"] = "sms";
  body["from"] = std::move(from);
  body["to"] = std::move(to);
  body["text"] = std::move(text);
  const http::HttpResponse response =
      co_await send("POST", "/me/billing/quote", std::move(body), std::move(options));
  nlohmann::json answer = object(response);
  if (isRefusal(answer)) co_return answer;
  if (!isConfirmedQuote(answer)) throw FormatError("Unconfirmed SMS quote");
  co_return answer;
}

engine::Task<nlohmann::json> ApiClient::getSMSRequestResult(std::string requestId) {
  const http::HttpResponse response = co_await send("GET", "/me/sms/requests/" + segment(requestId));
  co_return object(response);
}

}  // namespace velmora
