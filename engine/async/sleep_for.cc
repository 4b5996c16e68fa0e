/*
 * Suspends a coroutine until a timer fires or one of two cancel tokens does, the chain's own or
 * the one passed in. Whichever comes first sets done_ and resumes the frame; await_resume() then
 * returns normally or throws CancelledError, depending on cancelled_.
 */
#include "engine/async/sleep_for.h"

#include <coroutine>
#include <utility>

#include "engine/async/timer.h"

namespace velmora::engine {
namespace {

// Lives in the sleeping frame; the timer and the registrations it owns die with it.
class SleepAwaiter {
 public:
  SleepAwaiter(Clock::Duration duration, CancelToken extra) : duration_(duration), extra_(std::move(extra)) {}
  SleepAwaiter(const SleepAwaiter&) = delete;
  SleepAwaiter& operator=(const SleepAwaiter&) = delete;

  // Even a zero duration goes through await_suspend(), so a token that is already cancelled is
  // still noticed.
  bool await_ready() const noexcept { return false; }

  template <detail::EnginePromise P>
  bool await_suspend(std::coroutine_handle<P> handle) {
    point_ = ResumePoint(handle);
    if (point_.ownerGone()) {
      point_.resume();  // only makes sure the tear-down is scheduled
      return true;
    }
    const CancelToken& chain = point_.cancelToken();
    if (chain.isCancelled() || extra_.isCancelled()) {
      cancelled_ = true;
      point_ = {};
      // Returning false continues the coroutine at once, and await_resume() throws without a timer
      // having been started.
      return false;
    }
    chainRegistration_ = chain.onCancel([this] { onCancel(); });
    extraRegistration_ = extra_.onCancel([this] { onCancel(); });
    timer_.start(duration_, [this] {
      if (std::exchange(done_, true)) return;
      point_.resume();
    });
    return true;
  }

  void await_resume() const {
    if (cancelled_) throw CancelledError();
  }

 private:
  void onCancel() {
    // The timer and both tokens can each get here or to the timer callback; a second resume of the
    // same frame would be undefined behaviour.
    if (std::exchange(done_, true)) return;
    cancelled_ = true;
    timer_.cancel();
    point_.resumeLater();  // we are inside somebody's cancel() call
  }

  Clock::Duration duration_;
  CancelToken extra_;
  ResumePoint point_;
  bool done_ = false;
  bool cancelled_ = false;
  Timer timer_;
  // Declared after timer_, so the registrations are destroyed before the timer that onCancel()
  // uses.
  CancelToken::Registration chainRegistration_;
  CancelToken::Registration extraRegistration_;
};

}  // namespace

Task<void> sleepFor(Clock::Duration duration, CancelToken cancel) {
  co_await SleepAwaiter(duration, std::move(cancel));
}

}  // namespace velmora::engine
