#include "engine/state/provider_container.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>

#include "engine/async/errors.h"
#include "engine/async/spawn.h"
#include "engine/state/provider_errors.h"
#include "engine/state/ref.h"

namespace velmora::engine {
namespace {

// An element's place in the graph's order, read once, so that ordering many compares plain numbers side by
// side instead of reaching into each element: an element comes after everything it watches (it is deeper),
// ties in creation order.
struct GraphPlace {
  int depth;
  std::uint64_t serial;
  std::shared_ptr<detail::ElementBase> element;
};

bool shallowerOrOlder(const GraphPlace& a, const GraphPlace& b) {
  return a.depth != b.depth ? a.depth < b.depth : a.serial < b.serial;
}
bool deeperOrNewer(const GraphPlace& a, const GraphPlace& b) { return shallowerOrOlder(b, a); }

// Puts `places` in graph order, or with `dependentsFirst` in the reverse one. Places are mostly queued in
// one of the two already (in the order the elements were made, or the reverse): those are only checked, or
// turned round, in linear time; the others are sorted on the places alone. Sorting the elements themselves
// read two of them for each of the n log n comparisons, scattered over memory: with thousands of elements
// the comparisons spent most of their time waiting for memory.
void toGraphOrder(std::vector<GraphPlace>& places, bool dependentsFirst) {
  const auto before = dependentsFirst ? deeperOrNewer : shallowerOrOlder;
  const auto after = dependentsFirst ? shallowerOrOlder : deeperOrNewer;
  if (std::is_sorted(places.begin(), places.end(), before)) return;
  if (std::is_sorted(places.begin(), places.end(), after)) {
    std::reverse(places.begin(), places.end());
    return;
  }
  std::sort(places.begin(), places.end(), before);
}

// A turn's batch of elements in graph order (or its reverse).
void toGraphOrder(std::vector<std::shared_ptr<detail::ElementBase>>& batch, bool dependentsFirst) {
  if (batch.size() < 2) return;
  std::vector<GraphPlace> places;
  places.reserve(batch.size());
  for (auto& element : batch) places.push_back({element->depth(), element->serial(), std::move(element)});
  toGraphOrder(places, dependentsFirst);
  for (std::size_t i = 0; i < places.size(); ++i) batch[i] = std::move(places[i].element);
}

}  // namespace

ProviderContainer::ProviderContainer(std::vector<Override> overrides) : overrides_(std::move(overrides)) {
  // An override that names a member of an auto-dispose family keeps the member: made anew, it would be
  // another provider that the override no longer names.
  for (const Override& replacement : overrides_) {
    if (const ProviderBase* provider = replacement.provider()) provider->hold();
  }
}

ProviderContainer::~ProviderContainer() {
  tearingDown_ = true;
  if (turnSource_ != 0) g_source_remove(turnSource_);
  turnSource_ = 0;
  std::vector<GraphPlace> order;
  order.reserve(elements_.size());
  for (auto& entry : elements_)
    order.push_back({entry.second->depth(), entry.second->serial(), entry.second});
  // Dependents first, so that a disposal action still finds what its provider watched in place.
  toGraphOrder(order, true);
  // Every element goes, so none needs the edges kept up to date while the others go: they are dropped here
  // at once rather than one by one from each side (the cost of which grew with how many share one source),
  // and each disposal is only its element's own work. Nothing reads the graph from here on: the container
  // refuses reads while it is torn down. Everything below walks the elements in that sorted order, which is
  // close to the reverse of the order they were made in, rather than in the map's order, which scatters
  // the walk over memory: with thousands of elements the scattered walk spent most of its time waiting for
  // memory.
  for (const GraphPlace& place : order) {
    place.element->dependencies_.clear();
    place.element->dependents_.clear();
  }
  for (const GraphPlace& place : order) place.element->dispose();
  pulls_.clear();
  deliveries_.clear();
  disposeChecks_.clear();
  elements_.clear();
  order.clear();
  retired_.clear();
  for (const Override& replacement : overrides_) {
    if (const ProviderBase* provider = replacement.provider()) provider->release();
  }
}

Ref ProviderContainer::ref() { return Ref(*this); }

bool ProviderContainer::holds(const ProviderBase& provider) const { return elements_.contains(&provider); }

const Override* ProviderContainer::overrideFor(const ProviderBase& provider) const {
  for (const Override& candidate : overrides_) {
    if (candidate.target() == &provider) return &candidate;
  }
  if (provider.family() != nullptr) {
    for (const Override& candidate : overrides_) {
      if (candidate.target() == provider.family()) return &candidate;
    }
  }
  return nullptr;
}

detail::ElementBase& ProviderContainer::element(const ProviderBase& provider) {
  if (tearingDown_) {
    throw ProviderUsageError("the provider container is being disposed; '" + provider.name() +
                             "' cannot be used");
  }
  detail::ElementBase* element = nullptr;
  if (auto found = elements_.find(&provider); found != elements_.end()) {
    element = found->second.get();
  } else {
    std::shared_ptr<detail::ElementBase> made = provider.createElement(*this, overrideFor(provider));
    element = made.get();
    elements_.emplace(&provider, std::move(made));
    // Read once and never listened to, an auto-dispose provider goes at the end of the turn.
    if (provider.isAutoDispose()) queueDisposeCheck(*element);
  }
  element->ensureFresh();
  return *element;
}

void ProviderContainer::invalidate(const ProviderBase& provider) {
  if (auto found = elements_.find(&provider); found != elements_.end()) found->second->invalidate();
}

void ProviderContainer::invalidate(const FamilyBase& family) {
  std::vector<std::shared_ptr<detail::ElementBase>> members;
  for (auto& entry : elements_) {
    if (entry.first->family() == &family) members.push_back(entry.second);
  }
  std::sort(members.begin(), members.end(),
            [](const auto& a, const auto& b) { return a->serial() < b->serial(); });
  for (auto& member : members) member->invalidate();
}

void ProviderContainer::invalidate(const ResetSet& set) {
  for (const ResetSet::Entry& entry : set.entries()) {
    std::visit([this](const auto* target) { invalidate(*target); }, entry.target());
  }
}

void ProviderContainer::queuePull(detail::ElementBase& element) {
  if (!element.queuedPull_) {
    element.queuedPull_ = true;
    pulls_.push_back(element.shared_from_this());
  }
  scheduleTurn();
}

void ProviderContainer::queueDelivery(detail::ElementBase& element) {
  if (!element.queuedDelivery_) {
    element.queuedDelivery_ = true;
    deliveries_.push_back(element.shared_from_this());
  }
  scheduleTurn();
}

void ProviderContainer::queueDisposeCheck(detail::ElementBase& element) {
  if (!element.queuedDisposeCheck_) {
    element.queuedDisposeCheck_ = true;
    disposeChecks_.push_back(element.shared_from_this());
  }
  scheduleTurn();
}

void ProviderContainer::scheduleTurn() {
  if (tearingDown_ || turnSource_ != 0) return;
  turnSource_ = g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        static_cast<ProviderContainer*>(data)->runTurn();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void ProviderContainer::runTurn() {
  turnSource_ = 0;

  // 1. Bring every listened element up to date. A body that changes or invalidates other providers queues
  // more; a bounded number of rounds keeps a body that invalidates itself from stalling the loop (the rest
  // waits for the next turn).
  constexpr int kMaxPullRounds = 64;
  for (int round = 0; round < kMaxPullRounds && !pulls_.empty(); ++round) {
    auto batch = std::exchange(pulls_, {});
    toGraphOrder(batch, false);
    for (auto& element : batch) {
      element->queuedPull_ = false;
      if (element->disposed() || !element->isListened()) continue;
      try {
        element->ensureFresh();
      } catch (...) {
        detail::reportFailure("provider '" + element->name() + "'",
                              describeException(std::current_exception()));
      }
    }
  }

  // 2. Tell the listeners, in graph order.
  auto batch = std::exchange(deliveries_, {});
  toGraphOrder(batch, false);
  for (auto& element : batch) element->queuedDelivery_ = false;
  for (auto& element : batch) {
    if (!element->disposed()) element->deliver();
  }
  batch.clear();

  // 3. Release what nothing uses any more; a released element may leave its own dependencies unused.
  while (!disposeChecks_.empty()) {
    auto checks = std::exchange(disposeChecks_, {});
    toGraphOrder(checks, true);
    for (auto& element : checks) {
      element->queuedDisposeCheck_ = false;
      if (!element->disposed() && element->provider().isAutoDispose() && !element->isUsed()) {
        disposeElement(*element);
      }
    }
  }
  retired_.clear();
  if (!pulls_.empty()) scheduleTurn();
}

void ProviderContainer::disposeElement(detail::ElementBase& element) {
  std::shared_ptr<detail::ElementBase> keep = element.shared_from_this();
  elements_.erase(&element.provider());
  element.dispose();
}

}  // namespace velmora::engine
