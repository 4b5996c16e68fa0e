/*
 * Drawing helpers that keep no state between calls: what they need comes in as the widget, the
 * cairo context and plain values. Colours pass through setColor, which drawText also uses, so a
 * text call leaves its own colour as the context's source.
 */
#include "clientcore/features/calendar/widgets/grid_drawing.h"

#include <algorithm>
#include <cmath>

namespace velmora::calendar::drawing {

void setColor(const Cairo::RefPtr<Cairo::Context>& cr, theme::Argb color, double opacity) {
  // The opacity scales the colour's own alpha: 0.5 drawn at 0.4 gives 0.2.
  cr->set_source_rgba(color.r(), color.g(), color.b(), color.a() * opacity);
}

void roundedRect(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h, double r) {
  // A 40 by 10 box asked for radius 8 gets 5, so opposite corners never overlap.
  r = std::min({r, w / 2, h / 2});
  if (r <= 0) {
    cr->rectangle(x, y, w, h);
    return;
  }
  // Keeps the first arc from being joined by a line to a current point left by earlier drawing.
  cr->begin_new_sub_path();
  cr->arc(x + w - r, y + r, r, -M_PI / 2, 0);
  cr->arc(x + w - r, y + h - r, r, 0, M_PI / 2);
  cr->arc(x + r, y + h - r, r, M_PI / 2, M_PI);
  cr->arc(x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cr->close_path();
}

double drawText(Gtk::Widget& widget, const Cairo::RefPtr<Cairo::Context>& cr, const std::string& text,
                double x, double y, double width, theme::Argb color, TextLook look) {
  if (width <= 0) return 0;
  Glib::RefPtr<Pango::Layout> layout = widget.create_pango_layout(text);
  Pango::FontDescription font = widget.get_style_context()->get_font();
  font.set_absolute_size(look.size * PANGO_SCALE);
  font.set_weight(look.bold ? Pango::WEIGHT_SEMIBOLD : Pango::WEIGHT_NORMAL);
  layout->set_font_description(font);
  layout->set_width(static_cast<int>(width * PANGO_SCALE));
  layout->set_ellipsize(Pango::ELLIPSIZE_END);
  // Pango reads a negative height as a number of lines, so 3 lines is -3.
  layout->set_height(look.maxLines == 1 ? -1 : -look.maxLines);
  if (look.maxLines > 1) layout->set_wrap(Pango::WRAP_WORD_CHAR);
  layout->set_alignment(look.align);
  setColor(cr, color);
  cr->move_to(x, y);
  layout->show_in_cairo_context(cr);
  int w = 0, h = 0;
  layout->get_pixel_size(w, h);
  return h;
}

theme::Argb indicator(const CalendarItem& item, const std::map<std::string, Argb>& colors,
                      const theme::AppColors& palette) {
  // Forces full alpha: 0x00336699 becomes 0xFF336699.
  if (const std::optional<Argb> color = item.indicatorColor(colors)) return theme::Argb{*color | 0xFF000000u};
  return item.isEvent() ? palette.textSecondary : palette.textTertiary;
}

bool rightToLeft(const Gtk::Widget& widget) { return widget.get_direction() == Gtk::TEXT_DIR_RTL; }

}  // namespace velmora::calendar::drawing
