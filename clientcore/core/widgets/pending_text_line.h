#pragma once

// PendingTextLine: one line of text that is still on its way ("Checking setup…"). It reserves the room the
// finished line will take (the text itself, laid out in its style on one line but never drawn, in a box at
// least the minimum width wide, both growing with the desktop's text scaling) and draws over it, at the
// start and centred vertically, a skeleton bar as wide as that minimum and 0.75 of the font size high, under
// a shimmer of its own. Assistive technology meets one node that reads the text.

#include <gtkmm/label.h>

#include <string>

#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/skeletons/shimmer_loading.h"

namespace velmora::widgets {

class PendingTextLine : public ShimmerLoading {
 public:
  // 64 in list rows, 160 in a few headings.
  static constexpr double kRowMinimumWidth = 64;
  static constexpr double kHeadingMinimumWidth = 160;

  PendingTextLine(const std::string& text, theme::TextRole role, double minimumWidth = kRowMinimumWidth);

  // The line that reserves the room (and draws the bar).
  Gtk::Label& line();
  // The bar as it is drawn now, in the line's coordinates.
  SkeletonShape bar() const;
  std::string text() const;

 private:
  class Line;
  Line* line_;
};

}  // namespace velmora::widgets
