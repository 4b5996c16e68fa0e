/*
 * Stands in for a sound device: calls move a small state machine and are logged, and the test
 * plays the device's part through finish(), advanceTo() and setLength(). State changes pass
 * through setState(), which announces them. The log is shared with the factory, so a player's
 * lines stay readable after it is destroyed.
 */
#include "tests/support/platform_fakes/fake_audio_player.h"

#include <algorithm>

namespace velmora::testing {

using engine::platform::AudioPlayerState;

engine::Task<void> FakeAudioPlayer::play(std::string source) {
  record("play " + source);
  // The attempt is already logged here, and source_ and position_ keep the values of the last play
  // that worked.
  if (log_->playFailure) {
    setState(AudioPlayerState::stopped);
    throw engine::platform::AudioPlayerError(*log_->playFailure);
  }
  source_ = std::move(source);
  position_ = std::chrono::milliseconds(0);
  setState(AudioPlayerState::playing);
  co_return;
}

void FakeAudioPlayer::setLooping(bool looping) {
  looping_ = looping;
  record(looping ? "loop on" : "loop off");
}

void FakeAudioPlayer::setVolume(double volume) {
  volume_ = std::clamp(volume, 0.0, 1.0);
  // Logs the clamped value with six decimals: setVolume(1.5) gives "volume 1.000000".
  record("volume " + std::to_string(volume_));
}

void FakeAudioPlayer::stop() {
  record("stop");
  setState(AudioPlayerState::stopped);
}

void FakeAudioPlayer::finish() {
  if (state_ == AudioPlayerState::playing && !looping_) setState(AudioPlayerState::completed);
}

void FakeAudioPlayer::pause() {
  record("pause");
  if (state_ == AudioPlayerState::playing) setState(AudioPlayerState::paused);
}

void FakeAudioPlayer::resume() {
  record("resume");
  if (state_ == AudioPlayerState::paused) setState(AudioPlayerState::playing);
}

void FakeAudioPlayer::seek(std::chrono::milliseconds position) {
  record("seek " + std::to_string(position.count()));
  if (state_ != AudioPlayerState::playing && state_ != AudioPlayerState::paused) return;
  // With a length of 5000 ms, a seek to 7000 lands on 5000; while the length is unknown only
  // negative positions are corrected.
  position_ = length_ ? std::clamp(position, std::chrono::milliseconds(0), *length_)
                      : std::max(position, std::chrono::milliseconds(0));
  positions_.emit(position_);
}

void FakeAudioPlayer::advanceTo(std::chrono::milliseconds position) {
  position_ = position;
  positions_.emit(position_);
}

void FakeAudioPlayer::setLength(std::chrono::milliseconds length) {
  length_ = length;
  lengths_.emit(length);
}

void FakeAudioPlayer::setState(AudioPlayerState state) {
  if (state == state_) return;
  // Stored before the emit, so a listener that reads state() sees the new value.
  state_ = state;
  changes_.emit(state);
}

std::unique_ptr<engine::platform::AudioPlayer> FakeAudioPlayerFactory::createPlayer() {
  // The log entry must exist first: its index, size() - 1, is where the new player's record()
  // writes.
  log_->players.emplace_back();
  return std::make_unique<FakeAudioPlayer>(log_, log_->players.size() - 1, players_);
}

}  // namespace velmora::testing
