// Reads the input as the result of one recipient of a job (the object the job detail shows), and then the
// members of it that hold JSON as a string or nest values: the analysis, which the service sends as a string
// that may hold an object of findings, and the collected data. They are read the way the job detail shows
// them: the analysis through the bounded reader, every value through the depth-limited walk.
//
// Properties: a result reads whole or fails with a type error; findings are only ever an object, found
// exactly when the analysis is a JSON object within the nesting bound; a text made of a value is never empty;
// nothing nested (tens of thousands of levels in the string, or the deepest answer the HTTP layer lets
// through) overflows the stack.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/jobs/job_response.h"
#include "clientcore/features/jobs/state/collected_value_text.h"
#include "engine/json/bounded_parse.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using velmora::JobTargetResult;
using velmora::engine::JsonDecodeError;
using velmora::engine::JsonReader;
using velmora::fuzz::require;
using velmora::jobs::CollectedValueWords;

namespace {

const CollectedValueWords kWords{"yes", "no"};

void showValue(const nlohmann::json& value) {
  const std::optional<std::string> text = velmora::jobs::collectedValueText(value, "en", kWords);
  require(!text || !text->empty(), "a value's text is never empty");
}

void showAnalysis(const std::string& analysis) {
  const std::optional<nlohmann::json> findings = velmora::jobs::jobAnalysisFindings(analysis);
  const velmora::engine::BoundedJson<> read =
      velmora::engine::parseJsonWithin(analysis, velmora::jobs::kMaxCollectedValueDepth);
  const bool isObject = read.outcome == velmora::engine::JsonParseOutcome::parsed && read.value.is_object();
  require(findings.has_value() == isObject, "findings exactly for an object within the bound");
  if (!findings) return;
  require(findings->is_object(), "findings are an object");
  for (const auto& [key, value] : findings->items()) showValue(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = velmora::fuzz::asText(data, size);
  // The input as an analysis string on its own, as the service may send any text there.
  showAnalysis(std::string(text));
  const std::optional<nlohmann::json> body = velmora::fuzz::parseAnswer(text);
  if (!body) return 0;
  try {
    const JobTargetResult result = JobTargetResult::fromJson(JsonReader(*body));
    if (result.aiAnalysis) showAnalysis(*result.aiAnalysis);
    if (result.collectedData) {
      require(result.collectedData->is_object(), "collected data is an object");
      for (const auto& [key, value] : result.collectedData->items()) showValue(value);
    }
  } catch (const JsonDecodeError&) {
  } catch (const velmora::JsonTypeError&) {
  }
  return 0;
}
