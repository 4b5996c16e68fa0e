#pragma once

// One row of the account's usage history (GET /me/history) as the detail sheet reads it: what the event
// was, when, what it charged and what it consumed, item by item.
//
//   const UsageHistoryItem item = UsageHistoryItem::fromJson(row);   // throws on a key of another type
//
// The rows are read strictly: a key that is present (not null) must hold the type given below, otherwise
// the row does not read (JsonTypeError). "Description" and "CreatedAt" are spelt in PascalCase, every other
// key in snake case. Some keys are checked and not kept ("pk", "sk", "event_type", "plan_id",
// "call_session_id", "from_phone", "to_phone", "costs"). A row without "CreatedAt" is dated `now`.

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/utils/utc_instant.h"
#include "engine/state/page.h"

namespace velmora::profile {

// One line of what an event consumed.
struct ConsumptionItem {
  std::string category;
  std::int64_t amountSeconds = 0;
  std::int64_t amountCount = 0;
  std::int64_t creditsCharged = 0;
  std::int64_t bundleSeconds = 0;
  std::int64_t monthlyCredits = 0;
  std::int64_t freeCredits = 0;
  std::int64_t topupCredits = 0;
  std::string providerName;
  std::string modelName;

  static ConsumptionItem fromJson(const nlohmann::json& json);
  // Whether a plan allowance or credit balance paid for any of it.
  bool hasSources() const {
    return bundleSeconds > 0 || monthlyCredits > 0 || freeCredits > 0 || topupCredits > 0;
  }
  bool operator==(const ConsumptionItem&) const = default;
};

struct ConsumptionBreakdown {
  std::vector<ConsumptionItem> items;

  // "items" when it is a list: one item per element that is an object; anything else gives no items.
  static ConsumptionBreakdown fromJson(const nlohmann::json& json);
  bool operator==(const ConsumptionBreakdown&) const = default;
};

struct UsageHistoryItem {
  std::string conversationType;
  std::string description;
  utils::UtcInstant createdAt;
  std::int64_t creditsCharged = 0;
  std::optional<ConsumptionBreakdown> breakdown;

  static UsageHistoryItem fromJson(const nlohmann::json& json, utils::UtcInstant now);
  static UsageHistoryItem fromJson(const nlohmann::json& json);
  bool operator==(const UsageHistoryItem&) const = default;
};

// One row of the history as the lists show it, read leniently: a member that is absent or of another type
// gives its default. The detail sheet's record is read from the same row, strictly; a row that does not
// read as one keeps why, and opens no detail.
//
//   const HistoryRow row = HistoryRow::fromJson(element);
//   if (row.detail) showDetail(*row.detail); else log(row.detailError);
struct HistoryRow {
  // "sk", the service's key of the event; empty without one.
  std::string key;
  // "conversation_type", the history type.
  std::string conversationType;
  // "Description".
  std::string description;
  // "CreatedAt" when it reads as a date-time.
  std::optional<utils::UtcInstant> createdAt;
  // "credits_charged" when it is a number (saturated, a fraction cut toward zero), else 0.
  std::int64_t creditsCharged = 0;
  std::optional<UsageHistoryItem> detail;
  std::string detailError;

  static HistoryRow fromJson(const nlohmann::json& json);
  bool operator==(const HistoryRow&) const = default;
};

// One page of GET /me/history: "items" must be a list (each object read as a HistoryRow; an element that is
// no object is left out) and "nextCursor" a text or null; an empty cursor ends the list as a missing one
// does. Anything else throws JsonTypeError.
using HistoryPage = engine::Page<HistoryRow, std::string>;
HistoryPage readHistoryPage(const nlohmann::json& body);

// The history types the service filters by, in the order the filter offers them.
inline constexpr std::array<std::string_view, 9> kUsageHistoryTypes = {
    "ai_talk",   "voice_notes",         "voice_mail",   "outbound_calls", "inbound_calls",
    "job_calls", "inbound_ai_answered", "sms_outbound", "sms_inbound",
};

}  // namespace velmora::profile
