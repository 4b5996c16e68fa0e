#include "clientcore/core/storage/async_turn_queue.h"

#include <algorithm>

namespace velmora {

void AsyncTurnQueue::State::release() {
  if (waiting.empty()) {
    busy = false;
    return;
  }
  // The turn passes straight to the next waiter (busy stays set), which continues from the main loop rather
  // than inside the releasing coroutine.
  auto next = std::move(waiting.front());
  waiting.pop_front();
  next->granted = true;
  next->point.resumeLater();
}

AsyncTurnQueue::Acquire::~Acquire() {
  if (!waiter_ || waiter_->taken) return;
  if (waiter_->granted) {
    state_->release();
    return;
  }
  auto& line = state_->waiting;
  line.erase(std::remove(line.begin(), line.end(), waiter_), line.end());
}

}  // namespace velmora
