#include "engine/state/detail/element_base.h"

#include <algorithm>
#include <exception>
#include <string>
#include <unordered_set>

#include "engine/async/errors.h"
#include "engine/async/spawn.h"
#include "engine/state/provider_container.h"
#include "engine/state/provider_errors.h"
#include "engine/state/ref.h"

namespace velmora::engine::detail {
namespace {

std::string cyclePrefix() { return "Cycle between providers: "; }

}  // namespace

std::string describeFailure(const std::exception_ptr& failure) {
  return failure ? describeException(failure) : "no value";
}

ElementBase::ElementBase(ProviderContainer& container, const ProviderBase& provider)
    : container_(container), provider_(provider), serial_(container.nextSerial()) {
  provider_.hold();
}

ElementBase::~ElementBase() {
  if (computation_) computation_->element = nullptr;
  provider_.release();
}

void ElementBase::ensureFresh() {
  if (disposed_) throw ProviderUsageError("provider '" + name() + "' was disposed");
  if (busy_) {
    // The element is further up the stack of elements being brought up to date: name the circle.
    std::string message = cyclePrefix();
    auto start = std::find(container_.busy_.begin(), container_.busy_.end(), this);
    for (auto it = start; it != container_.busy_.end(); ++it) message += (*it)->name() + " -> ";
    throw ProviderCycleError(message + name());
  }
  if (freshness_ == Freshness::fresh) return;

  busy_ = true;
  container_.busy_.push_back(this);
  struct Leave {
    ElementBase& self;
    ~Leave() {
      self.busy_ = false;
      self.container_.busy_.pop_back();
    }
  } leave{*this};

  if (freshness_ == Freshness::check) {
    for (std::size_t i = 0; i < dependencies_.size() && freshness_ == Freshness::check; ++i) {
      ElementBase* dependency = dependencies_[i].element;
      dependency->ensureFresh();
      Dependency& edge = dependencies_[i];
      if (dependency->version_ == edge.seenVersion) continue;
      if (edge.selector && !edge.selector->changed()) {
        edge.seenVersion = dependency->version_;
        continue;
      }
      freshness_ = Freshness::dirty;
    }
    if (freshness_ == Freshness::check) {
      freshness_ = Freshness::fresh;
      return;
    }
  }
  recompute();
}

void ElementBase::recompute() {
  endComputation();
  ++computations_;
  computation_ = std::make_shared<Computation>();
  computation_->element = this;
  // The two lists trade places, so that a recomputation reuses the room of the one before it.
  std::swap(previousDependencies_, dependencies_);
  dependencies_.clear();
  dependencies_.reserve(previousDependencies_.size());
  // Fresh from here on: a change that arrives while the body runs marks the element again.
  freshness_ = Freshness::fresh;
  Ref ref(container_, computation_);
  try {
    compute(ref);
  } catch (...) {
    finishRecording();
    throw;
  }
  finishRecording();
}

void ElementBase::finishRecording() {
  // An edge of the previous computation that this one recorded again carries this computation's number.
  for (const Dependency& previous : previousDependencies_) {
    const DependentList::Entry* entry = previous.element->dependents_.find(this);
    if (entry && entry->computation != computations_) previous.element->removeDependent(this);
  }
  previousDependencies_.clear();
}

ElementBase::Dependency& ElementBase::edgeOf(const DependentList::Entry& entry, const ElementBase& target) {
  if (entry.edge < dependencies_.size() && dependencies_[entry.edge].element == &target) {
    return dependencies_[entry.edge];
  }
  // Only a container being torn down rearranges the edges under their entries.
  return *std::find_if(dependencies_.begin(), dependencies_.end(),
                       [&](const Dependency& edge) { return edge.element == &target; });
}

void ElementBase::addDependency(ElementBase& target, std::shared_ptr<SelectorCheck> selector) {
  if (DependentList::Entry* entry = target.dependents_.find(this)) {
    if (entry->computation == computations_) {
      // Watched again by this computation: one edge, and a full watch outweighs a partial one.
      if (!selector) edgeOf(*entry, target).selector = nullptr;
      return;
    }
    // Watched by the previous computation as well: the edge stays, so it cannot close a circle.
    entry->computation = computations_;
    entry->edge = dependencies_.size();
  } else {
    // A new edge closes a circle only if the target already reaches this element. While the body runs
    // synchronously the busy check finds that first; this catches watches made after a co_await. Everything
    // an element watches is shallower than it, so only a deeper target can reach this element.
    std::vector<const ElementBase*> path;
    if (&target == this || (!dependents_.empty() && target.depth_ > depth_ && target.findPath(this, path))) {
      std::string message = cyclePrefix() + name();
      if (&target == this) message += " -> " + name();
      for (const ElementBase* step : path) message += " -> " + step->name();
      throw ProviderCycleError(message);
    }
    target.dependents_.add({this, computations_, dependencies_.size()});
  }
  dependencies_.push_back({&target, target.version_, std::move(selector)});
  raiseDepth(target.depth_ + 1);
}

bool ElementBase::findPath(const ElementBase* goal, std::vector<const ElementBase*>& path) const {
  std::unordered_set<const ElementBase*> seen;
  auto visit = [&](auto& self, const ElementBase* at) -> bool {
    // Nothing as shallow as the goal, other than the goal itself, watches it even indirectly.
    if (at != goal && at->depth_ <= goal->depth_) return false;
    if (!seen.insert(at).second) return false;
    path.push_back(at);
    if (at == goal) return true;
    for (const Dependency& edge : at->dependencies_) {
      if (self(self, edge.element)) return true;
    }
    path.pop_back();
    return false;
  };
  return visit(visit, this);
}

void ElementBase::raiseDepth(int depth) {
  if (depth <= depth_) return;
  depth_ = depth;
  for (const DependentList::Entry& dependent : dependents_) dependent.element->raiseDepth(depth + 1);
}

void ElementBase::valueChanged() {
  ++version_;
  for (const DependentList::Entry& dependent : dependents_) dependent.element->markCheck();
  if (listenerCount() > 0) container_.queueDelivery(*this);
}

void ElementBase::markCheck() {
  if (freshness_ != Freshness::fresh) return;  // its dependents were marked when it left "fresh"
  freshness_ = Freshness::check;
  if (isListened()) container_.queuePull(*this);
  for (const DependentList::Entry& dependent : dependents_) dependent.element->markCheck();
}

void ElementBase::invalidate() {
  if (disposed_) return;
  endComputation();
  const bool wasFresh = freshness_ == Freshness::fresh;
  freshness_ = Freshness::dirty;
  if (isListened()) container_.queuePull(*this);
  if (wasFresh) {
    for (const DependentList::Entry& dependent : dependents_) dependent.element->markCheck();
  }
}

void ElementBase::endComputation() {
  if (!computation_ || !computation_->current()) return;
  std::shared_ptr<Computation> ended = computation_;
  ended->element = nullptr;
  ended->cancel();
  auto actions = std::move(ended->disposers);
  ended->disposers.clear();
  for (auto& action : actions) {
    try {
      action();
    } catch (...) {
      reportFailure("disposal of '" + name() + "'", describeException(std::current_exception()));
    }
  }
  onComputationEnd();
}

void ElementBase::dispose() {
  if (disposed_) return;
  endComputation();
  disposed_ = true;
  alive_.end();
  for (const Dependency& edge : dependencies_) edge.element->removeDependent(this);
  dependencies_.clear();
  // Only a container being torn down disposes an element that is still watched; drop the edges to it.
  for (const DependentList::Entry& dependent : dependents_) {
    std::erase_if(dependent.element->dependencies_,
                  [this](const Dependency& edge) { return edge.element == this; });
  }
  dependents_.clear();
  onDispose();
}

void ElementBase::removeDependent(ElementBase* dependent) {
  dependents_.remove(dependent);
  if (dependents_.empty()) maybeUnused();
}

bool ElementBase::isUsed() const {
  return listenerCount() > 0 || waiters_ > 0 || !dependents_.empty() ||
         (computation_ && computation_->current() && computation_->keepAlives > 0);
}

void ElementBase::removeWaiter() {
  if (waiters_ > 0) --waiters_;
  maybeUnused();
}

void ElementBase::maybeUnused() {
  if (provider_.isAutoDispose() && !disposed_) container_.queueDisposeCheck(*this);
}

}  // namespace velmora::engine::detail
