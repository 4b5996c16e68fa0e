#pragma once

// The body of an answer of the number release and restore requests: nothing when there is none (no bytes,
// or JSON null), the object when it is one. A body of any other kind (another JSON type, text that is not
// JSON) fails with JsonTypeError, as an answer that should have been an object.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "clientcore/core/errors/contract_errors.h"
#include "engine/http/http_response.h"

namespace velmora {

inline std::optional<nlohmann::json> releaseAnswerBody(const engine::http::HttpResponse& response) {
  if (std::holds_alternative<std::monostate>(response.data)) return std::nullopt;
  if (response.isJson()) {
    if (response.json().is_null()) return std::nullopt;
    if (response.json().is_object()) return response.json();
  }
  if (const auto* text = std::get_if<std::string>(&response.data); text && text->empty()) return std::nullopt;
  throw JsonTypeError("a JSON object");
}

}  // namespace velmora
