#pragma once

// FrameClockScheduler: the frame scheduler of post-frame callbacks once an engine view runs the application.
// It waits for "after-paint" of the frame clock of the view's window, so that the callbacks see the widgets
// as they were drawn. Where no frame will come (the view is not mapped, is unmapped while callbacks wait, or
// is gone) it falls back to an idle callback of low priority, as the default scheduler does, so that no
// callback waits for ever. The scheduler holds the widget weakly; the view owns it and post-frame callbacks
// share it.

#include <gtk/gtk.h>

#include <functional>
#include <vector>

#include "engine/async/frame_scheduler.h"

namespace velmora::engine {

class FrameClockScheduler final : public FrameScheduler {
 public:
  explicit FrameClockScheduler(GtkWidget* widget);
  ~FrameClockScheduler() override;
  FrameClockScheduler(const FrameClockScheduler&) = delete;
  FrameClockScheduler& operator=(const FrameClockScheduler&) = delete;

  void afterNextFrame(std::function<void()> callback) override;

 private:
  static void onAfterPaint(GdkFrameClock* clock, gpointer self);
  static void onUnmap(GtkWidget* widget, gpointer self);
  static void onWidgetGone(gpointer self, GObject* widget);
  void watchClock(GdkFrameClock* clock);
  void forgetClock();
  // Hands every waiting callback to an idle callback.
  void flushLater();
  void runWaiting();

  GtkWidget* widget_;  // weak
  gulong unmapHandler_ = 0;
  GdkFrameClock* clock_ = nullptr;  // weak: the clock of the widget's window while callbacks wait on it
  gulong afterPaintHandler_ = 0;
  std::vector<std::function<void()>> waiting_;
};

}  // namespace velmora::engine
