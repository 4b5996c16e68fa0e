#pragma once

// BackgroundQueue: runs blocking work (a disk flush, a lock that another process may hold, a database's busy
// wait) away from the main loop, one job at a time and strictly in the order the jobs were queued, and hands
// each job's outcome back to the main context the queue was created on.
//
// Each queue owns one worker thread, started with its first job; these workers are the only threads the
// application runs itself. A job runs on the worker, so it never touches main-loop state: it gets what it
// needs by value (or through state that only the worker uses), and what it returns is taken over by the main
// loop. The job object, and whatever it captured, is destroyed on the main context after its completion.
//
//   Task<void> Settings::save(std::string text) {
//     Task<std::uint64_t> write = disk_.run([path = path_, text] { return writeAndSync(path, text); });
//     saved_ += co_await std::move(write);   // the main loop again, and the owner is still there
//   }
//
// (The task is made before the co_await: GCC 12 destroys a capturing lambda that is a temporary of a co_await
// expression twice.)
//
// run(job) gives a Task<R> of the job's result (R is what the job returns, void included). The job is queued
// when the task starts, and the task ends with its result or its exception, delivered from the main loop.
// A chain whose owner went meanwhile is never resumed, and a chain that is cancelled meanwhile stops waiting
// with CancelledError; either way the job still runs to its end, since a queued write must never be taken
// back, and only its outcome is dropped. run(job, observe) also calls observe(const JobOutcome<R>&) on the
// main context as soon as the job has run, whether or not anyone still waits for it (to take over state, or
// to log a failure that nobody would hear otherwise). post(job, done) is the form for callers that are not
// coroutines: done(JobOutcome<R>) is called on the main context; post(job) drops a result and reports a
// failure to the task failure handler.
//
// Completions arrive in the order the jobs were queued, from an idle callback of the main context: when one
// arrives, those of every earlier job have arrived. flush() ends once every job queued before it has run and
// its completion has been delivered. drain() blocks the calling thread until every job queued so far has run;
// their completions are still delivered by the main loop.
//
// Destroying the queue blocks until the jobs already queued have run, so no write is lost at exit, and drops
// their completions: done and observe are not called, and a run() still waiting ends with CancelledError
// from the main loop. Create, use and destroy a queue on the thread of its main context.

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/async/job_outcome.h"
#include "engine/async/task.h"

namespace velmora::engine {

namespace detail {

// One queued job, type-erased. work() runs on the worker thread; complete() or abandon() then runs on the
// main context, and the job is destroyed there.
class BackgroundJob {
 public:
  virtual ~BackgroundJob() = default;
  virtual void work() noexcept = 0;
  virtual void complete() = 0;
  // The queue went before the completion was delivered.
  virtual void abandon() noexcept {}
};

// The worker thread and the two queues between it and the main context; shared with the idle callbacks that
// deliver completions, which may still be pending when the BackgroundQueue is gone.
class BackgroundWorker;
// Queues `job`; false (and the job is dropped) when the queue is gone already.
bool pushJob(BackgroundWorker& worker, std::unique_ptr<BackgroundJob> job);

struct NoObserver {
  template <typename Outcome>
  void operator()(const Outcome&) const noexcept {}
};

// Shared by a run() awaiter and its job; touched on the main context only.
template <typename R>
struct JobWaiting {
  std::optional<JobOutcome<R>> outcome;
  bool abandoned = false;
  ResumePoint waiter;

  void wake() {
    ResumePoint point = std::move(waiter);
    if (point) point.resume();
  }
};

template <typename R, typename F, typename Observe>
class AwaitedJob final : public BackgroundJob {
 public:
  AwaitedJob(F job, Observe observe, std::shared_ptr<JobWaiting<R>> waiting)
      : job_(std::move(job)), observe_(std::move(observe)), waiting_(std::move(waiting)) {}
  void work() noexcept override { outcome_.capture(job_); }
  void complete() override {
    observe_(static_cast<const JobOutcome<R>&>(outcome_));
    waiting_->outcome.emplace(std::move(outcome_));
    waiting_->wake();
  }
  void abandon() noexcept override {
    waiting_->abandoned = true;
    ResumePoint point = std::move(waiting_->waiter);
    if (point) point.resumeLater();  // inside the queue's destructor: never run the waiter there
  }

 private:
  F job_;
  Observe observe_;
  JobOutcome<R> outcome_;
  std::shared_ptr<JobWaiting<R>> waiting_;
};

template <typename R, typename F, typename Done>
class CallbackJob final : public BackgroundJob {
 public:
  CallbackJob(F job, Done done) : job_(std::move(job)), done_(std::move(done)) {}
  void work() noexcept override { outcome_.capture(job_); }
  void complete() override { done_(std::move(outcome_)); }

 private:
  F job_;
  Done done_;
  JobOutcome<R> outcome_;
};

// Lives in the waiting frame. Queues the job at suspension, unless the chain is cancelled or its owner gone
// already, and parks the ResumePoint where the job's completion finds it.
template <typename R, typename F, typename Observe>
class JobAwaiter {
 public:
  JobAwaiter(std::shared_ptr<BackgroundWorker> worker, F job, Observe observe)
      : worker_(std::move(worker)),
        job_(std::move(job)),
        observe_(std::move(observe)),
        waiting_(std::make_shared<JobWaiting<R>>()) {}
  JobAwaiter(const JobAwaiter&) = delete;
  JobAwaiter& operator=(const JobAwaiter&) = delete;
  ~JobAwaiter() { waiting_->waiter = {}; }

  bool await_ready() const noexcept { return false; }
  template <EnginePromise P>
  bool await_suspend(std::coroutine_handle<P> handle) {
    ResumePoint point(handle);
    if (point.ownerGone()) {
      point.resume();  // only makes sure the tear-down happens
      return true;
    }
    if (point.cancelToken().isCancelled()) {
      notQueued_ = true;
      return false;
    }
    // A task started after its queue went finds nobody to run the job.
    if (!pushJob(*worker_, std::make_unique<AwaitedJob<R, F, Observe>>(std::move(job_), std::move(observe_),
                                                                       waiting_))) {
      notQueued_ = true;
      return false;
    }
    return cancel_.park(std::move(point), waiting_->waiter);
  }
  R await_resume() {
    if (notQueued_) throw CancelledError();
    cancel_.throwIfCancelled();
    if (waiting_->abandoned || !waiting_->outcome) throw CancelledError();
    return waiting_->outcome->take();
  }

 private:
  std::shared_ptr<BackgroundWorker> worker_;
  F job_;
  Observe observe_;
  std::shared_ptr<JobWaiting<R>> waiting_;
  CancellableWait cancel_;
  bool notQueued_ = false;
};

template <typename R, typename F, typename Observe>
Task<R> awaitJob(std::shared_ptr<BackgroundWorker> worker, F job, Observe observe) {
  co_return co_await JobAwaiter<R, F, Observe>(std::move(worker), std::move(job), std::move(observe));
}

// Reports the failure of a job queued with post(job) under the queue's name.
void reportJobFailure(const std::string& queue, const std::exception_ptr& error);

}  // namespace detail

class BackgroundQueue {
 public:
  // `name` names the worker thread (its first 15 bytes) and the queue in failure reports.
  explicit BackgroundQueue(std::string name);
  BackgroundQueue(const BackgroundQueue&) = delete;
  BackgroundQueue& operator=(const BackgroundQueue&) = delete;
  ~BackgroundQueue();

  const std::string& name() const { return name_; }

  template <typename F>
  auto run(F job) -> Task<std::invoke_result_t<F&>> {
    return run(std::move(job), detail::NoObserver{});
  }
  template <typename F, typename Observe>
  auto run(F job, Observe observe) -> Task<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    return detail::awaitJob<R>(worker_, std::move(job), std::move(observe));
  }

  template <typename F, typename Done>
  void post(F job, Done done) {
    using R = std::invoke_result_t<F&>;
    detail::pushJob(*worker_,
                    std::make_unique<detail::CallbackJob<R, F, Done>>(std::move(job), std::move(done)));
  }
  template <typename F>
  void post(F job) {
    using R = std::invoke_result_t<F&>;
    post(std::move(job), [name = name_](JobOutcome<R> outcome) {
      if (outcome.failed()) detail::reportJobFailure(name, outcome.error());
    });
  }

  // Ends once every job queued before it has run and its completion has been delivered.
  Task<void> flush();
  // Blocks the calling thread until every job queued so far has run.
  void drain();

 private:
  std::string name_;
  std::shared_ptr<detail::BackgroundWorker> worker_;
};

}  // namespace velmora::engine
