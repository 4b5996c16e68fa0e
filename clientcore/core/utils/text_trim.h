#pragma once

// The one trim of the client's texts: what a person typed or pasted, and the texts of the service and the
// session that are compared or shown trimmed. White space is the ASCII blanks and control spaces (tab, line
// feed, vertical tab, form feed, carriage return), the next-line control U+0085, the Unicode space
// separators (no-break space, the Ogham space mark, the typographic spaces U+2000..U+200A, the narrow
// no-break space, the medium mathematical space, the ideographic space), the line and paragraph separators
// and the byte-order mark. A zero-width space is text. Bytes that are not UTF-8 are never white space, so an
// end that does not decode stays.

#include <string>
#include <string_view>

namespace velmora::utils {

std::string_view trimWhiteSpace(std::string_view text);

// trimWhiteSpace as an owned text.
inline std::string trimmedCopy(std::string_view text) { return std::string(trimWhiteSpace(text)); }

}  // namespace velmora::utils
