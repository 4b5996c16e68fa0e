#pragma once

// Broadcast<T>: a signal that many listen to, without replay: a listener hears only what is emitted after it
// subscribed. Listeners run synchronously, in subscription order, on the emitting call. A listener may
// unsubscribe itself or others, or subscribe new ones (those hear the next emission), while an emission runs.
// A listener that throws is reported through the task failure handler and does not stop the others.
//
//   Broadcast<BudgetEvent> budgetEvents;
//   Subscription s = budgetEvents.listen([](const BudgetEvent& e) { ... });
//   budgetEvents.emit(event);
//
// Broadcast<void> carries no value (listen with a function of no arguments).

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/async/errors.h"
#include "engine/async/subscription.h"

namespace velmora::engine {

namespace detail {
void reportListenerFailure(const char* what);
}

template <typename T>
class Broadcast {
 public:
  using Listener =
      std::conditional_t<std::is_void_v<T>, std::function<void()>,
                         std::function<void(const std::conditional_t<std::is_void_v<T>, int, T>&)>>;

  Broadcast() : state_(std::make_shared<State>()) {}
  Broadcast(const Broadcast&) = delete;
  Broadcast& operator=(const Broadcast&) = delete;
  ~Broadcast() = default;

  Subscription listen(Listener listener) {
    const std::uint64_t id = state_->nextId++;
    state_->listeners.push_back({id, std::make_shared<Listener>(std::move(listener))});
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id] {
      if (auto state = weak.lock()) {
        for (auto& entry : state->listeners) {
          if (entry.id == id) entry.listener.reset();
        }
        if (state->emitting == 0) state->compact();
      }
    });
  }

  template <typename... A>
  void emit(A&&... value) {
    auto state = state_;
    ++state->emitting;
    const std::size_t count = state->listeners.size();  // listeners added now hear the next emission
    for (std::size_t i = 0; i < count; ++i) {
      std::shared_ptr<Listener> listener = state->listeners[i].listener;
      if (!listener) continue;
      try {
        (*listener)(value...);
      } catch (...) {
        detail::reportListenerFailure(describeException(std::current_exception()).c_str());
      }
    }
    if (--state->emitting == 0) state->compact();
  }

  std::size_t listenerCount() const {
    std::size_t n = 0;
    for (const auto& entry : state_->listeners) n += entry.listener ? 1 : 0;
    return n;
  }

 private:
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<Listener> listener;
  };
  struct State {
    std::vector<Entry> listeners;
    std::uint64_t nextId = 1;
    int emitting = 0;
    void compact() {
      std::erase_if(listeners, [](const Entry& e) { return !e.listener; });
    }
  };
  std::shared_ptr<State> state_;
};

}  // namespace velmora::engine
