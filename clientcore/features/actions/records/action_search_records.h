#pragma once

// The records of the full-text search over action items and events ("/me/actions/search/unified"): a hit is
// a light record of its item (the results turn it into a row and open the full item), a page is up to 20 hits
// with the total and the cursor of the next page.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/utils/utc_instant.h"
#include "engine/json/json_reader.h"

namespace velmora::actions {

struct ActionEventSearchResult {
  std::string id;
  std::string type;
  std::string title;
  std::optional<std::string> status;
  std::optional<std::string> category;
  std::optional<std::string> actor;
  std::optional<utils::UtcInstant> startTime;
  utils::UtcInstant createdAt{};

  // Also checks the members it does not keep; any violation fails the hit (and with it the page).
  static ActionEventSearchResult fromUnifiedJson(const engine::JsonReader& in);
  bool isAction() const { return type == "action"; }
  bool operator==(const ActionEventSearchResult&) const = default;
};

struct ActionsSearchPage {
  std::vector<ActionEventSearchResult> hits;
  std::int64_t totalHits = 0;
  std::optional<std::string> nextCursor;

  // "items" (absent: none), "total_hits" (absent: 0) and "next_cursor"; a hit that fails is left out.
  static ActionsSearchPage fromJson(const engine::JsonReader& in);
};

}  // namespace velmora::actions
