/*
 * Decodes one chat turn from a JSON object, giving message and reply an empty text as their
 * fallback.
 */
#include "clientcore/core/models/chat_turn.h"

namespace velmora {

ChatTurn ChatTurn::fromJson(const engine::JsonReader& in) {
  if (!in.isObject())
    in.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(in.raw()));
  // Looked up in the raw value so that a missing, null or non-boolean "partial" counts as false.
  const auto partial = in.raw().find("partial");
  return ChatTurn{
      .message = in.optionalOr<std::string>("message", ""),
      .reply = in.optionalOr<std::string>("reply", ""),
      .partial = partial != in.raw().end() && partial->is_boolean() && partial->get<bool>(),
      .stopReason = in.optional<std::string>("stop_reason"),
  };
}

}  // namespace velmora
