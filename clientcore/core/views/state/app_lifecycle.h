#pragma once

// AppLifecycle: where the application stands for the views that must let go of time-bound data when the user
// turns away (a call quote that will have expired, a saved result that should be read again): resumed while
// the main window is shown and active, inactive while another window has the focus, hidden while it is
// minimised or hidden in the tray. The start-up owns the one instance (appLifecycleProvider) and feeds it
// from the main window (WindowLifecycle in the kit); without that it stays resumed.
//
//   Subscription s = lifecycle->changes().listen([](AppLifecycleState state) { ... });
//   lifecycle->set(AppLifecycleState::hidden);   // tells every listener; the same state again tells nobody

#include <memory>

#include "engine/async/broadcast.h"
#include "engine/state/provider.h"

namespace velmora {

enum class AppLifecycleState { resumed, inactive, hidden };

class AppLifecycle {
 public:
  AppLifecycleState state() const { return state_; }
  bool resumed() const { return state_ == AppLifecycleState::resumed; }
  void set(AppLifecycleState state);

  // Fires (synchronously, in subscription order) after every change of state().
  engine::Broadcast<AppLifecycleState>& changes() { return changes_; }

 private:
  AppLifecycleState state_ = AppLifecycleState::resumed;
  engine::Broadcast<AppLifecycleState> changes_;
};

// Process-wide, like the signed-in flag: never part of a reset set.
inline const engine::Provider<std::shared_ptr<AppLifecycle>> appLifecycleProvider{
    "appLifecycleProvider", [](engine::Ref&) { return std::make_shared<AppLifecycle>(); }};

}  // namespace velmora
