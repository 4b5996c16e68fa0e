// Reads the input as a receptionist record of the service (the first line) and as a tool choice (the second
// line), the way the receptionist screens and the tool pickers read them.
//
// Properties: a record either reads whole or fails with a type error or a format error, nothing else; a
// record that reads writes an update body that reads back to a record with the same update body (so an edit
// saved and loaded again changes nothing, unknown members included), and that body never holds a member the
// service owns; a tool choice reads or fails with a type error, and its written form reads back to itself.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/features/receptionist/records/inbound_agent.h"
#include "clientcore/features/receptionist/records/tool_selection.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using velmora::FormatError;
using velmora::engine::JsonDecodeError;
using velmora::engine::JsonReader;
using velmora::fuzz::require;
using velmora::receptionist::InboundAgent;
using velmora::receptionist::ToolSelection;

namespace {

void readAgent(const std::string& text) {
  const std::optional<nlohmann::json> body = velmora::fuzz::parseAnswer(text);
  if (!body) return;
  try {
    const InboundAgent agent = InboundAgent::fromJson(JsonReader(*body));
    const nlohmann::json update = agent.toUpdateJson();
    for (const char* owned :
         {"agent_id", "user_id", "created_at", "updated_at", "last_used_at", "usage_count"})
      require(!update.contains(owned), "the update body never holds what the service owns");
    const InboundAgent again = InboundAgent::fromJson(JsonReader(update));
    require(again.toUpdateJson() == update, "a saved record reads back to the same body");
  } catch (const JsonDecodeError&) {
  } catch (const FormatError&) {
  }
}

void readTools(const std::string& text) {
  const std::optional<nlohmann::json> body = velmora::fuzz::parseAnswer(text);
  if (!body) return;
  try {
    const ToolSelection tools = ToolSelection::fromJson(JsonReader(*body));
    require(ToolSelection::fromJson(JsonReader(tools.toJson())) == tools,
            "a tool choice reads back to itself");
  } catch (const JsonDecodeError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  fields.resize(2);
  readAgent(fields[0]);
  readTools(fields[1]);
  return 0;
}
