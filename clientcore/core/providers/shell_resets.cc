#include "clientcore/core/providers/shell_resets.h"

#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/change_marker_providers.h"
#include "clientcore/core/providers/numbers_providers.h"

namespace velmora {

void registerShellResets(UserScopedResets& resets) {
  resets.add(UserScopeSlot::accountState, {profileProvider, aiNumbersProvider, securityCodeStatusProvider});
  resets.add(UserScopeSlot::numbersAndFeeds, {registeredNumbersProvider});
  resets.add(UserScopeSlot::changeMarkers, {jobStatusChangedIdProvider, conversationActionsChangedProvider});
}

}  // namespace velmora
