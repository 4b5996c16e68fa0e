#pragma once

// SignedInServices: what only runs for a signed-in user with full access, started once per process by the
// desktop shell: the desktop notification handler, the live event handlers, the AI-number prefetch, the
// contacts (the desktop has no address book, so the cache only marks itself loaded), then after 2 s the
// contact sync with the service and after 3 s the event stream. Later sign-ins only reset and reconnect the
// stream (the shell does that); signing out stops nothing here.
//
// The parts come in as steps, so that the order and the delays are tested on a fake clock; the runtime fills
// them with the real services. The object owns its delayed steps: when it goes first, they never run.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "engine/async/alive_token.h"
#include "engine/async/task.h"

namespace velmora {

struct SignedInSteps {
  std::function<void()> setUpNotifications;
  std::function<void()> setUpEventHandlers;
  // The stored scope of the session ("full" when none is stored).
  std::function<std::optional<std::string>()> scope;
  // Starts loading the AI numbers (which refreshes their cache).
  std::function<void()> prefetchAiNumbers;
  std::function<void()> refreshFirstResultStatus;
  std::function<void()> loadContacts;
  std::function<void()> syncContactsWithServer;
  std::function<void()> connectEvents;
};

class SignedInServices {
 public:
  static constexpr std::chrono::seconds kContactSyncDelay{2};
  static constexpr std::chrono::seconds kEventStreamDelay{3};

  explicit SignedInServices(SignedInSteps steps);
  SignedInServices(const SignedInServices&) = delete;
  SignedInServices& operator=(const SignedInServices&) = delete;

  // Once per process: a second call does nothing.
  void start();
  bool started() const { return started_; }

 private:
  void prefetchAiNumbersIfFullScope();
  engine::Task<void> delayed();

  SignedInSteps steps_;
  bool started_ = false;
  engine::AliveToken alive_;
};

}  // namespace velmora
