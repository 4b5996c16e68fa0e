#include "engine/async/background_queue.h"

#include <glib.h>
#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "engine/async/spawn.h"

namespace velmora::engine {
namespace detail {

class BackgroundWorker : public std::enable_shared_from_this<BackgroundWorker> {
 public:
  explicit BackgroundWorker(std::string name)
      : name_(std::move(name)), context_(g_main_context_ref_thread_default()) {}
  BackgroundWorker(const BackgroundWorker&) = delete;
  BackgroundWorker& operator=(const BackgroundWorker&) = delete;
  ~BackgroundWorker() { g_main_context_unref(context_); }

  bool push(std::unique_ptr<BackgroundJob> job) {
    if (!open_) return false;
    // Started with the first job, so that a queue nobody uses costs no thread.
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    {
      std::lock_guard lock(mutex_);
      queued_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
  }

  void drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queued_.empty() && !running_; });
  }

  // Runs what is queued to its end, then drops every completion that has not been delivered.
  void stop() noexcept {
    open_ = false;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    std::deque<std::unique_ptr<BackgroundJob>> undelivered;
    {
      std::lock_guard lock(mutex_);
      undelivered.swap(done_);
    }
    for (auto& job : undelivered) job->abandon();
  }

 private:
  void loop() {
    pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !queued_.empty() || stopping_; });
      if (queued_.empty()) return;  // stopping, and every queued job has run
      std::unique_ptr<BackgroundJob> job = std::move(queued_.front());
      queued_.pop_front();
      running_ = true;
      lock.unlock();
      job->work();
      lock.lock();
      running_ = false;
      done_.push_back(std::move(job));
      if (!deliveryScheduled_) {
        deliveryScheduled_ = true;
        scheduleDelivery();
      }
      if (queued_.empty()) idle_.notify_all();
    }
  }

  // Called on the worker with the lock held: one idle callback takes every completion that is ready by then.
  void scheduleDelivery() {
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_static_name(source, "velmora background completions");
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          (*static_cast<std::shared_ptr<BackgroundWorker>*>(data))->deliver();
          return G_SOURCE_REMOVE;
        },
        new std::shared_ptr<BackgroundWorker>(shared_from_this()),
        [](gpointer data) { delete static_cast<std::shared_ptr<BackgroundWorker>*>(data); });
    g_source_attach(source, context_);
    g_source_unref(source);
  }

  // On the main context.
  void deliver() {
    std::deque<std::unique_ptr<BackgroundJob>> ready;
    {
      std::lock_guard lock(mutex_);
      ready.swap(done_);
      deliveryScheduled_ = false;
    }
    for (auto& job : ready) {
      // A completion may destroy the queue; the ones after it are then dropped like any undelivered one.
      if (!open_) {
        job->abandon();
        continue;
      }
      runReportingFailures(name_.c_str(), [&job] { job->complete(); });
    }
  }

  const std::string name_;
  GMainContext* const context_;
  std::thread thread_;
  std::mutex mutex_;
  // The worker waits on wake_ for jobs; drain() waits on idle_ for the worker to run out of them.
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::unique_ptr<BackgroundJob>> queued_;
  std::deque<std::unique_ptr<BackgroundJob>> done_;
  bool running_ = false;
  bool stopping_ = false;
  bool deliveryScheduled_ = false;
  // Main context only: false once the queue is gone.
  bool open_ = true;
};

bool pushJob(BackgroundWorker& worker, std::unique_ptr<BackgroundJob> job) {
  return worker.push(std::move(job));
}

void reportJobFailure(const std::string& queue, const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& failure) {
    reportFailure(queue, failure.what());
  } catch (...) {
    reportFailure(queue, "unknown failure");
  }
}

}  // namespace detail

BackgroundQueue::BackgroundQueue(std::string name)
    : name_(std::move(name)), worker_(std::make_shared<detail::BackgroundWorker>(name_)) {}

BackgroundQueue::~BackgroundQueue() { worker_->stop(); }

Task<void> BackgroundQueue::flush() {
  return run([] {});
}

void BackgroundQueue::drain() { worker_->drain(); }

}  // namespace velmora::engine
