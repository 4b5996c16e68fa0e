#pragma once

// The requests only the actions feature sends, on ApiClient's generic operations: the full-text search over
// action items and events behind the actions screen's search field.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/actions/records/action_search_records.h"
#include "engine/async/task.h"

namespace velmora::actions {

// GET "/me/actions/search/unified", 20 hits a page. Of `query`, "q", "status", "category", "actor",
// "date_from" and "date_to" are sent in that order when present and not empty; then "limit", then the cursor
// when given and not empty. FormatError for a page that cannot be read.
engine::Task<ActionsSearchPage> searchActionsAndEvents(std::shared_ptr<ApiClient> api,
                                                       std::map<std::string, std::string> query,
                                                       std::optional<std::string> cursor);

}  // namespace velmora::actions
