#pragma once

// ConsentRecheck: looks at the mandatory consents again when the app comes back to the foreground, at most
// once every 15 minutes, so that a consent the service renewed meanwhile is asked for without a restart. The
// primary-tab scaffold owns one: onResumed() on each return to the foreground (true: it refreshes the
// profile), and enforce() with every freshly loaded profile.
//
// The interval runs on the engine's monotonic clock (a FakeClock in tests), never on the wall clock.

#include <chrono>

#include "clientcore/core/auth/post_auth_gate.h"
#include "clientcore/core/models/account/basic_profile.h"
#include "engine/async/clock.h"

namespace velmora {

class ConsentRecheck {
 public:
  static constexpr std::chrono::seconds kInterval{900};

  // The interval starts now. The clock must outlive the recheck.
  explicit ConsentRecheck(engine::Clock& clock = engine::Clock::current());

  // True when kInterval has passed since the last check (or since construction); the interval then starts
  // again.
  bool onResumed();

  // Holds the legal consent in the gate when a mandatory consent is not current, unless the gate holds the
  // device management (which stays until it is resolved); true when it did.
  static bool enforce(const BasicProfile& profile, PostAuthGate& gate);

 private:
  engine::Clock& clock_;
  engine::Clock::TimePoint last_;
};

}  // namespace velmora
