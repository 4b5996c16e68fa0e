// The endpoint operations of ApiClient for the user's registered numbers, the AI numbers the account rents,
// and the number shop's countries (the primary number is the phone tab's own: features/phone/api).

#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/api/api_client.h"

namespace velmora {

namespace http = engine::http;

engine::Task<nlohmann::json> ApiClient::getRegisteredNumbers() {
  co_return object(co_await send("GET", "/me/numbers"));
}

engine::Task<nlohmann::json> ApiClient::getAINumbers() {
  co_return object(co_await send("GET", "/me/ai-numbers"));
}

engine::Task<nlohmann::json> ApiClient::getNumberCountries() {
  co_return object(co_await send("GET", "/me/numbers/countries"));
}

}  // namespace velmora
