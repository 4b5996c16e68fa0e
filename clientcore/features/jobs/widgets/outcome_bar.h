#pragma once

// OutcomeBar: the stacked bar of the outcome breakdown, 8 px high and pill-shaped on the sunken surface, with
// one segment per outcome in the breakdown's order, each as wide as its share of all counts and in the green
// of success or the faint tertiary ink. It only illustrates the rows below it, which say the same in words,
// so assistive technology does not see it.

#include <gtkmm/drawingarea.h>

#include <cstdint>
#include <vector>

#include "engine/async/subscription.h"

namespace velmora::jobs {

class OutcomeBar : public Gtk::DrawingArea {
 public:
  struct Segment {
    std::int64_t count = 0;
    bool success = false;
  };
  explicit OutcomeBar(std::vector<Segment> segments);

  const std::vector<Segment>& segments() const { return segments_; }
  // Where each segment starts and ends across `width` (from the leading edge): counts of 0 take no width.
  std::vector<std::pair<double, double>> spans(double width) const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  std::vector<Segment> segments_;
  engine::Subscription palette_;
};

}  // namespace velmora::jobs
