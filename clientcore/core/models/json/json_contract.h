#pragma once

// Records read with engine::JsonReader whose callers know their failures by a fixed text: a member of another
// JSON type (the reader's JsonDecodeError) becomes the record's own FormatError, with the record's text. What
// the reading throws itself (a FormatError of its own rules) passes unchanged.
//
//   return readContract("Invalid number search answer", [&] { return readAnswer(engine::JsonReader(json));
//   });

#include <string>
#include <string_view>

#include "clientcore/core/errors/contract_errors.h"
#include "engine/json/json_reader.h"

namespace velmora {

// Fails at `in`'s path unless it is an object: a record's members are read from one.
inline void requireJsonObject(const engine::JsonReader& in) {
  if (!in.isObject()) in.fail("expected an object");
}

// `read()`, its JsonDecodeError thrown again as FormatError(`failure`).
template <typename Read>
auto readContract(std::string_view failure, Read read) -> decltype(read()) {
  try {
    return read();
  } catch (const engine::JsonDecodeError&) {
    throw FormatError(std::string(failure));
  }
}

// `read()`, its JsonDecodeError thrown again as FormatError(`prefix` and the name of the member it is at,
// "Invalid SMS message body"); one at the record itself is FormatError(`whole`).
template <typename Read>
auto readContractNamingMember(std::string_view whole, std::string_view prefix, Read read)
    -> decltype(read()) {
  try {
    return read();
  } catch (const engine::JsonDecodeError& error) {
    const std::string& path = error.path();
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) throw FormatError(std::string(whole));
    throw FormatError(std::string(prefix) + path.substr(dot + 1));
  }
}

}  // namespace velmora
