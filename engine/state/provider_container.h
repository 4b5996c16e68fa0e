#pragma once

// ProviderContainer: holds the state of providers, builds it on first use and keeps the dependency graph.
//
// The application has one container for the whole process; every test builds its own, with overrides where
// it replaces a provider. Providers are global declarations; their state lives here, found by address.
//
// When things happen (the whole contract, the tests hold it to this):
//  - read() computes a provider that has no state yet, or that was invalidated or whose watched providers
//    changed, right away; so a read always sees the current value.
//  - A change (a notifier's state, a future's result, an invalidation) is recorded at once, but listeners
//    hear it later: the first change after a delivery schedules one idle callback of the GLib main loop at
//    G_PRIORITY_DEFAULT. That callback (a "turn") first recomputes every listened provider that needs it,
//    each once, a provider always after those it watches; then calls the listeners of every provider whose
//    value changed, providers in graph order (everything a provider watches comes before it; ties in
//    creation order), each provider's listeners in subscription order; then releases the auto-dispose
//    providers that nothing uses any more. Changes that listeners make are delivered by the next turn at the
//    latest.
//  - A listener hears (previous, next) at most once per turn; several changes in one turn arrive as one, and
//    a value that ends the turn equal (==) to what the listener heard last is not delivered at all.
//  - A listener that throws is reported (detail::reportFailure) and the others still run.
//  - Invalidating or recomputing a provider ends its old computation at once: its disposal actions run, a
//    stream's Broadcast subscription ends, and a stream producer's chain is cancelled (its cancel token
//    fires, its sink drops what it still adds), so one provider never has more than one live producer. A
//    pending future body is different: its chain runs to its end, its result is dropped, and the waiters of
//    future(p) get the result of the new computation.
//  - Destroying the container disposes every provider, dependents before what they watch: disposal actions
//    run, notifiers are destroyed, and pending futures are torn down through the providers' AliveTokens, so
//    no coroutine resumes into a disposed provider. Do not destroy a container from inside its own listener.

#include <glib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/async/errors.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/state/detail/value_element.h"
#include "engine/state/override.h"
#include "engine/state/provider_of.h"
#include "engine/state/reset_set.h"

namespace velmora::engine {

class Ref;
template <typename N>
class NotifierHandle;
template <typename T>
class FutureProvider;

class ProviderContainer {
 public:
  explicit ProviderContainer(std::vector<Override> overrides = {});
  ProviderContainer(const ProviderContainer&) = delete;
  ProviderContainer& operator=(const ProviderContainer&) = delete;
  ~ProviderContainer();

  // The current value (by value: a copy that stays valid across a co_await). Rethrows the failure of a plain
  // provider whose body threw.
  template <typename V>
  V read(const ProviderOf<V>& provider) {
    return valueElement(provider).current();
  }
  template <typename V, typename R>
  R read(const Selection<V, R>& selection) {
    return selection(valueElement(selection.source()).current());
  }
  // The notifier of a notifier provider (defined in notifier_provider.h).
  template <typename N>
  N& read(const NotifierHandle<N>& handle);
  // The result of the provider's current computation, awaited; fails with its error (future_provider.h).
  template <typename T>
  Task<T> future(const FutureProvider<T>& provider);

  template <typename V>
  Subscription listen(const ProviderOf<V>& provider, std::type_identity_t<ProviderListener<V>> listener,
                      bool fireImmediately = false) {
    return valueElement(provider).addListener(std::move(listener), fireImmediately);
  }
  template <typename V, typename R>
  Subscription listen(const Selection<V, R>& selection, std::type_identity_t<ProviderListener<R>> listener,
                      bool fireImmediately = false);

  void invalidate(const ProviderBase& provider);
  // Every member of the family that has state in this container.
  void invalidate(const FamilyBase& family);
  void invalidate(const ResetSet& set);
  template <typename V>
  V refresh(const ProviderOf<V>& provider) {
    invalidate(provider);
    return read(provider);
  }

  // A Ref for code outside providers (screens, services): read, listen, invalidate.
  Ref ref();

  // Whether the provider has state in this container (it was used and not released).
  bool holds(const ProviderBase& provider) const;

  // For the provider kinds: the provider's state, made on first use and brought up to date.
  detail::ElementBase& element(const ProviderBase& provider);
  template <typename V>
  detail::ValueElement<V>& valueElement(const ProviderOf<V>& provider) {
    return static_cast<detail::ValueElement<V>&>(element(provider));
  }
  // For the provider kinds: keeps `object` (a replaced notifier) until the end of the turn, so that a
  // notifier that invalidated itself is not destroyed inside its own method.
  void retire(std::shared_ptr<void> object) {
    retired_.push_back(std::move(object));
    scheduleTurn();
  }

 private:
  friend class detail::ElementBase;

  void queuePull(detail::ElementBase& element);
  void queueDelivery(detail::ElementBase& element);
  void queueDisposeCheck(detail::ElementBase& element);
  void scheduleTurn();
  void runTurn();
  void disposeElement(detail::ElementBase& element);
  const Override* overrideFor(const ProviderBase& provider) const;
  std::uint64_t nextSerial() { return nextSerial_++; }

  std::vector<Override> overrides_;
  std::unordered_map<const ProviderBase*, std::shared_ptr<detail::ElementBase>> elements_;
  std::vector<std::shared_ptr<detail::ElementBase>> pulls_;
  std::vector<std::shared_ptr<detail::ElementBase>> deliveries_;
  std::vector<std::shared_ptr<detail::ElementBase>> disposeChecks_;
  std::vector<std::shared_ptr<void>> retired_;
  // Elements being brought up to date, outermost first: the path a cycle error names.
  std::vector<const detail::ElementBase*> busy_;
  std::uint64_t nextSerial_ = 1;
  guint turnSource_ = 0;
  bool tearingDown_ = false;
};

template <typename V, typename R>
Subscription ProviderContainer::listen(const Selection<V, R>& selection,
                                       std::type_identity_t<ProviderListener<R>> listener,
                                       bool fireImmediately) {
  detail::ValueElement<V>& source = valueElement(selection.source());
  auto selector = selection.selector();
  auto last = std::make_shared<std::optional<R>>();
  if (const V* now = source.currentOrNull()) last->emplace(selector(*now));
  auto shared = std::make_shared<ProviderListener<R>>(std::move(listener));
  Subscription subscription = source.addListener(
      [selector, last, shared](const std::optional<V>&, const V& next) {
        R part = selector(next);
        if (*last && detail::equalValues(**last, part)) return;
        std::optional<R> previous = std::exchange(*last, part);
        (*shared)(previous, part);
      },
      false);
  if (fireImmediately && *last) {
    const R now = **last;
    try {
      (*shared)(std::nullopt, now);
    } catch (...) {
      detail::reportFailure("listener of '" + selection.source().name() + "'",
                            describeException(std::current_exception()));
    }
  }
  return subscription;
}

}  // namespace velmora::engine
