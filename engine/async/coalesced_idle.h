#pragma once

// CoalescedIdle: one call of an action from the main loop's next idle, however often it was asked for
// meanwhile. It is how a view renders again after changes: every change (a notifier's update, a switch
// that flipped, a load that began) asks with request(), and the many changes of one turn of the loop cost
// one render, after the handler that asked has returned, so that the render may replace the very control
// whose signal asked for it.
//
//   class DataExportScreen : public Gtk::Box {
//     void renderSoon() { render_.request(); }
//     void render() { render_.cancel(); ... }     // a render run at once covers the queued one
//     engine::CoalescedIdle render_{[this] { render(); }};
//   };
//
// The owner keeps it as a member: destroying it drops the queued call, so the action never runs after its
// owner is gone. cancel() drops the queued call too; a request() after the call ran (or from inside the
// action) queues the next one. A throwing action is reported to the task failure handler. Main loop only;
// not movable (the queued idle refers to it).

#include <glib.h>

#include <functional>

namespace velmora::engine {

class CoalescedIdle {
 public:
  explicit CoalescedIdle(std::function<void()> action, int priority = G_PRIORITY_DEFAULT_IDLE);
  ~CoalescedIdle();
  CoalescedIdle(const CoalescedIdle&) = delete;
  CoalescedIdle& operator=(const CoalescedIdle&) = delete;

  // Queues the call for the next idle, unless one is queued.
  void request();
  // Drops the queued call, if any.
  void cancel();
  // A call is queued.
  bool pending() const { return source_ != 0; }

 private:
  static gboolean fire(gpointer self);

  std::function<void()> action_;
  int priority_;
  guint source_ = 0;
};

}  // namespace velmora::engine
