/*
 * Draws an animated orb of three wavy rings whose colours sweep around the centre. loop_ calls
 * onFrame, which measures the time since the last frame, advances motion_ with the current level
 * and queues a redraw; on_draw then takes phase and amplitude from motion_ and strokes the rings.
 * With reduced motion, setState and followSettings snap motion_ to its end and on_draw uses the
 * fixed energy of the state. lastFrame_ at 0 means that there is no earlier frame to measure from.
 */
#include "clientcore/features/phone/in_call/widgets/voice_orb.h"

#include <gtk/gtk.h>
#include <gtkmm/settings.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "clientcore/core/theme/app_icon_tone.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/theme/design_tokens.h"
#include "clientcore/core/widgets/accessibility.h"

namespace velmora::phone::calls {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// 180 points put one every 2 degrees, and 48 sectors cover 7.5 degrees each.
constexpr int kPoints = 180;
constexpr int kSweepSectors = 48;

struct Rgb {
  double r = 0, g = 0, b = 0;
};

// The colour with its HSL lightness moved by `delta`, clamped to 0..1.
Rgb withLightness(Rgb c, double delta) {
  const double hi = std::max({c.r, c.g, c.b});
  const double lo = std::min({c.r, c.g, c.b});
  double h = 0;
  double s = 0;
  const double l0 = (hi + lo) / 2;
  const double d = hi - lo;
  // A grey has no spread between its channels; hue and saturation stay 0 and the divisions by d
  // are skipped.
  if (d > 0) {
    s = l0 > 0.5 ? d / (2 - hi - lo) : d / (hi + lo);
    if (hi == c.r) {
      // Adds 6 when green is below blue, which keeps the hue in 0 to 6 before it is scaled to 0 to
      // 1.
      h = (c.g - c.b) / d + (c.g < c.b ? 6 : 0);
    } else if (hi == c.g) {
      h = (c.b - c.r) / d + 2;
    } else {
      h = (c.r - c.g) / d + 4;
    }
    h /= 6;
  }
  // For (0.2, 0.4, 0.8) and a delta of 0.14, l0 is 0.5, s 0.6 and h 0.611. That gives l 0.64, q
  // 0.856 and p 0.424, and the result is about (0.424, 0.568, 0.856): same hue, lighter.
  const double l = std::clamp(l0 + delta, 0.0, 1.0);
  if (s == 0) return {l, l, l};
  const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const double p = 2 * l - q;
  const auto channel = [p, q](double t) {
    // The hue is shifted by a third at most, so one step of 1 in either direction brings it back
    // into range.
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  return {channel(h + 1.0 / 3), channel(h), channel(h - 1.0 / 3)};
}

// The ramp [base, lighter, darker, lighter, base] at 0, 0.3, 0.55, 0.8 and 1.
struct Ramp {
  // The first and last colours are equal, so the sweep closes without a visible seam.
  std::array<Rgb, 5> colors;
  static constexpr std::array<double, 5> stops = {0.0, 0.3, 0.55, 0.8, 1.0};

  explicit Ramp(Rgb base) {
    const Rgb lighter = withLightness(base, 0.14);
    const Rgb darker = withLightness(base, -0.12);
    colors = {base, lighter, darker, lighter, base};
  }
  Rgb at(double t) const {
    // Keeps only the fraction, so t = 1 reads as 0, which has the same colour. At 0.15 the first
    // segment matches with f = 0.5, halfway from base to lighter.
    t -= std::floor(t);
    for (std::size_t i = 1; i < stops.size(); ++i) {
      if (t <= stops[i]) {
        const double f = (t - stops[i - 1]) / (stops[i] - stops[i - 1]);
        const Rgb& a = colors[i - 1];
        const Rgb& b = colors[i];
        return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
      }
    }
    return colors.back();
  }
};

// A sweep around `centre` out to `reach`, turned by `rotation`, as a mesh of thin sectors.
Cairo::RefPtr<Cairo::Pattern> sweepPattern(const Ramp& ramp, double cx, double cy, double reach,
                                           double rotation, double opacity) {
  // Cairo has linear and radial gradients but none that runs around a point, so a mesh of
  // triangles stands in for it.
  cairo_pattern_t* mesh = cairo_pattern_create_mesh();
  for (int i = 0; i < kSweepSectors; ++i) {
    const double t0 = static_cast<double>(i) / kSweepSectors;
    const double t1 = static_cast<double>(i + 1) / kSweepSectors;
    const double a0 = t0 * kTwoPi + rotation;
    const double a1 = t1 * kTwoPi + rotation;
    const Rgb c0 = ramp.at(t0);
    const Rgb c1 = ramp.at(t1);
    cairo_mesh_pattern_begin_patch(mesh);
    cairo_mesh_pattern_move_to(mesh, cx, cy);
    cairo_mesh_pattern_line_to(mesh, cx + reach * std::cos(a0), cy + reach * std::sin(a0));
    cairo_mesh_pattern_line_to(mesh, cx + reach * std::cos(a1), cy + reach * std::sin(a1));
    // Returning to the centre makes it both corner 0 and corner 3. Corners 0 and 1 take the colour
    // of the first edge and 2 and 3 that of the second, so the colour changes with the angle and
    // not with the distance.
    cairo_mesh_pattern_line_to(mesh, cx, cy);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 0, c0.r, c0.g, c0.b, opacity);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 1, c0.r, c0.g, c0.b, opacity);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 2, c1.r, c1.g, c1.b, opacity);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 3, c1.r, c1.g, c1.b, opacity);
    cairo_mesh_pattern_end_patch(mesh);
  }
  // The true tells the wrapper to take over the reference from the create call; adding another
  // would leak the mesh.
  return Cairo::RefPtr<Cairo::Pattern>(new Cairo::Pattern(mesh, true));
}

}  // namespace

VoiceOrb::VoiceOrb(AppIconTone tone)
    : tone_(tone), loop_(*this, std::chrono::seconds(1), [this](double) { onFrame(); }) {
  widgets::hideFromAssistiveTechnology(*this);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  setSize(160);
  // Time spent hidden must not count as one long step when the orb comes back.
  signal_unmap().connect([this] { lastFrame_ = 0; });
  signal_map().connect([this] {
    // The orb can be mapped many times; dropping the old connection first keeps a single handler.
    animations_.disconnect();
    if (const Glib::RefPtr<Gtk::Settings> settings = get_settings())
      animations_ =
          settings->property_gtk_enable_animations().signal_changed().connect([this] { followSettings(); });
    followSettings();
  });
  loop_.setWanted(true);
}

// The settings object outlives the orb, and the handler holds a plain this.
VoiceOrb::~VoiceOrb() { animations_.disconnect(); }

void VoiceOrb::setSize(int side) {
  int w = 0;
  int h = 0;
  get_size_request(w, h);
  if (w != side || h != side) set_size_request(side, side);
}

bool VoiceOrb::reduced() const { return theme::reducedMotion(*this); }

void VoiceOrb::followSettings() {
  // The setting is read at each change of state too; here the still look is taken at once when it is on.
  if (reduced()) {
    motion_.snap();
    queue_draw();
  }
  lastFrame_ = 0;
}

void VoiceOrb::setState(VoiceOrbState state) {
  if (state == state_) return;
  state_ = state;
  motion_.setState(state);
  if (reduced()) {
    motion_.snap();
    queue_draw();
  }
}

// Asks for no redraw; the next onFrame passes the level on.
void VoiceOrb::setLevel(double level) { level_ = level; }

void VoiceOrb::setTone(AppIconTone tone) {
  if (tone == tone_) return;
  tone_ = tone;
  queue_draw();
}

void VoiceOrb::onFrame() {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(gobj()));
  if (!clock) return;
  const std::int64_t now = gdk_frame_clock_get_frame_time(clock);
  // Frame times are in microseconds, so a difference of 16667 becomes about 0.0167 seconds. The
  // first frame has nothing to compare with and uses 0.016.
  const double dt = lastFrame_ == 0 ? 0.016 : static_cast<double>(now - lastFrame_) / 1e6;
  lastFrame_ = now;
  motion_.step(dt, level_);
  queue_draw();
}

bool VoiceOrb::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  const double side = std::min(w, h);
  if (side <= 0) return true;
  const double cx = w / 2;
  const double cy = h / 2;
  const double radius = 0.31 * side;
  const theme::Argb argb = theme::iconToneColor(tone_, theme::AppTheme::brightnessOf(*this));
  const Ramp ramp(Rgb{argb.r(), argb.g(), argb.b()});
  const bool still = reduced();
  const double phase = motion_.phase();
  const double amplitude = still ? orbPropsOf(state_).energy : motion_.amplitude();
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  cr->set_line_join(Cairo::LINE_JOIN_ROUND);
  for (int ring = 0; ring < 3; ++ring) {
    cr->begin_new_path();
    // Runs to kPoints inclusive, so the last point meets the first at a full turn before the path
    // is closed.
    for (int i = 0; i <= kPoints; ++i) {
      const double theta = static_cast<double>(i) / kPoints * kTwoPi;
      const double r = orbRingRadius(ring, theta, radius, phase, amplitude);
      const double x = cx + r * std::cos(theta);
      const double y = cy + r * std::sin(theta);
      if (i == 0) {
        cr->move_to(x, y);
      } else {
        cr->line_to(x, y);
      }
    }
    cr->close_path();
    cr->set_line_width(0.38 * orbRingStrokeFactor(ring) * side);
    // The reach is 2.08 times the radius. For a side of 160 the radius is 49.6 and the mesh goes
    // out to about 103, past the edge at 80; a stroke beyond the mesh would get no colour.
    cr->set_source(
        sweepPattern(ramp, cx, cy, 1.3 * radius * 1.6, orbRingRotation(ring, phase), orbRingOpacity(ring)));
    cr->stroke();
  }
  return true;
}

}  // namespace velmora::phone::calls
