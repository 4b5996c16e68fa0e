#pragma once

// CoalescingRefresh<Key>: the one way to run work that events, timers or taps ask for again and again (a
// refresh, the fetch of one record by its id), with its cost bounded whatever the rate of asking:
//
//   CoalescingRefresh<std::string> fetches_{"voicemail", [this](const std::string& id) { return prepend(id);
//   }}; void onVoicemail(const std::string& id) { fetches_.request(id); }
//
//   CoalescingRefresh<> search_{"search", [this] { return search(); }};   // one key: request() alone
//
// For each key at most one run is in flight and one more is queued: a request while the key runs marks it to
// run once again when the run ends (the queued run sees the state as it is then, so it covers every request
// that came meanwhile); more requests meanwhile change nothing. A burst of N requests for one key costs at
// most two runs. Different keys run side by side, at most `limits.running` at once; the keys beyond wait in
// the order they were asked for, each once, and at most `limits.waiting` of them: past that the oldest
// waiting key is dropped, with one log line per overflow, so that a flood of distinct keys holds a bounded
// number of requests and bytes. A run's failure is reported (the failure handler of spawn()) and ends only
// that run: the queued one still runs. A run that is cancelled from outside (its owner went) counts as ended.
//
// With `limits.minInterval`, a key's runs also start at least that far apart: a request within the interval
// after a run began is held until the interval is up (the key stays busy meanwhile), so a flood of requests
// costs one run per interval however fast each run ends.
//
// cancel() drops what waits and stops what runs (their awaits end with CancelledError); destroying the
// object does the same. Main loop only. Not movable: the runs refer to it.

#include <concepts>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>

#include "engine/async/alive_token.h"
#include "engine/async/clock.h"
#include "engine/async/errors.h"
#include "engine/async/latest_wins.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "engine/async/task.h"

namespace velmora::engine {

namespace detail {
// The log line of a coalescer that dropped a waiting key because too many waited.
void reportCoalescerOverflow(const std::string& name, std::size_t waiting);
}  // namespace detail

struct CoalescingLimits {
  // Keys run at the same time.
  std::size_t running = 4;
  // Keys that wait for a free run; the oldest goes when one more comes.
  std::size_t waiting = 256;
  // The least time from the start of a key's run to the start of its next one; zero: none.
  Clock::Duration minInterval = Clock::Duration::zero();
};

template <std::totally_ordered Key = std::monostate>
class CoalescingRefresh {
 public:
  using Operation = std::function<Task<void>(const Key& key)>;

  CoalescingRefresh(std::string name, Operation operation, CoalescingLimits limits = {})
      : name_(std::move(name)), operation_(std::move(operation)), limits_(limits) {
    if (limits_.running == 0) limits_.running = 1;
  }
  // One key: the operation takes none.
  CoalescingRefresh(std::string name, std::function<Task<void>()> operation,
                    CoalescingLimits limits = {}) requires std::same_as<Key, std::monostate>
      : CoalescingRefresh(
            std::move(name), [operation = std::move(operation)](const Key&) { return operation(); }, limits) {
  }
  CoalescingRefresh(const CoalescingRefresh&) = delete;
  CoalescingRefresh& operator=(const CoalescingRefresh&) = delete;

  // Asks for a run of `key`: at once when fewer than the limit run, else after what runs or waits before it.
  void request(const Key& key) {
    const auto found = slots_.find(key);
    if (found != slots_.end()) {
      // Running: once more when it ends. Waiting: the run it waits for covers this request too.
      if (found->second.running) found->second.again = true;
      return;
    }
    if (running_ >= limits_.running) {
      wait(key);
      return;
    }
    start(key);
  }
  void request() requires std::same_as<Key, std::monostate> { request(Key{}); }

  // Drops every waiting key and the queued runs, and stops the runs in flight.
  void cancel() {
    rounds_.reset();
    slots_.clear();
    waiting_.clear();
    running_ = 0;
    overflowed_ = false;
  }

  // Whether `key` runs or waits.
  bool busy(const Key& key) const { return slots_.contains(key); }
  bool busy() const requires std::same_as<Key, std::monostate> { return busy(Key{}); }
  // Nothing runs or waits.
  bool idle() const { return slots_.empty(); }

 private:
  struct Slot {
    bool running = false;
    // Asked for again while it ran: one more run when it ends.
    bool again = false;
  };

  void wait(const Key& key) {
    if (waiting_.size() >= limits_.waiting && !waiting_.empty()) {
      if (!overflowed_) detail::reportCoalescerOverflow(name_, waiting_.size());
      overflowed_ = true;
      slots_.erase(waiting_.front());
      waiting_.pop_front();
    }
    slots_.emplace(key, Slot{});
    waiting_.push_back(key);
  }

  void start(const Key& key) {
    Slot& slot = slots_[key];
    slot.running = true;
    slot.again = false;
    ++running_;
    const LatestWins::Ticket round = rounds_.join();
    // The run may end before spawn() returns (an operation that never suspends): nothing after this touches
    // the slot.
    spawn(drive(key, round), alive_, name_, round.cancelToken());
  }

  Task<void> drive(Key key, LatestWins::Ticket round) {
    for (;;) {
      const Clock::TimePoint began = Clock::current().now();
      try {
        Task<void> run = operation_(key);
        co_await std::move(run);
      } catch (const CancelledError&) {
        if (!round.current()) throw;  // cancel(): nothing of this round goes on
      } catch (...) {
        detail::reportFailure(name_, describeException(std::current_exception()));
      }
      if (!round.current()) co_return;
      if (limits_.minInterval > Clock::Duration::zero()) {
        // The key stays busy until the interval is up: what is asked meanwhile is the one run after it.
        const Clock::Duration passed = Clock::current().now() - began;
        if (passed < limits_.minInterval) {
          Task<void> pause = sleepFor(limits_.minInterval - passed);
          co_await std::move(pause);
          if (!round.current()) co_return;
        }
      }
      const auto found = slots_.find(key);
      if (found == slots_.end() || !found->second.again) break;
      found->second.again = false;
    }
    slots_.erase(key);
    --running_;
    startWaiting();
  }

  void startWaiting() {
    // A run that ends at once starts the next from inside start(): the outermost call does the starting, so
    // the stack stays flat however many keys wait.
    if (starting_) return;
    starting_ = true;
    while (running_ < limits_.running && !waiting_.empty()) {
      Key key = std::move(waiting_.front());
      waiting_.pop_front();
      start(key);
    }
    if (waiting_.empty()) overflowed_ = false;
    starting_ = false;
  }

  std::string name_;
  Operation operation_;
  CoalescingLimits limits_;
  // The keys that run or wait.
  std::map<Key, Slot> slots_;
  // The keys that wait, oldest first.
  std::deque<Key> waiting_;
  std::size_t running_ = 0;
  bool starting_ = false;
  // A waiting key was dropped since the waiting list was last empty: logged once for the whole overflow.
  bool overflowed_ = false;
  // cancel() ends the round: the runs of the ended round stop and never touch the slots again.
  LatestWins rounds_;
  AliveToken alive_;  // last: the runs end before the rest of this object
};

}  // namespace velmora::engine
