#pragma once

// ThreadGate: a door that work on another thread (a background job) waits at until the test opens it, and
// that tells the test when the work has reached it. It lets a test act while a job is certainly running,
// without waiting for time.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace velmora::testing {

class ThreadGate {
 public:
  // Called by the job: says it has arrived, then waits for open().
  void wait() {
    std::unique_lock lock(mutex_);
    reached_ = true;
    waiting_.fetch_add(1);
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    waiting_.fetch_sub(1);
  }
  // Called by the test: returns once a job waits at the gate (or has passed it).
  void awaitReached() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return reached_; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Jobs waiting at any gate now: work that waits for the test, which a test's fake clock does not wait for.
  static std::size_t waiting() { return waiting_.load(); }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool open_ = false;
  static inline std::atomic<std::size_t> waiting_{0};
};

}  // namespace velmora::testing
