#include "clientcore/core/contacts/contacts_resets.h"

#include "clientcore/core/contacts/contacts_cache_service.h"

namespace velmora {

void registerContactsResets(UserScopedResets& resets) {
  resets.add(UserScopeSlot::phoneLists, {contactsCacheProvider});
}

}  // namespace velmora
