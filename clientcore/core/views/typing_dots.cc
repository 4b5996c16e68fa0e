/*
 * Draws three dots whose opacity follows a sine wave. The frame loop stores its phase and queues a
 * redraw, and on_draw() turns that phase into one opacity per dot.
 */
#include "clientcore/core/views/typing_dots.h"

#include <chrono>
#include <cmath>
#include <numbers>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"

namespace velmora::widgets {
namespace {

constexpr int kDot = 8;
constexpr int kGap = 4;

}  // namespace

TypingDots::TypingDots(const std::string& accessibleLabel)
    : loop_(*this, std::chrono::milliseconds(1200), [this](double phase) {
        phase_ = phase;
        queue_draw();
      }) {
  // Three dots and two gaps: 3 * 8 + 2 * 4 = 32 pixels wide, 8 high.
  set_size_request(3 * kDot + 2 * kGap, kDot);
  set_valign(Gtk::ALIGN_CENTER);
  set_halign(Gtk::ALIGN_START);
  get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  setAccessibleName(*this, accessibleLabel);
  markLiveRegion(*this);
  loop_.setWanted(true);
}

double TypingDots::dotOpacity(int index, double t) {
  // Stays within 0.3 and 1.0. Dot 0 peaks at t = 0.25 and dot 1 at 0.40, since each dot trails the
  // one before by 0.15 of a cycle.
  return 0.3 + 0.7 * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * (t - 0.15 * index)));
}

bool TypingDots::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const Gdk::RGBA colour = get_style_context()->get_color(get_state_flags());
  const double top = (get_allocated_height() - kDot) / 2.0;
  const bool still = !loop_.running();
  for (int i = 0; i < 3; ++i) {
    const double opacity = still ? 0.7 : dotOpacity(i, phase_);
    cr->set_source_rgba(colour.get_red(), colour.get_green(), colour.get_blue(),
                        colour.get_alpha() * opacity);
    // The centres lie at x = 4, 16 and 28.
    cr->arc(i * (kDot + kGap) + kDot / 2.0, top + kDot / 2.0, kDot / 2.0, 0, 2 * std::numbers::pi);
    cr->fill();
  }
  return true;
}

}  // namespace velmora::widgets
