#pragma once

// What holds a window wide: GTK's own measurement (get_preferred_width) of every visible widget of a tree,
// and the widgets whose minimum width passes a limit while none of their children does, the ones that hold
// the width themselves (a label that neither wraps nor ellipsises, a row of parts that add up, a size
// request). A test prints them when a window cannot shrink; a person runs holdersOfWidth by hand to see
// where a screen is too wide.
//
//   EXPECT_LE(minimumWidth(window), 360) << describeHolders(holdersOfWidth(window, 360));

#include <gtkmm/widget.h>

#include <string>
#include <vector>

namespace velmora::testing {

struct WidthHolder {
  Gtk::Widget* widget = nullptr;
  int minimum = 0;
  int natural = 0;
  // From the root down: the type, widget name and minimum width of each ancestor and of the widget, then
  // the widget's text, if any.
  std::string path;
};

// The minimum width GTK asks for `widget` (a window: of its child and its own frame).
int minimumWidth(Gtk::Widget& widget);

// The visible widgets below `root` (itself included) whose minimum width is above `limit` and whose visible
// children all stay at or below it, widest first.
std::vector<WidthHolder> holdersOfWidth(Gtk::Widget& root, int limit);

// The `count` visible widgets with the largest minimum widths, widest first (the deepest first among equal
// widths), for a look at a whole tree.
std::vector<WidthHolder> widestWidgets(Gtk::Widget& root, std::size_t count);

// One line per holder: minimum, natural and path.
std::string describeHolders(const std::vector<WidthHolder>& holders);

}  // namespace velmora::testing
