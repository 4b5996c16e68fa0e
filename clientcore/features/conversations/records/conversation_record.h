#pragma once

// A conversation is held as the service's JSON object (the feed, the live state, the shared document); these
// read its keys, each in the one form the service writes it ("ConversationId", "Title", "CreatedAt",
// "conversation_type", ...). What the detail page and the feed's rows show is read once with them into
// ConversationDetail and ConversationRow (conversation_detail.h, conversation_row.h).
//
//   conversationIdOf(record)          "ConversationId" when a non-empty text, else the part of "SK" after its
//                                     last "#", else nothing (also for a value that is not an object)
//   conversationCreatedAt(record)     "CreatedAt" as an instant, when it is a text that parses
//   conversationSummaryState(record)  ready, pending, unavailable or none (the summary card and the rows)
//   conversationKindOf(record)        the kind whose icon and tone a row shows, from type, provider,
//   direction
//
// Readers of a key with a wrong type throw JsonTypeError where the caller must not go on with a guess
// (textOr on a key that is not a text).

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/models/capabilities/velmora_capability_visuals.h"
#include "clientcore/core/utils/utc_instant.h"

namespace velmora::conversations {

enum class ConversationSummaryState { ready, pending, unavailable, none };

// The text that marks a call still in progress, in place of its summary.
inline constexpr std::string_view kInProgressSummary = "Conversation in progress...";

std::optional<std::string> conversationIdOf(const nlohmann::json& record);
std::optional<utils::UtcInstant> conversationCreatedAt(const nlohmann::json& record);

// The text at `key`; `fallback` when the key is absent or null. A present value of another type throws.
std::string textOr(const nlohmann::json& record, std::string_view key, std::string fallback = {});
// The text at `key` when it is one; nothing otherwise (never throws).
std::optional<std::string> textAt(const nlohmann::json& record, std::string_view key);

ConversationSummaryState conversationSummaryState(const nlohmann::json& record);
std::optional<ConversationKind> conversationKindOf(const nlohmann::json& record);

// "Title" trimmed; empty when missing, blank or not a text (the caller shows its fallback title).
std::string conversationTitle(const nlohmann::json& record);
// "Actor" trimmed, unless empty or "personal" in any letter case.
std::optional<std::string> conversationActor(const nlohmann::json& record);
bool isInProgress(const nlohmann::json& record);
// "Transcript" is a list with at least one turn.
bool hasFinalTranscript(const nlohmann::json& record);

}  // namespace velmora::conversations
