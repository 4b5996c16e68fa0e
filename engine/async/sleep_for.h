#pragma once

// sleepFor(duration, cancel): a Task that completes after `duration` of the current Clock.
//
// It fails with CancelledError as soon as `cancel` or the awaiting chain's own token is cancelled (the owner
// went, or an enclosing withTimeout() gave up on it), and at once when either already is. When the chain is
// torn down mid-sleep the timer and both cancel registrations are dropped with the frame.
//
//   co_await sleepFor(2s);
//   co_await sleepFor(backoff, stopToken_);

#include "engine/async/cancel_token.h"
#include "engine/async/clock.h"
#include "engine/async/task.h"

namespace velmora::engine {

Task<void> sleepFor(Clock::Duration duration, CancelToken cancel = {});

}  // namespace velmora::engine
