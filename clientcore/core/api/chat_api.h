#pragma once

// ChatApi: the requests of the AI assistant chat: send one message and get the assistant's reply, read a
// chat's turns backwards page by page, find the user's most recent chat, delete a chat. It holds nothing but
// the HttpClient of ApiClient, whose chat operations make one ChatApi per call, so every chat request passes
// the same hooks, token handling and 401 retries. The client must outlive the call.
//
//   ChatApi chat(api.httpClient());
//   nlohmann::json answer = co_await chat.send("Hi", std::nullopt, utils::uuidV4(), "Europe/Berlin");
//   ChatTurnsPage page = co_await chat.turns(answer.at("chat_id"), std::nullopt);
//
// The paged reads make their requests strictly one after the other and at most kMaxPages per call; a
// failure on any page fails the whole call and the pages read so far are dropped.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/models/chat_turn.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"

namespace velmora {

class ChatApi {
 public:
  static constexpr int kMaxPages = 5;

  explicit ChatApi(engine::http::HttpClient& client) : client_(client) {}

  // POST "/me/chat": "chat_id" only when given and not empty, "message", "timezone" whenever given; the
  // "Idempotency-Key" is the given key (the same on a repeat of the message) or a new version-4 UUID.
  // ArgumentError ("Invalid request ID") for a key that is not one, before anything is sent. The answer
  // object carries "message" (the reply), "chat_id", "partial", "stop_reason" and, for a paid reply,
  // "reservation_id" and "billing_status".
  engine::Task<nlohmann::json> send(std::string message, std::optional<std::string> chatId,
                                    std::optional<std::string> idempotencyKey,
                                    std::optional<std::string> timeZone);

  // The turns of the first page from `cursor` on that holds any: empty pages are skipped while they carry a
  // cursor, for at most kMaxPages requests. Turns of different pages are never merged; after kMaxPages empty
  // pages the result has no turns and the last cursor, so the caller may ask again.
  engine::Task<ChatTurnsPage> turns(std::string chatId, std::optional<std::string> cursor);

  // The first non-empty text "chat_id" of "/me/chats" within kMaxPages pages; nullopt when there is none.
  engine::Task<std::optional<std::string>> latestChatId();

  // DELETE "/me/chats/<chat id>"; ends once the service has answered.
  engine::Task<void> del(std::string chatId);

 private:
  // GET `path` with "cursor" whenever one is given; the answer object, an empty one for an empty or null
  // body, JsonTypeError for another type.
  engine::Task<nlohmann::json> page(std::string path, std::optional<std::string> cursor);

  engine::http::HttpClient& client_;
};

}  // namespace velmora
