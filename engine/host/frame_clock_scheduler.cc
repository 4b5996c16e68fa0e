/*
 * Collects callbacks in one list and empties it either straight from after-paint (runWaiting) or
 * through idle callbacks (flushLater). Both take the list out first, so a callback added meanwhile
 * goes into a fresh list and waits for its own turn.
 */
#include "engine/host/frame_clock_scheduler.h"

#include <utility>

#include "engine/async/idle.h"

namespace velmora::engine {

// Both registrations hold a bare this, so the destructor has to remove them while the widget
// lives.
FrameClockScheduler::FrameClockScheduler(GtkWidget* widget) : widget_(widget) {
  g_object_weak_ref(G_OBJECT(widget_), &FrameClockScheduler::onWidgetGone, this);
  unmapHandler_ = g_signal_connect(widget_, "unmap", G_CALLBACK(&FrameClockScheduler::onUnmap), this);
}

FrameClockScheduler::~FrameClockScheduler() {
  forgetClock();
  if (widget_) {
    g_signal_handler_disconnect(widget_, unmapHandler_);
    g_object_weak_unref(G_OBJECT(widget_), &FrameClockScheduler::onWidgetGone, this);
  }
  flushLater();
}

void FrameClockScheduler::afterNextFrame(std::function<void()> callback) {
  waiting_.push_back(std::move(callback));
  GdkFrameClock* clock =
      widget_ && gtk_widget_get_mapped(widget_) ? gtk_widget_get_frame_clock(widget_) : nullptr;
  if (!clock) {
    flushLater();
    return;
  }
  if (clock != clock_) watchClock(clock);
  // Asking for a paint makes a frame come even when nothing needs redrawing; otherwise the
  // callbacks could wait on an idle window.
  gdk_frame_clock_request_phase(clock, static_cast<GdkFrameClockPhase>(GDK_FRAME_CLOCK_PHASE_PAINT |
                                                                       GDK_FRAME_CLOCK_PHASE_AFTER_PAINT));
}

void FrameClockScheduler::watchClock(GdkFrameClock* clock) {
  // Drops the handler on the former clock, which changes when the view moves to another window.
  forgetClock();
  clock_ = clock;
  g_object_add_weak_pointer(G_OBJECT(clock_), reinterpret_cast<gpointer*>(&clock_));
  afterPaintHandler_ =
      g_signal_connect(clock_, "after-paint", G_CALLBACK(&FrameClockScheduler::onAfterPaint), this);
}

void FrameClockScheduler::forgetClock() {
  if (!clock_) return;
  g_signal_handler_disconnect(clock_, afterPaintHandler_);
  g_object_remove_weak_pointer(G_OBJECT(clock_), reinterpret_cast<gpointer*>(&clock_));
  clock_ = nullptr;
  afterPaintHandler_ = 0;
}

void FrameClockScheduler::flushLater() {
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& callback : waiting) runWhenIdle(std::move(callback), G_PRIORITY_LOW);
}

void FrameClockScheduler::runWaiting() {
  auto waiting = std::move(waiting_);
  // A moved-from vector has no specified content, hence the clear.
  waiting_.clear();
  for (auto& callback : waiting) callback();
}

void FrameClockScheduler::onAfterPaint(GdkFrameClock*, gpointer self) {
  static_cast<FrameClockScheduler*>(self)->runWaiting();
}

void FrameClockScheduler::onUnmap(GtkWidget*, gpointer self) {
  static_cast<FrameClockScheduler*>(self)->flushLater();
}

void FrameClockScheduler::onWidgetGone(gpointer self, GObject*) {
  auto* scheduler = static_cast<FrameClockScheduler*>(self);
  // The widget is already being disposed of; null keeps the destructor from touching it.
  scheduler->widget_ = nullptr;
  scheduler->forgetClock();
  scheduler->flushLater();
}

}  // namespace velmora::engine
