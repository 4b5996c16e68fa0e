#pragma once

// FakeAudioPlayerFactory: players that play nothing and write what they were told into one log that the test
// reads, for every player the factory made. A test can make plays fail (no sound output) and end a
// non-looping sound as if it had played to its end.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/audio_player.h"

namespace velmora::testing {

// One player's calls in order: "play <source>", "loop on", "loop off", "volume <v>", "stop".
struct FakeAudioLog {
  std::vector<std::vector<std::string>> players;
  std::optional<std::string> playFailure;
};

class FakeAudioPlayer : public engine::platform::AudioPlayer {
 public:
  FakeAudioPlayer(std::shared_ptr<FakeAudioLog> log, std::size_t index)
      : log_(std::move(log)), index_(index) {}

  engine::Task<void> play(std::string source) override;
  void setLooping(bool looping) override;
  bool looping() const override { return looping_; }
  void setVolume(double volume) override;
  double volume() const override { return volume_; }
  void stop() override;
  engine::platform::AudioPlayerState state() const override { return state_; }
  engine::Broadcast<engine::platform::AudioPlayerState>& stateChanges() override { return changes_; }

  // The sound played to its end: completed, unless it loops (then it plays on).
  void finish();
  const std::string& source() const { return source_; }

 private:
  void record(std::string call) { log_->players[index_].push_back(std::move(call)); }
  void setState(engine::platform::AudioPlayerState state);

  std::shared_ptr<FakeAudioLog> log_;
  std::size_t index_;
  std::string source_;
  bool looping_ = false;
  double volume_ = 1.0;
  engine::platform::AudioPlayerState state_ = engine::platform::AudioPlayerState::stopped;
  engine::Broadcast<engine::platform::AudioPlayerState> changes_;
};

class FakeAudioPlayerFactory : public engine::platform::AudioPlayerFactory {
 public:
  std::unique_ptr<engine::platform::AudioPlayer> createPlayer() override;

  // Every later play() fails with this message; nullopt ends that.
  void failPlaysWith(std::optional<std::string> message) { log_->playFailure = std::move(message); }
  const FakeAudioLog& log() const { return *log_; }

 private:
  std::shared_ptr<FakeAudioLog> log_ = std::make_shared<FakeAudioLog>();
};

}  // namespace velmora::testing
