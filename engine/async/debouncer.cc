#include "engine/async/debouncer.h"

namespace velmora::engine {

void Debouncer::arm(std::function<void()> action) {
  action_ = std::move(action);
  timer_.start(quiet_, [this] { fire(); });
}

void Debouncer::cancel() {
  timer_.cancel();
  action_ = nullptr;
  run_.reset();
}

void Debouncer::flush() {
  if (!action_) return;
  timer_.cancel();
  fire();
}

void Debouncer::fire() {
  // Moved out first: the action may call again, or destroy this debouncer.
  auto action = std::move(action_);
  action_ = nullptr;
  action();
}

void Debouncer::startRun(Task<void> task) {
  // The previous run's token goes before the new run starts: its chain is torn down now.
  run_ = std::make_unique<AliveToken>();
  spawn(std::move(task), *run_, "debounced");
}

}  // namespace velmora::engine
