#include "clientcore/features/conversations/records/conversation_feed.h"

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/page_reader.h"

namespace velmora::conversations {

FeedPage readFeedPage(const nlohmann::json& body) {
  if (!body.is_object()) throw JsonTypeError("a conversations page object");
  const auto items = body.find("items");
  if (items == body.end() || !items->is_array()) throw JsonTypeError("\"items\" as a list");
  FeedPage page;
  // A page whose records are not objects is of another shape: it fails whole, and the rows already shown
  // stay.
  page.items = readPageItems(*items, "conversations", UnreadableItems::skip, [](const nlohmann::json& item) {
    if (!item.is_object()) throw JsonTypeError("conversation records as objects");
    return item;
  });
  const auto next = body.find("nextCursor");
  if (next != body.end() && !next->is_null()) {
    if (!next->is_string()) throw JsonTypeError("\"nextCursor\" as a text or null");
    // An empty cursor ends the feed as a missing one does.
    if (!next->get_ref<const std::string&>().empty()) page.next = next->get<std::string>();
  }
  return page;
}

}  // namespace velmora::conversations
