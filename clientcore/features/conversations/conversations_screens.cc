/*
 * Turns the matched routes of the feed, of one conversation and of the AI chat into their page
 * widgets. Each builder reads the texts from the container when it runs, not at registration, and
 * gives its page a route context of its own made from the router and the state. The pages are
 * managed widgets, so whatever they are added to owns them.
 */
#include "clientcore/features/conversations/conversations_screens.h"

#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/conversations/ai_chat_screen.h"
#include "clientcore/features/conversations/conversation_detail_screen.h"
#include "clientcore/features/conversations/dashboard_screen.h"
#include "clientcore/features/conversations/records/conversation_detail.h"

namespace velmora::conversations {

void registerConversationsScreens(ScreenRegistry& registry) {
  // The builders keep this reference after the call has returned, so the container must outlive
  // the registered routes.
  engine::ProviderContainer& container = registry.container();
  registry.add(screens::dashboard,
               [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 return Gtk::make_managed<DashboardScreen>(container.read(i18n::screenLocalizationsProvider),
                                                           RouteContext(router, state), container,
                                                           FirstResultHandoff::fromUri(state.location()),
                                                           state.queryParameter("source"));
               });
  registry.add(screens::conversationDetail,
               [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 // The path gives the id, and the extra is what a push sent along, such as the
                 // seed from the feed's open().
                 const std::string id = state.pathParameter("id");
                 return Gtk::make_managed<ConversationDetailScreen>(
                     container.read(i18n::screenLocalizationsProvider), RouteContext(router, state),
                     container, ConversationSeed::forRoute(id, state.extra));
               });
  registry.add(screens::aiChat,
               [&container](engine::Router& router, const engine::RouterState& state) -> Gtk::Widget* {
                 return Gtk::make_managed<chat::AiChatScreen>(
                     container.read(i18n::screenLocalizationsProvider), RouteContext(router, state),
                     container);
               });
}

}  // namespace velmora::conversations
