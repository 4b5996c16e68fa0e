#include "clientcore/core/contacts/contacts_live_events.h"

#include "clientcore/core/contacts/contact_sync.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/events/contact_events.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/spawn.h"

namespace velmora {

engine::Subscription refreshContactsOnContactEvents(engine::ProviderContainer& container) {
  engine::ProviderContainer* c = &container;
  return live::contactEvents.on<live::ContactsChanged>(container, [c](const live::ContactsChanged& e) {
    devInfo("SSE: Contact changed", ContactSync::kLogName);
    if (c->read(contactsCacheProvider.notifier()).isVersionBehind(e.version)) {
      engine::spawn(ContactSync::refreshServerContacts(*c, e.version), "contact refresh");
    }
  });
}

}  // namespace velmora
