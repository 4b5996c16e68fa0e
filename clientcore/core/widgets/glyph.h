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
  notepad = 0xE63E,
  listChecks = 0xE34C,
  // The call quote preview.
  info = 0xE2CE,
  // The primary tabs, the navigation rail and its sub-destinations.
  squaresFour = 0xE464,
  stack = 0xE466,
  phone = 0xE3B8,
  clockCounterClockwise = 0xE1A0,
  addressBook = 0xE6F8,
  chatCircle = 0xE168,
  listBullets = 0xE2F2,
  creditCard = 0xE1D2,
  signOut = 0xE42A,
  gear = 0xE270,
  pencilSimple = 0xE3B4,
  caretDown = 0xE136,
  // The bottom bar's tools tray and the screens' menus.
  check = 0xE182,
  dotsThreeCircle = 0xE200,
  funnel = 0xE268,
  // The desktop title bar.
  sidebarSimple = 0xEC24,
  // The activity views and their header tools.
  chats = 0xE17E,
  checks = 0xEADC,
  calendarBlank = 0xE10A,
  // The quick actions.
  lightning = 0xE2DE,
  checkSquare = 0xE186,
  calendarPlus = 0xE67E,
  phoneOutgoing = 0xE3C0,
  waveform = 0xE802,
  record = 0xE3EE,
};

const char* iconNameOf(Glyph glyph);
// A new managed image of the glyph at `size` pixels.
Gtk::Image* makeGlyph(Glyph glyph, int size);
// Gives `button` the glyph at `size`, 8 px and the label as its content (its accessible name stays the
// label).
void setGlyphAndLabel(Gtk::Button& button, Glyph glyph, int size, const std::string& label);
// The same with a desktop icon of that name, for the icons the design's font has no glyph of.
void setIconAndLabel(Gtk::Button& button, const char* iconName, int size, const std::string& label);

}  // namespace velmora::widgets
