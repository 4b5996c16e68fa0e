// Reads the input as the answer to a call quote request, the way CallQuoteApi reads it. Line 1 is the body;
// line 2 names the target ("ai", "recording", "phone <destination> <caller id>", "job <job id> <target id>",
// or "draft <JSON object>"; anything else is the AI number); line 3 is the status ("402" for an insufficient
// quote, else 200).
//
// Properties: a target is made or refused with one of its three texts; a quote is read or refused with one of
// the seven texts of the parser (or JsonTypeError for a body that is no object); a quote that was read
// answers its target's service, keeps at most 64 uniquely named components whose total stays within 2^53 - 1,
// covers at most 365 days with the shared limit inside it, is free only as an in-app call, reads the same
// from the same body again, and writes back exactly the values it read.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/calls/call_quote.h"
#include "clientcore/core/models/json/contract_values.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using velmora::CallQuote;
using velmora::CallQuoteTarget;
using velmora::FormatError;
using velmora::JsonTypeError;
using velmora::fuzz::require;

namespace {

using velmora::fuzz::parseAnswer;

// The words of a line after its first, split at single blanks.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out(1);
  for (const char c : line) {
    if (c == ' ') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

std::optional<CallQuoteTarget> targetOf(const std::string& line) {
  try {
    const std::vector<std::string> parts = words(line);
    if (parts[0] == "recording") return CallQuoteTarget::recordingNumber();
    if (parts[0] == "phone" && parts.size() == 3) return CallQuoteTarget(parts[1], parts[2]);
    if (parts[0] == "job" && parts.size() == 3) return CallQuoteTarget::jobCall(0, parts[1], parts[2]);
    if (parts[0] == "draft" && line.size() > 6) {
      const std::optional<nlohmann::json> draft = parseAnswer(line.substr(6));
      if (!draft) return std::nullopt;
      return CallQuoteTarget::jobDraft(*draft);
    }
    return CallQuoteTarget::aiNumber();
  } catch (const FormatError& error) {
    const std::string message = error.what();
    require(message == CallQuoteTarget::kInvalidTarget || message == CallQuoteTarget::kInvalidJobTarget ||
                message == CallQuoteTarget::kInvalidDraftTarget,
            "a target is refused with one of its three texts");
    return std::nullopt;
  }
}

bool isParserText(const std::string& message) {
  return message == CallQuote::kInvalid || message == CallQuote::kInvalidComponent ||
         message == CallQuote::kComponentOverflow || message == CallQuote::kUnqualifiedFree ||
         message == CallQuote::kIncompletePaid || message == CallQuote::kUnfundedShared ||
         message == CallQuote::kMismatchedJobEstimate;
}

void checkQuote(const CallQuote& quote, const nlohmann::json& body) {
  require(quote.target().acceptsService(quote.service()), "a quote answers its target's service");
  require(quote.components().size() <= CallQuote::kMaxComponents, "a quote has at most 64 components");
  std::set<std::string> names;
  std::int64_t total = quote.finalizationCredits();
  for (const auto& component : quote.components()) {
    require(names.insert(component.component()).second, "component names are unique");
    require(component.credits() <= velmora::contract::kMaxSafeInteger - total,
            "the total stays within 2^53 - 1");
    total += component.credits();
  }
  require(quote.maxDurationSeconds() <= CallQuote::kMaxDurationSeconds &&
              quote.sharedMaxDurationSeconds() <= quote.maxDurationSeconds(),
          "durations stay within their limits");
  require(quote.minimumRequiredCredits() != 0 || quote.isFreeParticipant(), "only an in-app call is free");

  const nlohmann::json written = quote.toJson();
  for (const auto& [key, value] : written.items()) {
    if (key == "components" || key == "expires_at") continue;
    require(body.at(key) == value, "a quote writes back the values it read");
  }
  require(written.at("components").size() == body.at("components").size(), "a quote writes every component");
  for (std::size_t i = 0; i < written.at("components").size(); ++i) {
    require(written["components"][i]["component"] == body["components"][i]["component"] &&
                written["components"][i]["credits"] == body["components"][i]["credits"],
            "a quote writes each component as read");
  }
  require(velmora::utils::parseUtcInstant(written.at("expires_at").get<std::string>()) == quote.expiresAt(),
          "a quote writes its expiry as the instant it read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  const std::optional<nlohmann::json> body = parseAnswer(lines[0]);
  if (!body) return 0;
  const std::optional<CallQuoteTarget> target = targetOf(lines.size() > 1 ? lines[1] : "");
  if (!target) return 0;
  require(std::hash<CallQuoteTarget>()(*target) == std::hash<CallQuoteTarget>()(CallQuoteTarget(*target)),
          "equal targets hash alike");
  const bool insufficient = lines.size() > 2 && lines[2] == "402";
  std::optional<CallQuote> quote;
  try {
    quote = CallQuote::fromJson(*body, *target, insufficient);
  } catch (const FormatError& error) {
    require(isParserText(error.what()), "a quote is refused with one of the parser's texts");
    return 0;
  } catch (const JsonTypeError&) {
    require(!body->is_object(), "only a body that is no object is a type error");
    return 0;
  }
  require(quote->insufficient() == insufficient && quote->target() == *target,
          "a quote keeps how it was asked");
  require(CallQuote::fromJson(*body, *target, insufficient) == *quote,
          "the same body reads to the same quote");
  checkQuote(*quote, *body);
  return 0;
}
