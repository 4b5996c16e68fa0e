#pragma once

// The demo account's assistant chat as the service would keep it: one earlier chat with a few turns over
// two pages (so "Show earlier messages" has something to load), replies in Markdown with a web link and a
// list, a paid reply with its reservation, and deleting the chat.

#include <functional>
#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing::dev_chat {

// "/me/chat", "/me/chats" and "/me/chats/:id" under `api`, each answered once `authorize` lets the request
// through.
void registerChatEndpoints(FakeService& service, const std::string& api,
                           std::function<bool(const RecordedRequest&, FakeReply&)> authorize);

}  // namespace velmora::testing::dev_chat
