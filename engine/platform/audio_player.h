#pragma once

// Playing sounds: a ringtone in a loop, a recording, a voice sample. Each use makes its own player from the
// AudioPlayerFactory that the platform provides and keeps it for as long as it plays; players do not share
// state, so one stopping never ends another.
//
// A source is an absolute file path, a "file://" URI, or an "asset:///assets/<path>" URI of the
// application's own assets. play() replaces whatever the player played before and completes once the sound
// has started; a source that cannot be read or decoded, or an output that cannot be opened, fails it with
// AudioPlayerError and leaves the player stopped.
//
// A recording is paused and resumed where it stood, sought to a position, and tells its position (while it
// plays, a few times a second, and after every seek) and its length (once known, and when it changes).

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/async/broadcast.h"
#include "engine/async/task.h"

namespace velmora::engine::platform {

enum class AudioPlayerState {
  stopped,  // nothing plays: never started, stopped, or failed
  playing,
  completed,  // the source played to its end without looping
  paused,     // holds its place; resume() goes on from there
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

  // Holds the place of a playing source (nothing otherwise); resume() plays on from there.
  virtual void pause() = 0;
  virtual void resume() = 0;
  // Moves to `position` from the start (clamped to the length when it is known) while playing or paused.
  virtual void seek(std::chrono::milliseconds position) = 0;
  virtual std::chrono::milliseconds position() const = 0;
  // Nothing until the source's length is known.
  virtual std::optional<std::chrono::milliseconds> length() const = 0;

  virtual AudioPlayerState state() const = 0;
  // Every change of state(), after it happened.
  virtual Broadcast<AudioPlayerState>& stateChanges() = 0;
  virtual Broadcast<std::chrono::milliseconds>& positionChanges() = 0;
  virtual Broadcast<std::chrono::milliseconds>& lengthChanges() = 0;
};

class AudioPlayerFactory {
 public:
  virtual ~AudioPlayerFactory() = default;
  virtual std::unique_ptr<AudioPlayer> createPlayer() = 0;
};

}  // namespace velmora::engine::platform
