#pragma once

// FutureWait<T>: one coroutine waiting for the result of an asynchronous provider (ProviderContainer::future,
// Ref::watchFuture). The provider's element keeps a weak list of waits and fills in the result when its
// current computation lands; the waiting frame owns the wait, and a wait whose frame is torn down before
// that stops counting as a user of the provider. A waiting chain that is cancelled stops waiting with
// CancelledError.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "engine/async/task.h"
#include "engine/state/async_value.h"
#include "engine/state/detail/element_base.h"

namespace velmora::engine::detail {

template <typename T>
struct FutureWait {
  std::optional<AsyncValue<T>> result;
  ResumePoint point;
  std::weak_ptr<ElementBase> element;

  FutureWait() = default;
  FutureWait(const FutureWait&) = delete;
  FutureWait& operator=(const FutureWait&) = delete;
  ~FutureWait() {
    if (result) return;
    if (auto owner = element.lock()) owner->removeWaiter();
  }

  // Called by the element; resumes the waiter from the main loop, never inside the landing computation.
  void resolve(AsyncValue<T> value) {
    if (result) return;
    result.emplace(std::move(value));
    if (auto owner = std::exchange(element, {}).lock()) owner->removeWaiter();
    if (point) ResumePoint(std::move(point)).resumeLater();
  }

  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<FutureWait> wait) : wait_(std::move(wait)) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    ~Awaiter() { wait_->point = {}; }
    bool await_ready() const noexcept { return wait_->result.has_value(); }
    template <EnginePromise P>
    bool await_suspend(std::coroutine_handle<P> handle) {
      return cancel_.park(ResumePoint(handle), wait_->point);
    }
    T await_resume() {
      cancel_.throwIfCancelled();
      const AsyncValue<T>& outcome = *wait_->result;
      if (outcome.hasError()) std::rethrow_exception(outcome.error());
      return *outcome.valueOrNull();
    }

   private:
    std::shared_ptr<FutureWait> wait_;
    CancellableWait cancel_;
  };
};

template <typename T>
Task<T> awaitFuture(std::shared_ptr<FutureWait<T>> wait) {
  // A named awaiter: GCC 12 destroys the members of an aggregate awaiter brace-initialised in the co_await
  // expression from a variable twice (see task.h).
  typename FutureWait<T>::Awaiter awaiter(std::move(wait));
  T value = co_await awaiter;
  co_return value;
}

// The dependency of Ref::watchFuture: it changes when the provider starts a new computation, not when a
// result lands.
class ComputationCheck final : public SelectorCheck {
 public:
  explicit ComputationCheck(const ElementBase& element) : element_(element), seen_(element.computations()) {}
  bool changed() override {
    const std::uint64_t now = element_.computations();
    const bool different = now != seen_;
    seen_ = now;
    return different;
  }

 private:
  const ElementBase& element_;
  std::uint64_t seen_;
};

}  // namespace velmora::engine::detail
