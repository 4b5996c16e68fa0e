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

namespace {

// Thrown from the parser callback to stop at the first level past the limit, before anything deeper is built.
struct TooDeep {};

}  // namespace

ResponseData decodeJsonOrText(std::string body) {
  if (body.empty()) return std::monostate{};
  const nlohmann::json::parser_callback_t limitDepth = [](int depth, nlohmann::json::parse_event_t event,
                                                          nlohmann::json&) {
    const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                       event == nlohmann::json::parse_event_t::array_start;
    if (opens && depth >= kMaxJsonDepth) throw TooDeep{};
    return true;
  };
  try {
    nlohmann::json parsed = nlohmann::json::parse(body, limitDepth, false);
    if (!parsed.is_discarded()) return parsed;
  } catch (const TooDeep&) {
    // Valid or not, a document this deep is handed over as the text it is.
  }
  return body;
}

}  // namespace velmora::engine::http
