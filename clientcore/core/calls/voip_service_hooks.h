#pragma once

// What the softphone (VoIPService) uses of the desktop without owning it: the ring's notification and
// sound, the delivery gate, the contacts, the call route, the waiting banner and the hand-off after a call.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/calls/voip_state.h"
#include "clientcore/core/models/capabilities/first_result_handoff.h"
#include "engine/async/task.h"

namespace velmora {

// The ring's desktop notification with its two actions, in the current catalog's words.
struct IncomingRingAlert {
  std::string callId;
  std::string title;  // "Incoming call"
  std::string body;   // "From " and the caller
  std::string acceptLabel;
  std::string rejectLabel;
};

// A cached contact that matches a number.
struct CallContact {
  std::string id;
  std::string name;
};

// The parts of the desktop the call engine uses without owning them. Each may be left empty.
struct VoIPServiceHooks {
  std::function<void(const IncomingRingAlert&)> showRingAlert;
  std::function<void(const std::string& callId)> dismissRingAlert;
  // The short sound of a second ring while a call is in progress.
  std::function<void()> playWaitingChime;
  // Asks the delivery gate again whether the ring described by `offerBody` (its ring-target members) may
  // ring on this device. Empty: every ring is approved.
  std::function<engine::Task<bool>(nlohmann::json offerBody)> approveRing;
  std::function<std::optional<CallContact>(const std::string& number)> lookupContact;
  // The marker route of a call ("/call") on the navigation stack.
  std::function<void()> pushCallRoute;
  std::function<void()> popCallRoute;
  // The call-waiting banner appears and goes.
  std::function<void(const SecondaryIncomingCall&)> showWaitingBanner;
  std::function<void()> removeWaitingBanner;
  // A connected call that ended with a hand-off to open.
  std::function<void(const FirstResultHandoff&)> openHandoff;
};

}  // namespace velmora
