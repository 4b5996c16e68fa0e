/*
 * Checks when FrameClockScheduler runs a callback passed to afterNextFrame: after a later frame of
 * a mapped window, and from the main loop where no such frame can come. Each check makes its own
 * toplevel window, asks for one callback and turns the main loop until a captured local changes.
 * The callbacks capture these locals by reference, so the wait has to end before the locals go out
 * of scope.
 */
#include "engine/host/frame_clock_scheduler.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>

#include "tests/support/run_until_done.h"

namespace {

using velmora::engine::FrameClockScheduler;
using velmora::testing::runMainLoopUntil;

GtkWidget* shownWindow() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 100);
  gtk_widget_show(window);
  // EXPECT and not ASSERT, since a gtest ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(runMainLoopUntil([&] { return gtk_widget_get_mapped(window); }));
  return window;
}

TEST(FrameClockScheduler, RunsTheCallbackAfterTheWindowsNextFrame) {
  GtkWidget* window = shownWindow();
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
  ASSERT_NE(clock, nullptr);
  auto scheduler = std::make_shared<FrameClockScheduler>(window);
  gint64 frameAtRequest = gdk_frame_clock_get_frame_counter(clock);
  gint64 frameAtCallback = -1;
  // The callback reads the counter itself, so frames are compared and not times: asked for at
  // frame 5, it must see 6 or more. The -1 stands for "has not run".
  scheduler->afterNextFrame([&] { frameAtCallback = gdk_frame_clock_get_frame_counter(clock); });
  EXPECT_EQ(frameAtCallback, -1) << "never inside afterNextFrame";
  ASSERT_TRUE(runMainLoopUntil([&] { return frameAtCallback != -1; }));
  EXPECT_GT(frameAtCallback, frameAtRequest);
  gtk_widget_destroy(window);
}

// Where no frame will come the callbacks still run, from the main loop.
TEST(FrameClockScheduler, NeverLeavesACallbackWaitingForAFrameThatWillNotCome) {
  enum class Situation { neverMapped, unmappedWhileWaiting, destroyedWhileWaiting, schedulerDropped };
  for (Situation situation : {Situation::neverMapped, Situation::unmappedWhileWaiting,
                              Situation::destroyedWhileWaiting, Situation::schedulerDropped}) {
    GtkWidget* window = nullptr;
    if (situation == Situation::neverMapped) {
      window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      // Realizing creates the GdkWindow without mapping it, so the window exists but is not on
      // screen.
      gtk_widget_realize(window);
    } else {
      window = shownWindow();
    }
    auto scheduler = std::make_shared<FrameClockScheduler>(window);
    bool ran = false;
    scheduler->afterNextFrame([&] { ran = true; });
    EXPECT_FALSE(ran);
    switch (situation) {
      case Situation::unmappedWhileWaiting:
        gtk_widget_hide(window);
        break;
      case Situation::destroyedWhileWaiting:
        gtk_widget_destroy(window);
        window = nullptr;
        break;
      case Situation::schedulerDropped:
        // Drops the test's only reference while the callback is pending; the callback must run all
        // the same.
        scheduler.reset();
        break;
      case Situation::neverMapped:
        break;
    }
    EXPECT_TRUE(runMainLoopUntil([&] { return ran; })) << static_cast<int>(situation);
    if (window) gtk_widget_destroy(window);
  }
}

}  // namespace
