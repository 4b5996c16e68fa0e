// Reads the input as the number shop's answers: the first line as a requirements list and as a number
// search answer, the second line as the requirements' pattern source, the third as a value typed into a text
// requirement.
//
// Properties: each reader either accepts or refuses with its one fixed FormatError, never with a text of
// the input; a list keeps only requirements with a name, each with its compiled pattern; checking a value
// (against the list's requirements and against the second line compiled as a pattern) ends, whatever the
// pattern, and a value past the input bound never satisfies a compiled pattern.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/features/numbers/state/number_requirements_list.h"
#include "clientcore/features/numbers/state/number_requirements_pattern.h"
#include "clientcore/features/numbers/state/number_search_results.h"
#include "engine/json/bounded_parse.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::FormatError;
using velmora::fuzz::require;
using namespace velmora::numbers;

namespace {

constexpr int kMaxDepth = 64;

void readLists(const std::string& line, const std::string& value) {
  velmora::engine::BoundedJson<> read = velmora::engine::parseJsonWithin(line, kMaxDepth);
  if (read.outcome != velmora::engine::JsonParseOutcome::parsed) return;
  try {
    for (const NumberRequirement& requirement : NumberRequirement::listFromJson(read.value)) {
      require(!requirement.name.empty(), "a requirement without a name is dropped");
      require(requirement.pattern != nullptr, "every requirement has its compiled pattern");
      (void)requirement.acceptsText(value);
      (void)requirement.acceptsText(velmora::utils::trimmedCopy(value));
    }
  } catch (const FormatError& error) {
    require(std::strcmp(error.what(), "Invalid number requirements") == 0, "a list refusal has its text");
  }
  try {
    const AvailableNumbersResponse answer = AvailableNumbersResponse::fromJson(read.value);
    for (const AvailableNumber& number : answer.numbers) (void)number.formattedNumber();
  } catch (const FormatError& error) {
    require(std::strcmp(error.what(), "Invalid number search answer") == 0, "a search refusal has its text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> fields = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  const std::string& value = fields.size() > 2 ? fields[2] : fields.back();
  readLists(fields[0], value);
  if (fields.size() > 1) {
    const auto pattern = RequirementPattern::compile(fields[1]);
    (void)pattern->satisfiedBy(value);
    if (pattern->compiled()) {
      require(!pattern->satisfiedBy(std::string(kMaxRequirementInputLength + 1, 'a')),
              "a value past the bound never satisfies a pattern");
    }
  }
  return 0;
}
