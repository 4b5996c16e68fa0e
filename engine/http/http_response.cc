#include "engine/http/http_response.h"

#include "engine/http/http_body_stream.h"

namespace velmora::engine::http {

const nlohmann::json& HttpResponse::json() const {
  static const nlohmann::json null;
  if (const auto* value = std::get_if<nlohmann::json>(&data)) return *value;
  return null;
}

std::string HttpResponse::text() const {
  if (const auto* value = std::get_if<std::string>(&data)) return *value;
  if (const auto* value = std::get_if<std::vector<std::uint8_t>>(&data)) {
    return std::string(value->begin(), value->end());
  }
  if (const auto* value = std::get_if<nlohmann::json>(&data)) return value->dump();
  return {};
}

ResponseData decodeJsonOrText(std::string body) {
  if (body.empty()) return std::monostate{};
  nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
  if (!parsed.is_discarded()) return parsed;
  return body;
}

}  // namespace velmora::engine::http
