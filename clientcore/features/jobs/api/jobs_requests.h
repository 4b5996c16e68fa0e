#pragma once

// The requests only the jobs feature sends, on ApiClient's generic operations: the account's blocked numbers
// (the do-not-call list). Each identifier in a path is one percent-encoded segment.

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/jobs/records/dnc_entry.h"
#include "engine/async/task.h"

namespace velmora::jobs {

// GET "/me/dnc": the entries in the service's order (dncEntriesOf); a malformed entry fails.
engine::Task<std::vector<DNCEntry>> getBlockedNumbers(std::shared_ptr<ApiClient> api);
// POST "/me/dnc" with {"phone"}, and "note" when it is not empty. The answer is an object or empty;
// another type fails with a JsonTypeError.
engine::Task<void> blockNumber(std::shared_ptr<ApiClient> api, std::string phone, std::string note);
// DELETE "/me/dnc/{phone}"; the answer is not read.
engine::Task<void> unblockNumber(std::shared_ptr<ApiClient> api, std::string phone);

}  // namespace velmora::jobs
