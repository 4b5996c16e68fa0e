#pragma once

// CallBudgetKeeper: the budget of the call the WebRTC layer holds: the CallBudget the service granted when
// the call was set up, merged with the live budget events of that call, and the cutoff that ends the call on
// the client when it runs out. Every change is published on budgetStream() (nothing when a set-up begins).
// The call layer owns one for its life, feeds it the set-up's steps and the budget events (budgetEvents() of
// core/events), and ends the call when the keeper says so through its hooks.
//
// All cutoff arithmetic is on the engine clock (Clock::current(), monotonic), read when the budget is
// installed: a change of the wall clock afterwards never moves the cutoff. Only the remaining time at install
// is taken from the wall clock (the deadline is a UTC instant).
//
// Events that arrive during a set-up before its budget (or naming another call than the budget's) wait in a
// buffer of kMaxBufferedEvents and are applied, in order, right after the budget of their call is installed;
// the others are dropped then. A full buffer never loses a stop: a stop takes the place of the oldest
// warning, and a warning that finds no room is logged as dropped (a warning only tightens, and a later stop
// or the cutoff still ends the call). An event for another call while a call is established is ignored.
//
//   keeper.beginSetUp();
//   keeper.install(callId, CallBudget::fromJson(answer));   // FormatError "Call budget identity mismatch"
//   if (!keeper.checkpoint()) throw StateError("Call ended before setup completed");

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "clientcore/core/calls/call_signalling.h"
#include "clientcore/core/models/calls/call_budget.h"
#include "clientcore/core/utils/utc_instant.h"
#include "engine/async/broadcast.h"
#include "engine/async/clock.h"
#include "engine/async/timer.h"

namespace velmora {

struct CallBudgetKeeperHooks {
  // A set-up is running (the call layer's isStartingCall).
  std::function<bool()> isStartingCall;
  // The id of the call record the layer holds, if any.
  std::function<std::optional<std::string>()> callRecordId;
  // A stop event stopped the budget of the call (or of the set-up): publish disconnected and clean up.
  std::function<void(const std::string& callId)> stopCall;
  // The budget ran out: publish disconnected, clean up and then post the call's hang-up.
  std::function<void(const std::string& callId)> expireCall;
  // The wall clock in UTC; the system clock when empty.
  std::function<utils::UtcInstant()> utcNow;
};

class CallBudgetKeeper {
 public:
  static constexpr std::size_t kMaxBufferedEvents = 32;

  explicit CallBudgetKeeper(CallBudgetKeeperHooks hooks);
  CallBudgetKeeper(const CallBudgetKeeper&) = delete;
  CallBudgetKeeper& operator=(const CallBudgetKeeper&) = delete;
  ~CallBudgetKeeper();

  engine::Broadcast<std::optional<CallBudget>>& budgetStream() { return budgets_; }
  const std::optional<CallBudget>& currentBudget() const { return budget_; }
  // The engine clock's instant at which the call ends; nothing without a cutoff.
  std::optional<engine::Clock::TimePoint> cutoffAt() const { return cutoffAt_; }
  std::size_t bufferedEvents() const { return buffer_.size(); }

  // A set-up begins: the buffer is emptied and nothing is published.
  void beginSetUp();
  // Makes `budget` current for `callId` and publishes it, arms its cutoff, then applies the buffered events
  // of that call. Throws FormatError "Call budget identity mismatch" for a budget of another call.
  void install(const std::string& callId, std::optional<CallBudget> budget);
  // One live budget event, read by budgetEvents().
  void acceptEvent(const BudgetEventPayload& event);
  // A set-up's checkpoint: an overdue budget expires first. False when the budget is stopped.
  bool checkpoint();
  // The call's clean-up: the cutoff goes at once; a budget of the released call (or any budget without a call
  // record) is published stopped with "connection_closed" (a stop reason it has stays); the buffer empties.
  void cleanUp(const std::optional<std::string>& releasedCallId);
  // Nothing is published afterwards.
  void dispose();

 private:
  void publish(std::optional<CallBudget> budget);
  void buffer(const BudgetEventPayload& event);
  void apply(const BudgetEventPayload& event);
  void armCutoff();
  void expire(const CallBudget& budget);
  utils::UtcInstant utcNow() const;

  CallBudgetKeeperHooks hooks_;
  std::optional<CallBudget> budget_;
  std::optional<engine::Clock::TimePoint> installedAt_;
  std::optional<engine::Clock::TimePoint> cutoffAt_;
  engine::Timer cutoff_;
  std::deque<BudgetEventPayload> buffer_;
  engine::Broadcast<std::optional<CallBudget>> budgets_;
  bool disposed_ = false;
};

}  // namespace velmora
