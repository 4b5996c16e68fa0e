#pragma once

// SignedInServices: what only runs for a signed-in user with full access, started once per process by the
// desktop shell: the handler of what the user does with a desktop notification, the live event handlers, the
// softphone (its ring through the notifications, its registration's health check, and the plan and wallet
// fetched again as a call's budget is reserved or stopped), the AI-number prefetch,
// the contacts (the desktop has no address book, so the cache only marks itself loaded), then after 2 s the
// contact sync with the service and after 3 s the event stream. Later sign-ins only reset and reconnect the
// stream (the shell does that); signing out stops nothing here.
//
// It calls the process's services directly: the container's providers, the run's notification services and
// live event handlers. The runtime owns the one instance; the container and the services outlive it. The
// object owns its delayed steps: when it goes first, they never run.

#include <chrono>

#include "clientcore/app/live_event_dispatch.h"
#include "clientcore/core/notifications/notification_services.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora {

class SignedInServices {
 public:
  static constexpr std::chrono::seconds kContactSyncDelay{2};
  static constexpr std::chrono::seconds kEventStreamDelay{3};

  SignedInServices(engine::ProviderContainer& container, NotificationServices& notifications,
                   LiveEventDispatch& liveEvents);
  SignedInServices(const SignedInServices&) = delete;
  SignedInServices& operator=(const SignedInServices&) = delete;

  // Once per process: a second call does nothing.
  void start();
  bool started() const { return started_; }

 private:
  void prefetchAiNumbersIfFullScope();
  engine::Task<void> delayed();

  engine::ProviderContainer& container_;
  NotificationServices& notifications_;
  LiveEventDispatch& liveEvents_;
  bool started_ = false;
  engine::Subscription callBudgets_;
  engine::AliveToken alive_;
};

}  // namespace velmora
