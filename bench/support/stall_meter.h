#pragma once

// StallMeter: the longest time the default main context went without a turn while it lived, as a window
// would feel it (a frame waits as long as the loop is held). A 1 ms timeout notes each turn; the gap between
// two notes, or from the last note to stop(), is a stall.
//
//   bench::StallMeter stalls;
//   ...run the main loop through the work...
//   stalls.stop();
//   state.counters["stall_ms"] = stalls.ms();

#include <glib.h>

#include <algorithm>
#include <chrono>

namespace velmora::bench {

class StallMeter {
 public:
  using Clock = std::chrono::steady_clock;

  StallMeter() {
    timer_ = g_timeout_add(
        1,
        +[](gpointer data) -> gboolean {
          static_cast<StallMeter*>(data)->note();
          return G_SOURCE_CONTINUE;
        },
        this);
  }
  StallMeter(const StallMeter&) = delete;
  StallMeter& operator=(const StallMeter&) = delete;
  ~StallMeter() { g_source_remove(timer_); }

  // Counts the time since the last turn as well.
  void stop() { note(); }
  double ms() const { return std::chrono::duration<double, std::milli>(longest_).count(); }

 private:
  void note() {
    const Clock::time_point now = Clock::now();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }

  Clock::time_point last_ = Clock::now();
  Clock::duration longest_{};
  guint timer_ = 0;
};

}  // namespace velmora::bench
