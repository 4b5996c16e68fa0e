/*
 * Sends chat messages, deletes chats and reads them back page by page. Both paged reads go through
 * one GET helper and follow the answer's next cursor until they find something usable, the cursor
 * runs out or kMaxPages answers have been read. Absent or null arrays read as empty and elements
 * that are no objects are skipped, so a page without usable entries leads on to the next one.
 */
#include "clientcore/core/api/chat_api.h"

#include <utility>

#include "clientcore/core/api/answer_shapes.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/errors/contract_errors.h"

namespace velmora {

namespace http = engine::http;

namespace {

std::string chatPath(std::string_view chatId) { return "/me/chats/" + ApiClient::segment(chatId); }

// The array member `name` of a page; absent and null count as empty.
const nlohmann::json& arrayMember(const nlohmann::json& page, const char* name) {
  // Static because the function returns a reference, and a local would be gone by then. Otherwise
  // the reference points into page, which has to outlive it.
  static const nlohmann::json kEmpty = nlohmann::json::array();
  const auto found = page.find(name);
  if (found == page.end() || found->is_null()) return kEmpty;
  if (!found->is_array()) throw JsonTypeError("a JSON array");
  return *found;
}

std::optional<std::string> nonEmptyText(const nlohmann::json& object, const char* name) {
  // An empty string counts as absent, so a next_cursor of "" ends the paging and an empty chat_id
  // is passed over.
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

}  // namespace

engine::Task<nlohmann::json> ChatApi::send(std::string message, std::optional<std::string> chatId,
                                           std::optional<std::string> idempotencyKey,
                                           std::optional<std::string> timeZone) {
  http::HttpOptions options =
      idempotencyKey ? fundedRequestOptions(std::string_view(*idempotencyKey)) : fundedRequestOptions();
  nlohmann::json body = nlohmann::json::object();
  // An empty chat id is left out like an absent one, while an empty time zone is still sent.
  if (chatId && !chatId->empty()) body["chat_id"] = std::move(*chatId);
  body["message"] = std::move(message);
  if (timeZone) body["timezone"] = std::move(*timeZone);
  const http::HttpResponse response = co_await client_.post("/me/chat", std::move(body), std::move(options));
  co_return ApiClient::object(response);
}

engine::Task<ChatTurnsPage> ChatApi::turns(std::string chatId, std::optional<std::string> cursor) {
  const std::string path = chatPath(chatId);
  ChatTurnsPage result;
  result.nextCursor = std::move(cursor);
  int pages = 0;
  // nextCursor is both the cursor to send and the one to return. If the first answer has no turns
  // and cursor "a", and the second two turns and cursor "b", the result is those two turns with
  // "b". When the page limit ends the loop, turns can be empty with a cursor left to go on from.
  do {
    const nlohmann::json answer = co_await page(path, result.nextCursor);
    result.turns.clear();
    const nlohmann::json& turns = arrayMember(answer, "turns");
    for (std::size_t i = 0; i < turns.size(); ++i) {
      if (!turns[i].is_object()) continue;
      result.turns.push_back(
          engine::JsonReader(turns[i], "$.turns[" + std::to_string(i) + "]").get<ChatTurn>());
    }
    result.nextCursor = nonEmptyText(answer, "next_cursor");
    ++pages;
  } while (result.turns.empty() && result.nextCursor && pages < kMaxPages);
  co_return result;
}

engine::Task<std::optional<std::string>> ChatApi::latestChatId() {
  std::optional<std::string> cursor;
  for (int pages = 0; pages < kMaxPages; ++pages) {
    const nlohmann::json answer = co_await page("/me/chats", cursor);
    for (const nlohmann::json& chat : arrayMember(answer, "chats")) {
      if (!chat.is_object()) continue;
      // Takes the first usable id in the order the service sent; nothing is sorted here.
      if (std::optional<std::string> id = nonEmptyText(chat, "chat_id")) co_return id;
    }
    cursor = nonEmptyText(answer, "next_cursor");
    if (!cursor) break;
  }
  co_return std::nullopt;
}

engine::Task<void> ChatApi::del(std::string chatId) { co_await client_.del(chatPath(chatId)); }

engine::Task<nlohmann::json> ChatApi::page(std::string path, std::optional<std::string> cursor) {
  http::HttpOptions options;
  if (cursor) options.query.emplace_back("cursor", std::move(*cursor));
  const http::HttpResponse response = co_await client_.get(std::move(path), std::move(options));
  co_return objectUnlessEmpty(response);
}

}  // namespace velmora
