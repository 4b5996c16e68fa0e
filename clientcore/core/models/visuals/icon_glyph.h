#pragma once

// IconGlyph: one glyph of the application's icon font, in its regular style, named by its code point. Two
// icons with the same code point show the same glyph.

namespace velmora {

struct IconGlyph {
  char32_t codePoint = 0;

  friend constexpr bool operator==(IconGlyph, IconGlyph) = default;
};

}  // namespace velmora
