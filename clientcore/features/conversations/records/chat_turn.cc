/*
 * Reads the assistant chat's saved exchanges from JSON, a page at a time. The page passes over
 * elements that are no objects and hands the others to ChatTurn through a JsonReader, so one turn
 * with a wrongly typed text fails the whole page.
 */
#include "clientcore/features/conversations/records/chat_turn.h"

#include "clientcore/core/errors/contract_errors.h"

namespace velmora::conversations {

ChatTurn ChatTurn::fromJson(const engine::JsonReader& in) {
  if (!in.isObject())
    in.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(in.raw()));
  // Looked up in the raw JSON so that another type gives false; get<bool> throws on a non-boolean,
  // hence is_boolean first.
  const auto partial = in.raw().find("partial");
  return ChatTurn{
      .message = in.optionalOr<std::string>("message", ""),
      .reply = in.optionalOr<std::string>("reply", ""),
      .partial = partial != in.raw().end() && partial->is_boolean() && partial->get<bool>(),
      .stopReason = in.optional<std::string>("stop_reason"),
  };
}

// On a value that is no object find gives end(), so such a page reads as no turns and no cursor.
ChatTurnsPage ChatTurnsPage::fromJson(const nlohmann::json& page) {
  ChatTurnsPage read;
  if (const auto turns = page.find("turns"); turns != page.end() && !turns->is_null()) {
    if (!turns->is_array()) throw JsonTypeError("a JSON array");
    for (std::size_t i = 0; i < turns->size(); ++i) {
      const nlohmann::json& turn = (*turns)[i];
      if (!turn.is_object()) continue;
      // The path names the element's place in the answer: in [5, {...}] the turn is $.turns[1],
      // though it lands first in read.turns.
      read.turns.push_back(engine::JsonReader(turn, "$.turns[" + std::to_string(i) + "]").get<ChatTurn>());
    }
  }
  if (const auto cursor = page.find("next_cursor");
      cursor != page.end() && cursor->is_string() && !cursor->get_ref<const std::string&>().empty())
    read.nextCursor = cursor->get<std::string>();
  return read;
}

}  // namespace velmora::conversations
