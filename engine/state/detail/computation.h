#pragma once

// Computation: one build of a provider, from the moment its body starts until the provider is invalidated,
// recomputed or disposed. The body's Ref points at it. Work the body started checks it before it lands a
// result, so the result of a computation that is no longer current is dropped instead of overwriting the
// newer one. Its disposal actions (Ref::onDispose) run when it ends, and its cancel token fires then, so that
// the work it started (a future's body and the requests that body awaits) stops instead of running on for a
// result nobody takes.

#include <functional>
#include <optional>
#include <vector>

#include "engine/async/cancel_token.h"

namespace velmora::engine::detail {

class ElementBase;

struct Computation {
  // The provider's state while this computation is current; null once it ended.
  ElementBase* element = nullptr;
  std::vector<std::function<void()>> disposers;
  // Open Ref::keepAlive() links; an auto-dispose provider with one is kept without listeners.
  int keepAlives = 0;

  bool current() const { return element != nullptr; }

  // Cancelled when the computation ends (already cancelled when asked for after that). Made when first
  // asked for: most computations start no work that could be cancelled, and a token is a GCancellable, an
  // object the toolkit allocates, signals and frees for every recomputation of every provider.
  const CancelToken& cancelToken() {
    if (!cancel_) {
      cancel_.emplace();
      if (ended_) cancel_->cancel();
    }
    return *cancel_;
  }
  // Ends the computation's cancellable work.
  void cancel() {
    ended_ = true;
    if (cancel_) cancel_->cancel();
  }

 private:
  std::optional<CancelToken> cancel_;
  bool ended_ = false;
};

// Tells whether the part of a dependency's value that a dependent selected (Ref::watch of a Selection, or of
// a future) has changed since the dependent last looked.
class SelectorCheck {
 public:
  virtual ~SelectorCheck() = default;
  // Takes the part from the dependency's current value; true when it differs from the part seen last.
  virtual bool changed() = 0;
};

}  // namespace velmora::engine::detail
