// Reads the input as the records of a regulatory submission: the first line as a journaled
// RegulatoryRequest, the second as the country and the third as the form values whose digest is taken, the
// rest as the service's answer about the submission of a fixed request (RegulatoryResult).
//
// Properties: each reader accepts or refuses with one of its fixed messages (JsonTypeError where a value has
// the wrong JSON type), never with a text of the input; a request reads back to itself and starting() counts
// up or refuses at 32; a digest is 64 lower-case hexadecimal digits and the same for the values in reverse
// order; a result is about the fixed submission, never both settled and resumable, and its writing laid over
// the answer reads back to the same result.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/numbers/regulatory_request.h"
#include "clientcore/core/models/numbers/regulatory_result.h"
#include "clientcore/features/numbers/records/regulatory_input_digest.h"
#include "engine/json/bounded_parse.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/json_overlay.h"

using velmora::FormatError;
using velmora::JsonTypeError;
using velmora::RegulatoryRequest;
using velmora::RegulatoryResult;
using velmora::fuzz::require;

namespace {

constexpr int kMaxDepth = 64;

bool parse(const std::string& text, nlohmann::json& out) {
  velmora::engine::BoundedJson<> read = velmora::engine::parseJsonWithin(text, kMaxDepth);
  if (read.outcome != velmora::engine::JsonParseOutcome::parsed) return false;
  out = std::move(read.value);
  return true;
}

void readRequest(const std::string& line) {
  nlohmann::json json;
  if (!parse(line, json)) return;
  try {
    const RegulatoryRequest request = RegulatoryRequest::fromJson(json);
    require(RegulatoryRequest::fromJson(request.toJson()) == request, "a request reads back to itself");
    try {
      const RegulatoryRequest next = request.starting();
      require(next.same(request) && next.attempts() == request.attempts() + 1, "starting counts one attempt");
    } catch (const FormatError&) {
      require(request.attempts() == 32, "only a request of 32 attempts cannot start");
    }
  } catch (const FormatError& error) {
    require(std::strcmp(error.what(), "Invalid original regulatory submission") == 0,
            "a request refusal has its text");
  } catch (const JsonTypeError&) {
    require(!json.is_object(), "only a journal entry that is no object has the wrong type");
  }
}

void digest(const std::string& country, const std::string& line) {
  nlohmann::json json;
  if (!parse(line, json) || !json.is_array()) return;
  std::vector<nlohmann::json> values(json.begin(), json.end());
  try {
    const std::string digest = velmora::numbers::regulatoryInputDigest(country, values);
    require(digest.size() == 64 &&
                std::all_of(digest.begin(), digest.end(),
                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }),
            "a digest is 64 lower-case hexadecimal digits");
    std::reverse(values.begin(), values.end());
    require(velmora::numbers::regulatoryInputDigest(country, values) == digest,
            "the order of the values does not count");
  } catch (const FormatError& error) {
    const std::string message = error.what();
    require(message == "Invalid regulatory input" || message == "Regulatory input too large",
            "a digest refusal has its text");
  } catch (const JsonTypeError&) {
  }
}

void readResult(const std::string& text) {
  nlohmann::json json;
  if (!parse(text, json)) return;
  static const RegulatoryRequest submission =
      RegulatoryRequest::create("https://api.velmora.test/api/v1", "user_1",
                                "0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b", "DE", std::string(64, 'a'), 1);
  try {
    const RegulatoryResult result = RegulatoryResult::fromJson(json, submission);
    require(result.request() == submission, "a result is about the submission asked for");
    require(!(result.isTerminal() && result.canResume()), "a settled group is never resumable");
    require(RegulatoryResult::fromJson(velmora::fuzz::overlay(json, result.toJson()), submission) == result,
            "a result written back reads back to itself");
  } catch (const FormatError& error) {
    const std::string message = error.what();
    require(message == "Unverified regulatory result" || message == "Missing submission evidence",
            "a result refusal has its text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = velmora::fuzz::asText(data, size);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (int i = 0; i < 3 && start <= input.size(); ++i) {
    const std::size_t end = input.find('\n', start);
    lines.emplace_back(
        input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    start = end == std::string_view::npos ? input.size() + 1 : end + 1;
  }
  readRequest(lines[0]);
  if (lines.size() >= 3) digest(lines[1], lines[2]);
  if (start <= input.size()) readResult(std::string(input.substr(start)));
  return 0;
}
