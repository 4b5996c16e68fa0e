#pragma once

// NotifierProvider<N>: a provider whose value is the state of a notifier N (a Notifier<S>). Watching or
// listening to it follows the state; read(provider.notifier()) gives the notifier for its operations.
//
//   inline const engine::NotifierProvider<SidebarStateNotifier> sidebarStateProvider{"sidebarStateProvider"};
//   inline const engine::NotifierProvider<ConversationsNotifier> conversationsProvider{
//       "conversationsProvider",
//       [](engine::Ref& ref) { return std::make_unique<ConversationsNotifier>(ref,
//       ref.watch(apiClientProvider)); }};
//
//   container.read(sidebarStateProvider.notifier()).toggleCollapsed();
//
// Without a factory the notifier is made as N(ref). A factory that watches providers makes the notifier anew
// when they change. Do not hold the notifier reference across a co_await: it may be replaced meanwhile.

#include <any>
#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/state/detail/value_element.h"
#include "engine/state/notifier.h"
#include "engine/state/override.h"
#include "engine/state/provider_of.h"
#include "engine/state/ref.h"

namespace velmora::engine {

namespace detail {

template <typename N>
class NotifierElement final : public ValueElement<typename N::State>, private NotifierHost {
 public:
  using S = typename N::State;
  using Factory = std::function<std::unique_ptr<N>(Ref&)>;

  NotifierElement(ProviderContainer& container, const ProviderBase& provider, Factory factory)
      : ValueElement<S>(container, provider), factory_(std::move(factory)) {}

  const S* currentOrNull() const override { return notifier_ ? &notifier_->state() : nullptr; }
  const S& current() const override {
    if (failure_) std::rethrow_exception(failure_);
    if (!notifier_) throw std::logic_error("provider '" + this->name() + "' has no notifier");
    return notifier_->state();
  }
  N& notifier() {
    if (failure_) std::rethrow_exception(failure_);
    if (!notifier_) throw std::logic_error("provider '" + this->name() + "' has no notifier");
    return *notifier_;
  }

 protected:
  void compute(Ref& ref) override {
    failure_ = nullptr;
    try {
      std::unique_ptr<N> made = factory_(ref);
      if (!made) throw std::logic_error("the factory of '" + this->name() + "' made no notifier");
      notifier_ = std::move(made);
      notifier_->host_ = this;
    } catch (...) {
      failure_ = std::current_exception();
    }
    this->valueChanged();
  }

  void onComputationEnd() override {
    if (!notifier_) return;
    notifier_->host_ = nullptr;
    notifier_->alive_.end();
    // Destroyed at the end of the turn, not here: this may run inside one of the notifier's own methods.
    this->container().retire(std::shared_ptr<void>(std::move(notifier_)));
  }

  std::exception_ptr failure() const override { return failure_; }

 private:
  void notifierStateChanged() override { this->valueChanged(); }

  Factory factory_;
  std::unique_ptr<N> notifier_;
  std::exception_ptr failure_;
};

}  // namespace detail

template <typename N>
class NotifierHandle;

template <typename N>
class NotifierProvider : public ProviderOf<typename N::State> {
 public:
  using NotifierType = N;
  using Result = std::unique_ptr<N>;
  using Body = std::function<std::unique_ptr<N>(Ref&)>;

  explicit NotifierProvider(std::string name,
                            Lifetime lifetime = keepAlive) requires std::constructible_from<N, Ref&>
      : NotifierProvider(
            std::move(name), [](Ref& ref) { return std::make_unique<N>(ref); }, lifetime) {}
  NotifierProvider(std::string name, Body factory, Lifetime lifetime = keepAlive)
      : ProviderOf<typename N::State>(std::move(name), lifetime), factory_(std::move(factory)) {}

  NotifierHandle<N> notifier() const { return NotifierHandle<N>(*this); }

  std::unique_ptr<detail::ElementBase> createElement(ProviderContainer& container,
                                                     const Override* replacement) const override {
    return makeElement(container, replacement ? std::any_cast<const Body&>(replacement->body()) : factory_);
  }
  std::unique_ptr<detail::ElementBase> makeElement(ProviderContainer& container, Body factory) const {
    return std::make_unique<detail::NotifierElement<N>>(container, *this, std::move(factory));
  }

 private:
  Body factory_;
};

// The notifier of a NotifierProvider, for read().
template <typename N>
class NotifierHandle {
 public:
  explicit NotifierHandle(const NotifierProvider<N>& provider) : provider_(&provider) {}
  const NotifierProvider<N>& provider() const { return *provider_; }

 private:
  const NotifierProvider<N>* provider_;
};

template <typename N>
N& ProviderContainer::read(const NotifierHandle<N>& handle) {
  return static_cast<detail::NotifierElement<N>&>(element(handle.provider())).notifier();
}

// Replaces the notifier's factory (a fake notifier, or the real one with other arguments).
template <typename N>
Override override(const NotifierProvider<N>& provider, typename NotifierProvider<N>::Body factory) {
  return Override(static_cast<const ProviderBase*>(&provider), std::move(factory));
}

}  // namespace velmora::engine
