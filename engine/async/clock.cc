#include "engine/async/clock.h"

#include "engine/async/real_clock.h"

namespace velmora::engine {
namespace {

Clock*& overrideClock() {
  static Clock* clock = nullptr;
  return clock;
}

}  // namespace

Clock& Clock::current() {
  if (Clock* clock = overrideClock()) return *clock;
  // Never destroyed: timers of objects that die during exit may still cancel through it.
  static RealClock* real = new RealClock();
  return *real;
}

ScopedClockOverride::ScopedClockOverride(Clock& clock) : previous_(overrideClock()) {
  overrideClock() = &clock;
}

ScopedClockOverride::~ScopedClockOverride() { overrideClock() = previous_; }

}  // namespace velmora::engine
