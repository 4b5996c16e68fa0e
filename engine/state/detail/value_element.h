#pragma once

// ValueElement<V>: the part of a provider's state that is typed by its value: the current value as the kind
// keeps it, and the listeners with what they last heard.
//
// Listeners hear changes once per turn of the main loop (the container calls deliver()), with the value they
// last heard as `previous` and the current value as `next`; both refer to copies that stay put while the
// listeners run, whatever the listeners change meanwhile. A value that changed and changed back within one
// turn is no change. A listener added during a turn does not hear the changes made before it was added.

#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/errors.h"
#include "engine/async/spawn.h"
#include "engine/async/subscription.h"
#include "engine/state/detail/element_base.h"

namespace velmora::engine {

// A listener of a provider: the value it heard last (none when fired at once on subscription) and the new
// one.
template <typename V>
using ProviderListener = std::function<void(const std::optional<V>& previous, const V& next)>;

namespace detail {

template <typename V>
bool equalValues(const V& a, const V& b) {
  if constexpr (std::equality_comparable<V>) {
    return a == b;
  } else {
    return false;
  }
}

std::string describeFailure(const std::exception_ptr& failure);

template <typename V>
class ValueElement : public ElementBase {
 public:
  using ElementBase::ElementBase;

  // The current value, or null while there is none (a plain provider whose body failed).
  virtual const V* currentOrNull() const = 0;
  // The current value; rethrows the failure when there is none.
  virtual const V& current() const = 0;

  Subscription addListener(ProviderListener<V> listener, bool fireImmediately) {
    const V* now = currentOrNull();
    if (liveListeners_ == 0 && delivering_ == 0) {
      delivered_.reset();
      if (now) delivered_.emplace(*now);
    }
    auto slot = std::make_shared<Slot>(std::move(listener), version());
    listeners_.push_back(slot);
    ++liveListeners_;
    if (fireImmediately && now) {
      const V copy = *now;
      call(slot, std::nullopt, copy);
    }
    std::weak_ptr<ElementBase> weak = weak_from_this();
    return Subscription([weak, slot = std::weak_ptr<Slot>(slot)] {
      auto self = weak.lock();
      auto held = slot.lock();
      if (self && held) static_cast<ValueElement&>(*self).removeListener(*held);
    });
  }

  std::size_t listenerCount() const override { return liveListeners_; }

  void deliver() override {
    if (liveListeners_ == 0) return;
    const std::uint64_t version = this->version();
    const V* now = currentOrNull();
    if (!now || (delivered_ && equalValues(*delivered_, *now))) {
      for (auto& slot : listeners_) slot->seenVersion = version;
      if (!now) reportFailure("provider '" + name() + "'", describeFailure(failure()));
      return;
    }
    std::optional<V> previous = std::move(delivered_);
    delivered_.emplace(*now);
    ++delivering_;
    const std::size_t count = listeners_.size();  // listeners added now did not see the change
    for (std::size_t i = 0; i < count; ++i) {
      std::shared_ptr<Slot> slot = listeners_[i];
      if (!slot->live || slot->seenVersion >= version) continue;
      slot->seenVersion = version;
      call(slot, previous, *delivered_);
    }
    if (--delivering_ == 0) settle();
  }

 protected:
  // Why there is no value, for the log line when listeners cannot be told.
  virtual std::exception_ptr failure() const { return nullptr; }

 private:
  // One listener. Its subscription reaches it directly, so that removing it costs the same whatever the
  // number of listeners; removed slots stay in place (keeping the order of the others) until the list is
  // compacted.
  struct Slot {
    Slot(ProviderListener<V> function, std::uint64_t seen)
        : listener(std::move(function)), seenVersion(seen) {}
    ProviderListener<V> listener;
    std::uint64_t seenVersion;
    bool live = true;
    // Calls of the listener on the stack: a listener that removes itself is destroyed once it returns.
    int running = 0;
  };

  void call(const std::shared_ptr<Slot>& slot, const std::optional<V>& previous, const V& next) {
    struct Running {
      Slot& slot;
      explicit Running(Slot& s) : slot(s) { ++slot.running; }
      ~Running() {
        if (--slot.running == 0 && !slot.live) slot.listener = nullptr;
      }
    } running(*slot);
    try {
      slot->listener(previous, next);
    } catch (...) {
      reportFailure("listener of '" + name() + "'", describeException(std::current_exception()));
    }
  }

  void removeListener(Slot& slot) {
    if (!slot.live) return;
    slot.live = false;
    --liveListeners_;
    // What the listener holds goes with its subscription, unless it is running right now.
    if (slot.running == 0) slot.listener = nullptr;
    if (delivering_ == 0) settle();
    if (liveListeners_ == 0) maybeUnused();
  }

  // Drops removed slots once they are as many as the live ones, so that removing n listeners one by one
  // costs O(n) in all; and the delivered copy once nobody listens.
  void settle() {
    if (liveListeners_ == 0) {
      listeners_.clear();
      delivered_.reset();
    } else if (listeners_.size() - liveListeners_ > liveListeners_) {
      std::erase_if(listeners_, [](const std::shared_ptr<Slot>& slot) { return !slot->live; });
    }
  }

  std::vector<std::shared_ptr<Slot>> listeners_;
  std::size_t liveListeners_ = 0;
  int delivering_ = 0;
  std::optional<V> delivered_;
};

// A dependency on one part of a value (Ref::watch of a Selection).
template <typename V, typename R>
class ValueSelectorCheck final : public SelectorCheck {
 public:
  ValueSelectorCheck(const ValueElement<V>& element, std::function<R(const V&)> selector, R seen)
      : element_(element), selector_(std::move(selector)), seen_(std::move(seen)) {}

  bool changed() override {
    const V* now = element_.currentOrNull();
    if (!now) return true;
    R part = selector_(*now);
    if (equalValues(part, seen_)) return false;
    seen_ = std::move(part);
    return true;
  }

 private:
  const ValueElement<V>& element_;
  std::function<R(const V&)> selector_;
  R seen_;
};

}  // namespace detail
}  // namespace velmora::engine
