#pragma once

// Task<T>: the one kind of asynchronous operation in the app, a lazily started C++20 coroutine that runs on
// the GLib main loop.
//
//   Task<Profile> loadProfile(ApiClient& api) {
//     nlohmann::json body = co_await api.getProfile();   // suspends; resumed from a main-loop callback
//     co_return Profile::fromJson(body);                   // exceptions travel to the awaiting coroutine
//   }
//
// A Task does nothing until it is awaited (or handed to spawn()). The coroutines of one started chain share a
// TaskContext: it knows the chain's root frame, its cancel token and whether the chain's owner (an
// AliveToken) still exists. Engine awaitables never resume a coroutine directly; they resume through a
// ResumePoint, which checks the context first. When the owner is gone, the chain is destroyed from its root
// instead of resumed, so code after a co_await never runs against a destroyed widget or service.
//
// Tear-down is the only way a suspended frame is ever destroyed. Ending an owner first marks its chains (and
// every child chain below them) as gone, so that every ResumePoint of them becomes inert, then cancels their
// tokens, then destroys their frames at once, inside the owner's ~AliveToken: frame-local destructors (a
// guard that clears a "busy" flag, say) still find the owner intact. A chain that is running at that moment
// (its own code destroyed the owner) cannot be destroyed under its own feet: it runs on until it next
// suspends, and its frames are destroyed as soon as control returns to whatever resumed it. A ResumePoint
// that something still holds afterwards (a pending resumeLater() idle, a callback of another subsystem) may
// be resumed safely: it does nothing.
//
// Bound member coroutines. A Task made by a member function of a TaskOwner (a notifier, say), or by a
// function whose first parameter is one, belongs to that object as well as to whoever awaits it: when it is
// awaited (or spawned) it runs as a child chain that the object's AliveToken also owns. When the object goes
// first, that chain is torn down and the awaiting coroutine fails with CancelledError at its co_await;
// when the awaiting side goes first, both go. Nested calls on the same object share its chain. A Task of a
// TaskOwner that is already gone when it is awaited never starts: the await fails with CancelledError.
//
// Child chains. withTimeout() and whenAll() run the tasks they are given as chains of their own, each under a
// child context made by TaskContext::makeChild(parent):
//  - the child has its own cancel token; it is cancelled when the parent's token is, and on its own when the
//    parent stops waiting for it (the time limit won, or a sibling failed). currentCancelToken() and
//    ResumePoint::cancelToken() inside the child return the child's token, so an HTTP request awaited inside
//    withTimeout() is aborted by the timeout;
//  - the child's owner is the parent's owner: ending the owner ends the child too, and the child keeps the
//    parent context alive so that this holds even after the parent chain has finished;
//  - a child that the parent stopped waiting for is never destroyed while suspended. It sees its cancelled
//    token, finishes on its own in the background, and its result is dropped (a failure other than
//    CancelledError is logged at debug level). Destroying it instead would free a frame whose ResumePoint a
//    pending idle or another subsystem may still hold.
//
// Rules for writers of awaitables (timers, HTTP, streams):
//  - take a ResumePoint in await_suspend and call resume() or resumeLater() exactly once;
//  - the awaitable may be destroyed at any suspension (the chain is torn down): its destructor must detach
//    every callback it registered, and main-loop callbacks must reach it through state that outlives it;
//  - watch ResumePoint::cancelToken(): it is cancelled when the owner goes or the chain is cancelled, and the
//    pending work should stop and resume with CancelledError. Resume from a cancel callback with
//    resumeLater(), never inline: the callback runs inside somebody's cancel() call;
//  - when ResumePoint::ownerGone() is already true at suspension, stay suspended (call resume(), which only
//    makes sure the tear-down is scheduled) instead of continuing the coroutine.
//  - give an awaitable that owns anything a constructor, or return it from a function: GCC 12 destroys the
//    members of an aggregate awaiter brace-initialised in the co_await expression from a variable
//    (co_await Wait{std::move(state)}) twice.
//  - likewise, GCC 12 destroys twice a capturing lambda written inside a co_await expression
//    (co_await queue.run([value] { ... })): build the task first, then co_await std::move(task).
//
// Never run a nested main loop inside a coroutine: a tear-down idle dispatched there would destroy a running
// frame.

#include <concepts>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/async/cancel_token.h"
#include "engine/async/errors.h"

namespace velmora::engine {

namespace detail {
class OwnerState;
}  // namespace detail

// A class whose member coroutines belong to it (see "Bound member coroutines" above). It names the lifetime
// they are bound to, normally its AliveToken's (AliveToken::lifetime()). The class must end that lifetime
// before its own members are destroyed: keep the token as the last member, or end it first.
class TaskOwner {
 public:
  virtual ~TaskOwner() = default;
  virtual std::weak_ptr<detail::OwnerState> taskLifetime() const = 0;

 protected:
  TaskOwner() = default;
  TaskOwner(const TaskOwner&) = default;
  TaskOwner& operator=(const TaskOwner&) = default;
};

namespace detail {

// Shared by every coroutine frame of one started chain. Made with std::make_shared only.
class TaskContext : public std::enable_shared_from_this<TaskContext> {
 public:
  TaskContext() = default;
  TaskContext(const TaskContext&) = delete;
  TaskContext& operator=(const TaskContext&) = delete;

  // A context for a chain started on behalf of `parent` (see "Child chains" above): its token follows the
  // parent's and can be cancelled on its own; its owner is the parent's owner.
  static std::shared_ptr<TaskContext> makeChild(const std::shared_ptr<TaskContext>& parent);

  // Cancelled when the owner goes (and, for a child, when the parent stops waiting for it); awaitables stop
  // their pending work when it fires.
  const CancelToken& cancelToken() const { return cancel_; }

  bool ownerGone() const { return ownerGone_; }
  // Called by AliveToken when its owner is destroyed: marks this chain and all its children dead, cancels
  // their pending work and destroys their frames now, or, for a chain that is running, as soon as it
  // suspends. Never throws.
  void endOwner() noexcept;

  // Also cancelled when `token` is (a provider's computation that ends, say).
  void follow(const CancelToken& token);

  void setRoot(std::coroutine_handle<> root) { root_ = root; }
  void clearRoot() { root_ = {}; }

  // Resumes `handle` (the root when the chain starts, or a suspended frame of it). When the owner went while
  // the chain ran, its frames are destroyed once it has suspended again. Resuming a chain whose owner is
  // gone does nothing.
  void resume(std::coroutine_handle<> handle);

  // For the child chains of bound member coroutines: this chain, or one it was started from, is owned by
  // `owner`, so a nested call on that object may run in it.
  void bindTo(std::weak_ptr<OwnerState> owner) { boundOwner_ = std::move(owner); }
  bool isBoundTo(const std::weak_ptr<OwnerState>& owner) const;

 private:
  void markGone(std::vector<std::shared_ptr<TaskContext>>& subtree);
  void destroyRoot() noexcept;

  CancelToken cancel_;
  bool ownerGone_ = false;
  // How many resume() calls of this chain are on the stack.
  int running_ = 0;
  std::coroutine_handle<> root_;
  std::shared_ptr<TaskContext> parent_;
  CancelToken::Registration parentCancel_;
  std::vector<CancelToken::Registration> followed_;
  std::vector<std::weak_ptr<TaskContext>> children_;
  std::weak_ptr<OwnerState> boundOwner_;
};

struct PromiseBase {
  std::shared_ptr<TaskContext> context;
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  // Set for a member coroutine of a TaskOwner: awaiting it starts a bound child chain.
  std::weak_ptr<OwnerState> boundOwner;
  bool bound = false;

  PromiseBase() noexcept = default;
  // Coroutines hand their parameters to the promise's constructor; the first one of a member function is the
  // object itself.
  template <typename First, typename... Rest>
  explicit PromiseBase(First& first, Rest&...) noexcept {
    if constexpr (std::is_base_of_v<TaskOwner, std::remove_cv_t<First>>) {
      boundOwner = static_cast<const TaskOwner&>(first).taskLifetime();
      bound = true;
    }
  }
};

template <typename P>
concept EnginePromise = std::derived_from<P, PromiseBase>;

struct FinalAwaiter {
  bool await_ready() const noexcept { return false; }
  template <EnginePromise P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> handle) noexcept {
    auto next = handle.promise().continuation;
    return next ? next : std::noop_coroutine();
  }
  void await_resume() const noexcept {}
};

}  // namespace detail

// Where a suspended coroutine continues. Engine awaitables take one in await_suspend.
class ResumePoint {
 public:
  ResumePoint() = default;
  template <detail::EnginePromise P>
  explicit ResumePoint(std::coroutine_handle<P> handle)
      : handle_(handle), context_(handle.promise().context) {}
  // A moved-from point is empty, so that it cannot resume the coroutine a second time.
  ResumePoint(ResumePoint&& other) noexcept
      : handle_(std::exchange(other.handle_, {})), context_(std::move(other.context_)) {}
  ResumePoint& operator=(ResumePoint&& other) noexcept {
    if (this != &other) {
      handle_ = std::exchange(other.handle_, {});
      context_ = std::move(other.context_);
    }
    return *this;
  }
  ResumePoint(const ResumePoint&) = default;
  ResumePoint& operator=(const ResumePoint&) = default;

  // Continues the coroutine now (unless its owner is gone). Call it at most once, as the last thing the
  // calling callback does: the awaitable that holds this point may be destroyed by it.
  void resume();
  // Continues the coroutine from an idle callback of the main loop; for wake-ups that arrive inside another
  // component's call (a cancel(), a signal emission) and must not run the coroutine there.
  void resumeLater();

  // The chain's token, cancelled when the owner goes.
  const CancelToken& cancelToken() const;
  bool ownerGone() const { return context_ && context_->ownerGone(); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  std::coroutine_handle<> handle_;
  std::shared_ptr<detail::TaskContext> context_;
};

namespace detail {

// CancellableWait: the cancellation half of an awaiter that parks its ResumePoint in state it shares with
// whoever completes the wait (a Wakeup, a route's result slot, a provider's future). Without it a chain that
// is cancelled while it waits there (withTimeout gave up, a sibling failed, the token was cancelled) would
// wait until the other side completes, which may be never.
//
// The awaiter calls park() in await_suspend and throwIfCancelled() first thing in await_resume. park()
// watches the chain's cancel token: when it fires before the wait is completed, the point is taken back from
// its parking place and resumed from the main loop, and the wait ends with CancelledError. The completing
// side takes the point out of the parking place as before, so whichever comes first wins and the other finds
// the place empty. The CancellableWait must live in the awaiter (in the waiting frame), which must also
// outlive the parking place's use of it: its destructor drops the watch.
class CancellableWait {
 public:
  CancellableWait() = default;
  CancellableWait(const CancellableWait&) = delete;
  CancellableWait& operator=(const CancellableWait&) = delete;

  // Parks `point` in `place`. Returns whether the coroutine is to stay suspended: false when the chain is
  // cancelled already (await_resume then throws). A chain whose owner is gone stays suspended and is torn
  // down.
  bool park(ResumePoint point, ResumePoint& place) {
    if (point.ownerGone()) {
      point.resume();  // only makes sure the tear-down happens
      return true;
    }
    const CancelToken& token = point.cancelToken();
    if (token.isCancelled()) {
      cancelled_ = true;
      return false;
    }
    registration_ = token.onCancel([this, &place] {
      if (!place) return;  // completed meanwhile; its resumption is on its way
      cancelled_ = true;
      ResumePoint(std::move(place)).resumeLater();  // we are inside somebody's cancel() call
    });
    place = std::move(point);
    return true;
  }

  void throwIfCancelled() {
    registration_.reset();
    if (cancelled_) throw CancelledError();
  }
  bool cancelled() const { return cancelled_; }

 private:
  bool cancelled_ = false;
  CancelToken::Registration registration_;
};

}  // namespace detail

template <typename T = void>
class [[nodiscard]] Task;

namespace detail {
// Runs a bound member coroutine in a child chain of its object and waits for it (child_chain.h).
template <typename T>
Task<T> awaitBound(Task<T> task);
// Lets `owner` adopt `context` and binds the context to it; false when the owner is gone.
bool adoptBound(const std::weak_ptr<OwnerState>& owner, const std::shared_ptr<TaskContext>& context);
}  // namespace detail

namespace detail {

template <typename T>
struct TaskPromise : PromiseBase {
  using PromiseBase::PromiseBase;
  std::optional<T> value;
  Task<T> get_return_object() noexcept;
  std::suspend_always initial_suspend() const noexcept { return {}; }
  FinalAwaiter final_suspend() const noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
  template <typename U>
  requires std::convertible_to<U&&, T>
  void return_value(U&& result) { value.emplace(std::forward<U>(result)); }
  T take() {
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
};

template <>
struct TaskPromise<void> : PromiseBase {
  using PromiseBase::PromiseBase;
  Task<void> get_return_object() noexcept;
  std::suspend_always initial_suspend() const noexcept { return {}; }
  FinalAwaiter final_suspend() const noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
  void return_void() const noexcept {}
  void take() {
    if (error) std::rethrow_exception(error);
  }
};

}  // namespace detail

template <typename T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::TaskPromise<T>;
  using value_type = T;

  Task() = default;
  explicit Task(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() {
    if (handle_) handle_.destroy();
  }

  bool valid() const { return static_cast<bool>(handle_); }

  // Awaiting starts the task in the awaiting coroutine's chain and continues there when it ends. A bound
  // member coroutine (see above) starts in a child chain of its object instead, through a small frame that
  // waits for it.
  class Awaiter {
   public:
    explicit Awaiter(Task& task) noexcept : task_(&task) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    ~Awaiter() {
      if (bound_) bound_.destroy();
    }

    bool await_ready() const noexcept { return !task_->handle_ || task_->handle_.done(); }
    template <detail::EnginePromise P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
      std::coroutine_handle<promise_type> child = task_->handle_;
      if (child.promise().bound) {
        Task waiting = detail::awaitBound<T>(std::move(*task_));
        bound_ = std::exchange(waiting.handle_, {});
        child = bound_;
      }
      child.promise().context = parent.promise().context;
      child.promise().continuation = parent;
      return child;
    }
    T await_resume() {
      std::coroutine_handle<promise_type> child = bound_ ? bound_ : task_->handle_;
      if (!child) throw std::logic_error("awaited an empty Task");
      return child.promise().take();
    }

   private:
    Task* task_;
    // The waiting frame of a bound member coroutine, owned here.
    std::coroutine_handle<promise_type> bound_;
  };
  Awaiter operator co_await() & noexcept { return Awaiter(*this); }
  Awaiter operator co_await() && noexcept { return Awaiter(*this); }

  // For the starters (spawn, tests): the coroutine handle, still owned by this Task.
  std::coroutine_handle<promise_type> handle() const { return handle_; }

 private:
  std::coroutine_handle<promise_type> handle_;
};

namespace detail {
template <typename T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}
}  // namespace detail

// Awaitable that completes at once with the chain's cancel token (cancelled when the owner goes), for
// coroutines that hand it on to work which is not an engine awaitable.
struct CurrentCancelToken {
  CancelToken token;
  bool await_ready() const noexcept { return false; }
  template <detail::EnginePromise P>
  bool await_suspend(std::coroutine_handle<P> handle) noexcept {
    token = handle.promise().context->cancelToken();
    return false;
  }
  CancelToken await_resume() const noexcept { return token; }
};
inline CurrentCancelToken currentCancelToken() { return {}; }

namespace detail {
// Awaitable that completes at once with the awaiting chain's context; for the combinators that start child
// chains.
struct CurrentContext {
  std::shared_ptr<TaskContext> context;
  bool await_ready() const noexcept { return false; }
  template <EnginePromise P>
  bool await_suspend(std::coroutine_handle<P> handle) noexcept {
    context = handle.promise().context;
    return false;
  }
  std::shared_ptr<TaskContext> await_resume() noexcept { return std::move(context); }
};
inline CurrentContext currentContext() { return {}; }
}  // namespace detail

}  // namespace velmora::engine

// The definition of detail::awaitBound, which every awaiting of a Task may instantiate.
#include "engine/async/child_chain.h"  // IWYU pragma: export
