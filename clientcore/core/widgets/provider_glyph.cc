/*
 * Turns an integration id into one of four providers and draws that provider's mark as vector
 * shapes in a single colour. An id is normalised and compared with fixed names; a match yields a
 * ProviderMark, no match a link glyph, and ProviderGlyph wraps either in a box. The draw functions
 * work in 24-unit coordinates and set no colour, so ProviderMark::on_draw has to set scale and
 * source before calling one.
 */
#include "clientcore/core/widgets/provider_glyph.h"

#include <atk/atk.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/image.h>

#include <cmath>
#include <string>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/glyph.h"

namespace velmora::widgets {
namespace {

void hideFromAccessibility(Gtk::Widget& widget) {
  atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(widget.gobj())), ATK_ROLE_REDUNDANT_OBJECT);
}

// Trims white space at both ends and lowers ASCII letters, independent of the locale: " Gmail "
// becomes "gmail". The `begin < end` checks stop an empty or all-blank id from being read past its
// ends; it gives an empty string.
std::string normalisedId(std::string_view id) {
  const char* begin = id.data();
  const char* end = id.data() + id.size();
  while (begin < end && g_ascii_isspace(*begin)) ++begin;
  while (end > begin && g_ascii_isspace(*(end - 1))) --end;
  std::string out(begin, end);
  for (char& c : out) c = g_ascii_tolower(c);
  return out;
}

// Each mark is drawn on a 24-unit grid, scaled to the widget's size.
void drawGoogle(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The "G": an open ring and its bar, one stroke.
  cr->set_line_width(3.2);
  cr->set_line_cap(Cairo::LINE_CAP_BUTT);
  const double r = 8.2;
  // Runs anticlockwise from the upper right over the top, left and bottom to just past the
  // horizontal, leaving the gap of the G at the upper right.
  cr->arc_negative(12, 12, r, -M_PI / 4.0, 0.02);
  cr->stroke();
  cr->move_to(12.2, 12);
  // The bar ends at 12 + 8.2 + 1.6 = 21.8, the ring's outer edge, as 1.6 is half the line width.
  cr->line_to(12 + r + 1.6, 12);
  cr->stroke();
}

void drawMicrosoft(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double side = 8.6;
  const double gap = 1.4;
  // Centres the four squares on 12: they span 2.7 to 11.3 and 12.7 to 21.3 on both axes.
  const double origin = 12 - side - gap / 2;
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 2; ++column) {
      cr->rectangle(origin + column * (side + gap), origin + row * (side + gap), side, side);
    }
  }
  cr->fill();
}

void roundedRect(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h, double r) {
  // Without a new sub-path, cairo would join the current point to the first corner with a line.
  cr->begin_new_sub_path();
  cr->arc(x + w - r, y + r, r, -M_PI / 2, 0);
  cr->arc(x + w - r, y + h - r, r, 0, M_PI / 2);
  cr->arc(x + r, y + h - r, r, M_PI / 2, M_PI);
  cr->arc(x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cr->close_path();
}

void drawNotion(const Cairo::RefPtr<Cairo::Context>& cr) {
  // A page outline with the "N" inside.
  cr->set_line_width(1.8);
  roundedRect(cr, 3.4, 3, 17.2, 18, 3);
  // Stroking here clears the path, so the outline keeps its 1.8 width and the letter gets its own.
  cr->stroke();
  cr->set_line_width(2.2);
  cr->set_line_join(Cairo::LINE_JOIN_MITER);
  cr->move_to(8.4, 16.6);
  cr->line_to(8.4, 7.4);
  cr->line_to(15.6, 16.6);
  cr->line_to(15.6, 7.4);
  cr->stroke();
}

void drawApple(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The apple's body with the bite on its right, then its leaf.
  cr->move_to(12, 7.6);
  cr->curve_to(10.6, 7.6, 9.6, 6.8, 7.8, 6.8);
  cr->curve_to(5.2, 6.8, 3.2, 9.1, 3.2, 12.3);
  cr->curve_to(3.2, 16.4, 5.9, 21.2, 8.3, 21.2);
  cr->curve_to(9.7, 21.2, 10.4, 20.4, 12, 20.4);
  cr->curve_to(13.6, 20.4, 14.2, 21.2, 15.7, 21.2);
  cr->curve_to(17.6, 21.2, 19.4, 18.4, 20.3, 16.1);
  // The bite: the edge turns back from x 20.3 to 17.2, then out again to 19.3.
  cr->curve_to(18.4, 15.3, 17.2, 13.7, 17.2, 11.8);
  cr->curve_to(17.2, 10.1, 18.1, 8.8, 19.3, 8.0);
  cr->curve_to(18.3, 7.3, 17.2, 6.8, 16.0, 6.8);
  cr->curve_to(14.4, 6.8, 13.4, 7.6, 12, 7.6);
  cr->close_path();
  cr->fill();
  cr->move_to(12.2, 6.2);
  cr->curve_to(12.1, 4.4, 13.6, 2.8, 15.6, 2.6);
  cr->curve_to(15.7, 4.5, 14.2, 6.1, 12.2, 6.2);
  cr->close_path();
  cr->fill();
}

}  // namespace

// Compares the whole normalised id, never a part of it, so a new alias has to be listed here. An
// empty result makes ProviderGlyph fall back to the link glyph.
std::optional<AppProvider> appProviderFromId(std::string_view id) {
  const std::string key = normalisedId(id);
  if (key == "google" || key == "gmail" || key == "google_calendar" || key == "gcal")
    return AppProvider::google;
  if (key == "microsoft" || key == "outlook" || key == "office365" || key == "microsoft_todo" ||
      key == "onenote")
    return AppProvider::microsoft;
  if (key == "notion") return AppProvider::notion;
  if (key == "apple") return AppProvider::apple;
  return std::nullopt;
}

ProviderMark::ProviderMark(AppProvider provider, int size) : provider_(provider), size_(size) {
  set_size_request(size, size);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  hideFromAccessibility(*this);
}

bool ProviderMark::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const Gdk::RGBA color = get_style_context()->get_color(get_state_flags());
  // The shorter side decides the scale and the mark is centred on the other: 48 by 24 pixels gives
  // scale 1 and a shift of 12 to the right.
  const double scale = std::min(get_allocated_width(), get_allocated_height()) / 24.0;
  cr->save();
  cr->translate((get_allocated_width() - 24 * scale) / 2, (get_allocated_height() - 24 * scale) / 2);
  cr->scale(scale, scale);
  cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
  switch (provider_) {
    case AppProvider::google:
      drawGoogle(cr);
      break;
    case AppProvider::microsoft:
      drawMicrosoft(cr);
      break;
    case AppProvider::notion:
      drawNotion(cr);
      break;
    case AppProvider::apple:
      drawApple(cr);
      break;
  }
  cr->restore();
  return true;
}

Gtk::Widget* appProviderIcon(AppProvider provider, int size) {
  return Gtk::make_managed<ProviderMark>(provider, size);
}

ProviderGlyph::ProviderGlyph(std::string_view providerId, int size)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL), provider_(appProviderFromId(providerId)) {
  theme::setCssClass(*this, theme::css::kTextPrimary);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  Gtk::Widget* mark = nullptr;
  if (provider_) {
    mark = appProviderIcon(*provider_, size);
  } else {
    mark = makeGlyph(Glyph::link, size);
    // Only the link glyph needs this here; a ProviderMark hides itself in its constructor.
    hideFromAccessibility(*mark);
  }
  theme::setCssClass(*mark, theme::css::kTextPrimary);
  pack_start(*mark, Gtk::PACK_SHRINK);
  hideFromAccessibility(*this);
  show_all();
}

}  // namespace velmora::widgets
