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
    const std::uint64_t id = nextId_++;
    auto shared = std::make_shared<ProviderListener<V>>(std::move(listener));
    listeners_.push_back({id, shared, version()});
    ++liveListeners_;
    if (fireImmediately && now) {
      const V copy = *now;
      call(*shared, std::nullopt, copy);
    }
    std::weak_ptr<ElementBase> weak = weak_from_this();
    return Subscription([weak, id] {
      if (auto self = weak.lock()) static_cast<ValueElement&>(*self).removeListener(id);
    });
  }

  std::size_t listenerCount() const override { return liveListeners_; }

  void deliver() override {
    if (liveListeners_ == 0) return;
    const std::uint64_t version = this->version();
    const V* now = currentOrNull();
    if (!now || (delivered_ && equalValues(*delivered_, *now))) {
      for (auto& entry : listeners_) entry.seenVersion = version;
      if (!now) reportFailure("provider '" + name() + "'", describeFailure(failure()));
      return;
    }
    std::optional<V> previous = std::move(delivered_);
    delivered_.emplace(*now);
    ++delivering_;
    const std::size_t count = listeners_.size();  // listeners added now did not see the change
    for (std::size_t i = 0; i < count; ++i) {
      std::shared_ptr<ProviderListener<V>> listener = listeners_[i].listener;
      if (!listener || listeners_[i].seenVersion >= version) continue;
      listeners_[i].seenVersion = version;
      call(*listener, previous, *delivered_);
    }
    if (--delivering_ == 0) settle();
  }

 protected:
  // Why there is no value, for the log line when listeners cannot be told.
  virtual std::exception_ptr failure() const { return nullptr; }

 private:
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<ProviderListener<V>> listener;
    std::uint64_t seenVersion;
  };

  void call(const ProviderListener<V>& listener, const std::optional<V>& previous, const V& next) {
    try {
      listener(previous, next);
    } catch (const std::exception& error) {
      reportFailure("listener of '" + name() + "'", error.what());
    } catch (...) {
      reportFailure("listener of '" + name() + "'", "unknown failure");
    }
  }

  void removeListener(std::uint64_t id) {
    for (auto& entry : listeners_) {
      if (entry.id == id && entry.listener) {
        entry.listener.reset();
        --liveListeners_;
      }
    }
    if (delivering_ == 0) settle();
    if (liveListeners_ == 0) maybeUnused();
  }

  // Drops removed entries, and the delivered copy once nobody listens.
  void settle() {
    std::erase_if(listeners_, [](const Entry& entry) { return !entry.listener; });
    if (liveListeners_ == 0) delivered_.reset();
  }

  std::vector<Entry> listeners_;
  std::size_t liveListeners_ = 0;
  std::uint64_t nextId_ = 1;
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
