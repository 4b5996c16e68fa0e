#pragma once

// AliveToken: the lifetime of an owner (a widget, a notifier, a service) as seen by the work it starts.
//
// An owner keeps one AliveToken as a member (declared last, so it goes first) and starts its coroutines with
// spawn(task, alive_). When the token is destroyed, every chain started with it, and every child chain those
// started (withTimeout, whenAll), is marked dead, cancelled and torn down from the next idle callback: none
// of them resumes into the destroyed owner again, whatever it was waiting on, and their frames are freed even
// when the awaitable they wait on never comes back. Callbacks that are not coroutines (signal handlers, idle
// callbacks) check a Weak view instead.

#include <memory>
#include <vector>

#include "engine/async/task.h"

namespace velmora::engine {

class AliveToken {
 public:
  class Weak {
   public:
    Weak() = default;
    bool alive() const { return !flag_.expired(); }
    explicit operator bool() const { return alive(); }

   private:
    friend class AliveToken;
    explicit Weak(std::weak_ptr<void> flag) : flag_(std::move(flag)) {}
    std::weak_ptr<void> flag_;
  };

  AliveToken() : flag_(std::make_shared<char>(0)) {}
  AliveToken(const AliveToken&) = delete;
  AliveToken& operator=(const AliveToken&) = delete;
  ~AliveToken() { end(); }

  // Ends the owner's work early (the token is then no longer alive); later adopt() calls end at once.
  void end() {
    flag_.reset();
    auto contexts = std::move(contexts_);
    for (auto& weak : contexts) {
      if (auto context = weak.lock()) context->endOwner();
    }
  }

  bool alive() const { return static_cast<bool>(flag_); }
  Weak weak() const { return Weak(flag_); }

  // Binds a started chain to this owner. Called by spawn().
  void adopt(const std::shared_ptr<detail::TaskContext>& context) {
    if (!alive()) {
      context->endOwner();
      return;
    }
    std::erase_if(contexts_, [](const auto& weak) { return weak.expired(); });
    contexts_.push_back(context);
  }

 private:
  std::shared_ptr<void> flag_;
  std::vector<std::weak_ptr<detail::TaskContext>> contexts_;
};

}  // namespace velmora::engine
