#pragma once

// spawn(): starts a task without awaiting it. The task runs until its first suspension right away and goes on
// from the main loop. Its failure is never lost: an exception that escapes it is reported to the failure
// handler (by default a GLib warning in the "velmora-engine" domain; the application installs its logger),
// and a CancelledError is only a debug line. Nothing that escapes a spawned task ends the process.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/async/alive_token.h"
#include "engine/async/task.h"

namespace velmora::engine {

class AliveToken;  // alive_token.h; declared here too because task.h includes this header at its end

// Called with the task's label and the failure's message.
using TaskFailureHandler = std::function<void(std::string_view label, std::string_view message)>;
void setTaskFailureHandler(TaskFailureHandler handler);

namespace detail {
// Reports a failure that escaped a spawned task or a listener to the failure handler.
void reportFailure(const std::string& label, const std::string& message);
// Runs `callback`; anything it throws is reported under `label` instead of escaping into the main loop.
void runReportingFailures(const char* label, const std::function<void()>& callback);

// Starts `task` as the root of a chain under `context` (a fresh one, or a child context). The chain runs
// until its first suspension right away; its failure goes to the failure handler. When the context's owner is
// already gone the task is dropped unstarted.
void startChain(Task<void> task, std::shared_ptr<TaskContext> context, std::string_view label);
}  // namespace detail

void spawn(Task<void> task, std::string_view label = "task");
// The task is torn down once `owner` is destroyed.
void spawn(Task<void> task, AliveToken& owner, std::string_view label = "task");
// The same, and the chain's cancel token also fires when `stop` does: its awaits end with CancelledError.
void spawn(Task<void> task, AliveToken& owner, std::string_view label, const CancelToken& stop);

// Tasks with a result: the result is dropped.
template <typename T>
requires(!std::is_void_v<T>) void spawn(Task<T> task, std::string_view label = "task") {
  spawn([](Task<T> inner) -> Task<void> { (void)co_await std::move(inner); }(std::move(task)), label);
}
template <typename T>
requires(!std::is_void_v<T>) void spawn(Task<T> task, AliveToken& owner, std::string_view label = "task") {
  spawn([](Task<T> inner) -> Task<void> { (void)co_await std::move(inner); }(std::move(task)), owner, label);
}

}  // namespace velmora::engine
