#pragma once

// The outputs a call can play to, as the softphone lists them: the stack's outputs with a type guessed from
// their labels, the rule that picks one (the loudspeaker when the speaker is on, else the earpiece or the
// first), and the detector that turns a stream of levels into "speaking" and "silent" with hysteresis.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/calls/audio_output_device.h"
#include "engine/platform/webrtc.h"

namespace velmora {

// "AudioOutputType.speaker", ...
std::string toString(AudioOutputType type);

// The first rule that the lower-case label matches: "speaker"; a headset brand or "bluetooth"/"wireless";
// "headphone"/"earphone"/"wired"; "receiver"/"earpiece"; else unknown.
AudioOutputType classifyAudioOutput(const std::string& label);

// The stack's outputs in its order; an empty label becomes `emptyLabel` (the catalog's "Audio output").
std::vector<AudioOutputDevice> audioOutputsOf(const std::vector<engine::platform::AudioDevice>& devices,
                                              const std::string& emptyLabel);

// The output to select: with the speaker on the first loudspeaker, else the last device; with it off the
// current selection while it is listed, else the first earpiece, else the first device. None for no devices.
std::optional<std::string> chooseAudioOutput(const std::vector<AudioOutputDevice>& devices,
                                             const std::optional<std::string>& selected, bool speakerOn);

// On after the level stayed at or above `onThreshold` for `onDelay`, off after it stayed at or below
// `offThreshold` for `offDelay`; levels in between keep the state and restart the pending wait.
class LevelHysteresis {
 public:
  using Clock = std::chrono::steady_clock;
  LevelHysteresis(std::chrono::milliseconds onDelay, std::chrono::milliseconds offDelay,
                  double onThreshold = 0.008, double offThreshold = 0.003);
  // True when the active flag changed.
  bool update(Clock::time_point now, double level);
  void reset();
  bool active() const { return active_; }

 private:
  std::chrono::milliseconds onDelay_, offDelay_;
  double onThreshold_, offThreshold_;
  bool active_ = false;
  std::optional<Clock::time_point> aboveSince_, belowSince_;
};

}  // namespace velmora
