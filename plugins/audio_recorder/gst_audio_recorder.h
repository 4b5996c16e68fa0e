#pragma once

// platform::AudioRecorder on GStreamer: the PulseAudio source (or VELMORA_AUDIO_SOURCE, a launch description,
// for machines without a sound server), converted to the asked rate and channels, into wavenc and a file.

#include <memory>
#include <optional>
#include <string>

#include "engine/platform/audio_recorder.h"

namespace velmora::plugins {

class GstAudioRecorder : public engine::platform::AudioRecorder {
 public:
  // `source`: a launch description of the input; none: VELMORA_AUDIO_SOURCE, else the PulseAudio source.
  explicit GstAudioRecorder(std::optional<std::string> source = std::nullopt);
  ~GstAudioRecorder() override;

  engine::Task<bool> hasPermission() override;
  engine::Task<void> start(engine::platform::AudioRecordingOptions options) override;
  engine::Task<std::optional<std::string>> stop() override;
  engine::Task<void> cancel() override;
  bool isRecording() const override;
  double amplitude() const override;

  struct State;

 private:
  std::optional<std::string> source_;
  std::shared_ptr<State> state_;
};

class GstAudioRecorderFactory : public engine::platform::AudioRecorderFactory {
 public:
  std::unique_ptr<engine::platform::AudioRecorder> createRecorder() override;
};

}  // namespace velmora::plugins
