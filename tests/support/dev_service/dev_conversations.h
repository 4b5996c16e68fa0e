#pragma once

// The demo account's conversations as the service would keep them: one of every kind (an assistant talk, a
// receptionist call with its captured details, calls in and out, an outgoing AI call, a recording and a
// voicemail), with summaries, transcripts, tool activity and one recording that is served as a WAV file;
// their search, deletion and ask-AI answers in Markdown; and the events that bring a new voicemail.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/dev_service/dev_account_seed.h"
#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing::dev_conversations {

// Files a conversation with the account's conversations: at the head of the feed, or in the place of the
// one with the same "ConversationId".
using FileConversation = std::function<void(const nlohmann::json& record)>;

// "/me/conversations" (pages, filters, one, delete, search, live transcript, recording, ask) and
// "/me/actors?type=conversations" under `api`, each answered once `authorize` lets the request through.
// `baseUrl` is the service's address as the app reaches it (for the recording's address). Returns how the
// account's calls file theirs.
FileConversation registerConversationEndpoints(
    FakeService& service, const std::string& api, const std::string& baseUrl,
    std::function<bool(const RecordedRequest&, FakeReply&)> authorize);

// The voicemail that arrives while the app watches (its conversation is fetched by id).
dev_seed::LiveEvent voicemailReceived();

}  // namespace velmora::testing::dev_conversations
