#pragma once

// ProviderOf<V>: a provider whose value, as watched, read and listened to, is a V. Every kind is one:
// Provider<T> and StateProvider<T> of T, FutureProvider<T> and StreamProvider<T> of AsyncValue<T>,
// NotifierProvider<N> of the notifier's state.
//
// select() narrows a provider to one part of its value. Listening to (or watching) a selection only hears of
// changes of that part, compared by ==:
//
//   container.listen(sidebarStateProvider.select([](const SidebarState& s) { return s.isCollapsed; }),
//                    [](const std::optional<bool>& was, const bool& now) { ... });

#include <functional>
#include <type_traits>
#include <utility>

#include "engine/state/provider_base.h"

namespace velmora::engine {

template <typename V, typename R>
class Selection;

template <typename V>
class ProviderOf : public ProviderBase {
 public:
  using Value = V;
  using ProviderBase::ProviderBase;

  template <typename F>
  auto select(F selector) const {
    using R = std::decay_t<std::invoke_result_t<F&, const V&>>;
    return Selection<V, R>(*this, std::function<R(const V&)>(std::move(selector)));
  }
};

// A part of a provider's value: the provider and the function that takes the part out.
template <typename V, typename R>
class Selection {
 public:
  Selection(const ProviderOf<V>& source, std::function<R(const V&)> selector)
      : source_(&source), selector_(std::move(selector)) {}

  const ProviderOf<V>& source() const { return *source_; }
  const std::function<R(const V&)>& selector() const { return selector_; }
  R operator()(const V& value) const { return selector_(value); }

 private:
  const ProviderOf<V>* source_;
  std::function<R(const V&)> selector_;
};

}  // namespace velmora::engine
