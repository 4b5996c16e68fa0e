#pragma once

// Playing sounds: a ringtone in a loop, a recording, a voice sample. Each use makes its own player from the
// AudioPlayerFactory that the platform provides and keeps it for as long as it plays; players do not share
// state, so one stopping never ends another.
//
// A source is an absolute file path, a "file://" URI, or an "asset:///assets/<path>" URI of the
// application's own assets. play() replaces whatever the player played before and completes once the sound
// has started; a source that cannot be read or decoded, or an output that cannot be opened, fails it with
// AudioPlayerError and leaves the player stopped.

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/async/broadcast.h"
#include "engine/async/task.h"

namespace velmora::engine::platform {

enum class AudioPlayerState {
  stopped,  // nothing plays: never started, stopped, or failed
  playing,
  completed,  // the source played to its end without looping
};

class AudioPlayerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;

  virtual Task<void> play(std::string source) = 0;
  // With looping on, the source starts again from its beginning each time it ends, until stop(). May be
  // changed while playing.
  virtual void setLooping(bool looping) = 0;
  virtual bool looping() const = 0;
  // 0 (silent) to 1 (as recorded); values outside are clamped.
  virtual void setVolume(double volume) = 0;
  virtual double volume() const = 0;
  // Stops at once and lets go of the output; a stopped player may play again.
  virtual void stop() = 0;

  virtual AudioPlayerState state() const = 0;
  // Every change of state(), after it happened.
  virtual Broadcast<AudioPlayerState>& stateChanges() = 0;
};

class AudioPlayerFactory {
 public:
  virtual ~AudioPlayerFactory() = default;
  virtual std::unique_ptr<AudioPlayer> createPlayer() = 0;
};

}  // namespace velmora::engine::platform
