// Reads the input as a call task template (the first line) and as a template list reply (the second), the
// way the templates store, the template editor and the tool item opener read them.
//
// Properties: a template either reads whole or fails with a type error naming its path, nothing else; what
// it writes reads back to a template that writes the same body (so an edit never sends a half-read or
// changed member); the update body always carries the model, the voice and the tool choice; a template's
// variables all have a key; the service-owned members are never written.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/jobs/job_template.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using velmora::JobTemplate;
using velmora::engine::JsonDecodeError;
using velmora::engine::JsonReader;
using velmora::fuzz::require;

namespace {

void checkTemplate(const JobTemplate& one) {
  const nlohmann::json written = one.toJson();
  for (const char* owned :
       {"template_id", "is_system", "usage_count", "created_at", "updated_at", "variables"})
    require(!written.contains(owned), "the service's own members are never written");
  require(JobTemplate::fromJson(JsonReader(written)).toJson() == written,
          "a written template reads back the same");
  const nlohmann::json update = one.toUpdateJson();
  require(update.contains("ai_model") && update.contains("ai_voice") &&
              update["mcp_server_selections"].is_array(),
          "an update carries the model, voice and tools");
  for (const auto& variable : one.variables) require(!variable.key.empty(), "a variable has a key");
}

void readTemplate(const std::string& text) {
  const std::optional<nlohmann::json> body = velmora::fuzz::parseAnswer(text);
  if (!body) return;
  try {
    checkTemplate(JobTemplate::fromJson(JsonReader(*body)));
  } catch (const JsonDecodeError&) {
  }
}

void readList(const std::string& text) {
  const std::optional<nlohmann::json> body = velmora::fuzz::parseAnswer(text);
  if (!body || !body->is_object()) return;
  const auto found = body->find("templates");
  if (found == body->end() || !found->is_array()) return;
  for (const nlohmann::json& element : *found) {
    try {
      checkTemplate(JobTemplate::fromJson(JsonReader(element)));
    } catch (const JsonDecodeError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  fields.resize(2);
  readTemplate(fields[0]);
  readList(fields[1]);
  return 0;
}
