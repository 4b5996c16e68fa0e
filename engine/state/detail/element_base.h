#pragma once

// ElementBase: the state of one provider in one container, and its place in the dependency graph.
//
// The container owns its elements. An element knows the elements it watched in its current computation (its
// dependencies, with the version of each that it saw) and the elements that watch it (its dependents). Every
// change of an element's value raises its version and marks its dependents "to check"; nothing is recomputed
// at that moment. Recomputation is pulled: ensureFresh() first brings every dependency up to date, in
// dependency order, and recomputes the element only when one of them really changed (or when it was
// invalidated itself). So in a diamond (a -> b, a -> c, b + c -> d) a change of a recomputes d once, after b
// and c, and a dependency that recomputed to an equal value recomputes nothing below it.
//
// The container pulls the elements that somebody listens to once per turn of the main loop (see
// provider_container.h); elements that nobody listens to wait until their next read.
//
// The bookkeeping of the graph is linear: recording a computation's n watches, telling n dependents of a
// change and letting n dependents go cost O(n) in total, however many watches a provider makes or however
// many providers watch it. The watched element's DependentList remembers, for each dependent, which of the
// dependent's computations recorded the edge, so a repeated watch and a kept edge are found without scanning
// the dependent's list of dependencies.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/state/detail/computation.h"
#include "engine/state/detail/dependent_list.h"
#include "engine/state/provider_base.h"

namespace velmora::engine {
class Ref;
}

namespace velmora::engine::detail {

class ElementBase : public std::enable_shared_from_this<ElementBase> {
 public:
  ElementBase(ProviderContainer& container, const ProviderBase& provider);
  ElementBase(const ElementBase&) = delete;
  ElementBase& operator=(const ElementBase&) = delete;
  virtual ~ElementBase();

  const ProviderBase& provider() const { return provider_; }
  const std::string& name() const { return provider_.name(); }
  ProviderContainer& container() const { return container_; }

  // Recomputes the element if it was invalidated or never computed, or if a dependency changed since its last
  // computation. Throws ProviderCycleError when the element is already being brought up to date further up.
  void ensureFresh();
  // Ends the current computation (its disposal actions run now; its pending result will be dropped) and marks
  // the element for recomputation on its next pull.
  void invalidate();
  // Ends everything: the computation, pending work (torn down through the element's AliveToken), the graph
  // edges and the kind's own state (a notifier is destroyed).
  void dispose();
  bool disposed() const { return disposed_; }

  // Records that the current computation watched `target` (already fresh). `selector`, when given, limits the
  // dependency to a part of the target's value.
  void addDependency(ElementBase& target, std::shared_ptr<SelectorCheck> selector);

  // Listened to, awaited, watched or kept alive: an auto-dispose element that is none of these is released.
  bool isUsed() const;
  // Listeners and waiters: the element is recomputed as soon as it changes, not on its next read.
  bool isListened() const { return listenerCount() + waiters_ > 0; }

  std::uint64_t version() const { return version_; }
  // How many computations have started; a new computation is a change of the element's "future".
  std::uint64_t computations() const { return computations_; }
  // Order of the graph: an element is deeper than everything it watches; serial breaks ties by creation.
  int depth() const { return depth_; }
  std::uint64_t serial() const { return serial_; }
  const std::shared_ptr<Computation>& computation() const { return computation_; }
  AliveToken& alive() { return alive_; }

  // Called by the container once per turn for an element whose value changed: tells the listeners.
  virtual void deliver() = 0;
  virtual std::size_t listenerCount() const = 0;

  // Waiters of an asynchronous value (ProviderContainer::future) count as users.
  void addWaiter() { ++waiters_; }
  void removeWaiter();
  // A user went (the last listener, a waiter, a keep-alive link): an auto-dispose element may be released at
  // the end of the turn.
  void maybeUnused();

 protected:
  // Builds the value in a new computation. Failures of the provider's body are the kind's to keep (a plain
  // provider rethrows on read, a future one turns them into its error state); compute() itself does not
  // throw.
  virtual void compute(Ref& ref) = 0;
  // The current computation ended (invalidated, recomputed or disposed).
  virtual void onComputationEnd() {}
  // The element is being disposed, after its computation ended.
  virtual void onDispose() {}
  // To be called by the kind after its value changed (never for an equal value).
  void valueChanged();

 private:
  friend class velmora::engine::ProviderContainer;

  enum class Freshness { fresh, check, dirty };
  struct Dependency {
    ElementBase* element;
    std::uint64_t seenVersion;
    std::shared_ptr<SelectorCheck> selector;
  };

  void markCheck();
  void recompute();
  void endComputation();
  void finishRecording();
  void raiseDepth(int depth);
  void removeDependent(ElementBase* dependent);
  Dependency& edgeOf(const DependentList::Entry& entry, const ElementBase& target);
  bool findPath(const ElementBase* goal, std::vector<const ElementBase*>& path) const;

  ProviderContainer& container_;
  const ProviderBase& provider_;
  std::uint64_t serial_;
  Freshness freshness_ = Freshness::dirty;
  bool busy_ = false;
  bool disposed_ = false;
  bool queuedPull_ = false;
  bool queuedDelivery_ = false;
  bool queuedDisposeCheck_ = false;
  std::uint64_t version_ = 0;
  std::uint64_t computations_ = 0;
  int depth_ = 0;
  int waiters_ = 0;
  std::vector<Dependency> dependencies_;
  std::vector<Dependency> previousDependencies_;
  DependentList dependents_;
  std::shared_ptr<Computation> computation_;
  AliveToken alive_;
};

}  // namespace velmora::engine::detail
