#pragma once

// JSON fields of the fuzz targets that read records of the service: parsed the way the HTTP layer parses an
// answer (numbers keep the form they were written in, nesting is bounded as for an answer).

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "engine/http/http_response.h"
#include "engine/json/bounded_parse.h"

namespace velmora::fuzz {

// The JSON of `text`; nothing when it does not parse within the depth an answer may have.
inline std::optional<nlohmann::json> parseAnswer(std::string_view text) {
  engine::BoundedJson<> read = engine::parseJsonWithin(text, engine::http::kMaxJsonDepth);
  if (read.outcome != engine::JsonParseOutcome::parsed) return std::nullopt;
  return std::move(read.value);
}

}  // namespace velmora::fuzz
