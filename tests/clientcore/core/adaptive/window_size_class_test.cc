// Window size classes: the breakpoints as a table, and a real window resized across them with a view that
// follows its class.
#include "clientcore/core/adaptive/window_size_class.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <vector>

#include "tests/support/run_until_done.h"

namespace velmora::adaptive {
namespace {

using testing::runMainLoopUntil;

TEST(WindowSizeClass, BoundariesBelongToTheLargerClass) {
  struct Case {
    double width;
    WindowSizeClass expected;
  };
  // Each breakpoint is tested from both sides: 599.9 is still compact and 600 is already medium,
  // and likewise at 840 and 1100. The fractional widths also catch rounding, since 599.9 rounded
  // to 600 would come out as medium.
  for (const Case& c : {Case{0, WindowSizeClass::compact}, Case{599.9, WindowSizeClass::compact},
                        Case{600, WindowSizeClass::medium}, Case{839.9, WindowSizeClass::medium},
                        Case{840, WindowSizeClass::expanded}, Case{1099.9, WindowSizeClass::expanded},
                        Case{1100, WindowSizeClass::wide}, Case{4000, WindowSizeClass::wide}}) {
    EXPECT_EQ(windowSizeClassFor(c.width), c.expected) << c.width;
  }
}

TEST(WindowSizeClass, AViewFollowsItsWindowAcrossTheBreakpoints) {
  Gtk::Window window;
  Gtk::Label label("content");
  window.add(label);
  EXPECT_EQ(windowSizeClass(label), WindowSizeClass::compact);  // not on screen yet
  std::vector<WindowSizeClass> heard;
  // The callback writes to heard by reference, so heard is declared first and outlives the
  // watcher.
  SizeClassWatcher watcher(label, [&](WindowSizeClass c) { heard.push_back(c); });
  window.set_default_size(1280, 720);
  window.show_all();
  // This wait also guards the loop below, where heard.back() on an empty vector would be
  // undefined.
  ASSERT_TRUE(runMainLoopUntil([&] { return !heard.empty(); }));
  EXPECT_TRUE(isWideOrLarger(label));
  struct Step {
    int width;
    WindowSizeClass expected;
  };
  // Neighbouring steps must differ in class: the wait checks only the last class heard, so a
  // repeated class would pass before the resize took effect.
  for (const Step& step : {Step{900, WindowSizeClass::expanded}, Step{700, WindowSizeClass::medium},
                           Step{599, WindowSizeClass::compact}, Step{600, WindowSizeClass::medium}}) {
    window.resize(step.width, 600);
    ASSERT_TRUE(runMainLoopUntil([&] { return heard.back() == step.expected; })) << step.width;
    EXPECT_EQ(windowSizeClass(label), step.expected);
    EXPECT_EQ(isCompact(label), step.expected == WindowSizeClass::compact);
    // The comparison relies on the enumerators ascending with width.
    EXPECT_EQ(isExpandedOrLarger(label), step.expected >= WindowSizeClass::expanded);
  }
  // One entry for the first showing and one per step, so a repeated report or an initial compact
  // fails here.
  EXPECT_EQ(heard, (std::vector<WindowSizeClass>{WindowSizeClass::wide, WindowSizeClass::expanded,
                                                 WindowSizeClass::medium, WindowSizeClass::compact,
                                                 WindowSizeClass::medium}));
}

}  // namespace
}  // namespace velmora::adaptive
