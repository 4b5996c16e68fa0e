#pragma once

// CallAudioRouting: where a call's sound goes and who is speaking, for VoIPService. It lists the stack's
// audio outputs into the call's state and keeps the choice while its device is listed (else chooses again),
// plays the call to an output the user picks (and rolls the choice back when the stack refuses), follows
// outputs that come and go during a call (announcing, by its label, a chosen one that went), starts AI and
// recorder calls on the speaker, and tells the user's and the assistant's speech apart from the call's
// levels. None of it fails: errors are logged and the state stays.
//
//   CallAudioRouting audio(container, calls);
//   audio.routeForCallType(true);                 // an AI call starts on the speaker
//   co_await audio.refreshOutputs();

#include <memory>
#include <string>

#include "clientcore/core/calls/call_audio_devices.h"
#include "clientcore/core/calls/voip_state.h"
#include "clientcore/core/calls/webrtc_call_service.h"
#include "engine/async/alive_token.h"
#include "engine/async/broadcast.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/platform/webrtc.h"
#include "engine/state/provider_container.h"

namespace velmora {

class CallAudioRouting {
 public:
  // Publishes on `container`'s voipStateProvider; follows the levels of `calls` (none when null).
  CallAudioRouting(engine::ProviderContainer& container, std::shared_ptr<WebRTCCallService> calls);
  CallAudioRouting(const CallAudioRouting&) = delete;
  CallAudioRouting& operator=(const CallAudioRouting&) = delete;

  // A mobile audio session would learn the call type and pick its route from it; this desktop has no such
  // session, so the lasting effect is the speaker flag: AI and recorder calls start on the speaker,
  // telephone calls on the receiver (the output pickers then select by it).
  void noteCallType(bool aiOrRecording);
  void routeForCallType(bool aiOrRecording);

  engine::Task<void> refreshOutputs();
  engine::Task<void> selectOutput(std::string deviceId);
  // The label of a chosen output that went during a call.
  engine::Broadcast<std::string>& outputLost() { return outputLost_; }

  // A new call starts with nobody speaking.
  void resetSpeech();
  // Ends the listening; the state is no longer changed.
  void dispose();

 private:
  VoIPState state() const;
  void setState(VoIPState next);
  std::shared_ptr<engine::platform::WebRTCStack> stack();
  void followDevices();
  void classify(const AudioLevels& levels);

  engine::ProviderContainer& container_;
  std::shared_ptr<WebRTCCallService> calls_;
  bool disposed_ = false;
  // Who is speaking, from the call's levels: the microphone for the user, the far end for the assistant.
  LevelHysteresis userSpeech_{std::chrono::milliseconds(60), std::chrono::milliseconds(200)};
  LevelHysteresis assistantSpeech_{std::chrono::milliseconds(20), std::chrono::milliseconds(250)};
  engine::Subscription levels_;
  engine::Broadcast<std::string> outputLost_;
  engine::Subscription deviceChanges_;
  bool devicesFollowed_ = false;
  engine::AliveToken alive_;
};

}  // namespace velmora
