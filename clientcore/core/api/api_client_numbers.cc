// The endpoint operations of ApiClient for the user's registered numbers (their list and the primary one),
// the AI numbers the account rents, and the number shop's countries. A phone number in a path is one
// percent-encoded segment (the "+" of an E.164 number goes as "%2B").

#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/api/api_client.h"

namespace velmora {

namespace http = engine::http;

engine::Task<nlohmann::json> ApiClient::getRegisteredNumbers() {
  co_return object(co_await send("GET", "/me/numbers"));
}

engine::Task<void> ApiClient::setPrimaryNumber(std::string phone) {
  co_await send("PUT", "/me/numbers/" + segment(phone) + "/primary");
}

engine::Task<nlohmann::json> ApiClient::getAINumbers() {
  co_return object(co_await send("GET", "/me/ai-numbers"));
}

engine::Task<nlohmann::json> ApiClient::getNumberCountries() {
  co_return object(co_await send("GET", "/me/numbers/countries"));
}

}  // namespace velmora
