#pragma once

// VoIPState: the one immutable record of the softphone at a moment: whether a call is being placed, rings or
// is connected, who is on the other end, the recording and touch-tone sub-states, the audio outputs and a
// waiting second call. The softphone service holds the only live instance and replaces it whole on every
// change; every other part only reads it. The record has no ==: each replacement is a new state and notifies
// every watcher, also when its values equal the last; a watcher that needs one field selects and compares it.
//
// copyWith keeps the old value of every field it is not given, so it cannot clear an optional field; the
// dedicated copies (copyWithNullRecordingStartTime, copyWithClearedSecondaryIncoming,
// copyWithClearedPendingDtmfExtension) do. Two fresh states are built: resetState after every call (idle, but
// the caller id and a waiting ring carried over) and idleAfterFailedStart (idle, the caller id carried over,
// the waiting ring dropped, the missing-caller-id flag as given).
//
//   VoIPState next = state.copyWith({.status = VoIPCallStatus::ringing, .activeCallId = callId});

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "clientcore/core/models/calls/audio_output_device.h"

namespace velmora {

// Declared in this order; logged only, as "VoIPCallStatus." and the member name.
enum class VoIPCallStatus { disconnected, connecting, connected, ringing };
std::string_view voipCallStatusName(VoIPCallStatus status);  // "VoIPCallStatus.ringing"

// What the microphone check before a call is for; on this desktop it always grants.
enum class MicrophonePermissionContext { aiCall, phoneCall, voiceMemo };

using VoIPTimePoint = std::chrono::system_clock::time_point;

// A second incoming call that rings while another is in progress (the call-waiting banner).
struct SecondaryIncomingCall {
  std::string callId;
  std::optional<std::string> bridgeId;
  std::string callerNumber;
  std::string callerName;
  // callerName when not empty, else the cached contact's name or the formatted number.
  std::string displayName;
  std::optional<std::string> contactId;
  VoIPTimePoint receivedAt{};
  bool isQuieted = false;

  // The same ring with the banner silenced: the only copy the engine makes.
  SecondaryIncomingCall quieted() const;
  // All eight fields: quieting a ring is a change the banner hears.
  bool operator==(const SecondaryIncomingCall&) const = default;
};

// The ring ids the user dismissed on a native call screen of other platforms. Nothing here adds to it, so it
// never holds an offer back on this desktop.
class DismissedRings {
 public:
  static DismissedRings& instance();
  bool contains(std::string_view callId) const { return ids_.contains(std::string(callId)); }

 private:
  std::unordered_set<std::string> ids_;
};

struct VoIPState;

// The fields a copy changes; an absent one keeps its old value.
struct VoIPStateChanges {
  std::optional<VoIPCallStatus> status;
  std::optional<bool> isMuted;
  std::optional<bool> isSpeakerOn;
  std::optional<std::string> activeCallId;
  std::optional<std::string> activeConversationId;
  std::optional<bool> isRecording;
  std::optional<bool> isPaused;
  std::optional<bool> isAutoRecording;
  std::optional<std::string> callDisplayName;
  std::optional<std::string> callRemoteNumber;
  std::optional<std::string> callContactId;
  std::optional<std::string> currentCallerId;
  std::optional<std::vector<AudioOutputDevice>> audioOutputDevices;
  std::optional<std::string> selectedAudioOutputId;
  std::optional<bool> isLoopbackActive;
  std::optional<bool> isOutgoingCall;
  std::optional<bool> showNoCallerIdError;
  std::optional<VoIPTimePoint> callStartTime;
  std::optional<VoIPTimePoint> recordingStartTime;
  std::optional<bool> isAIOrRecordingCall;
  std::optional<std::string> pendingDtmfExtension;
  std::optional<bool> isWaitingForDtmfConfirmation;
  std::optional<bool> isRecordingTogglePending;
  std::optional<bool> isAssistantSpeaking;
  std::optional<bool> isUserSpeaking;
  std::optional<SecondaryIncomingCall> secondaryIncoming;
};

struct VoIPState {
  VoIPCallStatus status = VoIPCallStatus::disconnected;
  bool isMuted = false;
  bool isSpeakerOn = false;
  std::optional<std::string> activeCallId;
  std::optional<std::string> activeConversationId;
  bool isRecording = false;
  bool isPaused = false;
  bool isAutoRecording = false;
  std::optional<std::string> callDisplayName;
  std::optional<std::string> callRemoteNumber;
  std::optional<std::string> callContactId;
  std::optional<std::string> currentCallerId;
  std::vector<AudioOutputDevice> audioOutputDevices;
  std::optional<std::string> selectedAudioOutputId;
  // Kept at their defaults on this desktop: the input list and choice and the loopback capture.
  std::vector<AudioOutputDevice> audioInputDevices;
  std::optional<std::string> selectedAudioInputId;
  bool isLoopbackActive = false;
  // The direction of the current or last call; true when idle.
  bool isOutgoingCall = true;
  bool showNoCallerIdError = false;
  std::optional<VoIPTimePoint> callStartTime;
  std::optional<VoIPTimePoint> recordingStartTime;
  bool isAIOrRecordingCall = false;
  std::optional<std::string> pendingDtmfExtension;
  bool isWaitingForDtmfConfirmation = false;
  bool isRecordingTogglePending = false;
  bool isAssistantSpeaking = false;
  bool isUserSpeaking = false;
  std::optional<SecondaryIncomingCall> secondaryIncoming;

  VoIPState copyWith(const VoIPStateChanges& changes) const;
  VoIPState copyWithNullRecordingStartTime() const;
  VoIPState copyWithClearedSecondaryIncoming() const;
  VoIPState copyWithClearedPendingDtmfExtension() const;

  // The idle state after a call: the caller id and a waiting ring carried over.
  VoIPState resetState() const;
  // The idle state after a start that failed: only the caller id carried over.
  VoIPState idleAfterFailedStart(bool noCallerId) const;

  // The chosen playback device: none without a choice; the device with that id, else the first device.
  std::optional<AudioOutputDevice> selectedAudioOutput() const;
  bool hasActiveCall() const { return status != VoIPCallStatus::disconnected; }
};

}  // namespace velmora
