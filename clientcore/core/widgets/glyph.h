#pragma once

// Glyph: the icons the kit shows, named by their code point in the design's icon font (the Phosphor family).
// Each is drawn from the app's own symbolic icon set, which the build compiles into the kit from the pinned
// package in third_party/icons (glyph_set.inc lists them), never from the desktop's icon theme, so that they
// keep one outline weight whatever theme the user has and take the colour of the text around them (CSS
// `color`, the kit's tones).

#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::widgets {

enum class Glyph : std::uint32_t {
#define VELMORA_GLYPH(member, codePoint, icon, mirrored) member = codePoint,
#include "clientcore/core/widgets/glyph_set.inc"
#undef VELMORA_GLYPH
};

// Every glyph, in the order of glyph_set.inc.
const std::vector<Glyph>& allGlyphs();
// The name of the glyph's drawing in the icon set ("caret-left"), for the gallery and the tests.
const char* iconSetNameOf(Glyph glyph);
// Whether the glyph points along the reading direction, so that right-to-left layouts draw it mirrored.
bool mirrorsInRightToLeft(Glyph glyph);
// The icon theme path under which the kit's resource holds the glyphs' drawings.
inline constexpr const char* kGlyphResourcePath = "/com/velmora/icons";

// Makes the glyphs' drawings part of the screen's icon theme (once per theme; every function below does it
// before it shows a glyph, and the app does it at start-up).
void registerGlyphIcons(GtkIconTheme* theme = nullptr);
// The icon name of the glyph in the app's icon set: "velmora-caret-left-symbolic".
const char* iconNameOf(Glyph glyph);
// A new managed image of the glyph at `size` pixels.
Gtk::Image* makeGlyph(Glyph glyph, int size);
// Gives `button` the glyph at `size`, 8 px and the label as its content (its accessible name stays the
// label).
void setGlyphAndLabel(Gtk::Button& button, Glyph glyph, int size, const std::string& label);
// Gives `button` the glyph at `size` alone as its content; `label` is its tooltip and accessible name, since
// a glyph alone says nothing to a screen reader.
void setGlyphOnly(Gtk::Button& button, Glyph glyph, int size, const std::string& label);
// Shows the glyph in `image` at `size` pixels.
void setGlyph(Gtk::Image& image, Glyph glyph, int size);

}  // namespace velmora::widgets
