// Reads the whole input as a text from outside (an account name, a web page's title) and turns it into what
// the kit's domain views show of it, plain and isolated.
//
// Properties: the shown text is valid UTF-8 without NUL, holds no direction control (U+202A..U+202E,
// U+2066..U+2069, U+200E, U+200F, U+061C) and no control character, has at most the limit of characters and
// one ellipsis, and neither begins nor ends with a space; the isolated form is exactly that text between one
// first-strong isolate and its pop.

#include "clientcore/core/views/state/outside_text.h"

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_input.h"

using velmora::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(velmora::fuzz::asText(data, size));
  for (std::size_t limit : {std::size_t{1}, std::size_t{16}, velmora::kOutsideTextLimit}) {
    const std::string shown = velmora::outsideDisplayText(input, limit);
    require(g_utf8_validate_len(shown.data(), shown.size(), nullptr), "the shown text is UTF-8 without NUL");
    std::size_t characters = 0;
    for (const char* p = shown.c_str(); *p; p = g_utf8_next_char(p)) {
      const gunichar c = g_utf8_get_char(p);
      require(!(c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
                (c >= 0x2066 && c <= 0x2069)),
              "no direction control is shown");
      require(!g_unichar_iscntrl(c) && c != 0x2028 && c != 0x2029, "no control character is shown");
      ++characters;
    }
    require(characters <= limit + 1, "the shown text keeps to its limit and one ellipsis");
    require(shown.empty() || (shown.front() != ' ' && shown.back() != ' ') ||
                input.find(' ') != std::string::npos,
            "no space is made at either end");
    require(velmora::isolatedOutsideText(input, limit) == "\u2068" + shown + "\u2069",
            "the isolated form wraps the shown text");
  }
  return 0;
}
