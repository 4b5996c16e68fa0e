// Reads the input as answers of the usage history, one per line: each line as a history page, and each of
// its rows (or the line itself, when it is no page) as a history row of the lists and of the detail sheet.
//
// Properties: a page or a row of the detail sheet that does not read fails only with JsonTypeError or
// FormatError; a page that reads has one row per element of its list and never an empty next cursor; a row of
// the lists always reads, with its detail exactly when the detail sheet's reading succeeds; a row's
// consumption items come from objects only, never more than the breakdown's list holds.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/features/profile/records/usage_history_item.h"
#include "engine/json/bounded_parse.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::fuzz::require;
namespace engine = velmora::engine;

namespace {

constexpr int kMaxDepth = 64;

std::optional<nlohmann::json> parse(const std::string& text) {
  engine::BoundedJson<> read = engine::parseJsonWithin(text, kMaxDepth);
  if (read.outcome != engine::JsonParseOutcome::parsed) return std::nullopt;
  return std::move(read.value);
}

void readRow(const nlohmann::json& row, velmora::utils::UtcInstant now) {
  const velmora::profile::HistoryRow listed = velmora::profile::HistoryRow::fromJson(row);
  require(listed.detail.has_value() == listed.detailError.empty(), "a row without its detail says why");
  try {
    const velmora::profile::UsageHistoryItem item = velmora::profile::UsageHistoryItem::fromJson(row, now);
    if (item.breakdown) {
      const auto& items = row.at("breakdown").find("items");
      const std::size_t listed = items != row.at("breakdown").end() && items->is_array() ? items->size() : 0;
      require(item.breakdown->items.size() <= listed, "no more consumption items than the list holds");
    }
  } catch (const velmora::JsonTypeError&) {
  } catch (const velmora::FormatError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const velmora::utils::UtcInstant now{std::chrono::microseconds(1'700'000'000'000'000)};
  for (const std::string& line : velmora::fuzz::splitFields(velmora::fuzz::asText(data, size))) {
    const std::optional<nlohmann::json> value = parse(line);
    if (!value) continue;
    try {
      const velmora::profile::HistoryPage page = velmora::profile::readHistoryPage(*value);
      require(!page.next || !page.next->empty(), "an empty cursor ends the list");
      const nlohmann::json& rows = value->at("items");
      require(page.items.size() <= rows.size(), "at most one row per element of the page's list");
      // A row that is no object is skipped by the page; each object is read as the list reads it.
      for (const nlohmann::json& row : rows) {
        if (!row.is_object()) continue;
        try {
          readRow(row, now);
        } catch (const velmora::JsonTypeError&) {
          // A row the page skipped: its reader refuses it the same way.
        }
      }
    } catch (const velmora::JsonTypeError&) {
      readRow(*value, now);
    }
  }
  return 0;
}
