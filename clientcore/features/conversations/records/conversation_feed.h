#pragma once

// FeedPage: one page of the conversations feed as GET "/me/conversations" answers it: "items", a list of
// conversation records (objects, held as the service wrote them: conversation_record.h reads their keys),
// and "nextCursor", the cursor of the next page (a text; null, absent or empty when the feed ends there).
// An answer that is no object, "items" that is no list, or a "nextCursor" that is neither text nor null
// fails with JsonTypeError; an entry of "items" that is no object is left out.

#include <nlohmann/json.hpp>
#include <string>

#include "engine/state/page.h"

namespace velmora::conversations {

using FeedPage = engine::Page<nlohmann::json, std::string>;

FeedPage readFeedPage(const nlohmann::json& body);

}  // namespace velmora::conversations
