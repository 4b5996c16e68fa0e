#pragma once

// Provider<T>: a value computed from other providers, recomputed when a watched provider changes or when it
// is invalidated. A recomputation that yields an equal value (==) changes nothing: nobody is notified and
// nothing that watches it recomputes. When the body throws, read() and watch() rethrow the failure until the
// next computation.
//
//   inline const engine::Provider<ServiceAvailability> serviceAvailabilityProvider{
//       "serviceAvailabilityProvider", [](engine::Ref& ref) {
//         auto wallet = ref.watch(walletServiceAvailabilityProvider);
//         return wallet.hasValue() && !wallet.isLoading() ? wallet.value() : ServiceAvailability{};
//       }};
//
// A provider of a service holds a std::shared_ptr, so that watchers share the one object and keep it while
// they use it; the service's teardown goes to ref.onDispose().

#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/state/detail/value_element.h"
#include "engine/state/override.h"
#include "engine/state/provider_of.h"
#include "engine/state/ref.h"

namespace velmora::engine {

namespace detail {

template <typename T>
class ProviderElement final : public ValueElement<T> {
 public:
  ProviderElement(ProviderContainer& container, const ProviderBase& provider, std::function<T(Ref&)> body)
      : ValueElement<T>(container, provider), body_(std::move(body)) {}

  const T* currentOrNull() const override { return value_ ? &*value_ : nullptr; }
  const T& current() const override {
    if (failure_) std::rethrow_exception(failure_);
    return *value_;
  }

 protected:
  void compute(Ref& ref) override {
    try {
      T next = body_(ref);
      if (value_ && equalValues(*value_, next)) return;
      value_.emplace(std::move(next));
      failure_ = nullptr;
    } catch (...) {
      failure_ = std::current_exception();
      value_.reset();
    }
    this->valueChanged();
  }
  std::exception_ptr failure() const override { return failure_; }

 private:
  std::function<T(Ref&)> body_;
  std::optional<T> value_;
  std::exception_ptr failure_;
};

}  // namespace detail

template <typename T>
class Provider : public ProviderOf<T> {
 public:
  using Result = T;
  using Body = std::function<T(Ref&)>;

  Provider(std::string name, Body body, Lifetime lifetime = keepAlive)
      : ProviderOf<T>(std::move(name), lifetime), body_(std::move(body)) {}

  std::unique_ptr<detail::ElementBase> createElement(ProviderContainer& container,
                                                     const Override* replacement) const override {
    return makeElement(container, replacement ? std::any_cast<const Body&>(replacement->body()) : body_);
  }
  std::unique_ptr<detail::ElementBase> makeElement(ProviderContainer& container, Body body) const {
    return std::make_unique<detail::ProviderElement<T>>(container, *this, std::move(body));
  }

 private:
  Body body_;
};

template <typename T>
Override override(const Provider<T>& provider, typename Provider<T>::Body body) {
  return Override(static_cast<const ProviderBase*>(&provider), std::move(body));
}
template <typename T>
Override overrideWithValue(const Provider<T>& provider, std::type_identity_t<T> value) {
  return override(provider, [value](Ref&) { return value; });
}

}  // namespace velmora::engine
