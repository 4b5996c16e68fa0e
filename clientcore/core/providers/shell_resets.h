#pragma once

// The shell's share of the reset at sign-in: the per-user providers of core/providers, each run in the slot
// of UserScopedResets that keeps the order of the whole reset:
//
//   accountState      profileProvider, aiNumbersProvider, securityCodeStatusProvider
//   numbersAndFeeds   registeredNumbersProvider
//   changeMarkers     jobStatusChangedIdProvider, conversationActionsChangedProvider
//
// The catalogues (plans, rental countries), the AI numbers cache and the shell UI state (sidebar, theme,
// scroll) hold nothing of an account and stay. The start-up calls it once, with the sets of the features:
//
//   UserScopedResets resets;
//   registerShellResets(resets);

#include "clientcore/core/auth/user_scoped_resets.h"

namespace velmora {

void registerShellResets(UserScopedResets& resets);

}  // namespace velmora
