/*
 * Expands the glyph list into lookup functions and puts the resulting icons into GTK images and
 * buttons. Each lookup includes glyph_set.inc under its own definition of VELMORA_GLYPH, so one
 * row in that list feeds them all. The button helpers go through makeGlyph to setGlyph, which
 * registers the icon resource before naming an icon.
 */
#include "clientcore/core/widgets/glyph.h"

#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "clientcore/core/widgets/accessibility.h"

namespace velmora::widgets {
namespace {

constexpr const char* kRegisteredKey = "velmora-glyph-icons";

}  // namespace

const std::vector<Glyph>& allGlyphs() {
  static const std::vector<Glyph> glyphs = {
#define VELMORA_GLYPH(member, codePoint, icon, mirrored) Glyph::member,
#include "clientcore/core/widgets/glyph_set.inc"
#undef VELMORA_GLYPH
  };
  return glyphs;
}

// The switch has no default; two rows with the same code point would produce equal case labels and
// fail to compile.
const char* iconSetNameOf(Glyph glyph) {
  switch (glyph) {
#define VELMORA_GLYPH(member, codePoint, icon, mirrored) \
  case Glyph::member:                                    \
    return icon;
#include "clientcore/core/widgets/glyph_set.inc"
#undef VELMORA_GLYPH
  }
  return "";
}

bool mirrorsInRightToLeft(Glyph glyph) {
  switch (glyph) {
#define VELMORA_GLYPH(member, codePoint, icon, mirrored) \
  case Glyph::member:                                    \
    return mirrored != 0;
#include "clientcore/core/widgets/glyph_set.inc"
#undef VELMORA_GLYPH
  }
  return false;
}

// The name is joined from string literals at compile time, so `icon` must be a literal in the list
// and the returned pointer stays valid. GTK recolours icons whose name ends in "-symbolic" to the
// text colour.
const char* iconNameOf(Glyph glyph) {
  switch (glyph) {
#define VELMORA_GLYPH(member, codePoint, icon, mirrored) \
  case Glyph::member:                                    \
    return "velmora-" icon "-symbolic";
#include "clientcore/core/widgets/glyph_set.inc"
#undef VELMORA_GLYPH
  }
  // Not an icon of any theme: an unknown value shows GTK's missing-image mark, never a desktop icon.
  return "velmora-unknown-glyph-symbolic";
}

// The mark is kept on the theme object itself, so repeated calls do not add the path twice, while
// another theme gets its own registration. Without any default theme nothing happens.
void registerGlyphIcons(GtkIconTheme* theme) {
  if (theme == nullptr) theme = gtk_icon_theme_get_default();
  if (theme == nullptr || g_object_get_data(G_OBJECT(theme), kRegisteredKey) != nullptr) return;
  gtk_icon_theme_add_resource_path(theme, kGlyphResourcePath);
  g_object_set_data(G_OBJECT(theme), kRegisteredKey, GINT_TO_POINTER(1));
}

void setGlyph(Gtk::Image& image, Glyph glyph, int size) {
  registerGlyphIcons();
  image.set_from_icon_name(iconNameOf(glyph), Gtk::ICON_SIZE_BUTTON);
  // The pixel size overrides the nominal button size given above.
  image.set_pixel_size(size);
}

Gtk::Image* makeGlyph(Glyph glyph, int size) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  setGlyph(*image, glyph, size);
  return image;
}

void setGlyphAndLabel(Gtk::Button& button, Glyph glyph, int size, const std::string& label) {
  // A button holds a single child, so the old content has to go before the new one is added.
  if (button.get_child()) button.remove();
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  content->set_halign(Gtk::ALIGN_CENTER);
  Gtk::Image* image = makeGlyph(glyph, size);
  image->set_valign(Gtk::ALIGN_CENTER);
  content->pack_start(*image, Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
  button.add(*content);
  content->show_all();
}

void setGlyphOnly(Gtk::Button& button, Glyph glyph, int size, const std::string& label) {
  if (button.get_child()) button.remove();
  Gtk::Image* image = makeGlyph(glyph, size);
  button.add(*image);
  image->show();
  button.set_tooltip_text(label);
  setAccessibleName(button, label);
}

}  // namespace velmora::widgets
