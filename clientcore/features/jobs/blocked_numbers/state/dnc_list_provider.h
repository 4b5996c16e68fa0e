#pragma once

// dncListProvider: the account's blocked numbers as the service lists them (GET /me/dnc), in its order.
// Disposed when no screen watches it, so that every visit loads afresh; a malformed entry fails the load.

#include <vector>

#include "clientcore/features/jobs/blocked_numbers/records/dnc_entry.h"
#include "engine/async/task.h"
#include "engine/state/future_provider.h"

namespace velmora::jobs {

namespace detail {
engine::Task<std::vector<DNCEntry>> loadDNCList(engine::Ref& ref);
}

inline const engine::FutureProvider<std::vector<DNCEntry>> dncListProvider{
    "dncListProvider", detail::loadDNCList, engine::autoDispose};

}  // namespace velmora::jobs
