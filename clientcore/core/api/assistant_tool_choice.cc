/*
 * Reads the tool selections out of an HTTP answer's body, turning the elements of one array member
 * into typed values through JsonReader.
 */
#include "clientcore/core/api/assistant_tool_choice.h"

#include <string>

#include "clientcore/core/api/answer_shapes.h"
#include "clientcore/core/errors/contract_errors.h"
#include "engine/json/json_reader.h"

namespace velmora {

std::vector<MCPServerSelection> assistantToolChoiceOf(const engine::http::HttpResponse& response) {
  const nlohmann::json body = objectUnlessEmpty(response);
  const auto found = body.find(kAssistantToolChoiceMember);
  if (found == body.end() || found->is_null()) return {};
  if (!found->is_array()) throw JsonTypeError("a JSON array");
  std::vector<MCPServerSelection> selections;
  for (std::size_t i = 0; i < found->size(); ++i) {
    const nlohmann::json& element = (*found)[i];
    if (!element.is_object()) continue;
    // Skipped elements still count in i, so the path names the place in the answer: for [7, {}]
    // the object is read as "$.mcp_server_selections[1]".
    const std::string path = std::string("$.") + kAssistantToolChoiceMember + "[" + std::to_string(i) + "]";
    selections.push_back(engine::JsonReader(element, path).get<MCPServerSelection>());
  }
  return selections;
}

}  // namespace velmora
