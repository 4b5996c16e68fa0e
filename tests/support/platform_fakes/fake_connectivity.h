#pragma once

// FakeConnectivity: a Connectivity whose state the test sets, announced as the network monitor would (once
// per change).

#include "engine/platform/connectivity.h"

namespace velmora::testing {

class FakeConnectivity : public engine::platform::Connectivity {
 public:
  engine::platform::ConnectivityState state() const override { return state_; }
  engine::Broadcast<engine::platform::ConnectivityState>& changes() override { return changes_; }

  void set(engine::platform::ConnectivityState state) {
    if (state == state_) return;
    state_ = state;
    changes_.emit(state);
  }

 private:
  engine::platform::ConnectivityState state_ = engine::platform::ConnectivityState::full;
  engine::Broadcast<engine::platform::ConnectivityState> changes_;
};

}  // namespace velmora::testing
