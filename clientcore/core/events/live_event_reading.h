#pragma once

// The reading rules the live event records share, on top of engine::JsonReader.
//
// An identifier that the client keys state on or compares with its own (a device, call, job or item id, the
// call a change came from) is read as an event identifier: text of at most kMaxEventIdentifierBytes bytes of
// visible ASCII. The service's identifiers are such words, so a text with a control or direction character,
// a space, or hundreds of bytes is no identifier of the service: its event is malformed, logged and dropped
// rather than carried into the state. Texts that are shown or passed on (titles, reasons, the numbers of a
// caller) are read as they are; the places that show them clean them up.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/json_reader.h"

namespace velmora::live {

inline constexpr std::size_t kMaxEventIdentifierBytes = 256;

// Whether `text` may be an identifier of the service (the empty text is one: a record says when it needs
// more).
inline bool isEventIdentifier(std::string_view text) {
  if (text.size() > kMaxEventIdentifierBytes) return false;
  for (char c : text) {
    if (c <= ' ' || c >= '\x7f') return false;
  }
  return true;
}

// The identifier under the first of `names` that is present and not null; nothing when none is. Throws
// JsonDecodeError for another type or for a text that is no identifier.
inline std::optional<std::string> optionalIdentifier(const engine::JsonReader& in,
                                                     engine::JsonReader::Names names) {
  for (std::string_view name : names) {
    if (!in.has(name)) continue;
    const engine::JsonReader at = in.member(name);
    std::string text = at.get<std::string>();
    if (!isEventIdentifier(text)) at.fail("expected an identifier");
    return text;
  }
  return std::nullopt;
}

inline std::string identifierOr(const engine::JsonReader& in, engine::JsonReader::Names names,
                                std::string fallback) {
  std::optional<std::string> id = optionalIdentifier(in, names);
  return id ? std::move(*id) : std::move(fallback);
}

// The identifier `name`, which must be there and, with `nonEmpty`, not be empty.
inline std::string requiredIdentifier(const engine::JsonReader& in, std::string_view name,
                                      bool nonEmpty = false) {
  const engine::JsonReader at = in.member(name);
  std::string text = at.get<std::string>();
  if (!isEventIdentifier(text) || (nonEmpty && text.empty())) at.fail("expected an identifier");
  return text;
}

}  // namespace velmora::live
