// Reads the input as a call quote: the first line names the target and the answer's status ("phone 200",
// "ai 402", "recording", "job", "draft"), the rest is the answer's body.
//
// Properties: a quote is accepted or refused with one of the parser's fixed messages, never with a text of
// the input; an accepted quote is of a service its target accepts, has at most 64 uniquely named components
// whose total with the finalization credits stays within 2^53 - 1 and within what the quote asks, a duration
// of at most a year that covers the shared one, is free only as an in-app call, and its writing laid over the
// answer reads back to the same quote.

#include "clientcore/core/models/call_quote.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/call_quote_target.h"
#include "engine/json/bounded_parse.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/json_overlay.h"

using velmora::CallQuote;
using velmora::CallQuoteComponent;
using velmora::CallQuoteTarget;
using velmora::FormatError;
using velmora::fuzz::require;

namespace {

constexpr int kMaxDepth = 64;
constexpr std::int64_t kMaxSafe = 9007199254740991;

CallQuoteTarget targetNamed(std::string_view kind) {
  if (kind.starts_with("ai")) return CallQuoteTarget::aiNumber();
  if (kind.starts_with("recording")) return CallQuoteTarget::recordingNumber();
  if (kind.starts_with("job")) return CallQuoteTarget::jobCall(0, "job_1", "target_1");
  if (kind.starts_with("draft")) return CallQuoteTarget::jobDraft({{"name", "Survey"}});
  return CallQuoteTarget::create("+4930123456", "+4915112345678");
}

bool isParserMessage(std::string_view message) {
  static const std::set<std::string_view> kMessages{"Invalid call quote",
                                                    "Invalid call quote component",
                                                    "Call quote component total overflow",
                                                    "Unqualified free call quote",
                                                    "Incomplete paid call quote",
                                                    "Unfunded shared duration",
                                                    "Incomplete or mismatched job estimate"};
  return kMessages.contains(message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = velmora::fuzz::asText(data, size);
  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return 0;
  const std::string_view head = input.substr(0, newline);
  const bool insufficient = head.find("402") != std::string_view::npos;
  velmora::engine::BoundedJson<> read =
      velmora::engine::parseJsonWithin(input.substr(newline + 1), kMaxDepth);
  if (read.outcome != velmora::engine::JsonParseOutcome::parsed) return 0;
  const CallQuoteTarget target = targetNamed(head);
  try {
    const CallQuote quote = CallQuote::fromJson(read.value, target, insufficient);
    require(quote.target() == target && target.acceptsService(quote.service()),
            "a quote prices its own target");
    require(quote.insufficient() == insufficient, "a quote keeps how it was answered");
    require(quote.components().size() <= CallQuote::kMaxComponents, "a quote has at most 64 components");
    std::set<std::string> names;
    std::int64_t total = quote.finalizationCredits();
    for (const CallQuoteComponent& part : quote.components()) {
      require(names.insert(part.component()).second, "component names are unique");
      require(part.credits() <= kMaxSafe - total, "the components' total stays within 2^53 - 1");
      total += part.credits();
    }
    if (quote.minimumRequiredCredits() > 0) {
      const std::int64_t cap =
          quote.estimatedCredits() != 0 ? quote.estimatedCredits() : quote.minimumRequiredCredits();
      require(total <= cap, "a paid quote's parts stay within what it asks");
    } else {
      require(quote.service() == "in_app_call" && quote.components().empty(), "only an in-app call is free");
    }
    require(quote.maxDurationSeconds() <= CallQuote::kMaxDurationSeconds &&
                quote.maxDurationSeconds() >= quote.sharedMaxDurationSeconds() &&
                quote.displaySeconds() <= quote.maxDurationSeconds(),
            "the durations fit each other");
    require(CallQuote::fromJson(velmora::fuzz::overlay(read.value, quote.toJson()), target, insufficient) ==
                quote,
            "a quote written back reads back to itself");
  } catch (const FormatError& error) {
    require(isParserMessage(error.what()), "a refusal has one of the parser's texts");
  }
  return 0;
}
