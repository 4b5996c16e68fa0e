/*
 * Builds one scrolling page that shows the icon set in four sections and registers it as a single
 * specimen. Three of the sections loop over glyphs and differ in what they vary: the tone class,
 * the pixel size or the text direction; the first shows every glyph once in a labelled cell. The
 * rows are filled first, then wrapped by section() under a caption and packed into the page from
 * top to bottom.
 */
#include "tools/gallery/icon_specimens.h"

#include <gtkmm/flowbox.h>
#include <gtkmm/scrolledwindow.h>

#include <cstdio>
#include <string>

#include "clientcore/core/theme/app_icon_tone.h"
#include "clientcore/core/widgets/glyph.h"
#include "tools/gallery/specimen_parts.h"

namespace velmora::gallery {
namespace {

using theme::TextRole;
using widgets::Glyph;

// %04X pads to at least four digits and cuts nothing: 0x41 gives U+0041 and 0x1F4DE gives U+1F4DE.
// The longest result, with eight digits, needs 11 bytes with its terminator, so 16 are enough.
std::string codePointOf(Glyph glyph) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(glyph));
  return text;
}

Gtk::Box* section(const std::string& title, Gtk::Widget* body) {
  auto* box = column(12);
  box->pack_start(*text(title, TextRole::labelMedium, theme::css::kTextTertiary), Gtk::PACK_SHRINK);
  box->pack_start(*body, Gtk::PACK_SHRINK);
  return box;
}

// One glyph at 24 px in the primary text colour, its drawing's name and its code point.
Gtk::Widget* cell(Glyph glyph) {
  auto* box = column(6);
  box->set_size_request(112, -1);
  Gtk::Image* image = widgets::makeGlyph(glyph, 24);
  theme::setCssClass(*image, theme::css::kTextPrimary);
  box->pack_start(*image, Gtk::PACK_SHRINK);
  Gtk::Label* name = text(widgets::iconSetNameOf(glyph), TextRole::labelSmall, theme::css::kTextSecondary);
  name->set_xalign(0.5);
  name->set_justify(Gtk::JUSTIFY_CENTER);
  // The grid is homogeneous, so one long name would widen every cell; this caps the width a name
  // asks for.
  name->set_max_width_chars(14);
  box->pack_start(*name, Gtk::PACK_SHRINK);
  Gtk::Label* code = text(codePointOf(glyph), TextRole::labelSmall, theme::css::kTextTertiary);
  code->set_xalign(0.5);
  box->pack_start(*code, Gtk::PACK_SHRINK);
  return box;
}

Gtk::Widget* iconSetPage() {
  auto* page = column(28);
  page->pack_start(*text("Icon set", TextRole::headlineLarge), Gtk::PACK_SHRINK);
  auto* all = Gtk::make_managed<Gtk::FlowBox>();
  all->set_selection_mode(Gtk::SELECTION_NONE);
  all->set_homogeneous(true);
  // Equal minimum and maximum fix the grid at eight columns. Eight cells of 112 px need 896 px,
  // which fits in the 960 px left of 1024 after the two side margins of 32.
  all->set_min_children_per_line(8);
  all->set_max_children_per_line(8);
  all->set_row_spacing(16);
  for (Glyph glyph : widgets::allGlyphs()) all->add(*cell(glyph));
  page->pack_start(*section("EVERY GLYPH (REGULAR WEIGHT, 24 PX)", all), Gtk::PACK_SHRINK);

  auto* tones = column(12);
  for (AppIconTone tone :
       {AppIconTone::blue, AppIconTone::violet, AppIconTone::green, AppIconTone::amber, AppIconTone::rose}) {
    auto* line = row(16);
    line->pack_start(*text(theme::iconToneName(tone), TextRole::labelMedium, theme::css::kTextSecondary),
                     Gtk::PACK_SHRINK);
    for (Glyph glyph : {Glyph::phone, Glyph::notePencil, Glyph::chatsCircle, Glyph::calendarPlus,
                        Glyph::phoneOutgoing, Glyph::waveform, Glyph::record}) {
      Gtk::Image* image = widgets::makeGlyph(glyph, 24);
      // The class is the prefix joined to the tone's name, the same name that labels the row.
      theme::setCssClass(*image, std::string(theme::css::kTonePrefix) + theme::iconToneName(tone));
      line->pack_start(*image, Gtk::PACK_SHRINK);
    }
    tones->pack_start(*line, Gtk::PACK_SHRINK);
  }
  page->pack_start(*section("IN THE KIT'S TONES", tones), Gtk::PACK_SHRINK);

  auto* sizes = row(20);
  for (int size : {14, 16, 18, 20, 24, 32}) {
    for (Glyph glyph : {Glyph::stack, Glyph::creditCard}) {
      Gtk::Image* image = widgets::makeGlyph(glyph, size);
      theme::setCssClass(*image, theme::css::kTextSecondary);
      // Bottom alignment puts glyphs of different heights on one line.
      image->set_valign(Gtk::ALIGN_END);
      sizes->pack_start(*image, Gtk::PACK_SHRINK);
    }
  }
  page->pack_start(*section("SIZES 14 TO 32 PX", sizes), Gtk::PACK_SHRINK);

  auto* directions = column(12);
  for (Gtk::TextDirection direction : {Gtk::TEXT_DIR_LTR, Gtk::TEXT_DIR_RTL}) {
    auto* line = row(16);
    line->pack_start(*text(direction == Gtk::TEXT_DIR_RTL ? "right to left" : "left to right",
                           TextRole::labelMedium, theme::css::kTextSecondary),
                     Gtk::PACK_SHRINK);
    for (Glyph glyph : widgets::allGlyphs()) {
      if (!widgets::mirrorsInRightToLeft(glyph)) continue;
      Gtk::Image* image = widgets::makeGlyph(glyph, 24);
      theme::setCssClass(*image, theme::css::kTextPrimary);
      // The direction goes on each image and not on the row, so both rows keep the same glyph
      // order and can be compared column by column.
      image->set_direction(direction);
      line->pack_start(*image, Gtk::PACK_SHRINK);
    }
    directions->pack_start(*line, Gtk::PACK_SHRINK);
  }
  page->pack_start(*section("MIRRORED ALONG THE READING DIRECTION", directions), Gtk::PACK_SHRINK);

  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  page->set_margin_start(32);
  page->set_margin_end(32);
  page->set_margin_top(32);
  page->set_margin_bottom(32);
  scroller->add(*page);
  return scroller;
}

}  // namespace

void addIconSpecimens(std::vector<Specimen>& out) {
  out.push_back({"icons", "Icon set", 1024, 1480, iconSetPage, nullptr});
}

}  // namespace velmora::gallery
