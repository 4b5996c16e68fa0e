#pragma once

// Post-frame callbacks: addPostFrameCallback(fn) runs fn once, from the main loop, after the next frame of
// the window has been drawn; for work that needs the laid-out widgets (scrolling to an item, measuring,
// reporting that the first frame is on screen).
//
// The async library has no toolkit, so where frames come from is a FrameScheduler. The default one calls
// back from an idle callback at G_PRIORITY_LOW, which the main loop dispatches after GTK's pending layout
// and redraw; the engine host installs one on the window's GdkFrameClock ("after-paint") with
// setFrameScheduler(). Callbacks added before one frame run together after it, in the order added; a callback
// added while they run waits for the following frame. A callback that throws is reported to the task failure
// handler and does not stop the others. Callbacks that touch an owner should check its AliveToken::Weak.

#include <functional>
#include <memory>

namespace velmora::engine {

class FrameScheduler {
 public:
  virtual ~FrameScheduler() = default;
  // Calls `callback` once after the next frame has been drawn, from the main loop (never inside this call).
  virtual void afterNextFrame(std::function<void()> callback) = 0;
};

// Installs the scheduler that post-frame callbacks wait on; nullptr restores the default. Callbacks already
// waiting move to the new scheduler.
void setFrameScheduler(std::shared_ptr<FrameScheduler> scheduler);

void addPostFrameCallback(std::function<void()> callback);

}  // namespace velmora::engine
