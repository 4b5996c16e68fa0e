#pragma once

// parseJsonWithin(text, maxDepth): JSON from outside parsed with a nesting limit, the one way every reader of
// outside JSON parses it (answers of the service, files, relayed browser parameters, texts in log lines).
// nlohmann's parser itself keeps its own stack, but what is later built from a document nested thousands of
// levels deep (copies, dumps, walks, destruction) recurses. A container that opens past `maxDepth` levels
// stops the parse at once, before anything deeper is built, and is told apart from text that is not JSON.
//
//   BoundedJson<> read = parseJsonWithin(body, 256);
//   if (read.outcome != JsonParseOutcome::parsed) return body;   // kept as the text it is
//
// `Json` is nlohmann::json or nlohmann::ordered_json. Never throws for malformed or deep input.

#include <nlohmann/json.hpp>
#include <string_view>

namespace velmora::engine {

enum class JsonParseOutcome { parsed, malformed, tooDeep };

template <typename Json = nlohmann::json>
struct BoundedJson {
  JsonParseOutcome outcome = JsonParseOutcome::malformed;
  Json value;  // null unless parsed
};

template <typename Json = nlohmann::json>
BoundedJson<Json> parseJsonWithin(std::string_view text, int maxDepth) {
  struct TooDeep {};
  const auto limit = [maxDepth](int depth, typename Json::parse_event_t event, Json&) {
    const bool opens =
        event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    if (opens && depth >= maxDepth) throw TooDeep{};
    return true;
  };
  BoundedJson<Json> read;
  try {
    read.value = Json::parse(text.begin(), text.end(), limit, /*allow_exceptions=*/false);
  } catch (const TooDeep&) {
    read.outcome = JsonParseOutcome::tooDeep;
    read.value = nullptr;
    return read;
  }
  if (read.value.is_discarded()) {
    read.value = nullptr;
    return read;
  }
  read.outcome = JsonParseOutcome::parsed;
  return read;
}

}  // namespace velmora::engine
