/*
 * Ties the conversation providers to the slots of the reset at sign-in, so that one call registers
 * them all.
 */
#include "clientcore/features/conversations/state/dashboard_resets.h"

#include "clientcore/features/conversations/state/ai_chat_notifier.h"
#include "clientcore/features/conversations/state/conversation_actions_notifier.h"
#include "clientcore/features/conversations/state/conversation_detail_notifier.h"
#include "clientcore/features/conversations/state/conversation_live_events.h"
#include "clientcore/features/conversations/state/conversations_notifier.h"
#include "clientcore/features/conversations/state/conversations_search_notifier.h"

namespace velmora::conversations {

void registerConversationResets(UserScopedResets& resets) {
  // A new provider that holds an account's conversations belongs in one of these lists, or this
  // registration does not cover it. The search and the selection have slots of their own, apart
  // from the feeds.
  resets.add(UserScopeSlot::numbersAndFeeds,
             {conversationsProvider, conversationDetailProvider, conversationActionsProvider,
              openedConversationsProvider, chat::aiChatProvider});
  resets.add(UserScopeSlot::conversationsSearch, {conversationsSearchProvider});
  resets.add(UserScopeSlot::selectedConversation, {selectedConversationProvider});
}

}  // namespace velmora::conversations
