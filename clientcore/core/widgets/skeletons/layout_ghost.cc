/*
 * Holds the room of a child widget and paints a skeleton shape, or nothing, where the child would
 * be. The constructor takes focus and accessibility from the child's tree once; after that the
 * child serves for layout, and on_draw paints the result of shapes() from the current allocation.
 */
#include "clientcore/core/widgets/skeletons/layout_ghost.h"

#include <algorithm>

#include "clientcore/core/widgets/accessibility.h"

namespace velmora::widgets {
namespace {

// Runs at construction, so a widget added below the child later keeps its own settings.
void hideTree(Gtk::Widget& widget) {
  hideFromAssistiveTechnology(widget);
  widget.set_can_focus(false);
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) hideTree(*child);
  }
}

}  // namespace

LayoutGhost::LayoutGhost(Gtk::Widget& child, LayoutGhostOptions options)
    : options_(std::move(options)), link_(*this) {
  // An input window above the child takes every pointer event, and the ghost does nothing with them.
  set_visible_window(false);
  set_above_child(true);
  hideTree(child);
  add(child);
  child.show();
  hideFromAssistiveTechnology(*this);
}

std::vector<SkeletonShape> LayoutGhost::shapes() const {
  if (!options_.draws) return {};
  const Insets& p = options_.padding;
  const double left = get_direction() == Gtk::TEXT_DIR_RTL ? p.end : p.start;
  const double width = std::max(0.0, get_allocated_width() - static_cast<double>(p.start + p.end));
  const double height = std::max(0.0, get_allocated_height() - static_cast<double>(p.top + p.bottom));
  if (!options_.lineHeight) return {{left, static_cast<double>(p.top), width, height, options_.radius}};
  // A height of 40, a line height of 20 and a text scale of 1.5 give a bar 30 high, 5 below the
  // top padding. The min keeps it inside a lower area.
  const double barHeight = std::min(height, *options_.lineHeight * textScaleOf(*this));
  const double barWidth = width * std::clamp(options_.widthFactor, 0.0, 1.0);
  const double x = get_direction() == Gtk::TEXT_DIR_RTL ? left + width - barWidth : left;
  return {{x, p.top + (height - barHeight) / 2, barWidth, barHeight, options_.radius}};
}

bool LayoutGhost::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The child only holds the room: it is never drawn.
  link_.relink();
  paintSkeletonShapes(cr, *this, shapes(), link_.sweepPhase());
  return true;
}

bool LayoutGhost::on_focus(Gtk::DirectionType) { return false; }

}  // namespace velmora::widgets
