/*
 * Turns the stack's device list into typed outputs, picks one output id from that list, and turns
 * a stream of levels into an on/off flag. The types come from label text alone, and the choice
 * relies on them when it looks for a loudspeaker or an earpiece. The level detector shares nothing
 * with the device functions; it keeps its state between updates, so the times passed to it must
 * not go backwards.
 */
#include "clientcore/core/calls/call_audio_devices.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace velmora {

std::string toString(AudioOutputType type) {
  switch (type) {
    case AudioOutputType::speaker:
      return "AudioOutputType.speaker";
    case AudioOutputType::receiver:
      return "AudioOutputType.receiver";
    case AudioOutputType::bluetooth:
      return "AudioOutputType.bluetooth";
    case AudioOutputType::wired:
      return "AudioOutputType.wired";
    case AudioOutputType::carplay:
      return "AudioOutputType.carplay";
    case AudioOutputType::unknown:
      return "AudioOutputType.unknown";
  }
  return "AudioOutputType.unknown";
}

AudioOutputType classifyAudioOutput(const std::string& label) {
  std::string lower = label;
  // Taking the byte as unsigned char matters: std::tolower is undefined for negative values, which
  // non-ASCII label bytes can be.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const auto hasAny = [&](std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return lower.find(w) != std::string::npos; });
  };
  if (hasAny({"speaker"})) return AudioOutputType::speaker;
  // Rule order decides mixed labels: "Bluetooth Speaker" was already taken as a speaker, and
  // "Wireless Headphones" becomes bluetooth before the wired rule sees "headphone".
  if (hasAny({"airpod", "bluetooth", "wireless", "beats", "bose", "sony", "jabra"}))
    return AudioOutputType::bluetooth;
  if (hasAny({"headphone", "earphone", "wired"})) return AudioOutputType::wired;
  if (hasAny({"receiver", "earpiece"})) return AudioOutputType::receiver;
  return AudioOutputType::unknown;
}

std::vector<AudioOutputDevice> audioOutputsOf(const std::vector<engine::platform::AudioDevice>& devices,
                                              const std::string& emptyLabel) {
  std::vector<AudioOutputDevice> outputs;
  for (const auto& device : devices) {
    if (device.kind != "audiooutput") continue;
    // The type is guessed from the original label, so the wording of emptyLabel cannot affect it;
    // an unlabelled device is unknown.
    outputs.push_back(
        {device.id, device.label.empty() ? emptyLabel : device.label, classifyAudioOutput(device.label)});
  }
  return outputs;
}

std::optional<std::string> chooseAudioOutput(const std::vector<AudioOutputDevice>& devices,
                                             const std::optional<std::string>& selected, bool speakerOn) {
  if (devices.empty()) return std::nullopt;
  const auto firstOf = [&](AudioOutputType type) -> std::optional<std::string> {
    for (const auto& device : devices)
      if (device.type == type) return device.id;
    return std::nullopt;
  };
  // value_or evaluates its argument even when a loudspeaker is found, so back() relies on the
  // empty check above.
  if (speakerOn) return firstOf(AudioOutputType::speaker).value_or(devices.back().id);
  if (selected &&
      std::any_of(devices.begin(), devices.end(), [&](const auto& d) { return d.id == *selected; }))
    return selected;
  return firstOf(AudioOutputType::receiver).value_or(devices.front().id);
}

LevelHysteresis::LevelHysteresis(std::chrono::milliseconds onDelay, std::chrono::milliseconds offDelay,
                                 double onThreshold, double offThreshold)
    : onDelay_(onDelay), offDelay_(offDelay), onThreshold_(onThreshold), offThreshold_(offThreshold) {}

bool LevelHysteresis::update(Clock::time_point now, double level) {
  if (active_) {
    // NaN fails every comparison, hence its own test: while active it cancels the pending
    // switch-off.
    if (std::isnan(level) || level > offThreshold_) {
      belowSince_.reset();
      return false;
    }
    // With offDelay 500 ms and the default thresholds, 0.002 at 0 ms and again at 500 ms switches
    // off; a 0.005 at 300 ms would clear the start time.
    if (!belowSince_) belowSince_ = now;
    if (now - *belowSince_ >= offDelay_) {
      active_ = false;
      aboveSince_.reset();
      return true;
    }
    return false;
  }
  if (!std::isnan(level) && level >= onThreshold_) {
    if (!aboveSince_) aboveSince_ = now;
    if (now - *aboveSince_ >= onDelay_) {
      active_ = true;
      belowSince_.reset();
      return true;
    }
    return false;
  }
  aboveSince_.reset();
  return false;
}

void LevelHysteresis::reset() {
  active_ = false;
  aboveSince_.reset();
  belowSince_.reset();
}

}  // namespace velmora
