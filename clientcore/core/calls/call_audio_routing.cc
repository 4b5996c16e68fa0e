/*
 * Keeps the audio part of the shared VoIPState in step with the WebRTC stack and the call's level
 * readings. Three paths lead into it: device changes run refreshOutputs, a pick runs selectOutput,
 * and level samples run classify. Each builds its result from the state it reads and writes it
 * back through setState, which goes quiet after dispose. The device subscription is made by the
 * first refreshOutputs that finds a stack, so until then device changes are not heard.
 */
#include "clientcore/core/calls/call_audio_routing.h"

#include <algorithm>
#include <exception>
#include <iomanip>
#include <sstream>
#include <utility>

#include "clientcore/core/calls/call_failure_kind.h"
#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/calls/voip_state_provider.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/clock.h"
#include "engine/async/spawn.h"

namespace velmora {

namespace {

// The routing's lines are the softphone's.
constexpr const char* kComponent = "VoIPService";

void log(const std::string& message) { devLog(message, kComponent); }
void warn(const std::string& message) { devWarn(message, kComponent); }

}  // namespace

CallAudioRouting::CallAudioRouting(engine::ProviderContainer& container,
                                   std::shared_ptr<WebRTCCallService> calls)
    : container_(container), calls_(std::move(calls)) {
  // Without a call service there is nothing to listen to, so classify never runs and the speaking
  // flags are left alone.
  if (calls_)
    levels_ = calls_->audioLevelsStream().listen([this](const AudioLevels& levels) { classify(levels); });
}

VoIPState CallAudioRouting::state() const { return container_.read(voipStateProvider); }

void CallAudioRouting::setState(VoIPState next) {
  // A coroutine that resumes after dispose still reaches this point, and the check keeps it from
  // writing to the state.
  if (disposed_) return;
  container_.read(voipStateProvider.notifier()).set(std::move(next));
}

// Turns a stack that can't be provided into null, so callers test the pointer and return early
// instead of handling an exception.
std::shared_ptr<engine::platform::WebRTCStack> CallAudioRouting::stack() {
  try {
    return container_.read(webrtcStackProvider);
  } catch (const std::exception& error) {
    warn(std::string("No WebRTC stack for the call audio: ") + error.what());
  }
  return nullptr;
}

void CallAudioRouting::noteCallType(bool aiOrRecording) {
  log(std::string("Setting call type for audio session: ") + (aiOrRecording ? "ai" : "pstn"));
}

void CallAudioRouting::routeForCallType(bool aiOrRecording) {
  const char* type = aiOrRecording ? "ai" : "pstn";
  log(std::string("Selecting preferred audio route for call type: ") + type);
  noteCallType(aiOrRecording);
  // Publishes only when the flag differs, so listeners don't hear of a route that stayed the same.
  if (state().isSpeakerOn != aiOrRecording) setState(state().copyWith({.isSpeakerOn = aiOrRecording}));
  log(std::string("Audio route preference set for ") + type +
      " call, isSpeakerOn: " + (aiOrRecording ? "true" : "false"));
}

void CallAudioRouting::followDevices() {
  if (devicesFollowed_) return;
  const std::shared_ptr<engine::platform::WebRTCStack> audio = stack();
  if (!audio) return;
  // Set only once a stack was found: a failed attempt leaves it false, and the next refreshOutputs
  // tries again. After that it prevents a second subscription.
  devicesFollowed_ = true;
  deviceChanges_ = audio->devicesChanged().listen([this] {
    // An empty list means no refresh has filled it for the call yet, so there is nothing on show
    // to bring up to date.
    if (disposed_ || !state().hasActiveCall() || state().audioOutputDevices.empty()) return;
    engine::spawn(refreshOutputs(), alive_, "audio outputs after a device change");
  });
}

engine::Task<void> CallAudioRouting::refreshOutputs() {
  log("Refreshing audio output devices (updateSelection: true)...");
  followDevices();
  const std::shared_ptr<engine::platform::WebRTCStack> audio = stack();
  if (!audio) co_return;
  try {
    const std::vector<engine::platform::AudioDevice> all = audio->enumerateDevices();
    const auto texts = container_.read(i18n::appLocalizationsProvider);
    std::vector<AudioOutputDevice> outputs = audioOutputsOf(all, texts->phoneActivecallviewAudioOutput());
    // The body never suspends, so this snapshot is still the basis when the new state is written
    // below.
    const VoIPState now = state();
    std::optional<std::string> selected = now.selectedAudioOutputId;
    std::optional<std::string> lost;
    const auto listed = [&](const std::string& id) {
      return std::any_of(outputs.begin(), outputs.end(),
                         [&](const AudioOutputDevice& d) { return d.id == id; });
    };
    // Example: "b" was chosen and the new list holds "a" (the default) and "c". Then lost becomes
    // the label of "b" and selected becomes "a".
    if (selected && !listed(*selected)) {
      // The chosen output went: the call plays to the desktop's default, which the stack does by itself.
      for (const AudioOutputDevice& device : now.audioOutputDevices)
        if (device.id == *selected) lost = device.label;
      // The label can come only from the earlier list, since the new one no longer has the device;
      // the id stands in when that list lacks it too.
      if (!lost) lost = *selected;
      selected.reset();
      for (const engine::platform::AudioDevice& device : all)
        if (device.kind == "audiooutput" && device.isDefault) selected = device.id;
    }
    // Reached when nothing was chosen before, or when the chosen output went and no default is
    // marked. The speaker flag set by routeForCallType then guides the choice.
    if (!selected) selected = chooseAudioOutput(outputs, std::nullopt, now.isSpeakerOn);
    log("Found " + std::to_string(outputs.size()) + " audio outputs");
    VoIPState next = now.copyWith({.audioOutputDevices = outputs});
    if (selected) next = next.copyWith({.selectedAudioOutputId = *selected});
    setState(std::move(next));
    // The new state is already published here, so a listener of outputLost that reads it finds the
    // new list.
    if (lost) {
      audio->selectAudioOutput(std::nullopt);
      outputLost_.emit(*lost);
    }
  } catch (...) {
    warn("Error refreshing audio devices: " + callFailureKind(std::current_exception()));
  }
}

engine::Task<void> CallAudioRouting::selectOutput(std::string deviceId) {
  const VoIPState now = state();
  // Looks in the published list rather than asking the stack again, so only an output that was
  // offered can be picked.
  const auto device = std::find_if(now.audioOutputDevices.begin(), now.audioOutputDevices.end(),
                                   [&](const AudioOutputDevice& d) { return d.id == deviceId; });
  if (device == now.audioOutputDevices.end()) {
    warn("Error selecting audio output: not listed");
    co_return;
  }
  const std::shared_ptr<engine::platform::WebRTCStack> audio = stack();
  if (!audio) co_return;
  const bool speakerphone = device->type == AudioOutputType::speaker;
  log("Selecting audio output: " + device->label);
  // Published before the stack is asked, so the choice shows at once; the snapshot in now keeps
  // what a rollback needs.
  setState(now.copyWith({.isSpeakerOn = speakerphone, .selectedAudioOutputId = deviceId}));
  try {
    audio->selectAudioOutput(deviceId);
    engine::Task<void> switching = audio->setSpeakerphoneOn(speakerphone);
    co_await std::move(switching);
  } catch (...) {
    warn("Native audio route change failed, rolling back: " + callFailureKind(std::current_exception()));
    // Starts from the state as it is after the wait, not from the old snapshot, so other fields
    // that changed meanwhile survive. Direct assignment also restores an empty selection.
    VoIPState back = state();
    back.isSpeakerOn = now.isSpeakerOn;
    back.selectedAudioOutputId = now.selectedAudioOutputId;
    setState(std::move(back));
    // The state is already rolled back and the first failure logged, so a second refusal changes
    // nothing more and must not escape.
    try {
      audio->selectAudioOutput(now.selectedAudioOutputId);
    } catch (...) {
    }
  }
}

void CallAudioRouting::resetSpeech() {
  userSpeech_.reset();
  assistantSpeech_.reset();
}

void CallAudioRouting::dispose() {
  deviceChanges_ = {};
  levels_ = {};
  disposed_ = true;
}

void CallAudioRouting::classify(const AudioLevels& levels) {
  // One clock reading serves both detectors, so their hold times are measured at the same instant.
  const engine::Clock::TimePoint now = engine::Clock::current().now();
  const bool userChanged = userSpeech_.update(now, levels.micLevel);
  // Kept as a statement of its own: joined to the line above with ||, it would be skipped whenever
  // the user's side changed, and the assistant's detector would miss that sample.
  const bool assistantChanged = assistantSpeech_.update(now, levels.speakerLevel);
  // Samples without a transition end here, which keeps the log and the state's listeners from
  // hearing each one.
  if (!userChanged && !assistantChanged) return;
  std::ostringstream line;
  line << std::fixed << std::setprecision(4) << "classifier transition";
  if (userChanged) line << " userSpeaking=" << (userSpeech_.active() ? "true" : "false");
  if (assistantChanged) line << " assistantSpeaking=" << (assistantSpeech_.active() ? "true" : "false");
  line << " micLevel=" << levels.micLevel << " speakerLevel=" << levels.speakerLevel;
  devLog(line.str(), "AudioLevels");
  // Both flags are written even when one flipped, so the published pair matches the detectors.
  VoIPStateChanges changes;
  changes.isUserSpeaking = userSpeech_.active();
  changes.isAssistantSpeaking = assistantSpeech_.active();
  setState(state().copyWith(changes));
}

}  // namespace velmora
