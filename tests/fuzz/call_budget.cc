// Reads the first line of the input as a call budget body and the second as a live budget event applied to
// it, the way the call engine reads the service's budgets.
//
// Properties: a body gives a budget, nothing, or one of the budget's own format errors (a type error only for
// a body that is not an object); a budget written back reads back to itself; an event leaves the call, its
// stop reason and its credits as they were and never gives a later deadline or a longer maximum (a free
// call funded with recording takes its reservation, under the same shared limit); what an event gives is a
// budget that reads back to itself.

#include "clientcore/core/models/calls/call_budget.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using velmora::CallBudget;
using velmora::FormatError;
using velmora::JsonTypeError;
using velmora::fuzz::require;

namespace {

const std::set<std::string> kMessages{"Invalid shared call limit", "Invalid shared call deadline",
                                      "Invalid server call budget"};

using velmora::fuzz::parseAnswer;

// Reads `body`; nothing when it has no budget or is refused (with one of the fixed messages).
std::optional<CallBudget> read(const nlohmann::json& body) {
  try {
    return CallBudget::fromJson(body);
  } catch (const FormatError& error) {
    require(kMessages.count(error.what()) == 1, "a refused budget says so in fixed words");
  } catch (const JsonTypeError&) {
    require(!body.is_object(), "only a body that is not an object is a type error");
  }
  return std::nullopt;
}

void requireRoundTrip(const CallBudget& budget) {
  require(CallBudget::fromJson(budget.toJson()) == budget, "a budget written back reads back to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> fields = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  const std::optional<nlohmann::json> body = parseAnswer(fields[0]);
  if (!body) return 0;
  const std::optional<CallBudget> current = read(*body);
  if (!current) return 0;
  requireRoundTrip(*current);
  if (fields.size() < 2) return 0;
  const std::optional<nlohmann::json> event = parseAnswer(fields[1]);
  if (!event) return 0;

  std::optional<CallBudget> after;
  try {
    after = current->applyEvent(*event);
  } catch (const FormatError& error) {
    require(kMessages.count(error.what()) == 1, "a refused event says so in fixed words");
    return 0;
  } catch (const JsonTypeError&) {
    require(!event->is_object(), "only an event that is not an object is a type error");
    return 0;
  }
  requireRoundTrip(*after);
  require(after->callId() == current->callId(), "an event never moves the budget to another call");
  require(after->deadline() <= current->deadline(), "an event never gives a later deadline");
  require(after->maxDurationSeconds() <= current->maxDurationSeconds(), "an event never gives a longer call");
  if (current->stopReason()) require(after->stopReason() == current->stopReason(), "a stop reason stays");
  const bool funded = current->reservationId().empty() && !after->reservationId().empty();
  if (funded) {
    require(after->sessionId() == current->sessionId() && after->recordingBudgeted() && !current->isStopped(),
            "only a running free call is funded, with recording, under its own shared limit");
  } else {
    require(after->reservationId() == current->reservationId() &&
                after->reservedCredits() == current->reservedCredits() &&
                after->sessionId() == current->sessionId() &&
                after->accountingSessionId() == current->accountingSessionId(),
            "an event never moves the budget to another reservation or session");
  }
  return 0;
}
