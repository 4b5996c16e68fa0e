/*
 * Each keypad request raises a shared counter before the router moves to the phone route, so the
 * new count is in place when navigation starts. The reset registration ties the tab's three list
 * providers to one slot.
 */
#include "clientcore/features/phone/state/phone_tab_signals.h"

#include "clientcore/core/navigation/routes.h"
#include "clientcore/features/phone/state/messages_notifier.h"
#include "clientcore/features/phone/state/recents_notifier.h"

namespace velmora::phone {

void openPhoneKeypad(engine::ProviderContainer& container, engine::Router& router) {
  container.read(phoneKeypadRequestProvider.notifier()).update([](int count) { return count + 1; });
  router.go(routes::phone.str());
}

void registerPhoneResets(UserScopedResets& resets) {
  resets.add(UserScopeSlot::phoneLists, {messagesProvider, recentsProvider, contactsProvider});
}

}  // namespace velmora::phone
