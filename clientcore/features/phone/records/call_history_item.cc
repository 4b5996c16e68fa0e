/*
 * Turns two JSON shapes into CallHistoryItem: an entry of the history page and the payload of an
 * ended call. Each has its own reader, since their defaults and their strictness about the time
 * differ. The public functions wrap these readers in readContractNamingMember, which gets the
 * texts for a failed read. The caller passes `now` in, so the entries of one page that lack a time
 * share the same instant.
 */
#include "clientcore/features/phone/records/call_history_item.h"

#include <optional>
#include <string_view>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/json_contract.h"
#include "clientcore/core/models/json/page_reader.h"
#include "engine/json/json_number.h"
#include "engine/json/json_reader.h"

namespace velmora::phone {
namespace {

// A count of seconds: a whole JSON number (past the 64-bit range it stands at the range's end).
std::optional<std::int64_t> seconds(const engine::JsonReader& in, std::string_view key) {
  const std::optional<engine::JsonReader> found = in.optionalMember(key);
  if (!found) return std::nullopt;
  // A fraction is refused even when its value is whole: 61 passes, while 61.0 and "61" fail.
  if (!found->raw().is_number_integer()) found->fail("expected a whole number");
  return engine::saturatedInteger<std::int64_t>(found->raw());
}

CallHistoryItem readItem(const engine::JsonReader& in, utils::UtcInstant now) {
  requireJsonObject(in);
  CallHistoryItem item;
  item.callSessionId = in.optionalOr<std::string>("call_session_id", "");
  item.fromPhone = in.optionalOr<std::string>("from_phone", "");
  item.toPhone = in.optionalOr<std::string>("to_phone", "");
  // The default matters to remoteNumber(): an entry without a direction counts as outbound, so its
  // other party is to_phone.
  item.direction = in.optionalOr<std::string>("direction", "outbound");
  item.conversationType = in.optionalOr<std::string>("conversation_type", "");
  item.status = in.optionalOr<std::string>("status", "initiated");
  if (const std::optional<std::int64_t> duration = seconds(in, "duration_seconds"))
    item.durationSeconds = *duration;
  item.createdAt = now;
  if (const std::optional<std::string> created = in.optional<std::string>("created_at")) {
    const std::optional<utils::UtcInstant> at = utils::parseDateTime(*created);
    // Unlike a missing time, one that is present but does not parse fails the item. The text
    // follows the "Invalid call history " prefix given in fromJson(), so the two should change
    // together.
    if (!at) throw FormatError("Invalid call history created_at");
    item.createdAt = *at;
  }
  return item;
}

CallHistoryItem readEndedCall(const engine::JsonReader& in, utils::UtcInstant now) {
  requireJsonObject(in);
  CallHistoryItem item;
  item.callSessionId = in.optionalOr<std::string>("call_session_id", "");
  item.fromPhone = in.optionalOr<std::string>("from_phone", "");
  item.toPhone = in.optionalOr<std::string>("to_phone", "");
  item.direction = in.optionalOr<std::string>("direction", "");
  item.conversationType = in.optionalOr<std::string>("conversation_type", "");
  const std::string status = in.optionalOr<std::string>("status", "");
  // An empty status is treated like a missing one here, whereas readItem() keeps an empty text and
  // puts "initiated" only for a missing member.
  item.status = status.empty() ? "completed" : status;
  if (const std::optional<std::int64_t> duration = seconds(in, "duration_seconds"))
    item.durationSeconds = *duration;
  item.createdAt = now;
  // A start time that is no text or does not parse leaves the moment of reading.
  if (const std::optional<engine::JsonReader> start = in.optionalMember("start_time");
      start && start->raw().is_string()) {
    // Starting from `now` and overwriting it only on success keeps the row of a call whose start
    // time cannot be read.
    if (const std::optional<utils::UtcInstant> at = utils::parseDateTime(start->get<std::string>()))
      item.createdAt = *at;
  }
  return item;
}

}  // namespace

CallHistoryItem CallHistoryItem::fromJson(const nlohmann::json& json, utils::UtcInstant now) {
  return readContractNamingMember("Invalid call history item", "Invalid call history ",
                                  [&] { return readItem(engine::JsonReader(json), now); });
}

engine::Page<CallHistoryItem, std::string> callHistoryPageFromJson(const nlohmann::json& answer,
                                                                   utils::UtcInstant now) {
  return readContractNamingMember("Invalid call history page", "Invalid call history ", [&] {
    const engine::JsonReader in(answer);
    requireJsonObject(in);
    engine::Page<CallHistoryItem, std::string> page;
    if (const std::optional<engine::JsonReader> items = in.optionalMember("items")) {
      if (!items->isArray()) items->fail("expected a list");
      // Each entry goes through fromJson() on its own, so with three entries and a bad time in the
      // second, the first and third remain.
      page.items =
          readPageItems(items->raw(), "call-history", UnreadableItems::skip,
                        [now](const nlohmann::json& item) { return CallHistoryItem::fromJson(item, now); });
    }
    const std::string next = in.optionalOr<std::string>("nextCursor", "");
    // With an empty cursor page.next keeps its initial state, the same as when the member is
    // absent.
    if (!next.empty()) page.next = next;
    return page;
  });
}

CallHistoryItem callHistoryItemOfEndedCall(const nlohmann::json& payload, utils::UtcInstant now) {
  return readContractNamingMember("Invalid call_ended payload", "Invalid call_ended ",
                                  [&] { return readEndedCall(engine::JsonReader(payload), now); });
}

}  // namespace velmora::phone
