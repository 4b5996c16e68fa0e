#pragma once

// ThreadGate: a door that work on another thread (a background job) waits at until the test opens it, and
// that tells the test when the work has reached it. It lets a test act while a job is certainly running,
// without waiting for time.

#include <condition_variable>
#include <mutex>

namespace velmora::testing {

class ThreadGate {
 public:
  // Called by the job: says it has arrived, then waits for open().
  void wait() {
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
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

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool open_ = false;
};

}  // namespace velmora::testing
