/*
 * Reads the JSON of the usage history twice per row: leniently for the list and strictly for the
 * detail. readHistoryPage checks the page and hands each object element to HistoryRow::fromJson,
 * which fills its plain members and then tries UsageHistoryItem::fromJson, keeping either the
 * record or the text of the exception. The strict readers share the helpers at the top, which
 * treat a null member like an absent one and throw JsonTypeError for a value of another type.
 */
#include "clientcore/features/profile/records/usage_history_item.h"

#include <chrono>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/page_reader.h"
#include "engine/json/json_number.h"

namespace velmora::profile {
namespace {

using nlohmann::json;

// The pointer leads into `object`, so it is good only while the caller's JSON stays alive and
// unchanged.
const json* present(const json& object, std::string_view key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

std::string text(const json& object, std::string_view key, std::string fallback = {}) {
  const json* value = present(object, key);
  if (!value) return fallback;
  if (!value->is_string()) throw JsonTypeError("\"" + std::string(key) + "\" as a text");
  return value->get<std::string>();
}

std::int64_t integer(const json& object, std::string_view key) {
  const json* value = present(object, key);
  if (!value) return 0;
  // Both signed and unsigned integers pass. A number written as 2.0 does not, because the parser
  // stores it as a floating-point value.
  if (!value->is_number_integer()) throw JsonTypeError("\"" + std::string(key) + "\" as an integer");
  // The optional is dereferenced unchecked, which relies on the type check above. An unsigned
  // value beyond the int64 range is saturated rather than wrapped to a negative one.
  return *engine::saturatedInteger<std::int64_t>(*value);
}

void requireObject(const json& value, const char* what) {
  if (!value.is_object()) throw JsonTypeError(what);
}

// A cost line: its types are checked, its values are not kept.
void checkCost(const json& cost) {
  // Absent keys pass, since text answers with its fallback; an amount sent as 5 instead of "5"
  // throws.
  requireObject(cost, "a cost line as an object");
  (void)text(cost, "type");
  (void)text(cost, "amount", "0");
  (void)text(cost, "currency", "USD");
  (void)text(cost, "rate");
}

}  // namespace

// An exception from here passes through the breakdown and the history item, so one bad line costs
// the whole row its detail. "provider" and "model" are read for that type check alone; the names
// that are kept come from "provider_name" and "model_name".
ConsumptionItem ConsumptionItem::fromJson(const json& json) {
  requireObject(json, "a consumption item as an object");
  (void)text(json, "provider");
  (void)text(json, "model");
  return ConsumptionItem{.category = text(json, "category"),
                         .amountSeconds = integer(json, "amount_seconds"),
                         .amountCount = integer(json, "amount_count"),
                         .creditsCharged = integer(json, "credits_charged"),
                         .bundleSeconds = integer(json, "bundle_seconds"),
                         .monthlyCredits = integer(json, "monthly_credits"),
                         .freeCredits = integer(json, "free_credits"),
                         .topupCredits = integer(json, "topup_credits"),
                         .providerName = text(json, "provider_name"),
                         .modelName = text(json, "model_name")};
}

ConsumptionBreakdown ConsumptionBreakdown::fromJson(const json& json) {
  ConsumptionBreakdown breakdown;
  if (!json.is_object()) return breakdown;
  const auto items = json.find("items");
  if (items == json.end() || !items->is_array()) return breakdown;
  for (const auto& item : *items) {
    // Only elements that are no objects are passed over. In [5, {"category": 1}] the 5 is dropped,
    // but the object still throws because its category is no text.
    if (item.is_object()) breakdown.items.push_back(ConsumptionItem::fromJson(item));
  }
  return breakdown;
}

UsageHistoryItem UsageHistoryItem::fromJson(const json& json, utils::UtcInstant now) {
  requireObject(json, "a history row as an object");
  for (const char* key : {"pk", "sk", "event_type", "plan_id", "call_session_id", "from_phone", "to_phone"})
    (void)text(json, key);
  UsageHistoryItem item{.conversationType = text(json, "conversation_type"),
                        .description = text(json, "Description"),
                        .createdAt = now,
                        .creditsCharged = integer(json, "credits_charged")};
  // An absent or null date leaves `now` in place, while a text that does not parse throws, so a
  // malformed date cannot pass for a current one.
  if (const auto* created = present(json, "CreatedAt")) {
    if (!created->is_string()) throw JsonTypeError("\"CreatedAt\" as a text");
    const std::optional<utils::UtcInstant> at = utils::parseDateTime(created->get_ref<const std::string&>());
    if (!at) throw FormatError("\"CreatedAt\" is no date-time");
    item.createdAt = *at;
  }
  if (const auto* costs = present(json, "costs")) {
    if (!costs->is_array()) throw JsonTypeError("\"costs\" as a list");
    for (const auto& cost : *costs) checkCost(cost);
  }
  if (const auto* breakdown = present(json, "breakdown")) {
    // Without this check a breakdown of another type would become an empty one, because
    // ConsumptionBreakdown::fromJson accepts anything. The optional stays unset for an absent or
    // null key only.
    requireObject(*breakdown, "\"breakdown\" as an object");
    item.breakdown = ConsumptionBreakdown::fromJson(*breakdown);
  }
  return item;
}

HistoryPage readHistoryPage(const json& body) {
  if (!body.is_object()) throw JsonTypeError("a history page object");
  const auto items = body.find("items");
  if (items == body.end() || !items->is_array()) throw JsonTypeError("\"items\" as a list");
  HistoryPage page;
  page.items = readPageItems(*items, "usage-history", UnreadableItems::skip, [](const json& item) {
    // HistoryRow::fromJson would accept a non-object and answer a row holding just a detailError;
    // throwing first is what lets the skip mode leave the element out.
    if (!item.is_object()) throw JsonTypeError("history rows as objects");
    return HistoryRow::fromJson(item);
  });
  const auto next = body.find("nextCursor");
  if (next != body.end() && !next->is_null()) {
    if (!next->is_string()) throw JsonTypeError("\"nextCursor\" as a text or null");
    if (!next->get_ref<const std::string&>().empty()) page.next = next->get<std::string>();
  }
  return page;
}

HistoryRow HistoryRow::fromJson(const json& row) {
  // Unlike text above, this gives an empty string for a value of another type, so the members
  // below never make the row fail.
  const auto textOf = [&row](const char* key) {
    const auto found = row.find(key);
    return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  HistoryRow read;
  if (!row.is_object()) {
    read.detailError = "a history row as an object";
    return read;
  }
  read.key = textOf("sk");
  read.conversationType = textOf("conversation_type");
  read.description = textOf("Description");
  read.createdAt = utils::parseDateTime(textOf("CreatedAt"));
  // Fractions are let in here but not by the strict reader: 2.5 shows as 2 in the list, and the
  // same row then gets a detailError instead of a detail.
  if (const auto charged = row.find("credits_charged"); charged != row.end() && charged->is_number())
    read.creditsCharged = engine::saturatedInteger<std::int64_t>(*charged).value_or(0);
  // The strict reading comes last and its exception ends here, so the members filled above survive
  // and one odd row does not disturb the rest of the page.
  try {
    read.detail = UsageHistoryItem::fromJson(row);
  } catch (const std::exception& e) {
    read.detailError = e.what();
  }
  return read;
}

UsageHistoryItem UsageHistoryItem::fromJson(const json& json) {
  // The clock may tick finer than microseconds, and chrono drops precision only through an
  // explicit cast.
  return fromJson(json,
                  std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()));
}

}  // namespace velmora::profile
