#include "clientcore/core/api/typed_request_options.h"

#include <string>
#include <utility>
#include <variant>

namespace velmora {

engine::http::HttpOptions typedRequestOptions(std::chrono::milliseconds timeout,
                                              std::optional<engine::CancelToken> cancelToken) {
  engine::http::HttpOptions options;
  options.headers.set("Cache-Control", "no-cache");
  options.sendTimeout = timeout;
  options.receiveTimeout = timeout;
  options.cancelToken = std::move(cancelToken);
  return options;
}

std::optional<nlohmann::json> typedResponseBody(const engine::http::HttpResponse& response) {
  if (const auto* json = std::get_if<nlohmann::json>(&response.data)) {
    if (json->is_null()) return std::nullopt;
    return *json;
  }
  if (const auto* text = std::get_if<std::string>(&response.data)) {
    if (text->empty()) return std::nullopt;
    return nlohmann::json(*text);
  }
  return std::nullopt;
}

}  // namespace velmora
