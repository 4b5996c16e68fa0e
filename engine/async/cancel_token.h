#pragma once

// CancelToken: a shared, one-way cancellation flag for asynchronous work.
//
// Copies share one state, so the party that may cancel keeps a copy and hands another to the work. The token
// owns a GCancellable that is cancelled together with it, for passing straight to GIO and libsoup calls, and
// a list of callbacks of its own. We keep our own list instead of connecting to the GCancellable's
// "cancelled" signal because g_cancellable_disconnect() deadlocks when it is called from inside that signal,
// which is exactly where a resumed coroutine would tear its awaiters down.

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace velmora::engine {

class CancelToken {
 public:
  // Unregisters its callback when destroyed; move-only.
  class Registration {
   public:
    Registration() = default;
    Registration(Registration&& other) noexcept;
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration();
    void reset();

   private:
    friend class CancelToken;
    struct State;
    Registration(std::weak_ptr<State> state, std::uint64_t id) : state_(std::move(state)), id_(id) {}
    std::weak_ptr<State> state_;
    std::uint64_t id_ = 0;
  };

  CancelToken();

  // Cancels the token: the GCancellable first, then every registered callback in registration order. A second
  // call does nothing. Callbacks may unregister themselves or others while this runs. A callback that throws
  // is reported to the task failure handler (spawn.h) and the others still run; cancel() never throws.
  void cancel() const noexcept;
  bool isCancelled() const;

  // Throws CancelledError when the token is cancelled.
  void throwIfCancelled() const;

  // Cancelled together with the token. Owned by the token; valid as long as any copy of it lives.
  GCancellable* gcancellable() const;

  // Registers a callback for the moment of cancellation. When the token is already cancelled the callback is
  // not called: callers check isCancelled() first.
  [[nodiscard]] Registration onCancel(std::function<void()> callback) const;

  bool operator==(const CancelToken& other) const { return state_ == other.state_; }

 private:
  std::shared_ptr<Registration::State> state_;
};

}  // namespace velmora::engine
