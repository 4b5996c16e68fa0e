#include "clientcore/core/views/state/outside_text.h"

#include <glib.h>

namespace velmora {
namespace {

bool isDirectionControl(gunichar c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

void append(std::string& out, gunichar c) {
  char bytes[6];
  out.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(c, bytes)));
}

}  // namespace

std::string outsideDisplayText(std::string_view text, std::size_t limit) {
  // A NUL inside the text is a control like the others; the rest after it still shows.
  std::string copy(text);
  for (char& c : copy) {
    if (c == '\0') c = '\n';
  }
  g_autofree char* valid = g_utf8_make_valid(copy.c_str(), static_cast<gssize>(copy.size()));
  std::string out;
  std::size_t count = 0;
  bool space = false;
  for (const char* p = valid; *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (isDirectionControl(c)) continue;
    // Line breaks, tabs and other controls become one space: the views show one line of it.
    if (g_unichar_iscntrl(c) || c == 0x2028 || c == 0x2029) {
      space = !out.empty();
      continue;
    }
    if (count == limit) {
      out += "…";
      return out;
    }
    if (space) {
      out += ' ';
      ++count;
      space = false;
      if (count == limit) {
        out += "…";
        return out;
      }
    }
    append(out, c);
    ++count;
  }
  return out;
}

std::string isolatedOutsideText(std::string_view text, std::size_t limit) {
  return "\u2068" + outsideDisplayText(text, limit) + "\u2069";
}

}  // namespace velmora
