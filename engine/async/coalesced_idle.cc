/*
 * Keeps at most one GLib idle source queued per object; a non-zero source_ marks it as pending for
 * request() and cancel().
 */
#include "engine/async/coalesced_idle.h"

#include <utility>

#include "engine/async/spawn.h"

namespace velmora::engine {

CoalescedIdle::CoalescedIdle(std::function<void()> action, int priority)
    : action_(std::move(action)), priority_(priority) {}

CoalescedIdle::~CoalescedIdle() { cancel(); }

void CoalescedIdle::request() {
  if (source_ != 0) return;
  source_ = g_idle_add_full(priority_, &CoalescedIdle::fire, this, nullptr);
}

void CoalescedIdle::cancel() {
  if (source_ == 0) return;
  g_source_remove(source_);
  source_ = 0;
}

gboolean CoalescedIdle::fire(gpointer self) {
  auto* idle = static_cast<CoalescedIdle*>(self);
  // Zeroed before the action runs, so that a request() inside it queues a new idle and a cancel()
  // leaves this source alone.
  idle->source_ = 0;
  // A copy: the action may destroy its owner, and this object with it.
  const std::function<void()> action = idle->action_;
  detail::runReportingFailures("idle call", action);
  return G_SOURCE_REMOVE;
}

}  // namespace velmora::engine
