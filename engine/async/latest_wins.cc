#include "engine/async/latest_wins.h"

namespace velmora::engine {

bool LatestWins::Ticket::current() const {
  const std::shared_ptr<State> state = state_.lock();
  return state && state->round == round_;
}

CancelToken LatestWins::Ticket::cancelToken() const {
  const std::shared_ptr<State> state = state_.lock();
  if (!state || state->round != round_) {
    const CancelToken stale;
    stale.cancel();
    return stale;
  }
  if (!state->cancel) state->cancel.emplace();
  return *state->cancel;
}

std::uint64_t LatestWins::endRound() noexcept {
  const std::uint64_t next = ++state_->round;
  if (state_->cancel) {
    // Taken out first: a cancel callback that begins a round of its own finds a clean state.
    const CancelToken ended = std::move(*state_->cancel);
    state_->cancel.reset();
    ended.cancel();
  }
  return next;
}

}  // namespace velmora::engine
