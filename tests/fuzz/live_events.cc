// Reads the input as one live event of the service: the first line is the event's name, the rest its data
// object (JSON), routed as the event stream routes it (LiveEventRoutes) to the broadcasts of the domains in
// a provider container.
//
// Properties: an event is published on exactly one broadcast, its domain's, or on none; none exactly when
// the name belongs to no domain (publish() says so) or the data is malformed, which is then a JSON decode
// error or one of the records' contract errors, never anything else; every identifier a record carries is
// an event identifier (bounded, visible ASCII); and reading the same data again gives an equal record.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/events/account_events.h"
#include "clientcore/core/events/action_events.h"
#include "clientcore/core/events/billing_events.h"
#include "clientcore/core/events/calendar_events.h"
#include "clientcore/core/events/call_events.h"
#include "clientcore/core/events/contact_events.h"
#include "clientcore/core/events/conversation_events.h"
#include "clientcore/core/events/job_events.h"
#include "clientcore/core/events/live_event_routes.h"
#include "clientcore/core/events/message_events.h"
#include "clientcore/core/events/numbers_events.h"
#include "clientcore/core/events/stream_events.h"
#include "clientcore/core/events/transcript_events.h"
#include "engine/state/provider_container.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

namespace live = velmora::live;
using velmora::fuzz::require;

namespace {

void requireIdentifier(const std::optional<std::string>& id) {
  require(!id || live::isEventIdentifier(*id), "a record carries only event identifiers");
}
void requireIdentifier(const std::string& id) {
  require(live::isEventIdentifier(id), "a record carries only event identifiers");
}

template <typename Record>
void checkIdentifiers(const Record& record) {
  if constexpr (requires { record.deviceId; }) requireIdentifier(record.deviceId);
  if constexpr (requires { record.callId; }) requireIdentifier(record.callId);
  if constexpr (requires { record.rtcCallId; }) requireIdentifier(record.rtcCallId);
  if constexpr (requires { record.callSid; }) requireIdentifier(record.callSid);
  if constexpr (requires { record.itemId; }) requireIdentifier(record.itemId);
  if constexpr (requires { record.jobId; }) requireIdentifier(record.jobId);
  if constexpr (requires { record.eventIds; }) {
    require(!record.eventIds.empty(), "a batch deletion names an event");
    for (const std::string& id : record.eventIds) requireIdentifier(id);
  }
}

// Every record heard, by domain, in one container.
struct Heard {
  velmora::engine::ProviderContainer container;
  std::vector<std::string> domains;
  std::vector<velmora::engine::Subscription> subscriptions;

  template <typename Event>
  void listen(const live::LiveEventDomain<Event>& domain) {
    subscriptions.push_back(domain.listen(container, [this, &domain](const Event& event) {
      domains.push_back(domain.name());
      std::visit([](const auto& record) { checkIdentifiers(record); }, event);
    }));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = velmora::fuzz::asText(data, size);
  const std::size_t cut = input.find('\n');
  if (cut == std::string_view::npos) return 0;
  const std::string name(input.substr(0, cut));
  const std::optional<nlohmann::json> payload = velmora::fuzz::parseAnswer(input.substr(cut + 1));
  // The stream hands on only objects (another value is its own parse failure).
  if (!payload || !payload->is_object()) return 0;

  Heard heard;
  heard.listen(live::accountEvents);
  heard.listen(live::actionEvents);
  heard.listen(live::billingEvents);
  heard.listen(live::calendarEvents);
  heard.listen(live::callEvents);
  heard.listen(live::contactEvents);
  heard.listen(live::conversationEvents);
  heard.listen(live::jobEvents);
  heard.listen(live::messageEvents);
  heard.listen(live::numbersEvents);
  heard.listen(live::streamEvents);
  heard.listen(live::transcriptEvents);
  const velmora::LiveEventRoutes routes(heard.container);

  const std::string domain = routes.domainOf(name);
  bool known = false;
  bool malformed = false;
  try {
    known = routes.publish(name, *payload);
  } catch (const velmora::engine::JsonDecodeError&) {
    malformed = true;
  } catch (const velmora::FormatError&) {
    malformed = true;
  } catch (const velmora::JsonTypeError&) {
    malformed = true;
  }
  require(known == !domain.empty() || malformed, "a name is known exactly when it has a domain");
  if (malformed || !known) {
    require(heard.domains.empty(), "nothing is published for an unknown or malformed event");
    return 0;
  }
  require(heard.domains == std::vector<std::string>{domain}, "an event is published once, on its domain");

  // The same data again: the same record.
  bool same = false;
  const auto compare = [&](const auto& domainObject) {
    using Event = typename std::decay_t<decltype(domainObject)>::Value;
    for (const auto& row : domainObject.rows()) {
      if (row.name != name) continue;
      const Event first = row.read(*payload);
      const Event second = row.read(*payload);
      same = first == second;
    }
  };
  compare(live::accountEvents);
  compare(live::actionEvents);
  compare(live::billingEvents);
  compare(live::calendarEvents);
  compare(live::callEvents);
  compare(live::contactEvents);
  compare(live::conversationEvents);
  compare(live::jobEvents);
  compare(live::messageEvents);
  compare(live::numbersEvents);
  compare(live::streamEvents);
  compare(live::transcriptEvents);
  require(same, "reading the same data again gives an equal record");
  return 0;
}
