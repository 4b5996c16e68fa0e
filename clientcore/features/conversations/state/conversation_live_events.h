#pragma once

// The conversations follow their live events themselves; the shell's dispatch subscribes once per run:
//
//   for (engine::Subscription& s : followConversationEvents(container, bindActiveCall)) keep(std::move(s));
//
//   conversation_created   prepended to the feed; when its "CallSid" is the softphone's active call, the call
//                          is bound to its "ConversationId" (bindActiveCall)
//   conversation_updated   merged into the feed's row, then into the open detail of that conversation
//   conversation_deleted   removed from the feed
//   voicemail_received     its conversation is fetched, then prepended
//   transcript_chunk, transcript_tool_started, transcript_tool_activity
//                          applied to the detail of their "conversation_id"
//
// An identifier that is no event identifier (live_event_reading.h), or a transcript event of a conversation
// that is neither in the feed nor opened in this run, is logged and skipped: an event never makes state for
// a conversation the app does not show. A handler that fails on a malformed payload is logged and the event
// dropped.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/async/subscription.h"
#include "engine/state/provider.h"
#include "engine/state/provider_container.h"

namespace velmora::conversations {

// The ids of the conversations whose detail was opened in this signed-in stretch (the detail screen adds
// its own); reset at sign-in.
inline const engine::Provider<std::shared_ptr<std::set<std::string>>> openedConversationsProvider{
    "openedConversationsProvider", [](engine::Ref&) { return std::make_shared<std::set<std::string>>(); }};

// Called with the call id and conversation id of every created conversation that names a call.
using BindActiveCall = std::function<void(const std::string& callSid, const std::string& conversationId)>;

std::vector<engine::Subscription> followConversationEvents(engine::ProviderContainer& container,
                                                           BindActiveCall bindActiveCall);

}  // namespace velmora::conversations
