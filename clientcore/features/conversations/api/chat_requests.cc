/*
 * Builds the paths, queries and bodies of the chat requests and reads the answers into records or
 * a plain id. Sending runs through two steps, the first finding the local time zone and the second
 * building the body. Both paged reads go through one helper that fetches a single page, and they
 * loop over it with the cursor of the page before. Nothing is kept between calls. Arguments are
 * taken by value because a coroutine's frame has to own them past its first suspension.
 */
#include "clientcore/features/conversations/api/chat_requests.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "clientcore/core/api/answer_shapes.h"
#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/platform/local_time_zone_provider.h"
#include "clientcore/core/utils/platform_utils.h"

namespace velmora::conversations {
namespace {

namespace http = engine::http;
using nlohmann::json;

std::string chatPath(std::string_view chatId) { return "/me/chats/" + ApiClient::segment(chatId); }

// The array member `name` of a page; absent and null count as empty.
const json& arrayMember(const json& page, const char* name) {
  // Static, so that the returned reference outlives the call. Otherwise the reference points into
  // `page`, which the caller has to keep alive while it iterates.
  static const json kEmpty = json::array();
  const auto found = page.find(name);
  if (found == page.end() || found->is_null()) return kEmpty;
  if (!found->is_array()) throw JsonTypeError("a JSON array");
  return *found;
}

// Absent, null, non-text and empty values all read as nothing, so a "next_cursor" of 7 ends the
// paging like a missing one instead of raising an error.
std::optional<std::string> nonEmptyText(const json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

// GET `path` with "cursor" whenever one is given: the answer object, an empty one for an empty answer.
engine::Task<json> page(std::shared_ptr<ApiClient> api, std::string path, std::optional<std::string> cursor) {
  http::QueryParameters query;
  if (cursor) query.emplace_back("cursor", std::move(*cursor));
  engine::Task<http::HttpResponse> asking = api->get(std::move(path), std::move(query));
  const http::HttpResponse response = co_await std::move(asking);
  co_return objectUnlessEmpty(response);
}

}  // namespace

// Every request is started into a local before it is awaited: GCC 12 mishandles temporaries inside a
// co_await expression.

engine::Task<ChatReply> sendChatMessage(std::shared_ptr<ApiClient> api, std::string message,
                                        std::optional<std::string> chatId,
                                        std::optional<std::string> requestId) {
  const std::shared_ptr<engine::platform::LocalTimeZone> zones = api->container().read(localTimeZoneProvider);
  // The lookup gets a raw pointer, so `zones` stays a local that holds the service until the await
  // has ended.
  engine::Task<std::optional<std::string>> zoning = getLocalIANATimezone(zones.get());
  std::optional<std::string> timeZone = co_await std::move(zoning);
  engine::Task<ChatReply> sending = sendChatMessageInZone(
      std::move(api), std::move(message), std::move(chatId), std::move(requestId), std::move(timeZone));
  co_return co_await std::move(sending);
}

engine::Task<ChatReply> sendChatMessageInZone(std::shared_ptr<ApiClient> api, std::string message,
                                              std::optional<std::string> chatId,
                                              std::optional<std::string> requestId,
                                              std::optional<std::string> timeZone) {
  // Presence alone decides: an empty but given id still goes to the overload that takes a key, and
  // no new key is made for it.
  http::HttpOptions options =
      requestId ? fundedRequestOptions(std::string_view(*requestId)) : fundedRequestOptions();
  json body = json::object();
  if (chatId && !chatId->empty()) body["chat_id"] = std::move(*chatId);
  body["message"] = std::move(message);
  if (timeZone) body["timezone"] = std::move(*timeZone);
  engine::Task<http::HttpResponse> sending =
      api->send("POST", "/me/chat", std::move(body), std::move(options));
  const http::HttpResponse response = co_await std::move(sending);
  co_return ChatReply::fromJson(ApiClient::object(response));
}

engine::Task<ChatTurnsPage> getChatTurns(std::shared_ptr<ApiClient> api, std::string chatId,
                                         std::optional<std::string> cursor) {
  const std::string path = chatPath(chatId);
  ChatTurnsPage result;
  // The result doubles as the loop's cursor, so the first pass reads the caller's cursor from the
  // same place as later passes read the service's.
  result.nextCursor = std::move(cursor);
  int pages = 0;
  // One request is made in any case. Two empty pages with cursors and then one with three turns
  // make three requests and return those three turns with the third page's cursor.
  do {
    engine::Task<json> asking = page(api, path, result.nextCursor);
    const json answer = co_await std::move(asking);
    result = ChatTurnsPage::fromJson(answer);
    ++pages;
  } while (result.turns.empty() && result.nextCursor && pages < kMaxChatPages);
  co_return result;
}

engine::Task<std::optional<std::string>> getLatestChatId(std::shared_ptr<ApiClient> api) {
  std::optional<std::string> cursor;
  for (int pages = 0; pages < kMaxChatPages; ++pages) {
    engine::Task<json> asking = page(api, "/me/chats", cursor);
    const json answer = co_await std::move(asking);
    for (const json& chat : arrayMember(answer, "chats")) {
      // Entries that are no object or carry no usable id are passed over, so the result is the
      // first usable id in the service's own order; no date is compared here.
      if (!chat.is_object()) continue;
      if (std::optional<std::string> id = nonEmptyText(chat, "chat_id")) co_return id;
    }
    cursor = nonEmptyText(answer, "next_cursor");
    if (!cursor) break;
  }
  co_return std::nullopt;
}

engine::Task<void> deleteChat(std::shared_ptr<ApiClient> api, std::string chatId) {
  engine::Task<http::HttpResponse> removing = api->del(chatPath(chatId));
  co_await std::move(removing);
}

}  // namespace velmora::conversations
