#pragma once

// The requests of the assistant chat, on ApiClient's generic operations: send one message and read the
// assistant's reply, read a chat's turns backwards page by page, find the user's most recent chat, delete a
// chat. A chat's id is one percent-encoded segment of the path; an empty one fails with ArgumentError before
// anything is sent.
//
//   ChatReply reply = co_await sendChatMessage(api, "Hi", std::nullopt, std::nullopt);
//   ChatTurnsPage page = co_await getChatTurns(api, *reply.chatId);
//
// The paged reads make their requests strictly one after the other and at most kMaxChatPages per call; a
// failure on any page fails the whole call and the pages read so far are dropped. A page that is empty or
// null reads as an empty object; one of another type, and a "turns" or "chats" that is neither a list nor
// null, fails with JsonTypeError.

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/conversations/records/chat_reply.h"
#include "clientcore/features/conversations/records/chat_turn.h"
#include "engine/async/task.h"

namespace velmora::conversations {

inline constexpr int kMaxChatPages = 5;

// POST "/me/chat" with the local IANA time zone, when the desktop names one (read through the client's
// container at call time); see sendChatMessageInZone.
engine::Task<ChatReply> sendChatMessage(std::shared_ptr<ApiClient> api, std::string message,
                                        std::optional<std::string> chatId,
                                        std::optional<std::string> requestId);
// POST "/me/chat": "chat_id" only when given and not empty, "message", "timezone" whenever given (an empty
// one too); the "Idempotency-Key" is `requestId` (the same on a repeat of the message) or a new version-4
// UUID. ArgumentError ("Invalid request ID") for a key that is not one, before anything is sent. The answer
// is read by ChatReply::fromJson.
engine::Task<ChatReply> sendChatMessageInZone(std::shared_ptr<ApiClient> api, std::string message,
                                              std::optional<std::string> chatId,
                                              std::optional<std::string> requestId,
                                              std::optional<std::string> timeZone);

// GET "/me/chats/{id}" with "cursor" whenever one is given: the turns of the first page from `cursor` on
// that holds any. Empty pages are skipped while they carry a cursor, for at most kMaxChatPages requests;
// turns of different pages are never merged. After kMaxChatPages empty pages the result has no turns and
// the last cursor, so the caller may ask again. A turn that is no object is passed over; one with a member
// of another type fails with JsonDecodeError.
engine::Task<ChatTurnsPage> getChatTurns(std::shared_ptr<ApiClient> api, std::string chatId,
                                         std::optional<std::string> cursor = std::nullopt);

// The first non-empty text "chat_id" of GET "/me/chats" within kMaxChatPages pages; nothing when there is
// none.
engine::Task<std::optional<std::string>> getLatestChatId(std::shared_ptr<ApiClient> api);

// DELETE "/me/chats/{id}"; ends once the service has answered.
engine::Task<void> deleteChat(std::shared_ptr<ApiClient> api, std::string chatId);

}  // namespace velmora::conversations
