/*
 * Ties what provider code acquires through a Ref to the computation that Ref was made for:
 * cleanups go onto the computation's disposers, and keep-alive links are counted on it. A Ref
 * without a computation can still bind subscriptions, but watching, onDispose and keepAlive throw.
 */
#include "engine/state/ref.h"

#include <utility>

namespace velmora::engine {

detail::ElementBase* Ref::watcher() const {
  if (!computation_) {
    throw ProviderUsageError(
        "watch() belongs in provider bodies; outside them use listen() or watchWidget()");
  }
  return computation_->element;
}

Subscription Ref::bind(Subscription subscription) {
  if (!computation_) return subscription;
  // A computation that has already ended takes no new listener, so the subscription is ended here
  // and an empty one returned.
  if (!computation_->current()) {
    subscription.reset();
    return {};
  }
  auto shared = std::make_shared<Subscription>(std::move(subscription));
  // Held weakly, so the disposer list does not prolong the subscription's life; the returned
  // handle's closure owns it.
  computation_->disposers.push_back([weak = std::weak_ptr<Subscription>(shared)] {
    if (auto held = weak.lock()) held->reset();
  });
  return Subscription([shared] { shared->reset(); });
}

void Ref::onDispose(std::function<void()> action) {
  if (!computation_) throw ProviderUsageError("onDispose() belongs in provider bodies and notifiers");
  if (!computation_->current()) {
    // The computation already ended: what it would have cleaned up at its end is cleaned up now.
    action();
    return;
  }
  computation_->disposers.push_back(std::move(action));
}

void Ref::invalidateSelf() {
  if (computation_ && computation_->element) computation_->element->invalidate();
}

KeepAliveLink Ref::keepAlive() {
  if (!computation_) throw ProviderUsageError("keepAlive() belongs in provider bodies and notifiers");
  if (!computation_->current()) return {};
  ++computation_->keepAlives;
  return KeepAliveLink(computation_);
}

KeepAliveLink::KeepAliveLink(std::shared_ptr<detail::Computation> computation)
    : computation_(std::move(computation)) {}

void KeepAliveLink::close() {
  // Emptying the link first makes a second close do nothing, so one link lowers the count once.
  auto computation = std::exchange(computation_, nullptr);
  if (!computation) return;
  if (computation->keepAlives > 0) --computation->keepAlives;
  // With two links open, the first close leaves 1 and only the second, reaching 0, asks the
  // element to check for use.
  if (computation->element && computation->keepAlives == 0) computation->element->maybeUnused();
}

}  // namespace velmora::engine
