// Reads the input as the JSON of a sample record through JsonReader, the way every model of the app reads the
// service's answers.
//
// Properties: a record is either read or refused with one JsonDecodeError that names only its path (our own
// member names and list indices) and the types expected and met, in fixed words; and a record that was read,
// written back as JSON, reads back to the same record.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/json/bounded_parse.h"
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
    nlohmann::json out{{"call_id", id}, {"duration_seconds", durationSeconds},     {"recorded", recorded},
                       {"tags", tags},  {"participants", nlohmann::json::array()}, {"priority", priority}};
    if (cost) out["cost"] = *cost;
    for (const Participant& p : participants) out["participants"].push_back(p.toJson());
    if (agent) out["agent"] = agent->toJson();
    return out;
  }
};

// Nesting past this depth is refused before it is built, as the HTTP layer does with answers.
constexpr int kMaxDepth = 64;

// What a decode error may say: where (our own member names and list indices) and what was expected and met,
// in fixed words; never anything of the input.
bool namesOnlyThePathAndTheTypes(const JsonDecodeError& error) {
  static const std::regex path(R"(\$(\.[A-Za-z_]+|\[[0-9]+\])*)");
  static const std::regex problem(
      "missing|expected (a value|an object|a list|a string|a number|true or false|a whole number in range|"
      "a finite number in range)(, found (null|an object|a list|a string|true or false|a number|something "
      "else))?");
  const std::string message = error.what();
  const std::string prefix = error.path() + ": ";
  return std::regex_match(error.path(), path) && message.rfind(prefix, 0) == 0 &&
         std::regex_match(message.substr(prefix.size()), problem);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmora::engine::BoundedJson<> read =
      velmora::engine::parseJsonWithin(velmora::fuzz::asText(data, size), kMaxDepth);
  if (read.outcome != velmora::engine::JsonParseOutcome::parsed) return 0;
  const nlohmann::json& input = read.value;
  Call call;
  try {
    call = JsonReader(input).get<Call>();
  } catch (const JsonDecodeError& error) {
    require(namesOnlyThePathAndTheTypes(error), "a decode error names only the path and the types");
    return 0;
  }
  const nlohmann::json written = call.toJson();
  require(JsonReader(written).get<Call>() == call, "a record written back reads back to itself");
  return 0;
}
