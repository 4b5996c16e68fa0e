#include "clientcore/core/widgets/glass/app_glass_container.h"

#include <gtkmm/settings.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "clientcore/core/theme/app_theme.h"

namespace velmora::widgets {
namespace {

int horizontalPadding(const Insets& padding) { return padding.start + padding.end; }
int verticalPadding(const Insets& padding) { return padding.top + padding.bottom; }

// One box blur pass of `radius` over the premultiplied ARGB pixels of `surface`, along rows or columns
// (edges clamp).
void boxBlurPass(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int radius, bool horizontal) {
  const int width = surface->get_width();
  const int height = surface->get_height();
  const int stride = surface->get_stride();
  unsigned char* data = surface->get_data();
  const int lines = horizontal ? height : width;
  const int length = horizontal ? width : height;
  std::vector<unsigned char> line(static_cast<std::size_t>(length) * 4);
  const int window = 2 * radius + 1;
  for (int l = 0; l < lines; ++l) {
    auto pixel = [&](int i) -> unsigned char* {
      i = std::clamp(i, 0, length - 1);
      return horizontal ? data + l * stride + i * 4 : data + i * stride + l * 4;
    };
    for (int i = 0; i < length; ++i) std::copy_n(pixel(i), 4, line.begin() + i * 4);
    auto at = [&](int i, int c) {
      return static_cast<int>(line[static_cast<std::size_t>(std::clamp(i, 0, length - 1)) * 4 + c]);
    };
    for (int c = 0; c < 4; ++c) {
      int sum = 0;
      for (int k = -radius; k <= radius; ++k) sum += at(k, c);
      for (int i = 0; i < length; ++i) {
        pixel(i)[c] = static_cast<unsigned char>(sum / window);
        sum += at(i + radius + 1, c) - at(i - radius, c);
      }
    }
  }
}

// Paints the part of the target already drawn under (0, 0, width, height) back over itself, blurred: the
// area is scaled down by about half the sigma, box-blurred twice at that scale (together close to a Gaussian
// of the sigma) and drawn back with bilinear filtering, at a small fraction of a full blur's price.
void paintBlurredBackdrop(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height, double sigma) {
  const int factor = std::max(2, static_cast<int>(std::lround(sigma / 2)));
  const int smallWidth = std::max(1, (width + factor - 1) / factor);
  const int smallHeight = std::max(1, (height + factor - 1) / factor);
  double originX = 0;
  double originY = 0;
  cr->user_to_device(originX, originY);
  Cairo::RefPtr<Cairo::Surface> target = cr->get_target();
  target->flush();
  auto small = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, smallWidth, smallHeight);
  {
    auto down = Cairo::Context::create(small);
    down->scale(1.0 / factor, 1.0 / factor);
    auto source = Cairo::SurfacePattern::create(target);
    Cairo::Matrix shift = Cairo::translation_matrix(originX, originY);
    source->set_matrix(shift);
    source->set_filter(Cairo::FILTER_GOOD);
    down->set_source(source);
    down->paint();
  }
  small->flush();
  for (int pass = 0; pass < 2; ++pass) {
    boxBlurPass(small, 2, true);
    boxBlurPass(small, 2, false);
  }
  small->mark_dirty();
  cr->save();
  cr->scale(factor, factor);
  auto up = Cairo::SurfacePattern::create(small);
  up->set_filter(Cairo::FILTER_BILINEAR);
  up->set_extend(Cairo::EXTEND_PAD);
  cr->set_source(up);
  cr->paint();
  cr->restore();
}

void setColor(const Cairo::RefPtr<Cairo::Context>& cr, theme::Argb color) {
  cr->set_source_rgba(color.r(), color.g(), color.b(), color.a());
}

}  // namespace

GlassPaint glassPaintOf(const GlassStyle& style, const theme::AppColors& colors,
                        theme::Brightness brightness) {
  GlassPaint paint;
  paint.radii = style.borderRadius.value_or(CornerRadii::all(style.radius));
  paint.border = colors.divider;
  if (style.blur) {
    const theme::Argb base = style.tint ? style.tint->resolve(colors, brightness) : colors.surface;
    paint.fill = base.withOpacity(glass::kFrostedFillOpacity);
    paint.blurSigma = glass::kBlurSigma;
  } else if (style.tint) {
    paint.fill = style.tint->resolve(colors, brightness).withOpacity(glass::kPlainTintOpacity);
  } else {
    paint.fill = colors.surface.withOpacity(1);
  }
  return paint;
}

bool prefersHighContrast(const Gtk::Widget& widget) {
  Glib::RefPtr<Gtk::Settings> settings = const_cast<Gtk::Widget&>(widget).get_settings();
  if (!settings) return false;
  const Glib::ustring name = settings->property_gtk_theme_name().get_value();
  return name.find("HighContrast") != Glib::ustring::npos;
}

void appendRoundedRect(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double width,
                       double height, CornerRadii radii) {
  const double limit = std::max(0.0, std::min(width, height) / 2);
  auto clampRadius = [limit](double r) { return std::clamp(std::isfinite(r) ? r : 0.0, 0.0, limit); };
  const double tl = clampRadius(radii.topLeft);
  const double tr = clampRadius(radii.topRight);
  const double br = clampRadius(radii.bottomRight);
  const double bl = clampRadius(radii.bottomLeft);
  constexpr double kQuarter = std::numbers::pi / 2;
  cr->begin_new_sub_path();
  cr->arc(x + width - tr, y + tr, tr, -kQuarter, 0);
  cr->arc(x + width - br, y + height - br, br, 0, kQuarter);
  cr->arc(x + bl, y + height - bl, bl, kQuarter, 2 * kQuarter);
  cr->arc(x + tl, y + tl, tl, 2 * kQuarter, 3 * kQuarter);
  cr->close_path();
}

AppGlassContainer::AppGlassContainer(GlassStyle style) : style_(std::move(style)) {
  set_has_window(false);
  set_redraw_on_allocate(true);
}

void AppGlassContainer::setStyle(GlassStyle style) {
  style_ = std::move(style);
  queue_resize();
  queue_draw();
}

void AppGlassContainer::setBorderRadius(std::optional<CornerRadii> radii) {
  if (style_.borderRadius == radii) return;
  style_.borderRadius = radii;
  queue_draw();
}

void AppGlassContainer::setBlur(bool blur) {
  if (style_.blur == blur) return;
  style_.blur = blur;
  queue_draw();
}

GlassPaint AppGlassContainer::paint() const {
  return glassPaintOf(style_, theme::AppTheme::colorsOf(*this), theme::AppTheme::brightnessOf(*this));
}

Gtk::SizeRequestMode AppGlassContainer::get_request_mode_vfunc() const {
  const Gtk::Widget* child = get_child();
  return child ? child->get_request_mode() : Gtk::SIZE_REQUEST_CONSTANT_SIZE;
}

void AppGlassContainer::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  const Gtk::Widget* child = get_child();
  if (child && child->get_visible()) child->get_preferred_width(minimum, natural);
  minimum += horizontalPadding(style_.padding);
  natural += horizontalPadding(style_.padding);
  if (style_.width) minimum = natural = std::max(*style_.width, 0);
}

void AppGlassContainer::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  const Gtk::Widget* child = get_child();
  if (child && child->get_visible()) child->get_preferred_height(minimum, natural);
  minimum += verticalPadding(style_.padding);
  natural += verticalPadding(style_.padding);
  if (style_.height) minimum = natural = std::max(*style_.height, 0);
}

void AppGlassContainer::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = 0;
  const Gtk::Widget* child = get_child();
  if (child && child->get_visible()) {
    child->get_preferred_height_for_width(std::max(0, width - horizontalPadding(style_.padding)), minimum,
                                          natural);
  }
  minimum += verticalPadding(style_.padding);
  natural += verticalPadding(style_.padding);
  if (style_.height) minimum = natural = std::max(*style_.height, 0);
}

void AppGlassContainer::get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const {
  minimum = natural = 0;
  const Gtk::Widget* child = get_child();
  if (child && child->get_visible()) {
    child->get_preferred_width_for_height(std::max(0, height - verticalPadding(style_.padding)), minimum,
                                          natural);
  }
  minimum += horizontalPadding(style_.padding);
  natural += horizontalPadding(style_.padding);
  if (style_.width) minimum = natural = std::max(*style_.width, 0);
}

void AppGlassContainer::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  Gtk::Widget* child = get_child();
  if (!child || !child->get_visible()) return;
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  const Insets& p = style_.padding;
  Gtk::Allocation inner;
  inner.set_x(allocation.get_x() + (rtl ? p.end : p.start));
  inner.set_y(allocation.get_y() + p.top);
  inner.set_width(std::max(1, allocation.get_width() - horizontalPadding(p)));
  inner.set_height(std::max(1, allocation.get_height() - verticalPadding(p)));
  child->size_allocate(inner);
}

bool AppGlassContainer::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int width = get_allocated_width();
  const int height = get_allocated_height();
  const GlassPaint look = paint();
  if (width > 0 && height > 0) {
    if (look.blurSigma > 0) {
      cr->save();
      appendRoundedRect(cr, 0, 0, width, height, look.radii);
      cr->clip();
      paintBlurredBackdrop(cr, width, height, look.blurSigma);
      cr->restore();
    }
    cr->save();
    cr->set_antialias(Cairo::ANTIALIAS_DEFAULT);
    appendRoundedRect(cr, 0, 0, width, height, look.radii);
    setColor(cr, look.fill);
    cr->fill();
    const double half = look.borderWidth / 2;
    appendRoundedRect(
        cr, half, half, width - look.borderWidth, height - look.borderWidth,
        CornerRadii{std::max(0.0, look.radii.topLeft - half), std::max(0.0, look.radii.topRight - half),
                    std::max(0.0, look.radii.bottomRight - half),
                    std::max(0.0, look.radii.bottomLeft - half)});
    cr->set_line_width(look.borderWidth);
    setColor(cr, look.border);
    cr->stroke();
    cr->restore();
  }
  return Gtk::Bin::on_draw(cr);
}

GlassPanel::GlassPanel(double topRadius, double bottomRadius) : top_(topRadius), bottom_(bottomRadius) {
  set_hexpand(true);
  set_vexpand(true);
  set_can_focus(false);
  // Decoration: pointer input passes to what lies below.
  set_events(Gdk::EventMask(0));
  refresh();
}

void GlassPanel::setRadii(double topRadius, double bottomRadius) {
  if (top_ == topRadius && bottom_ == bottomRadius) return;
  top_ = topRadius;
  bottom_ = bottomRadius;
  refresh();
}

void GlassPanel::on_style_updated() {
  AppGlassContainer::on_style_updated();
  refresh();
}

void GlassPanel::refresh() {
  setBorderRadius(CornerRadii::vertical(top_, bottom_));
  setBlur(!prefersHighContrast(*this));
}

GlassCapsule::GlassCapsule(Gtk::Widget& child) : GlassPanel(0, 0) {
  add(child);
  child.show();
}

void GlassCapsule::on_size_allocate(Gtk::Allocation& allocation) {
  const double half = allocation.get_height() / 2.0;
  setRadii(half, half);
  GlassPanel::on_size_allocate(allocation);
}

}  // namespace velmora::widgets
