#pragma once

// Glyph: the icons the kit shows, named by their code point in the design's icon font and drawn from the
// desktop's symbolic icon theme, so that they take the colour of the text around them (CSS `color`).

#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include <cstdint>
#include <string>

namespace velmora::widgets {

enum class Glyph : std::uint32_t {
  close = 0xE4F6,
  warningCircle = 0xE4E2,
  checkCircle = 0xE184,
  caretLeft = 0xE138,
  caretRight = 0xE13A,
  // Fields, rows, headers, chips, avatars and the search bar.
  magnifyingGlass = 0xE30C,
  eye = 0xE220,
  eyeSlash = 0xE224,
  envelope = 0xE218,
  lock = 0xE2FA,
  dotsThree = 0xE1FE,
  arrowSquareOut = 0xE5DE,
  user = 0xE4C2,
  link = 0xE2E2,
  // States and the sign-in hero panel.
  arrowClockwise = 0xE036,
  notepad = 0xE3B8,
  listChecks = 0xE34C,
  // The call quote preview.
  info = 0xE2CE,
};

const char* iconNameOf(Glyph glyph);
// A new managed image of the glyph at `size` pixels.
Gtk::Image* makeGlyph(Glyph glyph, int size);
// Gives `button` the glyph at `size`, 8 px and the label as its content (its accessible name stays the
// label).
void setGlyphAndLabel(Gtk::Button& button, Glyph glyph, int size, const std::string& label);

}  // namespace velmora::widgets
