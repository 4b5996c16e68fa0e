#include "tests/support/platform_fakes/fake_audio_player.h"

#include <algorithm>

namespace velmora::testing {

using engine::platform::AudioPlayerState;

engine::Task<void> FakeAudioPlayer::play(std::string source) {
  record("play " + source);
  if (log_->playFailure) {
    setState(AudioPlayerState::stopped);
    throw engine::platform::AudioPlayerError(*log_->playFailure);
  }
  source_ = std::move(source);
  setState(AudioPlayerState::playing);
  co_return;
}

void FakeAudioPlayer::setLooping(bool looping) {
  looping_ = looping;
  record(looping ? "loop on" : "loop off");
}

void FakeAudioPlayer::setVolume(double volume) {
  volume_ = std::clamp(volume, 0.0, 1.0);
  record("volume " + std::to_string(volume_));
}

void FakeAudioPlayer::stop() {
  record("stop");
  setState(AudioPlayerState::stopped);
}

void FakeAudioPlayer::finish() {
  if (state_ == AudioPlayerState::playing && !looping_) setState(AudioPlayerState::completed);
}

void FakeAudioPlayer::setState(AudioPlayerState state) {
  if (state == state_) return;
  state_ = state;
  changes_.emit(state);
}

std::unique_ptr<engine::platform::AudioPlayer> FakeAudioPlayerFactory::createPlayer() {
  log_->players.emplace_back();
  return std::make_unique<FakeAudioPlayer>(log_, log_->players.size() - 1);
}

}  // namespace velmora::testing
