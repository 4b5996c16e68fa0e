// Reads the input as an action item or event of the service (the first line), as a page of the action lists
// (the second line, as the flat page, the sectioned page and the feed page) and as a search hit (the third
// line), the way the actions service, the live item events and the search read them.
//
// Properties: a record either reads whole or fails with a type error or a format error, nothing else; a
// record that reads writes itself back to a record equal to it, and its day rules and series tests answer
// for any times it holds (the clock never overflows); a page keeps exactly its readable items and fails only
// for a list or cursor of the wrong type; a search hit reads or fails with a type or format error.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/actions/action_pages.h"
#include "clientcore/core/models/actions/action_response.h"
#include "clientcore/features/actions/state/actions_search_notifier.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_json.h"

using velmora::ActionResponse;
using velmora::FormatError;
using velmora::engine::JsonDecodeError;
using velmora::engine::JsonReader;
using velmora::fuzz::require;

namespace {

void readRecord(const std::string& text) {
  const std::optional<nlohmann::json> body = velmora::fuzz::parseAnswer(text);
  if (!body) return;
  try {
    const ActionResponse item = ActionResponse::fromJson(JsonReader(*body));
    require(ActionResponse::fromJson(JsonReader(item.toJson())) == item, "a record reads back to itself");
    const auto now = std::chrono::system_clock::now();
    (void)item.dueDateDateTime();
    (void)item.eventDateTime();
    (void)item.isOverdue(now);
    (void)item.isDueThisWeek(now);
    (void)item.isSeriesActive(now);
    require(item.copyWith("x").category == "x", "a copy takes the new category");
  } catch (const JsonDecodeError&) {
  } catch (const FormatError&) {
  }
}

void readPages(const std::string& text) {
  const std::optional<nlohmann::json> body = velmora::fuzz::parseAnswer(text);
  if (!body) return;
  try {
    const velmora::AllCategoriesResponse page = velmora::AllCategoriesResponse::fromJson(JsonReader(*body));
    const std::size_t listed = body->is_object() && body->contains("items") ? body->at("items").size() : 0;
    require(page.items.size() <= listed, "a page never holds more items than it listed");
  } catch (const JsonDecodeError&) {
  }
  try {
    (void)velmora::CategorizedActionsResponse::fromJson(JsonReader(*body));
  } catch (const JsonDecodeError&) {
  }
  try {
    (void)velmora::PagedActionsResponse::fromJson(JsonReader(*body));
  } catch (const JsonDecodeError&) {
  }
}

void readHit(const std::string& text) {
  const std::optional<nlohmann::json> body = velmora::fuzz::parseAnswer(text);
  if (!body) return;
  try {
    (void)velmora::actions::ActionEventSearchResult::fromUnifiedJson(JsonReader(*body));
  } catch (const JsonDecodeError&) {
  } catch (const FormatError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  fields.resize(3);
  readRecord(fields[0]);
  readPages(fields[1]);
  readHit(fields[2]);
  return 0;
}
