#pragma once

// The account's own data from the service, per signed-in user (both are in the reset at sign-in):
//
//   profileProvider              the profile (BasicProfile) of GET "/me/profile". Each load also mirrors
//                                the two auto-recording switches and the AI voice into the preferences
//                                store (account_profile_preferences.h) and logs "Profile loaded".
//   securityCodeStatusProvider   the daily security code status of GET "/me/daily-code".
//
// Both watch the API client; a failed request or reading is their error state, and they do not retry on
// their own. Screens invalidate them after a change (a profile edit, a custom password).
//
//   const engine::AsyncValue<BasicProfile>& profile = ref.watch(profileProvider);
//   BasicProfile now = co_await container.future(profileProvider);

#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/core/models/account/security_code_status.h"
#include "engine/async/task.h"
#include "engine/state/future_provider.h"

namespace velmora {

namespace detail {
engine::Task<BasicProfile> loadProfile(engine::Ref& ref);
engine::Task<SecurityCodeStatus> loadSecurityCodeStatus(engine::Ref& ref);
}  // namespace detail

inline const engine::FutureProvider<BasicProfile> profileProvider{"profileProvider", detail::loadProfile};

inline const engine::FutureProvider<SecurityCodeStatus> securityCodeStatusProvider{
    "securityCodeStatusProvider", detail::loadSecurityCodeStatus};

}  // namespace velmora
