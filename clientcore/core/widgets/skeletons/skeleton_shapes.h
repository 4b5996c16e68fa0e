#pragma once

// The basic shapes of loading placeholders: SkeletonLine (a rounded bar) and SkeletonCircle take part in the
// shimmer above them (the skeleton ink at 18 %, see shimmer_loading.h); SkeletonContainer is the faint card
// that holds skeleton rows (the ink at 5 % with a 1-px hairline border) and does not shimmer itself.
// SkeletonTextLine stands in for one line of text of a text role: it reserves exactly the height such a line
// takes, across the full width, and draws a bar over it at the start, 0.75 of the font size high (or a given
// height) and a fraction of the width (or a fixed width), both growing with the desktop's text scaling.
//
// Every shape is hidden from assistive technology; a composite skeleton is presented as one container.

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <optional>

#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/insets.h"
#include "clientcore/core/widgets/skeletons/shimmer_loading.h"

namespace velmora::widgets {

// The font size of the widget's style in pixels as it is drawn; `fallback` when the style gives none.
double scaledFontSizeOf(const Gtk::Widget& widget, double fallback = 14);
// How much larger than designed the widget's text is drawn: its font size over `designSize` (the size of its
// text role; 14, the body size, for a widget without one). The desktop's text scaling and any stylesheet
// that enlarges text show here, and skeletons grow with it.
double textScaleOf(const Gtk::Widget& widget, double designSize = 14);

class SkeletonLine : public ShimmerBlock {
 public:
  // Without a width the line takes the width its parent gives it.
  SkeletonLine(std::optional<double> width, double height, double radius = 4);

 protected:
  std::vector<SkeletonShape> shapes() const override;

 private:
  double radius_;
};

class SkeletonCircle : public ShimmerBlock {
 public:
  explicit SkeletonCircle(double diameter);

 protected:
  std::vector<SkeletonShape> shapes() const override;
};

class SkeletonContainer : public Gtk::Box {
 public:
  struct Options {
    int padding = 0;
    int margin = 0;
    double radius = 16;
    std::optional<int> height;
  };
  // `child` may be null: rows are packed into the container afterwards.
  SkeletonContainer(Gtk::Widget* child, Options options);
  explicit SkeletonContainer(Gtk::Widget* child) : SkeletonContainer(child, Options{}) {}

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double radius_;
};

// Paints the look of a SkeletonContainer (fill and hairline border) over `widget`'s whole allocation.
void paintSkeletonCard(const Cairo::RefPtr<Cairo::Context>& cr, const Gtk::Widget& widget, double radius);

// The width of a skeleton bar: a fraction of the width available, or a fixed width that grows with the text.
struct BarWidth {
  double fraction = 1;
  std::optional<double> fixed;
  static BarWidth of(double fraction) { return {fraction, std::nullopt}; }
  static BarWidth scaled(double width) { return {1, width}; }
};

class SkeletonTextLine : public Gtk::Label {
 public:
  // `barHeight` is the bar's height before text scaling; without one it is 0.75 of the scaled font size.
  // Without a role the line takes the text style around it.
  SkeletonTextLine(std::optional<theme::TextRole> role, BarWidth width,
                   std::optional<double> barHeight = std::nullopt);

  // The bar as it is drawn now, in the line's coordinates.
  SkeletonShape bar() const;
  const ShimmerLink& link() const { return link_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  std::optional<theme::TextRole> role_;
  BarWidth width_;
  std::optional<double> barHeight_;
  ShimmerLink link_;
};

// A 1-px divider line between skeleton rows, indented at the start.
Gtk::Separator* skeletonDivider(int indent, bool hairline = false);

}  // namespace velmora::widgets
