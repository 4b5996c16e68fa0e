/*
 * Hands the route table one factory for each screen of the phone tab; a factory runs when its
 * route needs a widget and builds it from the router, the route's state and the shared container.
 */
#include "clientcore/features/phone/phone_screens.h"

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/phone/add_contact_screen.h"
#include "clientcore/features/phone/phone_screen.h"
#include "clientcore/features/phone/sms_conversation_screen.h"

namespace velmora::phone {

void registerPhoneScreens(ScreenRegistry& registry) {
  // The factories keep this reference after the function returns, so the container has to outlive
  // them.
  engine::ProviderContainer& container = registry.container();
  registry.add(screens::phone,
               [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 // The texts are read when the screen is made, not at registration.
                 return Gtk::make_managed<PhoneScreen>(container.read(i18n::screenLocalizationsProvider),
                                                       RouteContext(router, state), container);
               });
  registry.add(screens::smsConversation,
               [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 // Here the thread is a page of its own, made without the close callback that
                 // PhoneScreen passes when it shows one beside the list.
                 return Gtk::make_managed<SmsConversationScreen>(
                     container.read(i18n::screenLocalizationsProvider), RouteContext(router, state),
                     container, state.pathParameter("phone"));
               });
  registry.add(screens::addContact,
               [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 return Gtk::make_managed<AddContactScreen>(container.read(i18n::screenLocalizationsProvider),
                                                            RouteContext(router, state), container,
                                                            routeExtraOf<ServerContact>(state.extra));
               });
}

}  // namespace velmora::phone
