#include "clientcore/core/contacts/contacts_live_events.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "clientcore/core/contacts/contact_sync.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/events/contact_events.h"
#include "clientcore/core/events/live_refetch_limits.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/coalescing_refresh.h"

namespace velmora {

namespace {

// The refreshes that the events ask for: one at a time and one queued, to the newest version asked for so
// far, so that a burst of changes costs two refreshes however many versions it names.
struct ContactRefreshes {
  explicit ContactRefreshes(engine::ProviderContainer& container)
      : refreshes(
            "contact refresh", [this, &container] { return refresh(container); }, live::kLiveRefetchLimits) {}

  engine::Task<void> refresh(engine::ProviderContainer& container) {
    // Taken, not kept: the next run refreshes to what is asked for after this one began (and a version of
    // one account never carries over to the next).
    const std::int64_t version = std::exchange(newest, 0);
    engine::Task<void> run = ContactSync::refreshServerContacts(container, version);
    co_await std::move(run);
  }

  // The newest version asked for since the last run began.
  std::int64_t newest = 0;
  engine::CoalescingRefresh<> refreshes;
};

}  // namespace

engine::Subscription refreshContactsOnContactEvents(engine::ProviderContainer& container) {
  engine::ProviderContainer* c = &container;
  // Held by the subscription: its refreshes end with it.
  auto refreshes = std::make_shared<ContactRefreshes>(container);
  return live::contactEvents.on<live::ContactsChanged>(
      container, [c, refreshes](const live::ContactsChanged& e) {
        devInfo("SSE: Contact changed", ContactSync::kLogName);
        if (c->read(contactsCacheProvider.notifier()).isVersionBehind(e.version)) {
          refreshes->newest = std::max(refreshes->newest, e.version);
          refreshes->refreshes.request();
        }
      });
}

}  // namespace velmora
