/*
 * Derives each new softphone state from an old one and leaves the old one untouched. The copies
 * that continue a call start from *this and change a few fields. The two that return to idle start
 * from a default VoIPState and name what survives, so a field added later is dropped there unless
 * it is named too. The log names of the statuses and the lookup of the chosen playback device are
 * here as well.
 */
#include "clientcore/core/calls/voip_state.h"

#include <algorithm>

namespace velmora {

namespace {

// Mixing up the two helpers does not compile: with an optional field, T would have to be both the
// optional and its value type.
template <typename T>
void take(T& field, const std::optional<T>& change) {
  // Tests presence, not truth: a change that holds false is applied, so {.isMuted = false}
  // unmutes.
  if (change) field = *change;
}

template <typename T>
void takeOptional(std::optional<T>& field, const std::optional<T>& change) {
  if (change) field = change;
}

}  // namespace

std::string_view voipCallStatusName(VoIPCallStatus status) {
  switch (status) {
    case VoIPCallStatus::disconnected:
      return "VoIPCallStatus.disconnected";
    case VoIPCallStatus::connecting:
      return "VoIPCallStatus.connecting";
    case VoIPCallStatus::connected:
      return "VoIPCallStatus.connected";
    case VoIPCallStatus::ringing:
      return "VoIPCallStatus.ringing";
  }
  return "VoIPCallStatus.disconnected";
}

SecondaryIncomingCall SecondaryIncomingCall::quieted() const {
  SecondaryIncomingCall copy = *this;
  copy.isQuieted = true;
  return copy;
}

DismissedRings& DismissedRings::instance() {
  static DismissedRings rings;
  return rings;
}

// A new field needs a member in VoIPStateChanges and a line here; without the line a requested
// change is silently lost. Fields with no such member, like audioInputDevices, pass through from
// the copy.
VoIPState VoIPState::copyWith(const VoIPStateChanges& c) const {
  VoIPState next = *this;
  take(next.status, c.status);
  take(next.isMuted, c.isMuted);
  take(next.isSpeakerOn, c.isSpeakerOn);
  takeOptional(next.activeCallId, c.activeCallId);
  takeOptional(next.activeConversationId, c.activeConversationId);
  take(next.isRecording, c.isRecording);
  take(next.isPaused, c.isPaused);
  take(next.isAutoRecording, c.isAutoRecording);
  takeOptional(next.callDisplayName, c.callDisplayName);
  takeOptional(next.callRemoteNumber, c.callRemoteNumber);
  takeOptional(next.callContactId, c.callContactId);
  takeOptional(next.currentCallerId, c.currentCallerId);
  // The list is replaced whole and the choice is left alone, so the chosen id may name a device
  // that is gone; selectedAudioOutput copes with that.
  take(next.audioOutputDevices, c.audioOutputDevices);
  takeOptional(next.selectedAudioOutputId, c.selectedAudioOutputId);
  take(next.isLoopbackActive, c.isLoopbackActive);
  take(next.isOutgoingCall, c.isOutgoingCall);
  take(next.showNoCallerIdError, c.showNoCallerIdError);
  takeOptional(next.callStartTime, c.callStartTime);
  takeOptional(next.recordingStartTime, c.recordingStartTime);
  take(next.isAIOrRecordingCall, c.isAIOrRecordingCall);
  takeOptional(next.pendingDtmfExtension, c.pendingDtmfExtension);
  take(next.isWaitingForDtmfConfirmation, c.isWaitingForDtmfConfirmation);
  take(next.isRecordingTogglePending, c.isRecordingTogglePending);
  take(next.isAssistantSpeaking, c.isAssistantSpeaking);
  take(next.isUserSpeaking, c.isUserSpeaking);
  takeOptional(next.secondaryIncoming, c.secondaryIncoming);
  return next;
}

VoIPState VoIPState::copyWithNullRecordingStartTime() const {
  VoIPState next = *this;
  next.recordingStartTime.reset();
  return next;
}

VoIPState VoIPState::copyWithClearedSecondaryIncoming() const {
  VoIPState next = *this;
  next.secondaryIncoming.reset();
  return next;
}

VoIPState VoIPState::copyWithClearedPendingDtmfExtension() const {
  VoIPState next = *this;
  next.pendingDtmfExtension.reset();
  return next;
}

VoIPState VoIPState::resetState() const {
  VoIPState next;
  next.currentCallerId = currentCallerId;
  next.secondaryIncoming = secondaryIncoming;
  return next;
}

VoIPState VoIPState::idleAfterFailedStart(bool noCallerId) const {
  VoIPState next;
  next.currentCallerId = currentCallerId;
  next.showNoCallerIdError = noCallerId;
  return next;
}

std::optional<AudioOutputDevice> VoIPState::selectedAudioOutput() const {
  if (!selectedAudioOutputId) return std::nullopt;
  const auto found =
      std::find_if(audioOutputDevices.begin(), audioOutputDevices.end(),
                   [this](const AudioOutputDevice& d) { return d.id == *selectedAudioOutputId; });
  if (found != audioOutputDevices.end()) return *found;
  // front() on an empty vector is undefined, so this check comes first. With devices a and c and
  // the chosen id b, the result is a.
  if (audioOutputDevices.empty()) return std::nullopt;
  return audioOutputDevices.front();
}

}  // namespace velmora
