/*
 * Reads the billing catalogue's bundles, credit packs, credit rates and plans from JSON that may
 * use PascalCase or snake-case keys. readCatalogue walks an answer, hands each object to the entry
 * type's fromJson and logs what it leaves out. The fromJson functions fetch each member through
 * the small helpers at the top, which take both spellings of a key.
 */
#include "clientcore/core/models/billing/billing_catalogue.h"

#include <string>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/account/profile_json.h"
#include "clientcore/core/models/billing/billing_json.h"

namespace velmora {

namespace {

using nlohmann::json;

// The PascalCase key's value, or the snake-case one's when that is missing or null.
const json& pair(const json& object, std::string_view pascal, std::string_view snake) {
  // A PascalCase value of the wrong type is not null, so it still wins over a usable snake-case
  // one. The result is a reference, so the JSON passed in must outlive its use.
  const json& first = billing_json::member(object, pascal);
  return first.is_null() ? billing_json::member(object, snake) : first;
}

std::int64_t integer(const json& object, std::string_view pascal, std::string_view snake,
                     std::int64_t fallback = 0) {
  // The fallback replaces only a value that yields no integer; a 0 in the answer stays 0.
  return billing_json::truncatedInteger(pair(object, pascal, snake)).value_or(fallback);
}

// Text, flags and decimals are looked up by profile_json instead of pair, so a change to pair
// reaches the integers and the plan's phone limit but not these.
std::string text(const json& object, std::string_view pascal, std::string_view snake) {
  return profile_json::stringField(object, pascal, snake);
}

bool flag(const json& object, std::string_view pascal, std::string_view snake) {
  return profile_json::boolField(object, pascal, snake);
}

double decimal(const json& object, std::string_view pascal, std::string_view snake) {
  return profile_json::doubleField(object, pascal, snake);
}

}  // namespace

Bundle Bundle::fromJson(const json& o) {
  Bundle b;
  b.bundleId = text(o, "BundleId", "bundle_id");
  b.displayName = text(o, "DisplayName", "display_name");
  b.aiMinutesLimit = integer(o, "AIMinutesLimit", "ai_minutes_limit");
  b.recordingMinutesLimit = integer(o, "RecordingMinutesLimit", "recording_minutes_limit");
  b.monthlyCreditsLimit = integer(o, "MonthlyCreditsLimit", "monthly_credits_limit");
  b.yearlyMonthlyCreditsLimit = integer(o, "YearlyMonthlyCreditsLimit", "yearly_monthly_credits_limit");
  b.phoneLimit = integer(o, "PhoneLimit", "phone_limit");
  b.didLineLimit = integer(o, "DIDLineLimit", "did_line_limit");
  // Without a usable value the device limit is 1, where the other limits become 0.
  b.deviceLimit = integer(o, "DeviceLimit", "device_limit", 1);
  b.aiChatEnabled = flag(o, "AIChatEnabled", "ai_chat_enabled");
  b.monthlyPrice = decimal(o, "MonthlyPrice", "monthly_price");
  b.yearlyPrice = decimal(o, "YearlyPrice", "yearly_price");
  b.yearlyDiscountPercent = integer(o, "YearlyDiscountPercent", "yearly_discount_percent");
  b.sortOrder = integer(o, "SortOrder", "sort_order");
  return b;
}

CreditPack CreditPack::fromJson(const json& o) {
  // The values are matched by position. The last two are both integers, so swapping them would
  // still compile.
  return {text(o, "PackId", "pack_id"), decimal(o, "Price", "price"),
          integer(o, "CreditAmount", "credit_amount"), integer(o, "SortOrder", "sort_order")};
}

CreditRate CreditRate::fromJson(const json& o) {
  return {text(o, "ServiceType", "service_type"), integer(o, "CreditsPerMinute", "credits_per_minute"),
          integer(o, "CreditsPerEvent", "credits_per_event"), text(o, "Description", "description"),
          flag(o, "IsIndicative", "is_indicative")};
}

// The flag in the result is true for a price per event. 5 per event with 0 per minute gives {5,
// true}; 5 per event with 2 per minute gives {2, false}, the event price being ignored; two zeros
// give {0, false}.
CreditRate::Cost CreditRate::cost() const {
  if (creditsPerEvent > 0 && creditsPerMinute == 0) return {creditsPerEvent, true};
  return {creditsPerMinute, false};
}

CataloguePlan CataloguePlan::fromJson(const json& o) {
  CataloguePlan plan;
  plan.planId = text(o, "PlanId", "plan_id");
  plan.monthlyPrice = decimal(o, "MonthlyPrice", "monthly_price");
  // Unlike in Bundle, a missing limit is not turned into 0: the field is left untouched, so a plan
  // without a limit can be told from one whose limit is 0.
  if (!pair(o, "PhoneLimit", "phone_limit").is_null())
    plan.phoneLimit = billing_json::truncatedInteger(pair(o, "PhoneLimit", "phone_limit"));
  // Keeps the complete entry, including keys not read here.
  if (o.is_object()) plan.raw = o;
  return plan;
}

// An empty array and an answer that is no list both return an empty vector; only the second logs a
// warning. Array entries keep their order, and one that is no object does not stop those after it.
template <typename T>
std::vector<T> readCatalogue(const json& answer, std::string_view what, std::string_view component) {
  std::vector<T> entries;
  const auto take = [&](const json& element, const std::string& place) {
    if (element.is_object()) {
      entries.push_back(T::fromJson(element));
    } else {
      devWarn(std::string(what) + " entry " + place + " is no object and was left out", component);
    }
  };
  if (answer.is_array()) {
    for (std::size_t i = 0; i < answer.size(); ++i) take(answer[i], "[" + std::to_string(i) + "]");
  } else if (answer.is_object()) {
    for (const json& entry : profileJsonMapList(answer)) take(entry, "");
    // Counts the answer's own members that are no objects and reports them in one warning: {"a":
    // {}, "b": 3} counts 1.
    std::size_t skipped = 0;
    for (const auto& item : answer.items()) skipped += item.value().is_object() ? 0 : 1;
    if (skipped > 0) {
      devWarn(std::string(what) + " entries left out, being no object: " + std::to_string(skipped),
              component);
    }
  } else {
    devWarn(std::string(what) + " answer is no list", component);
  }
  return entries;
}

// The template's body is in this source file, so other sources can link only to the types
// instantiated here; a new entry type needs its own line.
template std::vector<Bundle> readCatalogue<Bundle>(const json&, std::string_view, std::string_view);
template std::vector<CreditPack> readCatalogue<CreditPack>(const json&, std::string_view, std::string_view);
template std::vector<CreditRate> readCatalogue<CreditRate>(const json&, std::string_view, std::string_view);
template std::vector<CataloguePlan> readCatalogue<CataloguePlan>(const json&, std::string_view,
                                                                 std::string_view);

}  // namespace velmora
