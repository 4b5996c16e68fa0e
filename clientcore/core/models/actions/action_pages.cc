/*
 * Decodes the answers of the actions service into page structs, each built by a static fromJson().
 * Every list, whichever page holds it, goes through readActionItems(), which reads element by
 * element and drops the unreadable ones; cursors and flags are read straight from the page object.
 */
#include "clientcore/core/models/actions/action_pages.h"

#include <string>

#include "clientcore/core/models/json/page_reader.h"

namespace velmora {

std::vector<ActionResponse> readActionItems(const std::optional<engine::JsonReader>& array,
                                            std::string_view list) {
  // An absent list and an empty one give the same result, so a caller cannot tell them apart.
  if (!array) return {};
  return readPageElements(*array, "actions." + std::string(list), UnreadableItems::skip,
                          [](const engine::JsonReader& element) { return element.get<ActionResponse>(); });
}

AllCategoriesResponse AllCategoriesResponse::fromJson(const engine::JsonReader& in) {
  return {readActionItems(in.optional<engine::JsonReader>("items"), "items"),
          in.optional<std::string>("next_cursor"), in.optionalOr<bool>("has_more", false)};
}

CategorizedCursors CategorizedCursors::fromJson(const engine::JsonReader& in) {
  return {in.optional<std::string>("future_events"), in.optional<std::string>("past_events"),
          in.optional<std::string>("pending_actions"), in.optional<std::string>("completed_actions")};
}

CategorizedActionsResponse CategorizedActionsResponse::fromJson(const engine::JsonReader& in) {
  CategorizedActionsResponse page;
  page.futureEvents = readActionItems(in.optional<engine::JsonReader>("future_events"), "future_events");
  page.pastEvents = readActionItems(in.optional<engine::JsonReader>("past_events"), "past_events");
  page.pendingActions =
      readActionItems(in.optional<engine::JsonReader>("pending_actions"), "pending_actions");
  page.completedActions =
      readActionItems(in.optional<engine::JsonReader>("completed_actions"), "completed_actions");
  // Without "next_cursors" all four cursors stay absent and any() is false.
  page.nextCursors = in.optionalOr<CategorizedCursors>("next_cursors", {});
  return page;
}

PagedActionsResponse PagedActionsResponse::fromJson(const engine::JsonReader& in) {
  const std::optional<engine::JsonReader> items = in.optional<engine::JsonReader>("items");
  // This test comes first because readActionItems() throws on a value that is no array. Returning
  // here also leaves "nextCursor" unread, so such a page has no cursor even if one was sent.
  if (!items || !items->isArray()) return {};
  return {readActionItems(items, "items"), in.optional<std::string>("nextCursor")};
}

}  // namespace velmora
