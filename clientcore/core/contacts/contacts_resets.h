#pragma once

// The contacts cache's share of the reset at sign-in: contactsCacheProvider in the phoneLists slot of
// UserScopedResets, so that the next account's first read builds a cache that loads that account's own
// record. The start-up calls it once, beside the other registrations:
//
//   registerShellResets(resets);
//   registerContactsResets(resets);

#include "clientcore/core/auth/user_scoped_resets.h"

namespace velmora {

void registerContactsResets(UserScopedResets& resets);

}  // namespace velmora
