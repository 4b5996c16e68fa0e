#pragma once

// FutureProvider<T>: an asynchronous value, AsyncValue<T>, computed by a coroutine body.
//
//   inline const engine::FutureProvider<BasicProfile> profileProvider{
//       "profileProvider", [](engine::Ref& ref) -> engine::Task<BasicProfile> {
//         auto api = ref.watch(apiClientProvider);
//         co_return BasicProfile::fromJson(co_await api->getProfile());
//       }};
//
// A computation starts loading (keeping the previous data and error, see AsyncValue) and runs the body as a
// chain owned by the provider's state. Its result, or its failure as the error state, lands only while the
// computation is still current. When the computation ends before its body does (the provider is invalidated,
// or a provider it watched changed), the chain's cancel token fires: the body's awaits end with
// CancelledError (an HTTP request in flight is aborted), co_await currentCancelToken() in the body sees it,
// and whatever the old chain still produces is dropped. Disposal (auto-dispose, or the container's end)
// tears pending chains down, so no body resumes into a disposed provider.
//
// ProviderContainer::future(p) and Ref::watchFuture(p) await the current computation's result.

#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/async/spawn.h"
#include "engine/async/task.h"
#include "engine/state/async_value.h"
#include "engine/state/detail/future_wait.h"
#include "engine/state/detail/value_element.h"
#include "engine/state/override.h"
#include "engine/state/provider_of.h"
#include "engine/state/ref.h"

namespace velmora::engine {

namespace detail {

template <typename T>
class FutureElement final : public ValueElement<AsyncValue<T>> {
 public:
  using Body = std::function<Task<T>(Ref&)>;

  FutureElement(ProviderContainer& container, const ProviderBase& provider, Body body)
      : ValueElement<AsyncValue<T>>(container, provider), body_(std::move(body)) {}

  const AsyncValue<T>* currentOrNull() const override { return &value_; }
  const AsyncValue<T>& current() const override { return value_; }

  // A wait for the current computation's result (already filled in when there is one).
  std::shared_ptr<FutureWait<T>> wait() {
    auto wait = std::make_shared<FutureWait<T>>();
    if (!value_.isLoading()) {
      wait->result.emplace(value_);
      return wait;
    }
    wait->element = this->weak_from_this();
    this->addWaiter();
    waits_.push_back(wait);
    return wait;
  }

 protected:
  void compute(Ref& ref) override {
    set(this->computations() == 1 ? AsyncValue<T>::loading() : value_.reloading());
    spawn(drive(ref), this->alive(), this->name(), ref.computation()->cancelToken());
  }

  void onDispose() override {
    auto waits = std::move(waits_);
    for (auto& weak : waits) {
      if (auto wait = weak.lock()) {
        wait->resolve(AsyncValue<T>::error(
            std::make_exception_ptr(CancelledError("provider '" + this->name() + "' was disposed"))));
      }
    }
  }

 private:
  // The chain of one computation. `this` is only used before the first suspension; afterwards the element is
  // reached through the computation, which forgets it once the computation is no longer current.
  Task<void> drive(Ref ref) {
    std::shared_ptr<Computation> computation = ref.computation();
    std::optional<AsyncValue<T>> outcome;
    try {
      outcome.emplace(AsyncValue<T>::data(co_await body_(ref)));
    } catch (...) {
      outcome.emplace(AsyncValue<T>::error(std::current_exception()));
    }
    if (ElementBase* current = computation->element)
      static_cast<FutureElement&>(*current).land(std::move(*outcome));
  }

  void land(AsyncValue<T> outcome) {
    set(outcome.hasError() ? outcome.withPrevious(value_) : std::move(outcome));
    auto waits = std::move(waits_);
    waits_.clear();
    for (auto& weak : waits) {
      if (auto wait = weak.lock()) wait->resolve(value_);
    }
  }

  void set(AsyncValue<T> next) {
    if (equalValues(value_, next)) return;
    value_ = std::move(next);
    this->valueChanged();
  }

  Body body_;
  AsyncValue<T> value_ = AsyncValue<T>::loading();
  std::vector<std::weak_ptr<FutureWait<T>>> waits_;
};

template <typename T>
Task<T> readyTask(T value) {
  co_return value;
}

}  // namespace detail

template <typename T>
class FutureProvider : public ProviderOf<AsyncValue<T>> {
 public:
  using Result = Task<T>;
  using Body = std::function<Task<T>(Ref&)>;

  FutureProvider(std::string name, Body body, Lifetime lifetime = keepAlive)
      : ProviderOf<AsyncValue<T>>(std::move(name), lifetime), body_(std::move(body)) {}

  std::unique_ptr<detail::ElementBase> createElement(ProviderContainer& container,
                                                     const Override* replacement) const override {
    return makeElement(container, replacement ? std::any_cast<const Body&>(replacement->body()) : body_);
  }
  std::unique_ptr<detail::ElementBase> makeElement(ProviderContainer& container, Body body) const {
    return std::make_unique<detail::FutureElement<T>>(container, *this, std::move(body));
  }

 private:
  Body body_;
};

template <typename T>
Task<T> ProviderContainer::future(const FutureProvider<T>& provider) {
  auto& element = static_cast<detail::FutureElement<T>&>(valueElement(provider));
  return detail::awaitFuture(element.wait());
}

template <typename T>
Task<T> Ref::watchFuture(const FutureProvider<T>& provider) {
  auto& target = static_cast<detail::FutureElement<T>&>(container_->valueElement(provider));
  if (detail::ElementBase* self = watcher()) {
    self->addDependency(target, std::make_shared<detail::ComputationCheck>(target));
  }
  return detail::awaitFuture(target.wait());
}

template <typename T>
Override override(const FutureProvider<T>& provider, typename FutureProvider<T>::Body body) {
  return Override(static_cast<const ProviderBase*>(&provider), std::move(body));
}
// The provider yields `value` at once.
template <typename T>
Override overrideWithValue(const FutureProvider<T>& provider, std::type_identity_t<T> value) {
  return override(provider, [value](Ref&) { return detail::readyTask<T>(value); });
}

}  // namespace velmora::engine
