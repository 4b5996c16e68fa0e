#pragma once

// Text measured and ordered the way the service and its other clients see it: as UTF-16 code units. Our
// texts are UTF-8; a bound written as "256 characters" or a key order taken from a JavaScript or Dart peer
// counts UTF-16 code units, where a character outside the Basic Multilingual Plane is two of them and sorts
// before U+E000..U+FFFF, unlike in UTF-8 byte order.

#include <cstddef>
#include <optional>
#include <string_view>

namespace velmora::utils {

// The length of `utf8` in UTF-16 code units; nothing when it is not well-formed UTF-8 (overlong forms,
// surrogates, code points past U+10FFFF and cut sequences are not). NUL is an ordinary character.
std::optional<std::size_t> utf16Length(std::string_view utf8);

// Whether `utf8` is well-formed UTF-8.
inline bool isValidUtf8(std::string_view utf8) { return utf16Length(utf8).has_value(); }

// Negative, zero or positive as `a` sorts before, with or after `b` when both are compared as UTF-16 code
// unit sequences. Bytes that are not well-formed UTF-8 sort after every character, by their byte value, so
// that the order stays total.
int compareUtf16(std::string_view a, std::string_view b);

}  // namespace velmora::utils
