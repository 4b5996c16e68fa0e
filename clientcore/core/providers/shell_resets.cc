#include "clientcore/core/providers/shell_resets.h"

#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/change_marker_providers.h"
#include "clientcore/core/providers/numbers_providers.h"

namespace velmora {

void registerShellResets(UserScopedResets& resets) {
  // The cache goes before the numbers, so that the new account's answer fills the new cache.
  resets.add(UserScopeSlot::accountState,
             {profileProvider, aiNumbersCacheProvider, aiNumbersProvider, securityCodeStatusProvider});
  resets.add(UserScopeSlot::numbersAndFeeds, {registeredNumbersProvider});
  resets.add(UserScopeSlot::changeMarkers, {jobStatusChangedIdProvider, conversationActionsChangedProvider});
}

}  // namespace velmora
