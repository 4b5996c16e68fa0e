#pragma once

// The softphone's (VoIPService's) settings: how one outgoing call is placed, and the service's timings and
// retries (the tests shorten them).

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/models/capabilities/first_result_handoff.h"

namespace velmora {

struct MakeCallOptions {
  // The caller id the user chose on the keypad; empty for the AI and the special destinations.
  std::optional<std::string> callerId;
  std::optional<std::string> inboundAgentId;
  std::optional<nlohmann::json> jobTest;
  std::optional<FirstResultHandoff> postCallHandoff;
  // A failed start is passed on to the caller (which shows its own message) instead of staying inside.
  bool surfaceStartupErrors = false;
};

struct VoIPServiceOptions {
  std::chrono::milliseconds healthInterval{60000};
  // A health tick while unregistered makes one registration attempt this long after it.
  std::chrono::milliseconds reconnectDelay{2000};
  int maxReconnectAttempts = 3;
  std::chrono::milliseconds registrationPoll{200};
  int registrationPolls = 25;
  std::chrono::milliseconds ringTimeout{90000};
  std::chrono::milliseconds offerPullLimit{3000};
  std::chrono::milliseconds offerPullPause{500};
  std::chrono::milliseconds recordingConfirmLimit{5000};
  std::chrono::milliseconds recordingFallback{6000};
  // A busy meeting-recorder resume is asked again this many times, the n-th time after n steps.
  int meetingResumeRetries = 3;
  std::chrono::milliseconds meetingResumeStep{1000};
  std::chrono::milliseconds dtmfStartDelay{500};
  std::chrono::milliseconds dtmfCommaPause{2000};
  std::chrono::milliseconds dtmfDigitGap{200};
  // A ring's hang-up is sent with the engine's retry: this many attempts, the first wait this long.
  int ringHangupAttempts = 5;
  std::chrono::milliseconds ringHangupDelay{1000};
  std::chrono::milliseconds registeredNumbersLimit{4000};
};

}  // namespace velmora
