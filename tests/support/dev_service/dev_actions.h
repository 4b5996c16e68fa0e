#pragma once

// The demo account's action items and events as the service would keep them: items of four categories (one
// of them the uncategorised sentinel), for several contacts and the user's own, due yesterday, today and
// later, a weekly stand-up series, a call task's job record, and items bound to the demo calls. The store
// follows what the app does: status changes, edits, deletes (single, series scope and bulk), moves between
// categories, new items, and category renames and deletes. Its live events (an action item and an event
// that arrive while the app watches) are filed in the store when they are sent.

#include <functional>
#include <string>
#include <vector>

#include "tests/support/dev_service/dev_account_seed.h"
#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing::dev_actions {

struct ActionStore;

// "/me/actions" (feed, categorised, create, update, delete, bulk delete and move, unified search),
// "/me/events" (delete with scope), "/me/conversations/:id/actions", "/me/categories" (list, rename,
// delete) and "/me/actors" under `api`, each answered once `authorize` lets the request through. `tag` makes
// the ids of this account's items; `now` is the epoch seconds the demo dates are laid around. The returned
// store is kept by the handlers; `fileLive` files a live item event's record before the event is sent.
std::shared_ptr<ActionStore> registerActionEndpoints(
    FakeService& service, const std::string& api, const std::string& tag, std::int64_t now,
    std::function<bool(const RecordedRequest&, FakeReply&)> authorize);

// The live item events of the demo: an action item from a call and a meeting booked by the receptionist.
std::vector<dev_seed::LiveEvent> liveItemEvents(const std::string& tag, std::int64_t now);
// Files the record of one of those events in the store (no-op for other events).
void fileLive(ActionStore& store, const dev_seed::LiveEvent& event);

}  // namespace velmora::testing::dev_actions
