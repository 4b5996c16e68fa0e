#include "clientcore/core/apm/telemetry_text.h"

#include <glib.h>

namespace velmora {

namespace {

bool isWhiteSpace(gunichar c) { return c == 0xFEFF || c == 0x85 || g_unichar_isspace(c); }

// The character that starts at `at` and its length, or nothing when the bytes there are not UTF-8.
bool decodeAt(std::string_view text, std::size_t at, gunichar& c, std::size_t& length) {
  const gunichar decoded = g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
  if (decoded == static_cast<gunichar>(-1) || decoded == static_cast<gunichar>(-2)) return false;
  c = decoded;
  length = static_cast<std::size_t>(g_utf8_skip[static_cast<unsigned char>(text[at])]);
  return true;
}

}  // namespace

std::string_view trimWhiteSpace(std::string_view text) {
  gunichar c = 0;
  std::size_t length = 0;
  while (!text.empty() && decodeAt(text, 0, c, length) && isWhiteSpace(c)) text.remove_prefix(length);
  while (!text.empty()) {
    // The last character starts at most three continuation bytes before the end.
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    if (!decodeAt(text, start, c, length) || start + length != text.size() || !isWhiteSpace(c)) break;
    text.remove_suffix(length);
  }
  return text;
}

}  // namespace velmora
