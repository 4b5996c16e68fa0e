// Reads the input as the receptionist templates and activation quotes the service answers, one per line:
// each line as the template list, each of its templates (or the line itself, when it is no list) as one
// template, and the line as the quote of switching a receptionist on.
//
// Properties: the list and a template fail only with the JSON reader's decode error, a quote only with the
// unconfirmed quote's FormatError; a list that reads holds one template per element; a quote that reads has
// finite counts, and the credits it asks to confirm are never below zero nor below the service's minimum
// (but for the largest count, where a quote beyond it stops).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/features/receptionist/api/receptionist_requests.h"
#include "clientcore/features/receptionist/records/activation_quote.h"
#include "clientcore/features/receptionist/records/inbound_agent_template.h"
#include "engine/json/json_reader.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using nlohmann::json;
using velmora::fuzz::require;
namespace receptionist = velmora::receptionist;

namespace {

void readTemplate(const json& value) {
  try {
    const receptionist::InboundAgentTemplate one =
        velmora::engine::JsonReader(value).get<receptionist::InboundAgentTemplate>();
    (void)one.isSystem();
    (void)one.hasTag("featured");
  } catch (const velmora::engine::JsonDecodeError&) {
  }
}

void readQuote(const json& value) {
  try {
    const receptionist::ActivationQuote quote = receptionist::ActivationQuote::fromJson(value);
    require(std::isfinite(quote.minimumRequiredCredits) && std::isfinite(quote.availableCredits),
            "a quote's counts are finite");
    const std::int64_t confirmed = quote.creditsToConfirm();
    require(confirmed >= 0, "no quote asks to confirm fewer than no credits");
    require(static_cast<double>(confirmed) >= quote.minimumRequiredCredits ||
                confirmed == std::numeric_limits<std::int64_t>::max(),
            "a quote never asks to confirm less than the service needs, but for the largest count");
    (void)quote.lacksCredits();
  } catch (const velmora::FormatError& error) {
    require(std::string(error.what()) == receptionist::ActivationQuote::kUnconfirmed,
            "a quote fails only as unconfirmed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const std::string& line : velmora::fuzz::splitFields(velmora::fuzz::asText(data, size))) {
    const std::optional<json> value = velmora::fuzz::parseAnswer(line);
    if (!value) continue;
    const bool listed =
        value->is_object() && value->contains("templates") && value->at("templates").is_array();
    try {
      const std::vector<receptionist::InboundAgentTemplate> templates =
          receptionist::inboundAgentTemplatesOf(*value);
      require(templates.size() <= (listed ? value->at("templates").size() : 0),
              "at most one template per element of the list");
    } catch (const velmora::engine::JsonDecodeError&) {
    }
    if (listed) {
      for (const json& one : value->at("templates")) readTemplate(one);
    } else {
      readTemplate(*value);
    }
    readQuote(*value);
  }
  return 0;
}
