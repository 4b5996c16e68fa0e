#pragma once

// MainLoopMeter: how long the default main context was busy, as opposed to waiting in poll() for something
// to happen, while a benchmark ran it. A main loop that waits on a disk flush is busy (blocked) the whole
// time; one that hands the flush to a worker only waits in poll() for the completion. Only one meter exists
// at a time.

#include <glib.h>

#include <chrono>
#include <functional>

namespace velmora::bench {

class MainLoopMeter {
 public:
  using Clock = std::chrono::steady_clock;

  MainLoopMeter() {
    previous_ = g_main_context_get_poll_func(nullptr);
    polled() = Clock::duration::zero();
    g_main_context_set_poll_func(nullptr, &MainLoopMeter::timedPoll);
  }
  MainLoopMeter(const MainLoopMeter&) = delete;
  MainLoopMeter& operator=(const MainLoopMeter&) = delete;
  ~MainLoopMeter() { g_main_context_set_poll_func(nullptr, previous_); }

  // Runs the main context until `done` returns true; returns how long the loop was busy meanwhile.
  Clock::duration runUntil(const std::function<bool()>& done) {
    const Clock::duration pollBefore = polled();
    const Clock::time_point start = Clock::now();
    while (!done()) g_main_context_iteration(nullptr, TRUE);
    return (Clock::now() - start) - (polled() - pollBefore);
  }

 private:
  static Clock::duration& polled() {
    static Clock::duration total;
    return total;
  }
  static gint timedPoll(GPollFD* fds, guint count, gint timeout) {
    const Clock::time_point start = Clock::now();
    const gint result = g_poll(fds, count, timeout);
    polled() += Clock::now() - start;
    return result;
  }

  GPollFunc previous_ = nullptr;
};

inline double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace velmora::bench
