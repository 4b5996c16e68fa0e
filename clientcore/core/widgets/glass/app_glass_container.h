#pragma once

// The glass surfaces the navigation chrome and several screens are drawn with.
//
// AppGlassContainer: a rounded surface holding one child, with a 1-px divider-coloured border. Frosted
// (`blur`): the content behind it is blurred (sigma 18) inside the corner shape and covered with the tint, or
// the palette's surface colour, at 74 % opacity. Plain: filled with the tint at 8 % opacity, or with the
// opaque surface colour. Per-corner radii, when given, replace `radius`.
//
// The blur reads only the container's own area, downscaled and drawn back smoothed, and only when GTK draws
// the container (never on a frame timer), so it costs a small fraction of a full-window blur.
//
// GlassPanel: decoration behind other content: a container without padding that fills its space, with its
// own top and bottom radii, frosted unless the desktop asks for high contrast; it takes no pointer input.
// GlassCapsule: a panel rounded to half its height with the child above it.

#include <gtkmm/bin.h>

#include <optional>

#include "clientcore/core/theme/app_colors.h"
#include "clientcore/core/widgets/insets.h"
#include "clientcore/core/widgets/theme_color.h"

namespace velmora::widgets {

struct CornerRadii {
  double topLeft = 0;
  double topRight = 0;
  double bottomRight = 0;
  double bottomLeft = 0;
  static CornerRadii all(double radius) { return {radius, radius, radius, radius}; }
  static CornerRadii vertical(double top, double bottom) { return {top, top, bottom, bottom}; }
  friend bool operator==(const CornerRadii&, const CornerRadii&) = default;
};

namespace glass {
inline constexpr double kBlurSigma = 18;
inline constexpr double kPlainTintOpacity = 0.08;
inline constexpr double kFrostedFillOpacity = 0.74;
inline constexpr double kBorderWidth = 1;
}  // namespace glass

struct GlassStyle {
  std::optional<int> width;
  std::optional<int> height;
  Insets padding;
  double radius = 0;
  std::optional<CornerRadii> borderRadius;
  std::optional<ThemeColor> tint;
  bool blur = false;
};

// How a container of `style` is painted under `colors`.
struct GlassPaint {
  CornerRadii radii;
  theme::Argb fill;
  theme::Argb border;
  double borderWidth = glass::kBorderWidth;
  double blurSigma = 0;  // 0: nothing behind is blurred
  friend bool operator==(const GlassPaint&, const GlassPaint&) = default;
};
GlassPaint glassPaintOf(const GlassStyle& style, const theme::AppColors& colors,
                        theme::Brightness brightness);

// Whether the desktop asks for high contrast (a high-contrast GTK theme).
bool prefersHighContrast(const Gtk::Widget& widget);

class AppGlassContainer : public Gtk::Bin {
 public:
  explicit AppGlassContainer(GlassStyle style = {});

  const GlassStyle& style() const { return style_; }
  void setStyle(GlassStyle style);
  void setBorderRadius(std::optional<CornerRadii> radii);
  void setBlur(bool blur);
  // The paint in force for the widget's current palette.
  GlassPaint paint() const;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  GlassStyle style_;
};

class GlassPanel : public AppGlassContainer {
 public:
  GlassPanel(double topRadius, double bottomRadius);

  void setRadii(double topRadius, double bottomRadius);
  double topRadius() const { return top_; }
  double bottomRadius() const { return bottom_; }

 protected:
  void on_style_updated() override;

 private:
  void refresh();
  double top_;
  double bottom_;
};

// The panel lies under the child, which takes its own input as usual.
class GlassCapsule : public GlassPanel {
 public:
  explicit GlassCapsule(Gtk::Widget& child);

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
};

// The rounded rectangle of `radii` on (x, y, width, height) as the current path; radii larger than half a
// side are reduced so that the corners never overlap.
void appendRoundedRect(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double width,
                       double height, CornerRadii radii);

}  // namespace velmora::widgets
