#pragma once

// FakeTime: the fake clock of a test whose code also does real work (requests to the fake service on
// loopback, jobs on background queues). It is a FakeClock, installed as the clock for its lifetime, that lets
// fake time pass only when nothing is left to do at the current instant: before and after each timer it
// fires it runs the main context, waiting in real time, until no request to a fake service is on its way or
// being answered, no background job's outcome is still to come and no source of the main context is ready.
// So fake time never runs on between an answer and what the code does with it, however busy the machine.
//
//   FakeTime clock;                           // instead of a FakeClock and a ScopedClockOverride
//   clock.advance(5s);                        // what falls due within 5 s happens, each once all is quiet
//   clock.runUntil([&] { return done; });     // fake time passes from timer to timer until `done` holds
//
// Work that waits on purpose does not hold it: a reply the fake service delays or keeps open (a stream whose
// pushed bytes were written), a job waiting at a ThreadGate. Other work that will end on its own can hold
// it with a FakeTime::Hold.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

#include "engine/async/clock.h"
#include "engine/async/fake_clock.h"

namespace velmora::testing {

class FakeTime : public engine::FakeClock {
 public:
  // `install`: the engine's clock for the FakeTime's lifetime (false: only for whoever is handed it).
  explicit FakeTime(bool install = true);

  // Runs the main context until `done` holds, letting fake time pass to each next timer whenever all is
  // quiet, never beyond `limit` from now; without a timer due by then it waits for events from outside (a
  // process, the display). Returns whether `done` held before `guard` of real time passed.
  bool runUntil(const std::function<bool()>& done, Duration limit = std::chrono::hours(1),
                std::chrono::milliseconds guard = std::chrono::seconds(20));

  // Whether some work is left at the current instant (what holds the clock, but the main context's sources).
  static bool busy();

  // Holds fake time while `busy` says there is work on its way (the fake service has one per instance).
  class Hold {
   public:
    explicit Hold(std::function<bool()> busy);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    std::size_t id_;
  };

 protected:
  void settle() override;

 private:
  std::optional<engine::ScopedClockOverride> override_;
};

// Runs the main context, waiting in real time, until no source is ready and FakeTime::busy() says no work
// is on its way (a request to a fake service, a background job): what a test with the real clock calls to let
// every answer land, however busy the machine, instead of waiting a fixed while.
void runUntilQuiet();

}  // namespace velmora::testing
