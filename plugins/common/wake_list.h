#pragma once

// WakeList: coroutines that wait for one moment of an object's life (a window appearing), woken together.
//
//   co_await wakeList_.wait();   // returns nullopt when woken, or the reason when failed
//
// Waiters are resumed from the main loop (never inside the call that wakes them). A waiter whose chain is
// torn down detaches itself; a waiter whose owner goes is resumed so that its chain is torn down. Destroying
// the list fails the waiters that remain.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/task.h"

namespace velmora::plugins {

class WakeList {
  struct Entry {
    engine::ResumePoint point;
    std::optional<std::string> failure;
    bool done = false;
    engine::CancelToken::Registration cancelRegistration;

    void finish(std::optional<std::string> why) {
      if (done) return;
      done = true;
      failure = std::move(why);
      cancelRegistration.reset();
      engine::ResumePoint next = std::move(point);
      next.resumeLater();
    }
  };

 public:
  class Awaiter {
   public:
    explicit Awaiter(WakeList& list) : list_(list) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    ~Awaiter() {
      if (entry_ && !entry_->done) {
        entry_->done = true;
        entry_->cancelRegistration.reset();
        entry_->point = engine::ResumePoint();
      }
    }
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> handle) {
      entry_ = std::make_shared<Entry>();
      entry_->point = engine::ResumePoint(handle);
      const engine::CancelToken& token = entry_->point.cancelToken();
      std::weak_ptr<Entry> weak = entry_;
      if (token.isCancelled()) {
        entry_->finish("cancelled");
        return;
      }
      entry_->cancelRegistration = token.onCancel([weak] {
        if (auto entry = weak.lock()) entry->finish("cancelled");
      });
      list_.entries_.push_back(entry_);
    }
    std::optional<std::string> await_resume() { return entry_->failure; }

   private:
    WakeList& list_;
    std::shared_ptr<Entry> entry_;
  };

  WakeList() = default;
  WakeList(const WakeList&) = delete;
  WakeList& operator=(const WakeList&) = delete;
  ~WakeList() { failAll("The object that was waited for is gone"); }

  Awaiter wait() { return Awaiter(*this); }
  void wakeAll() { finishAll(std::nullopt); }
  void failAll(const std::string& why) { finishAll(why); }

 private:
  void finishAll(const std::optional<std::string>& why) {
    auto entries = std::exchange(entries_, {});
    for (auto& entry : entries) entry->finish(why);
  }

  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace velmora::plugins
