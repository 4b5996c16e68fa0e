// The endpoint operations of ApiClient for the user's registered numbers and their caller-id verification,
// the AI numbers the account rents, and the number shop's countries, requirements and search. A phone number
// in a path is one percent-encoded segment (the "+" of an E.164 number goes as "%2B"); in bodies and queries
// it is sent as the caller gave it.

#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/api/api_client.h"

namespace velmora {

namespace http = engine::http;

engine::Task<nlohmann::json> ApiClient::getRegisteredNumbers() {
  co_return object(co_await send("GET", "/me/numbers"));
}

engine::Task<void> ApiClient::sendVerificationCode(std::string phone) {
  nlohmann::json body{{"phone", std::move(phone)}};
  co_await send("POST", "/me/numbers/verify", std::move(body));
}

engine::Task<nlohmann::json> ApiClient::addRegisteredNumber(std::string code, std::string country,
                                                            std::string label, std::string phone) {
  nlohmann::json body{{"label", std::move(label)},
                      {"phone", std::move(phone)},
                      {"country", std::move(country)},
                      {"code", std::move(code)}};
  co_return object(co_await send("POST", "/me/numbers/add", std::move(body)));
}

engine::Task<void> ApiClient::deleteRegisteredNumber(std::string phone) {
  co_await send("DELETE", "/me/numbers/" + segment(phone));
}

engine::Task<void> ApiClient::setPrimaryNumber(std::string phone) {
  co_await send("PUT", "/me/numbers/" + segment(phone) + "/primary");
}

engine::Task<nlohmann::json> ApiClient::startOutboundVerification(std::string phone) {
  nlohmann::json body{{"phone", std::move(phone)}, {"method", "sms"}};
  co_return object(co_await send("POST", "/me/numbers/verify-outbound", std::move(body)));
}

engine::Task<nlohmann::json> ApiClient::completeOutboundVerification(std::string phone, std::string code) {
  nlohmann::json body{{"phone", std::move(phone)}, {"code", std::move(code)}};
  co_return object(co_await send("POST", "/me/numbers/verify-outbound-complete", std::move(body)));
}

engine::Task<nlohmann::json> ApiClient::getAINumbers() {
  co_return object(co_await send("GET", "/me/ai-numbers"));
}

engine::Task<nlohmann::json> ApiClient::getNumberCountries() {
  co_return object(co_await send("GET", "/me/numbers/countries"));
}

engine::Task<nlohmann::json> ApiClient::getNumberRequirements(std::string country) {
  http::HttpOptions options;
  options.query.emplace_back("country", std::move(country));
  co_return object(co_await send("GET", "/me/numbers/requirements", {}, std::move(options)));
}

engine::Task<nlohmann::json> ApiClient::searchAvailableNumbers(std::optional<std::string> contains,
                                                               std::string country,
                                                               std::optional<std::string> endsWith,
                                                               std::optional<std::string> startsWith) {
  http::HttpOptions options;
  options.query.emplace_back("country", std::move(country));
  const auto addPattern = [&options](const char* name, std::optional<std::string>& pattern) {
    if (pattern && !pattern->empty()) options.query.emplace_back(name, std::move(*pattern));
  };
  addPattern("starts_with", startsWith);
  addPattern("ends_with", endsWith);
  addPattern("contains", contains);
  co_return object(co_await send("GET", "/me/numbers/available", {}, std::move(options)));
}

}  // namespace velmora
