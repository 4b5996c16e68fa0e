// Reads the input as the JSON of a sample record through JsonReader, the way every model of the app reads the
// service's answers.
//
// Properties: a record is either read or refused with one JsonDecodeError whose path starts at the root and
// whose text holds none of the input's strings; and a record that was read, written back as JSON, reads back
// to the same record.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/json_reader.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::engine::JsonDecodeError;
using velmora::engine::JsonReader;
using velmora::fuzz::require;

namespace {

struct Participant {
  std::string name;
  std::optional<std::string> phone;
  bool operator==(const Participant&) const = default;
  static Participant fromJson(const JsonReader& in) {
    return {in.required<std::string>("name"), in.optional<std::string>({"phone_number", "PhoneNumber"})};
  }
  nlohmann::json toJson() const {
    nlohmann::json out{{"name", name}};
    if (phone) out["phone_number"] = *phone;
    return out;
  }
};

struct Call {
  std::string id;
  std::int64_t durationSeconds = 0;
  std::optional<double> cost;
  bool recorded = false;
  std::vector<std::string> tags;
  std::vector<Participant> participants;
  std::optional<Participant> agent;
  std::uint8_t priority = 0;
  bool operator==(const Call&) const = default;
  static Call fromJson(const JsonReader& in) {
    return {in.required<std::string>({"call_id", "CallId"}),
            in.optionalOr<std::int64_t>("duration_seconds", 0),
            in.optional<double>("cost"),
            in.optionalOr<bool>("recorded", false),
            in.optionalOr<std::vector<std::string>>("tags", {}),
            in.optionalOr<std::vector<Participant>>("participants", {}),
            in.optional<Participant>("agent"),
            in.optionalOr<std::uint8_t>("priority", 0)};
  }
  nlohmann::json toJson() const {
    nlohmann::json out{{"call_id", id}, {"duration_seconds", durationSeconds}, {"recorded", recorded},
                       {"tags", tags},  {"participants", nlohmann::json::array()}, {"priority", priority}};
    if (cost) out["cost"] = *cost;
    for (const Participant& p : participants) out["participants"].push_back(p.toJson());
    if (agent) out["agent"] = agent->toJson();
    return out;
  }
};

// Nesting past this depth is refused before it is built, as the HTTP layer does with answers.
constexpr int kMaxDepth = 64;

bool mentionsAnInputString(const nlohmann::json& value, const std::string& text) {
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    return s.size() >= 4 && text.find(s) != std::string::npos;
  }
  if (value.is_structured()) {
    for (const auto& [key, member] : value.items()) {
      if (value.is_object() && key.size() >= 4 && text.find(key) != std::string::npos &&
          key.find_first_not_of("abcdefghijklmnopqrstuvwxyz_ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) {
        return true;
      }
      if (mentionsAnInputString(member, text)) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(velmora::fuzz::asText(data, size));
  bool tooDeep = false;
  const nlohmann::json input = nlohmann::json::parse(
      text,
      [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > kMaxDepth) tooDeep = true;
        return !tooDeep;
      },
      /*allow_exceptions=*/false);
  if (tooDeep || input.is_discarded()) return 0;
  Call call;
  try {
    call = JsonReader(input).get<Call>();
  } catch (const JsonDecodeError& error) {
    const std::string message = error.what();
    require(error.path().rfind("$", 0) == 0, "a decode error's path starts at the root");
    require(!mentionsAnInputString(input, message), "a decode error quotes none of the input's strings");
    return 0;
  }
  const nlohmann::json written = call.toJson();
  require(JsonReader(written).get<Call>() == call, "a record written back reads back to itself");
  return 0;
}
