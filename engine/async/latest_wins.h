#pragma once

// LatestWins: keeps a result that arrives late from landing over a newer one. An owner that starts the same
// kind of work again and again (a load on every visit, a check on every tap, a ring that may end while its
// sound starts) keeps one LatestWins and takes a Ticket for each piece of work; after every co_await the work
// asks its ticket whether it is still the latest, and drops what it has when it is not:
//
//   Task<void> ListScreen::load() {
//     const LatestWins::Ticket ticket = loads_.begin();   // every earlier load is stale from now on
//     std::vector<Row> rows = co_await api_.rows();
//     if (!ticket.current()) co_return;                   // a newer load started meanwhile
//     show(std::move(rows));
//   }
//
// The work of one owner goes in rounds. begin() ends the round in progress and starts a new one, whose
// ticket it returns; join() hands out another ticket of the round in progress without ending it (the work
// of one signed-in session, say, that a sign-out must overtake); reset() ends the round in progress and
// starts nothing the caller holds. A ticket is current while its round is the owner's latest and the owner
// still exists. Tickets are small values: copy them into a timer callback or a coroutine's frame.
//
// A superseded round may also be stopped rather than only ignored: Ticket::cancelToken() is a CancelToken
// that fires when the round ends (by begin(), reset() or the owner's destruction), so work that is given it
// (a request, a sleep, spawn()'s `stop`) is aborted with CancelledError. Work that never asks for the token
// runs to its end and only its result is dropped. A ticket that is already stale hands out a cancelled token.
//
// Main loop only, like everything in engine/async.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "engine/async/cancel_token.h"

namespace velmora::engine {

class LatestWins {
  struct State {
    std::uint64_t round = 0;
    // The round's cancel token, made the first time a ticket of the round asks for it.
    std::optional<CancelToken> cancel;
  };

 public:
  class Ticket {
   public:
    // A ticket of no round: never current.
    Ticket() = default;

    // True while no newer round began (begin(), reset()) and the LatestWins still exists.
    bool current() const;
    // Fires when this ticket's round ends; already cancelled for a stale ticket.
    CancelToken cancelToken() const;

   private:
    friend class LatestWins;
    Ticket(std::weak_ptr<State> state, std::uint64_t round) : state_(std::move(state)), round_(round) {}
    std::weak_ptr<State> state_;
    std::uint64_t round_ = 0;
  };

  LatestWins() : state_(std::make_shared<State>()) {}
  // Ends the round in progress: its tickets are stale and its cancel token fires.
  ~LatestWins() { reset(); }
  LatestWins(const LatestWins&) = delete;
  LatestWins& operator=(const LatestWins&) = delete;

  // Ends the round in progress and returns the ticket of a new one. A round that a cancel callback of the
  // ending round begins meanwhile is newer than this one.
  [[nodiscard]] Ticket begin() { return Ticket(state_, endRound()); }
  // A ticket of the round in progress; ends nothing.
  [[nodiscard]] Ticket join() const { return Ticket(state_, state_->round); }
  // Ends the round in progress: every ticket handed out so far is stale, and the round's cancel token fires.
  // Never throws: a failing cancel callback is reported and the others still run.
  void reset() noexcept { (void)endRound(); }

 private:
  // Ends the round in progress and returns the number of the next.
  std::uint64_t endRound() noexcept;

  std::shared_ptr<State> state_;
};

}  // namespace velmora::engine
