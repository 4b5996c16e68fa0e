#pragma once

// GioCall (internal to engine/http): awaits one asynchronous GIO call from a coroutine, for the file work of
// uploads and downloads (sizes, writes, renames), so that none of it blocks the main loop.
//
//   GioCall::Result done = co_await GioCall([&](GCancellable* cancel, GAsyncReadyCallback callback, gpointer
//   data) {
//     g_file_query_info_async(file, "standard::size", G_FILE_QUERY_INFO_NONE, G_PRIORITY_DEFAULT, cancel,
//                             callback, data);
//   }, chain);
//   GFileInfo* info = g_file_query_info_finish(G_FILE(done.source()), done.result(), &error);
//
// The call's completion owns the shared state, so a chain torn down while GIO works never sees it: the call
// is cancelled, its late completion only drops the state. Buffers the call works on must live in that state
// too
// (`keep`), because GIO may still touch them after the awaiting frame is gone. Cancelling the chain's token
// cancels the call; GIO then completes it with G_IO_ERROR_CANCELLED, which the finish function reports.

#include <gio/gio.h>

#include <any>
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

#include "engine/async/cancel_token.h"
#include "engine/async/task.h"

namespace velmora::engine::http::detail {

class GioCall {
 public:
  using Start = std::function<void(GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data)>;

  // The completed call: its source object and result, for the matching _finish function.
  class Result {
   public:
    Result(GObject* source, GAsyncResult* result) : source_(source), result_(result) {}
    Result(Result&& other) noexcept
        : source_(std::exchange(other.source_, nullptr)), result_(std::exchange(other.result_, nullptr)) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result& operator=(Result&&) = delete;
    ~Result() {
      if (result_) g_object_unref(result_);
      if (source_) g_object_unref(source_);
    }
    GObject* source() const { return source_; }
    GAsyncResult* result() const { return result_; }

   private:
    GObject* source_;
    GAsyncResult* result_;
  };

  GioCall(Start start, CancelToken chain, std::any keep = {})
      : state_(std::make_shared<State>()), start_(std::move(start)), chain_(std::move(chain)) {
    state_->keep = std::move(keep);
  }
  GioCall(const GioCall&) = delete;
  GioCall& operator=(const GioCall&) = delete;
  ~GioCall() {
    // Torn down mid-call: nobody takes the result, so the work stops.
    state_->waiter = ResumePoint();
    if (state_->pending) g_cancellable_cancel(state_->cancellable);
  }

  bool await_ready() const { return false; }
  template <typename P>
  void await_suspend(std::coroutine_handle<P> handle) {
    ResumePoint resume(handle);
    if (resume.ownerGone()) {
      resume.resume();  // only schedules the tear-down of the chain
      return;
    }
    state_->waiter = std::move(resume);
    state_->pending = true;
    if (chain_.isCancelled()) g_cancellable_cancel(state_->cancellable);
    GCancellable* cancellable = state_->cancellable;
    watch_ = chain_.onCancel([cancellable] { g_cancellable_cancel(cancellable); });
    start_(state_->cancellable, &GioCall::onDone, new std::shared_ptr<State>(state_));
  }
  Result await_resume() {
    watch_.reset();
    return Result(std::exchange(state_->source, nullptr), std::exchange(state_->result, nullptr));
  }

 private:
  struct State {
    State() : cancellable(g_cancellable_new()) {}
    ~State() {
      if (result) g_object_unref(result);
      if (source) g_object_unref(source);
      g_object_unref(cancellable);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    GCancellable* cancellable;
    bool pending = false;
    ResumePoint waiter;
    GObject* source = nullptr;
    GAsyncResult* result = nullptr;
    std::any keep;
  };

  static void onDone(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<State>> holder(static_cast<std::shared_ptr<State>*>(data));
    std::shared_ptr<State> state = *holder;
    state->pending = false;
    state->source = source ? G_OBJECT(g_object_ref(source)) : nullptr;
    state->result = G_ASYNC_RESULT(g_object_ref(result));
    ResumePoint waiter = std::move(state->waiter);
    if (waiter) waiter.resume();
  }

  std::shared_ptr<State> state_;
  Start start_;
  CancelToken chain_;
  CancelToken::Registration watch_;
};

}  // namespace velmora::engine::http::detail
