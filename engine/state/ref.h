#pragma once

// Ref: what a provider body, a notifier or a screen uses to reach other providers.
//
// A body's Ref belongs to one computation of its provider. watch() reads another provider and records the
// dependency: when the watched value changes, this provider computes again. read() only reads. onDispose()
// registers an action for the end of the computation (invalidation, recomputation or disposal). Once the
// computation is no longer current (the provider was invalidated while a future body was still running),
// watch() only reads, onDispose() runs its action at once, and the body's eventual result is dropped.
//
// A Ref made from the container (ProviderContainer::ref(), for screens and services) has no computation: it
// reads, listens and invalidates; watch() there is a usage error (a screen listens, or uses watchWidget).
//
// Values come back by value, so that a value watched before a co_await is still valid after it. A provider
// of a service holds a std::shared_ptr to it.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/state/keep_alive_link.h"
#include "engine/state/provider_container.h"
#include "engine/state/provider_errors.h"

namespace velmora::engine {

class Ref {
 public:
  explicit Ref(ProviderContainer& container) : container_(&container) {}
  Ref(ProviderContainer& container, std::shared_ptr<detail::Computation> computation)
      : container_(&container), computation_(std::move(computation)) {}

  template <typename V>
  V watch(const ProviderOf<V>& provider) {
    detail::ValueElement<V>& target = container_->valueElement(provider);
    if (detail::ElementBase* self = watcher()) self->addDependency(target, nullptr);
    return target.current();
  }
  template <typename V, typename R>
  R watch(const Selection<V, R>& selection) {
    detail::ValueElement<V>& target = container_->valueElement(selection.source());
    R part = selection(target.current());
    if (detail::ElementBase* self = watcher()) {
      self->addDependency(
          target, std::make_shared<detail::ValueSelectorCheck<V, R>>(target, selection.selector(), part));
    }
    return part;
  }
  // The result of another future provider's current computation; this provider computes again when that one
  // starts a new computation (not when its result lands). Defined in future_provider.h.
  template <typename T>
  Task<T> watchFuture(const FutureProvider<T>& provider);

  template <typename V>
  V read(const ProviderOf<V>& provider) {
    return container_->read(provider);
  }
  template <typename V, typename R>
  R read(const Selection<V, R>& selection) {
    return container_->read(selection);
  }
  template <typename N>
  N& read(const NotifierHandle<N>& handle) {
    return container_->read(handle);
  }
  template <typename T>
  Task<T> readFuture(const FutureProvider<T>& provider) {
    return container_->future(provider);
  }

  // As ProviderContainer::listen. From a provider body or a notifier the subscription also ends with the
  // computation, so a replaced notifier's callbacks never run.
  template <typename V>
  Subscription listen(const ProviderOf<V>& provider, std::type_identity_t<ProviderListener<V>> listener,
                      bool fireImmediately = false) {
    return bind(container_->listen(provider, std::move(listener), fireImmediately));
  }
  template <typename V, typename R>
  Subscription listen(const Selection<V, R>& selection, std::type_identity_t<ProviderListener<R>> listener,
                      bool fireImmediately = false) {
    return bind(container_->listen(selection, std::move(listener), fireImmediately));
  }

  void invalidate(const ProviderBase& provider) { container_->invalidate(provider); }
  void invalidate(const FamilyBase& family) { container_->invalidate(family); }
  void invalidate(const ResetSet& set) { container_->invalidate(set); }
  template <typename V>
  V refresh(const ProviderOf<V>& provider) {
    return container_->refresh(provider);
  }

  // Provider bodies and notifiers only.
  void onDispose(std::function<void()> action);
  void invalidateSelf();
  KeepAliveLink keepAlive();
  // Whether this Ref's computation is still the provider's current one (always true outside providers).
  bool mounted() const { return !computation_ || computation_->current(); }

  ProviderContainer& container() const { return *container_; }
  const std::shared_ptr<detail::Computation>& computation() const { return computation_; }

 private:
  // The element that records a watch: the computing provider, or null for a computation that ended.
  detail::ElementBase* watcher() const;
  Subscription bind(Subscription subscription);

  ProviderContainer* container_;
  std::shared_ptr<detail::Computation> computation_;
};

}  // namespace velmora::engine
