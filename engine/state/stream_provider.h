#pragma once

// StreamProvider<T>: the latest event of a stream, as AsyncValue<T>: loading until the first event, then the
// data of the last one (or the error that ended the stream, keeping the last data). Its body is one of:
//  - a function that returns a Broadcast<T>& (owned by a service the body watched); the provider listens to
//    it for as long as the computation is current;
//  - a producer coroutine that is given a StreamSink<T> and adds events to it until it ends. Each
//    computation's producer runs as a chain of its own, owned by the provider's state. A producer may never
//    end by itself (it loops on sleepFor or a connection), so unlike a future body it is not left running
//    when its computation ends (invalidation, refresh, a watched provider changed): its chain's cancel token
//    fires, so sleepFor, HTTP requests and currentCancelToken() inside it fail with CancelledError and it
//    ends, and its sink is inactive from that moment, so anything it still adds is dropped. Disposal tears
//    the chain down through the provider's AliveToken as for every kind.
//
//   inline const engine::StreamProvider<CallPhase> callPhaseProvider{
//       "callPhaseProvider", [](engine::Ref& ref) -> engine::Broadcast<CallPhase>& {
//         return ref.watch(callEngineProvider)->phases();
//       }};

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/async/broadcast.h"
#include "engine/async/spawn.h"
#include "engine/async/task.h"
#include "engine/state/async_value.h"
#include "engine/state/detail/value_element.h"
#include "engine/state/override.h"
#include "engine/state/provider_of.h"
#include "engine/state/ref.h"

namespace velmora::engine {

template <typename T>
class StreamSink;

namespace detail {

template <typename T>
using StreamBody =
    std::variant<std::function<Broadcast<T>&(Ref&)>, std::function<Task<void>(Ref&, StreamSink<T>&)>>;

template <typename T>
class StreamElement final : public ValueElement<AsyncValue<T>> {
 public:
  StreamElement(ProviderContainer& container, const ProviderBase& provider, StreamBody<T> body)
      : ValueElement<AsyncValue<T>>(container, provider), body_(std::move(body)) {}

  const AsyncValue<T>* currentOrNull() const override { return &value_; }
  const AsyncValue<T>& current() const override { return value_; }

  void receive(AsyncValue<T> next) {
    next = next.hasError() ? next.withPrevious(value_) : std::move(next);
    if (equalValues(value_, next)) return;
    value_ = std::move(next);
    this->valueChanged();
  }

 protected:
  void compute(Ref& ref) override {
    receive(this->computations() == 1 ? AsyncValue<T>::loading() : value_.reloading());
    if (body_.index() == 0) {
      try {
        Broadcast<T>& source = std::get<0>(body_)(ref);
        std::shared_ptr<Computation> computation = ref.computation();
        auto subscription = std::make_shared<Subscription>(source.listen([computation](const T& event) {
          if (ElementBase* current = computation->element) {
            static_cast<StreamElement&>(*current).receive(AsyncValue<T>::data(event));
          }
        }));
        ref.onDispose([subscription] { subscription->reset(); });
      } catch (...) {
        receive(AsyncValue<T>::error(std::current_exception()));
      }
    } else {
      // The chain's context is made here rather than by spawn() so that the end of this computation can
      // cancel it; the element's AliveToken still owns it for disposal.
      auto context = std::make_shared<TaskContext>();
      this->alive().adopt(context);
      ref.onDispose([token = context->cancelToken()] { token.cancel(); });
      startChain(produce(ref), std::move(context), this->name());
    }
  }

 private:
  Task<void> produce(Ref ref);

  StreamBody<T> body_;
  AsyncValue<T> value_ = AsyncValue<T>::loading();
};

}  // namespace detail

// Where a producer body puts its events. Events of a computation that is no longer current are dropped.
template <typename T>
class StreamSink {
 public:
  explicit StreamSink(std::shared_ptr<detail::Computation> computation)
      : computation_(std::move(computation)) {}

  void add(T event) {
    if (auto* element = target()) element->receive(AsyncValue<T>::data(std::move(event)));
  }
  void addError(std::exception_ptr error) {
    if (auto* element = target()) element->receive(AsyncValue<T>::error(std::move(error)));
  }
  // False once the computation ended (its chain's cancel token fired at the same moment): a producer whose
  // waits do not watch the token may check this to stop.
  bool active() const { return computation_->current(); }

 private:
  detail::StreamElement<T>* target() const {
    return computation_->element ? static_cast<detail::StreamElement<T>*>(computation_->element) : nullptr;
  }
  std::shared_ptr<detail::Computation> computation_;
};

template <typename T>
Task<void> detail::StreamElement<T>::produce(Ref ref) {
  StreamSink<T> sink(ref.computation());
  try {
    co_await std::get<1>(body_)(ref, sink);
  } catch (...) {
    sink.addError(std::current_exception());
  }
}

template <typename T>
class StreamProvider : public ProviderOf<AsyncValue<T>> {
 public:
  using Body = detail::StreamBody<T>;

  template <typename F>
  requires std::is_invocable_r_v < Broadcast<T>
  &, F&,
      Ref& > StreamProvider(std::string name, F source, Lifetime lifetime = keepAlive)
      : ProviderOf<AsyncValue<T>>(std::move(name), lifetime),
  body_(std::in_place_index<0>, std::function<Broadcast<T>&(Ref&)>(std::move(source))) {}

  template <typename F>
  requires std::is_invocable_r_v<Task<void>, F&, Ref&, StreamSink<T>&> StreamProvider(
      std::string name, F producer, Lifetime lifetime = keepAlive)
      : ProviderOf<AsyncValue<T>>(std::move(name), lifetime),
        body_(std::in_place_index<1>, std::function<Task<void>(Ref&, StreamSink<T>&)>(std::move(producer))) {}

  std::unique_ptr<detail::ElementBase> createElement(ProviderContainer& container,
                                                     const Override* replacement) const override {
    return std::make_unique<detail::StreamElement<T>>(
        container, *this, replacement ? std::any_cast<const Body&>(replacement->body()) : body_);
  }

 private:
  Body body_;
};

// Replaces the stream with a producer body.
template <typename T>
Override override(const StreamProvider<T>& provider,
                  std::function<Task<void>(Ref&, StreamSink<T>&)> producer) {
  return Override(static_cast<const ProviderBase*>(&provider),
                  typename StreamProvider<T>::Body(std::in_place_index<1>, std::move(producer)));
}

}  // namespace velmora::engine
