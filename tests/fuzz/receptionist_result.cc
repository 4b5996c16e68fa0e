// Reads the input as readings of a receptionist preview call's result: the first line is the preview
// request id, the second the status of both answers, the third and fourth two answer bodies.
//
// Properties: every refusal is one of the fixed format errors of the target, the reading, the snapshot, the
// authorization or the outcome; a reading is pending exactly without a snapshot and is written back so that
// it reads back to itself; a merge gives the newer reading or is refused with its one message, and a reading
// merged into itself is always kept.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/agents/receptionist_call_result.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using velmora::FormatError;
using velmora::ReceptionistCallResult;
using velmora::ReceptionistResultTarget;
using velmora::fuzz::require;

namespace {

const std::set<std::string> kMessages{
    "Invalid original receptionist result", "Not the original preview result",
    "Invalid receptionist result snapshot", "Invalid receptionist result details",
    "Contradictory receptionist result",    "Invalid historical authorization",
    "Invalid saved receptionist outcome"};

std::optional<ReceptionistCallResult> readResult(const std::string& text,
                                                 const ReceptionistResultTarget& target, int status) {
  const std::optional<nlohmann::json> body = velmora::fuzz::parseAnswer(text);
  if (!body) return std::nullopt;
  try {
    ReceptionistCallResult result = ReceptionistCallResult::fromJson(*body, target, status);
    require(result.pending() == !result.snapshot().has_value(),
            "a reading is pending exactly without a result");
    require(ReceptionistCallResult::fromJson(result.toJson(), target, result.pending() ? 202 : 200) == result,
            "a reading reads back to itself");
    return result;
  } catch (const FormatError& error) {
    require(kMessages.count(error.what()) == 1, "a refused reading says so in fixed words");
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  fields.resize(4);
  std::optional<ReceptionistResultTarget> target;
  try {
    target = ReceptionistResultTarget::preview(fields[0]);
  } catch (const FormatError& error) {
    require(std::string(error.what()) == "Invalid original receptionist request",
            "a refused request says so");
    return 0;
  }
  int status = 0;
  std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), status);

  const std::optional<ReceptionistCallResult> held = readResult(fields[2], *target, status);
  const std::optional<ReceptionistCallResult> next = readResult(fields[3], *target, status);
  if (held) require(held->accept(*held) == *held, "a reading merged into itself is kept");
  if (!held || !next) return 0;
  try {
    require(held->accept(*next) == *next, "a merge keeps the newer reading");
    require(next->revision() >= held->revision(), "a merge never goes back in revision");
  } catch (const FormatError& error) {
    require(std::string(error.what()) == "Original receptionist result changed", "a refused merge says so");
  }
  return 0;
}
