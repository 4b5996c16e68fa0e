#include "clientcore/features/phone/records/call_history_item.h"

#include <string_view>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/page_reader.h"
#include "engine/json/json_number.h"

namespace velmora::phone {
namespace {

const nlohmann::json* member(const nlohmann::json& json, std::string_view key) {
  const auto found = json.find(key);
  if (found == json.end() || found->is_null()) return nullptr;
  return &*found;
}

std::string text(const nlohmann::json& json, std::string_view key, std::string fallback) {
  const nlohmann::json* value = member(json, key);
  if (!value) return fallback;
  if (!value->is_string()) throw FormatError("Invalid call history " + std::string(key));
  return value->get<std::string>();
}

}  // namespace

CallHistoryItem CallHistoryItem::fromJson(const nlohmann::json& json, utils::UtcInstant now) {
  if (!json.is_object()) throw FormatError("Invalid call history item");
  CallHistoryItem item;
  item.callSessionId = text(json, "call_session_id", "");
  item.fromPhone = text(json, "from_phone", "");
  item.toPhone = text(json, "to_phone", "");
  item.direction = text(json, "direction", "outbound");
  item.conversationType = text(json, "conversation_type", "");
  item.status = text(json, "status", "initiated");
  if (const nlohmann::json* duration = member(json, "duration_seconds")) {
    if (!duration->is_number_integer()) throw FormatError("Invalid call history duration_seconds");
    item.durationSeconds = *engine::saturatedInteger<std::int64_t>(*duration);
  }
  item.createdAt = now;
  if (const nlohmann::json* created = member(json, "created_at")) {
    if (!created->is_string()) throw FormatError("Invalid call history created_at");
    const std::optional<utils::UtcInstant> at = utils::parseDateTime(created->get<std::string>());
    if (!at) throw FormatError("Invalid call history created_at");
    item.createdAt = *at;
  }
  return item;
}

engine::Page<CallHistoryItem, std::string> callHistoryPageFromJson(const nlohmann::json& answer,
                                                                   utils::UtcInstant now) {
  if (!answer.is_object()) throw FormatError("Invalid call history page");
  engine::Page<CallHistoryItem, std::string> page;
  if (const nlohmann::json* items = member(answer, "items")) {
    if (!items->is_array()) throw FormatError("Invalid call history items");
    page.items =
        readPageItems(*items, "call-history", UnreadableItems::skip,
                      [now](const nlohmann::json& item) { return CallHistoryItem::fromJson(item, now); });
  }
  const std::string next = text(answer, "nextCursor", "");
  if (!next.empty()) page.next = next;
  return page;
}

CallHistoryItem callHistoryItemOfEndedCall(const nlohmann::json& payload, utils::UtcInstant now) {
  if (!payload.is_object()) throw FormatError("Invalid call_ended payload");
  const auto text = [&payload](const char* key) -> std::string {
    const auto found = payload.find(key);
    if (found == payload.end() || found->is_null()) return {};
    if (!found->is_string()) throw FormatError(std::string("Invalid call_ended ") + key);
    return found->get<std::string>();
  };
  CallHistoryItem item;
  item.callSessionId = text("call_session_id");
  item.fromPhone = text("from_phone");
  item.toPhone = text("to_phone");
  item.direction = text("direction");
  item.conversationType = text("conversation_type");
  const std::string status = text("status");
  item.status = status.empty() ? "completed" : status;
  if (const auto duration = payload.find("duration_seconds");
      duration != payload.end() && !duration->is_null()) {
    if (!duration->is_number_integer()) throw FormatError("Invalid call_ended duration_seconds");
    item.durationSeconds = *engine::saturatedInteger<std::int64_t>(*duration);
  }
  item.createdAt = now;
  if (const auto start = payload.find("start_time"); start != payload.end() && start->is_string()) {
    if (const std::optional<utils::UtcInstant> at = utils::parseDateTime(start->get<std::string>()))
      item.createdAt = *at;
  }
  return item;
}

}  // namespace velmora::phone
