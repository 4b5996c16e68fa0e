// Reads the input as the service's readiness answer (the first line: the answer's Date header, the rest: the
// JSON body), with the number-order journal pending, empty and unreadable.
//
// Properties: the reader either builds a snapshot or refuses with one of its fixed texts (or a decoding error
// that names a path), never with a text of the input; a snapshot's ready numbers and caller ids are numbers
// of the answer, in its order; every capability gets a stage, and a stage past checking needs the service
// reported and an eligibility entry; a Date header that reads is an instant whose freshness check accepts an
// answer checked at that same instant.

#include "clientcore/core/models/capabilities/workflow_readiness.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "clientcore/core/errors/contract_errors.h"
#include "engine/json/bounded_parse.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::FormatError;
using velmora::VelmoraCapability;
using velmora::fuzz::require;
using velmora::onboarding::WorkflowReadiness;
using velmora::onboarding::WorkflowStage;

namespace {

constexpr int kMaxDepth = 64;

bool fixedRefusal(const char* text) {
  for (const char* known : {"Unconfirmed workflow readiness", "Unconfirmed workflow eligibility",
                            "Unconfirmed workflow number"}) {
    if (std::strcmp(text, known) == 0) return true;
  }
  return false;
}

void readDate(const std::string& line) {
  const auto instant = velmora::onboarding::parseHttpDate(line);
  if (!instant) return;
  const std::string checked = velmora::utils::formatUtcInstant(*instant);
  require(!checked.empty(), "a date that reads can be written");
  velmora::onboarding::checkReadinessFreshness(checked, instant, *instant);
}

void readAnswer(const std::string& text) {
  velmora::engine::BoundedJson<> read = velmora::engine::parseJsonWithin(text, kMaxDepth);
  if (read.outcome != velmora::engine::JsonParseOutcome::parsed) return;
  for (const std::optional<bool> pending :
       {std::optional<bool>(true), std::optional<bool>(false), std::optional<bool>()}) {
    try {
      const WorkflowReadiness snapshot = WorkflowReadiness::fromJson(read.value, pending);
      require(!snapshot.userId().empty(), "a snapshot has its account");
      require(
          snapshot.availableCredits() >= 0 && snapshot.reservedCredits() >= 0 && snapshot.didCapacity() >= 0,
          "counts are never negative");
      require(snapshot.dids().size() <= snapshot.numbers().size() &&
                  snapshot.callers().size() <= snapshot.numbers().size(),
              "derived numbers come from the answer");
      for (VelmoraCapability capability : VelmoraCapability::values()) {
        for (const bool configured : {false, true}) {
          const WorkflowStage stage = snapshot.stage(capability, configured);
          const std::string_view service = velmora::onboarding::workflowService(capability);
          if (stage != WorkflowStage::checking) {
            require(snapshot.serviceAvailability().isReported(service) &&
                        snapshot.serviceEligibility().count(std::string(service)) == 1,
                    "a settled stage needs the service reported and judged");
          }
        }
      }
    } catch (const FormatError& error) {
      require(fixedRefusal(error.what()), "a refusal has one of the fixed texts");
    } catch (const velmora::engine::JsonDecodeError& error) {
      require(error.path() == "$.number_countries", "only the countries fail by their type");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = velmora::fuzz::asText(data, size);
  const std::size_t newline = input.find('\n');
  readDate(std::string(input.substr(0, newline)));
  if (newline != std::string_view::npos) readAnswer(std::string(input.substr(newline + 1)));
  return 0;
}
