#pragma once

// The contacts cache follows the contact list's live events itself: an event whose version is newer than
// the cache's asks for a refresh of what changed (ContactSync::refreshServerContacts, not awaited); an older
// or equal one changes nothing. One refresh runs at a time and one more is queued, to the newest version
// asked for meanwhile: a burst of events costs two refreshes.
//
//   engine::Subscription contacts = refreshContactsOnContactEvents(container);
//
// The start-up subscribes once, when the signed-in services start; each event reaches the container's
// current cache, so it always acts for the current user.

#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"

namespace velmora {

engine::Subscription refreshContactsOnContactEvents(engine::ProviderContainer& container);

}  // namespace velmora
