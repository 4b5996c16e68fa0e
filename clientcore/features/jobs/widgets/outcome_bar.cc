/*
 * Draws a row of proportional segments inside a pill with Cairo. on_draw asks spans for the start
 * and end of each segment across the allocated width, clips to the pill and paints the segments in
 * order. A palette change only queues another draw, since the colours are looked up anew on each
 * one.
 */
#include "clientcore/features/jobs/widgets/outcome_bar.h"

#include <cmath>
#include <utility>

#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/widget_css.h"

namespace velmora::jobs {
namespace {

constexpr int kHeight = 8;

void fill(const Cairo::RefPtr<Cairo::Context>& cr, theme::Argb color) {
  cr->set_source_rgba(color.r(), color.g(), color.b(), color.a());
  cr->fill();
}

}  // namespace

OutcomeBar::OutcomeBar(std::vector<Segment> segments) : segments_(std::move(segments)) {
  set_size_request(-1, kHeight);
  set_hexpand(true);
  widgets::hideFromAssistiveTechnology(*this);
  palette_ =
      widgets::followPalette(*this, [this](const theme::AppColors&, theme::Brightness) { queue_draw(); });
}

// Negative counts weigh nothing, and a total of 0 gives empty spans instead of a division by zero.
// Counts 3, 0 and 1 over a width of 200 give (0, 150), (150, 150) and (150, 200). The empty span
// stays in the list, so that indexes match segments_.
std::vector<std::pair<double, double>> OutcomeBar::spans(double width) const {
  std::int64_t total = 0;
  for (const Segment& segment : segments_) total += std::max<std::int64_t>(segment.count, 0);
  std::vector<std::pair<double, double>> out;
  double at = 0;
  for (const Segment& segment : segments_) {
    const double share =
        total > 0 ? static_cast<double>(std::max<std::int64_t>(segment.count, 0)) / static_cast<double>(total)
                  : 0;
    out.emplace_back(at, at + share * width);
    at += share * width;
  }
  return out;
}

bool OutcomeBar::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const theme::AppColors& colors = theme::AppTheme::colorsOf(*this);
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  const double r = h / 2;
  // The pill: the segments are clipped to it, so the first and the last take its round ends.
  cr->begin_new_path();
  cr->arc(r, r, r, M_PI / 2, 3 * M_PI / 2);
  cr->arc(w - r, r, r, -M_PI / 2, M_PI / 2);
  cr->close_path();
  // Keeping the path lets the next fill paint the whole pill.
  cr->clip_preserve();
  fill(cr, colors.surfaceSunken);
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  const std::vector<std::pair<double, double>> across = spans(w);
  for (std::size_t i = 0; i < across.size(); ++i) {
    const auto [start, end] = across[i];
    if (end <= start) continue;
    // Right to left mirrors the span: (0, 150) of 200 starts at 50.
    cr->rectangle(rtl ? w - end : start, 0, end - start, h);
    fill(cr, segments_[i].success ? colors.success : colors.textTertiary.withOpacity(0.5));
  }
  return true;
}

}  // namespace velmora::jobs
