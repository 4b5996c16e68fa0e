/*
 * Paints a row as it stands on screen into an off-screen ARGB surface. The count text is measured
 * first, because its width goes into dragImageLayout, which places the card, the badge and the
 * pill. The parts are then painted back to front in the layout's coordinates, shifted by the
 * shadow margin. The device offset comes last and ties the grab point to the pointer.
 */
#include "clientcore/features/actions/widgets/drag_image.h"

#include <gdkmm/general.h>
#include <gtkmm/icontheme.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <cmath>

#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/glyph.h"

namespace velmora::actions {

namespace {

// Both the room on each side of the layout and the cap on a shadow's blur. With no spread and no
// dx, the widest ring reaches 10 / 2 = 5 px past each side and dy adds at most 5 px below, so 10
// px hold it.
constexpr double kShadowMargin = 10;

void setColor(const Cairo::RefPtr<Cairo::Context>& cr, theme::Argb color) {
  cr->set_source_rgba(color.r(), color.g(), color.b(), color.a());
}

void roundedRect(const Cairo::RefPtr<Cairo::Context>& cr, const Rect& r, double radius) {
  // Half the shorter side is the limit, or the corner arcs would overlap: a 100 x 20 shape asked
  // for 16 gets 10.
  const double rad = std::min({radius, r.width / 2, r.height / 2});
  cr->begin_new_sub_path();
  cr->arc(r.x + r.width - rad, r.y + rad, rad, -M_PI / 2, 0);
  cr->arc(r.x + r.width - rad, r.y + r.height - rad, rad, 0, M_PI / 2);
  cr->arc(r.x + rad, r.y + r.height - rad, rad, M_PI / 2, M_PI);
  cr->arc(r.x + rad, r.y + rad, rad, M_PI, 3 * M_PI / 2);
  cr->close_path();
}

// The palette's elevation shadow under a rounded shape, softened in a few widening rings.
void shadow(const Cairo::RefPtr<Cairo::Context>& cr, const theme::AppColors& colors, const Rect& r,
            double radius) {
  for (const theme::BoxShadow& layer : colors.elevationShadows) {
    const double blur = std::clamp(layer.blur, 1.0, kShadowMargin);
    constexpr int kRings = 4;
    // Widest ring first, each with a quarter of the layer's opacity, so they add up towards the
    // middle. A blur of 8 with no spread grows the shape by 8, 6, 4 and 2 px in turn.
    for (int ring = kRings; ring >= 1; --ring) {
      const double grow = layer.spread + blur * ring / kRings;
      setColor(cr, layer.color.withOpacity(layer.color.a() / kRings));
      roundedRect(cr,
                  {r.x + layer.dx - grow / 2, r.y + std::min(layer.dy, kShadowMargin / 2) - grow / 2,
                   r.width + grow, r.height + grow},
                  radius + grow / 2);
      cr->fill();
    }
  }
}

// A filled, bordered shape of the badge or the pill.
void chip(const Cairo::RefPtr<Cairo::Context>& cr, const theme::AppColors& colors, const Rect& r,
          double radius) {
  shadow(cr, colors, r, radius);
  roundedRect(cr, r, radius);
  setColor(cr, colors.tint);
  // The path is kept for the border, whose 2 px straddle the edge.
  cr->fill_preserve();
  setColor(cr, colors.surface);
  cr->set_line_width(2);
  cr->stroke();
}

Glib::RefPtr<Pango::Layout> countLayout(Gtk::Widget& row, const std::string& text) {
  Glib::RefPtr<Pango::Layout> layout = row.create_pango_layout(text);
  Pango::FontDescription font = row.get_style_context()->get_font();
  const theme::TextStyle& style = theme::textStyle(theme::TextRole::labelLarge);
  // Absolute sizes are in Pango units and ignore the font resolution: 14 px become 14 * 1024.
  font.set_absolute_size(style.size * PANGO_SCALE);
  font.set_weight(static_cast<Pango::Weight>(style.weight));
  layout->set_font_description(font);
  return layout;
}

Gdk::RGBA rgba(theme::Argb color) {
  Gdk::RGBA out;
  out.set_rgba(color.r(), color.g(), color.b(), color.a());
  return out;
}

}  // namespace

DragImage drawDragImage(Gtk::Widget& row, const AppLocalizations& texts, int count, double grabX,
                        double grabY) {
  const theme::AppColors& colors = theme::AppTheme::colorsOf(row);
  const Gtk::Widget* window = row.get_toplevel();
  // get_toplevel() returns the topmost ancestor even when that is no window, hence the check and
  // the fallback to the row's width.
  const double screenWidth =
      window && window->get_is_toplevel() ? window->get_allocated_width() : row.get_allocated_width();
  Glib::RefPtr<Pango::Layout> number = countLayout(row, texts.actionItemTileSelectedCount(count));
  int numberWidth = 0, numberHeight = 0;
  number->get_pixel_size(numberWidth, numberHeight);
  const bool rtl = row.get_direction() == Gtk::TEXT_DIR_RTL;
  const DragImageLayout layout = dragImageLayout({
      .rowWidth = static_cast<double>(std::max(1, row.get_allocated_width())),
      .rowHeight = static_cast<double>(std::max(1, row.get_allocated_height())),
      .screenWidth = screenWidth,
      .count = count,
      .pillWidth = numberWidth + 8.0,
      .grabX = grabX,
      .grabY = grabY,
      .rightToLeft = rtl,
  });

  DragImage image{.layout = layout, .margin = kShadowMargin};
  // Fractions round up so that no edge is cut: a layout 300.4 px wide gives 301 + 20 = 321 px.
  image.surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32,
                                              static_cast<int>(std::ceil(layout.width)) + 2 * kShadowMargin,
                                              static_cast<int>(std::ceil(layout.height)) + 2 * kShadowMargin);
  Cairo::RefPtr<Cairo::Context> cr = Cairo::Context::create(image.surface);
  cr->translate(kShadowMargin, kShadowMargin);

  // The card with the row on it, clipped to its corners.
  shadow(cr, colors, layout.card, 16);
  roundedRect(cr, layout.card, 16);
  setColor(cr, colors.surface);
  cr->fill_preserve();
  // Saved before the clip, so that the restore drops the clip and the scaling together and the
  // badge and pill can overlap the card's edge.
  cr->save();
  cr->clip();
  const double drawnWidth = row.get_allocated_width() * layout.scale;
  // The row's start edge stays on the card and the clip cuts the rest. Right to left, a row drawn
  // 320 px wide on a 300 px card at x = 0 starts at -20.
  cr->translate(rtl ? layout.card.x + layout.card.width - drawnWidth : layout.card.x, layout.card.y);
  cr->scale(layout.scale, layout.scale);
  gtk_widget_draw(row.gobj(), cr->cobj());
  cr->restore();

  // The category badge: a 16 px tag in the colour on the tint.
  chip(cr, colors, layout.badge, 12);
  Glib::RefPtr<Gtk::IconTheme> icons = Gtk::IconTheme::get_for_screen(row.get_screen());
  // Must precede the lookup, which finds the tag by its icon name.
  widgets::registerGlyphIcons(icons->gobj());
  if (Gtk::IconInfo info =
          icons->lookup_icon(widgets::iconNameOf(widgets::Glyph::tag), 16, Gtk::ICON_LOOKUP_FORCE_SIZE)) {
    bool symbolic = false;
    const Gdk::RGBA onTint = rgba(colors.onTint);
    if (Glib::RefPtr<Gdk::Pixbuf> tag = info.load_symbolic(onTint, onTint, onTint, onTint, symbolic)) {
      Gdk::Cairo::set_source_pixbuf(cr, tag, layout.badge.x + (layout.badge.width - tag->get_width()) / 2,
                                    layout.badge.y + (layout.badge.height - tag->get_height()) / 2);
      cr->paint();
    }
  }

  // The number of items dragged, when more than one.
  if (layout.countPill) {
    const Rect& pill = *layout.countPill;
    chip(cr, colors, pill, pill.height / 2);
    setColor(cr, colors.onTint);
    cr->move_to(pill.x + (pill.width - numberWidth) / 2, pill.y + (pill.height - numberHeight) / 2);
    number->show_in_cairo_context(cr);
  }

  image.surface->flush();
  // Negative, since the offset moves the surface's origin: a hotspot at x = 40 gives -50 with the
  // margin. Set after the painting, which it would otherwise shift.
  cairo_surface_set_device_offset(image.surface->cobj(), -(layout.hotspotX + kShadowMargin),
                                  -(layout.hotspotY + kShadowMargin));
  return image;
}

}  // namespace velmora::actions
