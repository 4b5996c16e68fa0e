#pragma once

// The conversations' share of the reset at sign-in: the feed, every conversation's detail, the opened ones
// and the assistant chat (numbersAndFeeds), the search (conversationsSearch) and the selection
// (selectedConversation).

#include "clientcore/core/auth/user_scoped_resets.h"

namespace velmora::conversations {

void registerConversationResets(UserScopedResets& resets);

}  // namespace velmora::conversations
