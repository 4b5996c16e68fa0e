#pragma once

// GstAudioPlayer: an AudioPlayer on one GStreamer playbin, which finds the source's format and plays it on
// the desktop's sound output (autoaudiosink: PipeWire, PulseAudio or ALSA, whichever the desktop has). The
// pipeline plays audio only, with the volume applied in software, so the volume works on every output.
//
// GStreamer runs the stream on threads of its own; everything this object does and announces happens on the
// main loop, through the pipeline's bus. A loop starts the source again from its beginning when it ends.
// play() waits at most `startLimit` for the sound to start. While it plays, the position is read from the
// pipeline four times a second; the length when the pipeline learns it.
//
// The output can be chosen as a GStreamer pipeline description (`audioSink`, for instance "fakesink
// sync=true"); by default it is the environment variable VELMORA_AUDIO_SINK when set, else the desktop's.
// Machines without sound (a CI runner) use that to play to nowhere.

#include <gst/gst.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/audio_player.h"

namespace velmora {

struct GstAudioPlayerOptions {
  std::optional<std::string> audioSink;
  std::chrono::milliseconds startLimit = std::chrono::seconds(10);
};

class GstAudioPlayer : public engine::platform::AudioPlayer {
 public:
  explicit GstAudioPlayer(GstAudioPlayerOptions options = {});
  ~GstAudioPlayer() override;
  GstAudioPlayer(const GstAudioPlayer&) = delete;
  GstAudioPlayer& operator=(const GstAudioPlayer&) = delete;

  engine::Task<void> play(std::string source) override;
  void setLooping(bool looping) override;
  bool looping() const override;
  void setVolume(double volume) override;
  double volume() const override;
  void stop() override;
  void pause() override;
  void resume() override;
  void seek(std::chrono::milliseconds position) override;
  std::chrono::milliseconds position() const override;
  std::optional<std::chrono::milliseconds> length() const override;
  engine::platform::AudioPlayerState state() const override;
  engine::Broadcast<engine::platform::AudioPlayerState>& stateChanges() override;
  engine::Broadcast<std::chrono::milliseconds>& positionChanges() override;
  engine::Broadcast<std::chrono::milliseconds>& lengthChanges() override;

  // How often a looping source has started again since the last play() (for tests and diagnostics).
  std::uint64_t restarts() const;
  // The playbin, or nullptr when GStreamer or its playbin is missing.
  GstElement* pipeline() const;

  // The URI that `source` names: an absolute path, a "file://" URI or an "asset:///assets/<path>" URI; throws
  // AudioPlayerError when it names no readable file.
  static std::string sourceUri(const std::string& source);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

class GstAudioPlayerFactory : public engine::platform::AudioPlayerFactory {
 public:
  explicit GstAudioPlayerFactory(GstAudioPlayerOptions options = {}) : options_(std::move(options)) {}
  std::unique_ptr<engine::platform::AudioPlayer> createPlayer() override;

 private:
  GstAudioPlayerOptions options_;
};

}  // namespace velmora
