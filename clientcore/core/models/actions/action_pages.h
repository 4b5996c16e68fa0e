#pragma once

// The pages of action items and events the actions service reads: the flat page of all categories, the four
// sections of one category or contact, the flat feed, and the list of one conversation.
//
// An element that cannot be read as an ActionResponse is left out with one log line and the rest of its page
// is kept, so that one malformed record does not empty a whole list. A list member or cursor of the wrong
// JSON type fails the page (JsonDecodeError).
//
//   const AllCategoriesResponse page = AllCategoriesResponse::fromJson(engine::JsonReader(body));

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/actions/action_response.h"
#include "engine/json/json_reader.h"

namespace velmora {

// The readable records of a JSON array (an absent or null member gives none); `list` names the list in the
// log line of a skipped element. Not an array: JsonDecodeError.
std::vector<ActionResponse> readActionItems(const std::optional<engine::JsonReader>& array,
                                            std::string_view list);

struct AllCategoriesResponse {
  std::vector<ActionResponse> items;
  std::optional<std::string> nextCursor;
  bool hasMore = false;
  static AllCategoriesResponse fromJson(const engine::JsonReader& in);
};

struct CategorizedCursors {
  std::optional<std::string> futureEvents;
  std::optional<std::string> pastEvents;
  std::optional<std::string> pendingActions;
  std::optional<std::string> completedActions;
  static CategorizedCursors fromJson(const engine::JsonReader& in);
  bool any() const { return futureEvents || pastEvents || pendingActions || completedActions; }
  bool operator==(const CategorizedCursors&) const = default;
};

struct CategorizedActionsResponse {
  std::vector<ActionResponse> futureEvents;
  std::vector<ActionResponse> pastEvents;
  std::vector<ActionResponse> pendingActions;
  std::vector<ActionResponse> completedActions;
  CategorizedCursors nextCursors;
  static CategorizedActionsResponse fromJson(const engine::JsonReader& in);
};

// A page of "/me/actions": the cursor is "nextCursor" here; a page whose "items" is not an array is empty.
struct PagedActionsResponse {
  std::vector<ActionResponse> items;
  std::optional<std::string> nextCursor;
  static PagedActionsResponse fromJson(const engine::JsonReader& in);
};

}  // namespace velmora
