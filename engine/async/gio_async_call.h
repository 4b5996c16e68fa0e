#pragma once

// GioAsyncCall: awaits one GIO-style asynchronous call (a start function that takes a GCancellable and a
// GAsyncReadyCallback, and a finish function) from a Task, with a time limit.
//
//   std::optional<std::string> value = co_await GioAsyncCall<std::optional<std::string>>(
//       [&](GCancellable* c, GAsyncReadyCallback cb, gpointer data) { secret_password_lookupv(..., c, cb,
//       data); },
//       [](GAsyncResult* r, GError** e) { ... secret_password_lookup_binary_finish(r, e) ... },
//       std::chrono::seconds(15));
//
// The call's state is shared between the awaiter, the completion callback and the time limit, because GIO
// calls the callback exactly once even after cancellation, possibly long after the awaiting chain was torn
// down. When the time limit passes first, the call is cancelled and the coroutine resumes at once with a
// TimeoutError: a peer that never answers cannot hold the caller. When the chain's owner goes, the call is
// cancelled and the chain is torn down instead of resumed. A GIO error comes out as GioCallError, which keeps
// the error's domain, code and, for an error a D-Bus peer sent, its D-Bus error name, so that callers can
// tell a peer that went away from one that refused.

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/async/errors.h"
#include "engine/async/task.h"

namespace velmora::engine {

class GioCallError : public std::runtime_error {
 public:
  GioCallError(GQuark domain, int code, const std::string& message, std::string remoteName = {})
      : std::runtime_error(message), domain_(domain), code_(code), remoteName_(std::move(remoteName)) {}
  bool matches(GQuark domain, int code) const { return domain_ == domain && code_ == code; }
  // The D-Bus error name ("org.freedesktop.DBus.Error.ServiceUnknown"), or empty when the error has none: it
  // did not come from a D-Bus peer, or its domain is not registered with GDBus and its message has lost the
  // name.
  const std::string& remoteName() const { return remoteName_; }

 private:
  GQuark domain_;
  int code_;
  std::string remoteName_;
};

template <typename T>
class GioAsyncCall {
 public:
  using Start = std::function<void(GCancellable*, GAsyncReadyCallback, gpointer)>;
  using Finish = std::function<T(GAsyncResult*, GError**)>;

  GioAsyncCall(Start start, Finish finish, std::chrono::milliseconds limit)
      : state_(std::make_shared<State>()), start_(std::move(start)), limit_(limit) {
    state_->finish = std::move(finish);
  }
  GioAsyncCall(const GioAsyncCall&) = delete;
  GioAsyncCall& operator=(const GioAsyncCall&) = delete;
  ~GioAsyncCall() {
    // The chain may be torn down while the call runs: stop waking it and stop the call; the callback still
    // comes and releases the state.
    state_->waiting = false;
    state_->stopTimer();
    state_->cancelRegistration.reset();
    if (!state_->resolved) g_cancellable_cancel(state_->cancellable);
  }

  bool await_ready() const noexcept { return false; }

  template <typename P>
  void await_suspend(std::coroutine_handle<P> handle) {
    auto state = state_;
    state->point = engine::ResumePoint(handle);
    state->waiting = true;
    const engine::CancelToken& token = state->point.cancelToken();
    if (token.isCancelled()) {
      g_cancellable_cancel(state->cancellable);
    } else {
      GCancellable* cancellable = state->cancellable;
      state->cancelRegistration = token.onCancel([cancellable] { g_cancellable_cancel(cancellable); });
    }
    state->timer = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(limit_.count()),
                                      &State::onTimeout, new std::shared_ptr<State>(state), &State::release);
    start_(state->cancellable, &State::onDone, new std::shared_ptr<State>(state));
  }

  T await_resume() {
    if (state_->timedOut) throw engine::TimeoutError("The call did not finish in time");
    if (state_->error) {
      if (g_error_matches(state_->error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) throw engine::CancelledError();
      char* remote = g_dbus_error_get_remote_error(state_->error);
      std::string remoteName = remote ? remote : "";
      g_free(remote);
      throw GioCallError(state_->error->domain, state_->error->code, state_->error->message,
                         std::move(remoteName));
    }
    return std::move(*state_->value);
  }

 private:
  struct State {
    engine::ResumePoint point;
    GCancellable* cancellable = g_cancellable_new();
    guint timer = 0;
    bool waiting = false;
    bool resolved = false;
    bool timedOut = false;
    std::optional<T> value;
    GError* error = nullptr;
    Finish finish;
    engine::CancelToken::Registration cancelRegistration;

    ~State() {
      g_object_unref(cancellable);
      g_clear_error(&error);
    }
    void stopTimer() {
      if (timer) g_source_remove(std::exchange(timer, 0));
    }
    void wake() {
      cancelRegistration.reset();
      if (!waiting) return;
      waiting = false;
      engine::ResumePoint next = std::move(point);
      next.resume();
    }

    static void release(gpointer data) { delete static_cast<std::shared_ptr<State>*>(data); }

    static void onDone(GObject*, GAsyncResult* result, gpointer data) {
      std::shared_ptr<State> self = *static_cast<std::shared_ptr<State>*>(data);
      release(data);
      GError* error = nullptr;
      std::optional<T> value;
      value.emplace(self->finish(result, &error));
      if (self->resolved) {
        // The time limit has already answered the caller; this late result is dropped.
        g_clear_error(&error);
        return;
      }
      self->resolved = true;
      self->error = error;
      if (!error) self->value = std::move(value);
      self->stopTimer();
      self->wake();
    }

    static gboolean onTimeout(gpointer data) {
      std::shared_ptr<State> self = *static_cast<std::shared_ptr<State>*>(data);
      self->timer = 0;
      if (!self->resolved) {
        self->resolved = true;
        self->timedOut = true;
        g_cancellable_cancel(self->cancellable);
        self->wake();
      }
      return G_SOURCE_REMOVE;
    }
  };

  std::shared_ptr<State> state_;
  Start start_;
  std::chrono::milliseconds limit_;
};

}  // namespace velmora::engine
