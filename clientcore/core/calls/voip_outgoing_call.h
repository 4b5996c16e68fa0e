#pragma once

// VoIPOutgoingCall: the set-up of the softphone's outgoing calls, for VoIPService. It names the destination
// as the call's screens show it, registers this desktop first when it is not, chooses the caller id a
// telephone call goes out with (or tells the state that none may be used), starts the call on the WebRTC
// layer, follows its states from before the start, and on the connect starts the automatic recording and
// the tones of a dialled extension. A start that fails is reported (a billing refusal to its provider) and
// passed on when the caller asked for that.
//
// It works on the call its VoIPService holds (the state, the call rounds, the WebRTC layer) and belongs to
// it: only VoIPService makes one and calls it. Everything runs on the main loop.

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/calls/voip_service_options.h"
#include "clientcore/core/calls/webrtc_call_service.h"
#include "clientcore/core/models/numbers/registered_numbers.h"
#include "engine/async/latest_wins.h"
#include "engine/async/task.h"

namespace velmora {

class VoIPService;

class VoIPOutgoingCall {
 public:
  explicit VoIPOutgoingCall(VoIPService& voip) : voip_(voip) {}
  VoIPOutgoingCall(const VoIPOutgoingCall&) = delete;
  VoIPOutgoingCall& operator=(const VoIPOutgoingCall&) = delete;

  // Places the call; completes when its start has succeeded or failed.
  engine::Task<void> startOutgoingCall(std::string destination, MakeCallOptions options);

 private:
  engine::Task<void> placeCall(std::string destination, MakeCallOptions options);
  // placeCall's steps.
  engine::Task<std::optional<std::string>> callerIdForCall(bool internal,
                                                           std::optional<std::string> requested);
  std::string dialledAs(const std::string& destination, const std::string& number, bool internal) const;
  void followOutgoingStates();
  bool recordsAutomatically(bool internal, const std::string& callId) const;
  engine::Task<std::optional<std::string>> resolvePstnCallerId(std::optional<std::string> requested);
  engine::Task<std::optional<std::vector<ProfileRegisteredNumber>>> outboundCallerNumbers();
  void onOutgoingState(const engine::LatestWins::Ticket& call, WebRTCCallState state);
  void reportStartFailure(const std::exception_ptr& failure);
  void afterConnected();

  VoIPService& voip_;
};

}  // namespace velmora
