/*
 * Starts tasks that nobody awaits. Each spawn() overload builds a TaskContext, ties it to an owner
 * and a stop token where given, and wraps the task in a Detached root coroutine that startChain()
 * registers and resumes. A failure that reaches the root goes to the installed handler or, without
 * a working one, to the GLib log.
 */
#include "engine/async/spawn.h"

#include <glib.h>

#include <memory>
#include <string>

#include "engine/async/errors.h"

namespace velmora::engine {
namespace {

// A function-local static is built on first use, so a handler can be set even during static
// initialisation of another file.
TaskFailureHandler& failureHandler() {
  static TaskFailureHandler handler;
  return handler;
}

}  // namespace

namespace detail {
void reportFailure(const std::string& label, const std::string& message) {
  if (const auto& handler = failureHandler()) {
    try {
      handler(label, message);
      return;
    } catch (...) {
      // A failing handler must not hide the failure; fall through to the GLib log.
    }
  }
  g_log("velmora-engine", G_LOG_LEVEL_WARNING, "task '%s' failed: %s", label.c_str(), message.c_str());
}
void reportListenerFailure(const char* what) { reportFailure("listener", what); }

void runReportingFailures(const char* label, const std::function<void()>& callback) {
  try {
    callback();
  } catch (...) {
    reportFailure(label, describeException(std::current_exception()));
  }
}
}  // namespace detail

namespace {

// The root frame of a spawned chain: awaits the task, reports its failure and frees itself when done.
struct Detached {
  struct promise_type : detail::PromiseBase {
    Detached get_return_object() noexcept {
      return Detached{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    // Not suspending at the end lets the frame destroy itself, so nobody has to own the handle of
    // a finished chain.
    std::suspend_never final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() const noexcept { std::terminate(); }  // the body catches everything
    // Runs both when the chain finishes and when its frame is destroyed early, so the context does
    // not keep a handle to a freed frame.
    ~promise_type() {
      if (context) context->clearRoot();
    }
  };
  std::coroutine_handle<promise_type> handle;
};

// Both parameters are held by value in the frame: the label must outlive the caller's string_view,
// as the chain may end long after spawn() returned.
Detached runDetached(Task<void> task, std::string label) {
  try {
    co_await std::move(task);
  } catch (const CancelledError&) {
    // Cancellation is an expected end, so it is logged at debug level and never reaches the
    // failure handler.
    g_log("velmora-engine", G_LOG_LEVEL_DEBUG, "task '%s' cancelled", label.c_str());
  } catch (...) {
    detail::reportFailure(label, describeException(std::current_exception()));
  }
}

}  // namespace

void detail::startChain(Task<void> task, std::shared_ptr<TaskContext> context, std::string_view label) {
  if (context->ownerGone()) return;  // the unstarted task is simply destroyed
  Detached root = runDetached(std::move(task), std::string(label));
  // The root starts suspended, which leaves time to set its context and register it before any of
  // the task runs. The task may finish inside resume() and free the frame, so the handle is not
  // used afterwards.
  root.handle.promise().context = context;
  context->setRoot(root.handle);
  context->resume(root.handle);
}

namespace {
void start(Task<void> task, std::string_view label, AliveToken* owner, const CancelToken* stop = nullptr) {
  auto context = std::make_shared<detail::TaskContext>();
  // The stop token and the owner are attached before startChain(), whose ownerGone() check and
  // first resume rely on them.
  if (stop) context->follow(*stop);
  if (owner) {
    context->bindTo(owner->lifetime());
    owner->adopt(context);
  }
  detail::startChain(std::move(task), std::move(context), label);
}

}  // namespace

void setTaskFailureHandler(TaskFailureHandler handler) { failureHandler() = std::move(handler); }

void spawn(Task<void> task, std::string_view label) { start(std::move(task), label, nullptr); }

void spawn(Task<void> task, AliveToken& owner, std::string_view label) {
  start(std::move(task), label, &owner);
}

void spawn(Task<void> task, AliveToken& owner, std::string_view label, const CancelToken& stop) {
  start(std::move(task), label, &owner, &stop);
}

}  // namespace velmora::engine
