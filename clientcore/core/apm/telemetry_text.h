#pragma once

// Small text helpers of the telemetry code.

#include <string_view>

namespace velmora {

// `text` without the white space at either end: ASCII blanks and control spaces, the Unicode space
// separators, line and paragraph separators, and the byte-order mark, as a trim of user input expects. Bytes
// that are not UTF-8 are never white space, so an end that does not decode stays.
std::string_view trimWhiteSpace(std::string_view text);

}  // namespace velmora
