#pragma once

// runOwned(owner, task, label): work that must finish whatever happens to whoever asked for it.
//
//   // A screen's End button: the hang-up is the service's, the screen only waits for it.
//   Task<void> VoIPService::hangup() { return runOwned(alive_, endCall(), "hang up"); }
//
// The task starts at once as a chain that `owner` owns; what runOwned returns only waits for its result (or
// its failure). A waiter that is cancelled, or whose own owner goes (the screen that asked was closed), stops
// waiting with CancelledError; the work runs on to its end. When `owner` goes first, the work is torn down
// with it and a waiter still waiting fails with CancelledError.
//
// Use it where the outcome must land even when the asker is gone: a hang-up told to the service, the
// roll-back of an optimistic change, the end of a paid confirmation. Work that only feeds one screen belongs
// to that screen's AliveToken instead.

#include <memory>
#include <string_view>
#include <utility>

#include "engine/async/alive_token.h"
#include "engine/async/detail/flight.h"
#include "engine/async/spawn.h"
#include "engine/async/task.h"

namespace velmora::engine {

template <typename T>
Task<T> runOwned(AliveToken& owner, Task<T> task, std::string_view label = "owned work") {
  auto flight = std::make_shared<detail::Flight<T>>();
  spawn(detail::completeFlight(std::move(task), flight), owner, label);
  return detail::waitForFlight(std::move(flight));
}

}  // namespace velmora::engine
