/*
 * Holds a text line's place by letting an inner label measure the text while its drawing is
 * replaced by a skeleton bar, with the outer widget carrying the accessible name.
 */
#include "clientcore/core/widgets/pending_text_line.h"

#include <algorithm>
#include <cmath>

#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/skeletons/skeleton_shapes.h"

namespace velmora::widgets {

// The text laid out but not drawn, at least the scaled minimum wide; it paints the bar instead.
class PendingTextLine::Line : public Gtk::Label {
 public:
  Line(const std::string& text, theme::TextRole role, double minimumWidth)
      : Gtk::Label(text),
        designSize_(theme::textStyle(role).size),
        minimumWidth_(minimumWidth),
        link_(*this) {
    theme::applyTextRole(*this, role);
    set_single_line_mode(true);
    set_line_wrap(false);
    set_xalign(0);
    set_halign(Gtk::ALIGN_START);
    // Otherwise the text would be met twice, here and as the outer widget's name.
    hideFromAssistiveTechnology(*this);
  }

  SkeletonShape bar() const {
    const double width = minimumWidth_ * textScaleOf(*this, designSize_);
    const double height = 0.75 * scaledFontSizeOf(*this, 12);
    const double x = get_direction() == Gtk::TEXT_DIR_RTL ? get_allocated_width() - width : 0;
    return {x, (get_allocated_height() - height) / 2, width, height, 4};
  }

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    Gtk::Label::get_preferred_width_vfunc(minimum, natural);
    // Rounded up so that the unrounded bar fits: 64 at a scale of 1.1 is 70.4, which reserves 71.
    const int floor = static_cast<int>(std::ceil(minimumWidth_ * textScaleOf(*this, designSize_)));
    minimum = std::max(minimum, floor);
    natural = std::max(natural, floor);
  }
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    link_.relink();
    // The label's own on_draw is not called, which is what keeps the text unpainted.
    paintSkeletonShapes(cr, *this, {bar()}, link_.sweepPhase());
    return true;
  }

 private:
  double designSize_;
  double minimumWidth_;
  ShimmerLink link_;
};

PendingTextLine::PendingTextLine(const std::string& text, theme::TextRole role, double minimumWidth)
    : line_(Gtk::make_managed<Line>(text, role, minimumWidth)) {
  set_halign(Gtk::ALIGN_START);
  add(*line_);
  line_->show();
  setAccessibleName(*this, text);
}

Gtk::Label& PendingTextLine::line() { return *line_; }

SkeletonShape PendingTextLine::bar() const { return line_->bar(); }

std::string PendingTextLine::text() const { return line_->get_text(); }

}  // namespace velmora::widgets
