#include "engine/http/http_response.h"

#include "engine/http/http_body_stream.h"
#include "engine/json/bounded_parse.h"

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
  // Valid or not, a document past the nesting limit is handed over as the text it is.
  BoundedJson<> read = parseJsonWithin(body, kMaxJsonDepth);
  if (read.outcome == JsonParseOutcome::parsed) return std::move(read.value);
  return body;
}

}  // namespace velmora::engine::http
