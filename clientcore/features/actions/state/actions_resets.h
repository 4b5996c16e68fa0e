#pragma once

// The actions feature's share of the reset at sign-in: the search (actionsSearch slot) and the selected item
// (selectedAction slot). The shared lists are core's (registerActionsResets, core/providers).

#include "clientcore/core/auth/user_scoped_resets.h"

namespace velmora::actions {

void registerActionsFeatureResets(UserScopedResets& resets);

}  // namespace velmora::actions
