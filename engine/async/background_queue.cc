#include "engine/async/background_queue.h"

#include <glib.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "engine/async/errors.h"
#include "engine/async/jobs_underway.h"
#include "engine/async/signal_stack.h"
#include "engine/async/spawn.h"

namespace velmora::engine {
namespace detail {

// How long the worker stays awake for another job after one, before it sleeps.
constexpr std::chrono::microseconds kStayAwake{200};

// Jobs queued on any queue whose completion has not been delivered (or dropped) yet.
std::atomic<std::size_t> underway{0};

// Completions reach the main context through one source of its own, made on the main thread with the first
// job and armed by the worker (g_source_set_ready_time may be called from any thread); the source holds the
// worker weakly, so that a pending dispatch never keeps a queue alive nor touches one that is gone.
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
    if (!thread_.joinable()) {
      attachSource();
      thread_ = std::thread([this] { loop(); });
    }
    {
      std::lock_guard lock(mutex_);
      queued_.push_back(std::move(job));
      work_.store(true, std::memory_order_release);
    }
    underway.fetch_add(1, std::memory_order_relaxed);
    // No system call while the worker is still awake from its last job: it sees the flag.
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
      work_.store(true, std::memory_order_release);
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    if (source_) {
      // Also when this runs inside the source's own dispatch: GLib removes it once the dispatch returns.
      g_source_destroy(source_);
      g_source_unref(source_);
      source_ = nullptr;
    }
    std::deque<std::unique_ptr<BackgroundJob>> undelivered;
    {
      std::lock_guard lock(mutex_);
      undelivered.swap(done_);
    }
    for (auto& job : undelivered) {
      underway.fetch_sub(1, std::memory_order_relaxed);
      job->abandon();
    }
  }

 private:
  static gboolean dispatchSource(GSource* source, GSourceFunc callback, gpointer data) {
    g_source_set_ready_time(source, -1);  // disarmed before the completions are taken: none is missed
    return callback ? callback(data) : G_SOURCE_CONTINUE;
  }

  void attachSource() {
    static GSourceFuncs funcs = {nullptr, nullptr, &BackgroundWorker::dispatchSource,
                                 nullptr, nullptr, nullptr};
    source_ = g_source_new(&funcs, sizeof(GSource));
    g_source_set_priority(source_, G_PRIORITY_DEFAULT);
    g_source_set_static_name(source_, "velmora background completions");
    g_source_set_ready_time(source_, -1);
    g_source_set_callback(
        source_,
        [](gpointer data) -> gboolean {
          if (auto self = static_cast<std::weak_ptr<BackgroundWorker>*>(data)->lock()) self->deliver();
          return G_SOURCE_CONTINUE;
        },
        new std::weak_ptr<BackgroundWorker>(weak_from_this()),
        [](gpointer data) { delete static_cast<std::weak_ptr<BackgroundWorker>*>(data); });
    g_source_attach(source_, context_);
  }

  void loop() {
    pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    // A job that overflows this thread's stack still leaves its crash record.
    ensureSignalStack();
    std::unique_lock lock(mutex_);
    for (;;) {
      if (queued_.empty() && !stopping_) {
        // Jobs come in runs, the next often queued as soon as the main loop has taken over the outcome of
        // the last (a commit awaited after another): the worker stays awake a moment for it before it
        // sleeps, so that the job does not wait for a sleeping thread to be woken (tens of microseconds on
        // a quiet machine, as long as a short commit).
        lock.unlock();
        const auto until = std::chrono::steady_clock::now() + kStayAwake;
        while (!work_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
          std::this_thread::yield();
        lock.lock();
      }
      wake_.wait(lock, [this] { return !queued_.empty() || stopping_; });
      if (queued_.empty()) return;  // stopping, and every queued job has run
      std::unique_ptr<BackgroundJob> job = std::move(queued_.front());
      queued_.pop_front();
      if (queued_.empty() && !stopping_) work_.store(false, std::memory_order_relaxed);
      running_ = true;
      lock.unlock();
      job->work();
      lock.lock();
      running_ = false;
      done_.push_back(std::move(job));
      if (queued_.empty()) idle_.notify_all();
      if (!deliveryArmed_) {
        deliveryArmed_ = true;
        // One dispatch takes every completion that is ready by then.
        g_source_set_ready_time(source_, 0);
      }
    }
  }

  // On the main context.
  void deliver() {
    std::deque<std::unique_ptr<BackgroundJob>> ready;
    {
      std::lock_guard lock(mutex_);
      ready.swap(done_);
      deliveryArmed_ = false;
    }
    for (auto& job : ready) {
      underway.fetch_sub(1, std::memory_order_relaxed);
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
  // Made and destroyed on the main thread; the worker only arms it.
  GSource* source_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  // The worker waits on wake_ for jobs; drain() waits on idle_ for the worker to run out of them.
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::unique_ptr<BackgroundJob>> queued_;
  std::deque<std::unique_ptr<BackgroundJob>> done_;
  bool running_ = false;
  bool stopping_ = false;
  // Set with every job queued and at the stop, cleared when the worker takes the last job: what the worker
  // watches while it stays awake.
  std::atomic<bool> work_{false};
  bool deliveryArmed_ = false;
  // Main context only: false once the queue is gone.
  bool open_ = true;
};

bool pushJob(BackgroundWorker& worker, std::unique_ptr<BackgroundJob> job) {
  return worker.push(std::move(job));
}

void reportJobFailure(const std::string& queue, const std::exception_ptr& error) {
  reportFailure(queue, describeException(error));
}

}  // namespace detail

BackgroundQueue::BackgroundQueue(std::string name)
    : name_(std::move(name)), worker_(std::make_shared<detail::BackgroundWorker>(name_)) {}

BackgroundQueue::~BackgroundQueue() { worker_->stop(); }

Task<void> BackgroundQueue::flush() {
  return run([] {});
}

void BackgroundQueue::drain() { worker_->drain(); }

std::size_t backgroundJobsUnderway() { return detail::underway.load(std::memory_order_relaxed); }

}  // namespace velmora::engine
