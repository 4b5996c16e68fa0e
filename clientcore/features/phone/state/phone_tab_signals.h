#pragma once

// What other views ask of the phone tab without holding it: open its keypad (a counter the phone screen
// follows, so a request reaches a screen that already shows "/phone"), start a new message, and whether the
// new-message recipient field is open (back to closed once nobody watches it). The three lists of the tab,
// and the device address book (always empty on this desktop), join the phoneLists reset at sign-in.

#include <vector>

#include "clientcore/core/auth/user_scoped_resets.h"
#include "clientcore/core/models/contacts/cached_contact.h"
#include "engine/router/router.h"
#include "engine/state/future_provider.h"
#include "engine/state/provider_container.h"
#include "engine/state/state_provider.h"

namespace velmora::phone {

inline const engine::StateProvider<int> phoneKeypadRequestProvider{"phoneKeypadRequestProvider", 0};
inline const engine::StateProvider<bool> phoneNewMessageRequestProvider{"phoneNewMessageRequestProvider",
                                                                        false};
inline const engine::StateProvider<bool> phoneRecipientFieldOpenProvider{"phoneRecipientFieldOpenProvider",
                                                                         false, engine::autoDispose};

// The device address book's entries: none on this desktop.
inline const engine::FutureProvider<std::vector<CachedContact>> contactsProvider{
    "contactsProvider",
    [](engine::Ref&) -> engine::Task<std::vector<CachedContact>> { co_return std::vector<CachedContact>(); }};

// Counts a keypad request and goes to "/phone".
void openPhoneKeypad(engine::ProviderContainer& container, engine::Router& router);

// messagesProvider, recentsProvider and contactsProvider in the phoneLists slot.
void registerPhoneResets(UserScopedResets& resets);

}  // namespace velmora::phone
