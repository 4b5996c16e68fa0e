// The frame of a layout shown only from a breakpoint on: it holds no window wide, gives its child at least
// the child's own minimum width (cut at the end edge of the reading direction), and logs a layout that is
// narrower than its content while the window is past the breakpoint.
#include "clientcore/core/adaptive/wide_layout_frame.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include "tests/support/log_capture.h"
#include "tests/support/run_until_done.h"

namespace velmora::adaptive {
namespace {

constexpr const char* kNarrowerThanContent = "A wide layout is narrower than its content";

struct FrameWindow {
  Gtk::Window window;
  Gtk::Box row{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box* content = Gtk::make_managed<Gtk::Box>();
  Gtk::Box* beside = Gtk::make_managed<Gtk::Box>();
  WideLayoutFrame* frame = Gtk::make_managed<WideLayoutFrame>(*content, 600);

  FrameWindow() {
    content->set_size_request(500, 40);
    frame->set_hexpand(true);
    row.pack_start(*frame, Gtk::PACK_EXPAND_WIDGET);
    row.pack_start(*beside, Gtk::PACK_SHRINK);
    window.add(row);
    window.set_default_size(800, 300);
    window.show_all();
    testing::runMainLoopUntil([&] { return window.get_allocated_width() == 800; });
  }

  void resize(int width) {
    window.resize(width, 300);
    testing::runMainLoopUntil([&] { return window.get_allocated_width() == width; });
    testing::drainMainLoop();
    window.check_resize();
    testing::drainMainLoop();
  }

  // Where the content starts in the frame.
  int contentX() { return content->get_allocation().get_x() - frame->get_allocation().get_x(); }
};

TEST(WideLayoutFrame, HoldsNoWindowWideAndGivesItsChildAtLeastItsOwnWidth) {
  testing::LogCapture log;
  FrameWindow w;
  int minimum = 0, natural = 0;
  w.frame->get_preferred_width(minimum, natural);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(natural, 500);
  w.window.get_preferred_width(minimum, natural);
  EXPECT_EQ(minimum, 0) << "the frame's content does not hold the window";

  struct Case {
    int window;
    Gtk::TextDirection direction;
    int contentWidth;
    int contentX;
  };
  for (const Case& c : {Case{800, Gtk::TEXT_DIR_LTR, 800, 0}, Case{300, Gtk::TEXT_DIR_LTR, 500, 0},
                        Case{300, Gtk::TEXT_DIR_RTL, 500, -200}, Case{800, Gtk::TEXT_DIR_RTL, 800, 0}}) {
    SCOPED_TRACE(c.window);
    w.frame->set_direction(c.direction);
    w.resize(c.window);
    EXPECT_EQ(w.frame->get_allocated_width(), c.window);
    EXPECT_EQ(w.content->get_allocated_width(), c.contentWidth);
    EXPECT_EQ(w.contentX(), c.contentX);
  }
  // Below the breakpoint the narrower layout is about to take over: nothing to report.
  EXPECT_EQ(log.count(kNarrowerThanContent), 0);
}

TEST(WideLayoutFrame, ALayoutNarrowerThanItsContentPastTheBreakpointIsLoggedOnce) {
  testing::LogCapture log;
  FrameWindow w;
  // Something beside the frame takes so much that the frame gets 300 px in a 700-px window.
  w.beside->set_size_request(400, 40);
  w.resize(700);
  EXPECT_EQ(w.frame->get_allocated_width(), 300);
  EXPECT_EQ(w.content->get_allocated_width(), 500);
  w.resize(720);
  EXPECT_EQ(log.count(kNarrowerThanContent), 1);
}

}  // namespace
}  // namespace velmora::adaptive
