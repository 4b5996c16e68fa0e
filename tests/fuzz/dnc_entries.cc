// Reads the input as answers of the do-not-call list, one per line: each line as the list, and each of its
// entries (or the line itself, when it is no list) as one entry.
//
// Properties: the list and an entry fail only with the JSON reader's decode error; a list that reads holds
// one entry per object of its "entries", and an entry keeps the texts of the answer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/features/jobs/blocked_numbers/records/dnc_entry.h"
#include "engine/json/json_reader.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using nlohmann::json;
using velmora::fuzz::require;

namespace {

std::string textAt(const json& entry, const char* key) {
  return entry.contains(key) && entry.at(key).is_string() ? entry.at(key).get<std::string>() : std::string();
}

void readEntry(const json& value) {
  try {
    const velmora::jobs::DNCEntry entry = velmora::engine::JsonReader(value).get<velmora::jobs::DNCEntry>();
    if (!value.is_object()) return;
    require(entry.phone == textAt(value, "phone") && entry.reason == textAt(value, "reason") &&
                entry.note == textAt(value, "note") && entry.createdAt == textAt(value, "created_at"),
            "an entry keeps the texts of the answer");
  } catch (const velmora::engine::JsonDecodeError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const std::string& line : velmora::fuzz::splitFields(velmora::fuzz::asText(data, size))) {
    const std::optional<json> value = velmora::fuzz::parseAnswer(line);
    if (!value) continue;
    const bool listed = value->is_object() && value->contains("entries") && value->at("entries").is_array();
    try {
      const std::vector<velmora::jobs::DNCEntry> entries = velmora::jobs::dncEntriesOf(*value);
      std::size_t objects = 0;
      if (listed) {
        for (const json& entry : value->at("entries")) objects += entry.is_object() ? 1 : 0;
      }
      require(entries.size() <= objects, "at most one entry per object of the list");
    } catch (const velmora::engine::JsonDecodeError&) {
    }
    if (listed) {
      for (const json& entry : value->at("entries")) readEntry(entry);
    } else {
      readEntry(*value);
    }
  }
  return 0;
}
