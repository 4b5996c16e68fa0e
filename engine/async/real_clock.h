#pragma once

// RealClock: the Clock of the running app, on g_get_monotonic_time() and g_timeout sources of the default
// main context (at default priority, rounded up to whole milliseconds). Owns its pending sources and removes
// them when destroyed. Clock::current() uses one process-wide instance unless a test overrides it.

#include <glib.h>

#include <unordered_map>

#include "engine/async/clock.h"

namespace velmora::engine {

class RealClock final : public Clock {
 public:
  RealClock() = default;
  ~RealClock() override;

  TimePoint now() const override;
  TimerId schedule(Duration delay, std::function<void()> callback) override;
  void cancel(TimerId id) override;

 private:
  struct Pending;
  static gboolean dispatch(gpointer data);

  TimerId nextId_ = 1;
  std::unordered_map<TimerId, guint> sources_;
};

}  // namespace velmora::engine
