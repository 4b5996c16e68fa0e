#pragma once

// The requests only the conversations feature sends, on ApiClient's generic operations: the live turns of a
// call still running and the deletion of a conversation. The conversation's id is one percent-encoded
// segment of the path.

#include <cstdint>
#include <memory>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/conversations/records/live_transcript.h"
#include "engine/async/task.h"

namespace velmora::conversations {

// GET "/me/conversations/{id}/live-transcript", with "since" when `since` is 1 or more.
engine::Task<LiveTranscript> getLiveTranscript(std::shared_ptr<ApiClient> api, std::string conversationId,
                                               std::int64_t since);
// DELETE "/me/conversations/{id}"; the answer is not read.
engine::Task<void> deleteConversation(std::shared_ptr<ApiClient> api, std::string conversationId);

}  // namespace velmora::conversations
