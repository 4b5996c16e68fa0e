#include "clientcore/core/api/answer_shapes.h"

#include <variant>

#include "clientcore/core/api/api_client.h"

namespace velmora {

bool isEmptyAnswer(const engine::http::HttpResponse& response) {
  return std::holds_alternative<std::monostate>(response.data) ||
         (response.isJson() && response.json().is_null());
}

nlohmann::json objectUnlessEmpty(const engine::http::HttpResponse& response) {
  if (isEmptyAnswer(response)) return nlohmann::json::object();
  return ApiClient::object(response);
}

nlohmann::json objectOrEmpty(const engine::http::HttpResponse& response) {
  if (response.isJson() && response.json().is_object()) return response.json();
  return nlohmann::json::object();
}

}  // namespace velmora
