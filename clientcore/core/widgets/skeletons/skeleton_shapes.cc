/*
 * Sizes and paints the placeholder shapes from the widget's current allocation and font, read
 * again at each draw, so a new size or text scale needs no rebuilding. SkeletonLine and
 * SkeletonCircle only supply shapes to ShimmerBlock's drawing. SkeletonTextLine is a label
 * instead, so it holds its own link and repeats the relink and paint steps itself.
 */
#include "clientcore/core/widgets/skeletons/skeleton_shapes.h"

#include <gtk/gtk.h>
#include <pangomm/fontdescription.h>

#include <algorithm>
#include <cmath>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"

namespace velmora::widgets {

// Pango sizes are divided by PANGO_SCALE first. An absolute size is already in pixels; a size of
// 10.5 points at resolution 96 becomes 10.5 * 96 / 72 = 14 pixels.
double scaledFontSizeOf(const Gtk::Widget& widget, double fallback) {
  const Pango::FontDescription font = const_cast<Gtk::Widget&>(widget).get_style_context()->get_font();
  const double size = font.get_size() / static_cast<double>(PANGO_SCALE);
  if (size <= 0) return fallback;
  if (font.get_size_is_absolute()) return size;
  // GTK hands the size in points, which become pixels at the screen's resolution.
  GdkScreen* screen = gtk_widget_get_screen(const_cast<GtkWidget*>(widget.gobj()));
  // GDK reports a negative resolution when none is set; 96 then stands in.
  const double resolution =
      screen && gdk_screen_get_resolution(screen) > 0 ? gdk_screen_get_resolution(screen) : 96;
  return size * resolution / 72.0;
}

// A font drawn at 21 pixels for a design size of 14 gives 1.5. The design size is also the
// fallback, so a style without a size gives 1, as does a design size of 0 or less.
double textScaleOf(const Gtk::Widget& widget, double designSize) {
  return designSize > 0 ? scaledFontSizeOf(widget, designSize) / designSize : 1.0;
}

// A given width is rounded to whole pixels and aligned to the start, so a wider parent does not
// stretch the bar. Without one, the request is -1 and the bar expands and fills.
SkeletonLine::SkeletonLine(std::optional<double> width, double height, double radius) : radius_(radius) {
  set_size_request(width ? static_cast<int>(std::lround(*width)) : -1, static_cast<int>(std::lround(height)));
  if (!width) set_hexpand(true);
  set_halign(width ? Gtk::ALIGN_START : Gtk::ALIGN_FILL);
  set_valign(Gtk::ALIGN_CENTER);
}

std::vector<SkeletonShape> SkeletonLine::shapes() const {
  return {{0, 0, static_cast<double>(get_allocated_width()), static_cast<double>(get_allocated_height()),
           radius_}};
}

SkeletonCircle::SkeletonCircle(double diameter) {
  const int side = static_cast<int>(std::lround(diameter));
  set_size_request(side, side);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
}

// Uses the largest centred square, so an uneven allocation still gives a circle: 40 by 24 yields
// side 24 at x = 8, y = 0, with radius 12.
std::vector<SkeletonShape> SkeletonCircle::shapes() const {
  const double side = std::min(get_allocated_width(), get_allocated_height());
  return {{(get_allocated_width() - side) / 2, (get_allocated_height() - side) / 2, side, side, side / 2}};
}

void paintSkeletonCard(const Cairo::RefPtr<Cairo::Context>& cr, const Gtk::Widget& widget, double radius) {
  const theme::AppColors& colors = theme::AppTheme::colorsOf(widget);
  // The path runs half a pixel inside the edges so that the 1-px stroke covers whole pixels: at
  // width 100 it goes from 0.5 to 99.5 and the stroke fills 0 to 100.
  const double w = widget.get_allocated_width() - 1.0, h = widget.get_allocated_height() - 1.0;
  if (w <= 0 || h <= 0) return;
  const double r = std::clamp(radius, 0.0, std::min(w, h) / 2);
  cr->save();
  cr->begin_new_sub_path();
  cr->arc(0.5 + w - r, 0.5 + r, r, -M_PI / 2, 0);
  cr->arc(0.5 + w - r, 0.5 + h - r, r, 0, M_PI / 2);
  cr->arc(0.5 + r, 0.5 + h - r, r, M_PI / 2, M_PI);
  cr->arc(0.5 + r, 0.5 + r, r, M_PI, 3 * M_PI / 2);
  cr->close_path();
  const theme::Argb fill = skeletonInk(widget).withOpacity(0.05);
  cr->set_source_rgba(fill.r(), fill.g(), fill.b(), fill.a());
  // Keeps the path, which the border stroke below uses again.
  cr->fill_preserve();
  cr->set_source_rgba(colors.hairline.r(), colors.hairline.g(), colors.hairline.b(), colors.hairline.a());
  cr->set_line_width(1);
  cr->stroke();
  cr->restore();
}

SkeletonContainer::SkeletonContainer(Gtk::Widget* child, Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), radius_(options.radius) {
  // The padding lies inside the allocation, so the card is painted under it, while the margins
  // stay outside the card. A negative padding becomes 0, since the unsigned cast would turn it
  // into a huge one.
  set_border_width(static_cast<guint>(std::max(0, options.padding)));
  set_margin_start(options.margin);
  set_margin_end(options.margin);
  set_margin_top(options.margin);
  set_margin_bottom(options.margin);
  if (options.height) set_size_request(-1, *options.height);
  if (child) pack_start(*child, Gtk::PACK_EXPAND_WIDGET);
}

bool SkeletonContainer::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The card goes first because the base class then draws the rows over it.
  paintSkeletonCard(cr, *this, radius_);
  return Gtk::Box::on_draw(cr);
}

SkeletonTextLine::SkeletonTextLine(std::optional<theme::TextRole> role, BarWidth width,
                                   std::optional<double> barHeight)
    : Gtk::Label(" "), role_(role), width_(width), barHeight_(barHeight), link_(*this) {
  if (role_) theme::applyTextRole(*this, *role_);
  set_single_line_mode(true);
  set_hexpand(true);
  set_halign(Gtk::ALIGN_FILL);
  set_xalign(0);
  hideFromAssistiveTechnology(*this);
}

// With 200 pixels available, a fraction of 0.6 gives a bar 120 wide, at x = 0, or at x = 80 in
// right-to-left text. At text scale 1.5 a fixed width of 100 becomes 150 and a bar height of 10
// becomes 15. A fraction is not scaled, and a fixed bar is cut to the line's width.
SkeletonShape SkeletonTextLine::bar() const {
  const double available = get_allocated_width();
  const double scale = textScaleOf(*this, role_ ? theme::textStyle(*role_).size : 14);
  const double height = barHeight_ ? *barHeight_ * scale : 0.75 * scaledFontSizeOf(*this);
  const double width = std::min(
      available, width_.fixed ? *width_.fixed * scale : std::clamp(width_.fraction, 0.0, 1.0) * available);
  const double x = get_direction() == Gtk::TEXT_DIR_RTL ? available - width : 0;
  return {x, (get_allocated_height() - height) / 2, width, height, 4};
}

bool SkeletonTextLine::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The space reserves the line; only the bar is drawn.
  link_.relink();
  paintSkeletonShapes(cr, *this, {bar()}, link_.sweepPhase());
  return true;
}

// The divider is managed, so the container it is added to owns it. The indent follows the text
// direction.
Gtk::Separator* skeletonDivider(int indent, bool hairline) {
  auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  divider->set_margin_start(indent);
  if (hairline) theme::setCssClass(*divider, theme::css::kHairline);
  hideFromAssistiveTechnology(*divider);
  return divider;
}

}  // namespace velmora::widgets
