#pragma once

// StateProvider<T>: one mutable value with a controller, starting from a fixed initial value; for small
// signals and selections that need no operations of their own.
//
//   inline const engine::StateProvider<std::optional<std::string>> jobStatusChangedIdProvider{
//       "jobStatusChangedIdProvider", std::nullopt};
//
//   container.read(jobStatusChangedIdProvider.notifier()).set(jobId);
//
// Invalidating it puts the initial value back.

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::engine {

template <typename T>
class StateController : public Notifier<T> {
 public:
  StateController(Ref ref, T initial) : Notifier<T>(std::move(ref), std::move(initial)) {}

  void set(T next) { this->setState(std::move(next)); }
  template <typename F>
  void update(F&& change) {
    set(std::forward<F>(change)(this->state()));
  }
};

template <typename T>
class StateProvider : public NotifierProvider<StateController<T>> {
 public:
  StateProvider(std::string name, T initial, Lifetime lifetime = keepAlive)
      : NotifierProvider<StateController<T>>(
            std::move(name),
            [initial](Ref& ref) { return std::make_unique<StateController<T>>(ref, initial); }, lifetime) {}
};

// Starts the value at `initial` instead.
template <typename T>
Override overrideWithValue(const StateProvider<T>& provider, std::type_identity_t<T> initial) {
  return override(static_cast<const NotifierProvider<StateController<T>>&>(provider),
                  [initial](Ref& ref) { return std::make_unique<StateController<T>>(ref, initial); });
}

}  // namespace velmora::engine
