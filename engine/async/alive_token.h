#pragma once

// AliveToken: the lifetime of an owner (a widget, a notifier, a service) as seen by the work it starts.
//
// An owner keeps one AliveToken as a member (declared last, so it goes first) and starts its coroutines with
// spawn(task, alive_). When the token is destroyed, every chain started with it, and every child chain those
// started (withTimeout, whenAll), is marked dead, cancelled and destroyed on the spot: none of them resumes
// into the owner again, whatever it was waiting on, and the destructors of their frame-locals run while the
// rest of the owner still exists. A chain that is running at that moment (its own code destroyed the owner)
// is destroyed as soon as it suspends. Callbacks that are not coroutines (signal handlers, idle callbacks)
// check a Weak view instead.

#include <memory>
#include <vector>

#include "engine/async/task.h"

namespace velmora::engine {

namespace detail {

// The state of one AliveToken, shared with the work that needs to find out later whether it still exists
// (a Weak view, a bound member coroutine that has not started yet).
class OwnerState {
 public:
  bool alive() const { return alive_; }

  // Binds a started chain to the owner; a chain adopted after the end is ended at once.
  void adopt(const std::shared_ptr<TaskContext>& context) {
    if (!alive_) {
      context->endOwner();
      return;
    }
    std::erase_if(contexts_, [](const auto& weak) { return weak.expired(); });
    contexts_.push_back(context);
  }

  void end() noexcept {
    if (!alive_) return;
    alive_ = false;
    auto contexts = std::move(contexts_);
    contexts_.clear();
    for (auto& weak : contexts) {
      if (auto context = weak.lock()) context->endOwner();
    }
  }

 private:
  bool alive_ = true;
  std::vector<std::weak_ptr<TaskContext>> contexts_;
};

}  // namespace detail

class AliveToken {
 public:
  class Weak {
   public:
    Weak() = default;
    bool alive() const {
      auto state = state_.lock();
      return state && state->alive();
    }
    explicit operator bool() const { return alive(); }

   private:
    friend class AliveToken;
    explicit Weak(std::weak_ptr<detail::OwnerState> state) : state_(std::move(state)) {}
    std::weak_ptr<detail::OwnerState> state_;
  };

  AliveToken() : state_(std::make_shared<detail::OwnerState>()) {}
  AliveToken(const AliveToken&) = delete;
  AliveToken& operator=(const AliveToken&) = delete;
  ~AliveToken() { end(); }

  // Ends the owner's work early (the token is then no longer alive); later adopt() calls end at once. Never
  // throws: a failing cancel callback is reported and the others still run.
  void end() noexcept { state_->end(); }

  bool alive() const { return state_->alive(); }
  Weak weak() const { return Weak(state_); }
  // What a TaskOwner returns from taskLifetime().
  std::weak_ptr<detail::OwnerState> lifetime() const { return state_; }

  // Binds a started chain to this owner. Called by spawn().
  void adopt(const std::shared_ptr<detail::TaskContext>& context) { state_->adopt(context); }

 private:
  std::shared_ptr<detail::OwnerState> state_;
};

}  // namespace velmora::engine
