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

// One player's calls in order: "play <source>", "loop on", "loop off", "volume <v>", "stop", "pause",
// "resume", "seek <ms>".
struct FakeAudioLog {
  std::vector<std::vector<std::string>> players;
  std::optional<std::string> playFailure;
};

class FakeAudioPlayer : public engine::platform::AudioPlayer {
 public:
  FakeAudioPlayer(std::shared_ptr<FakeAudioLog> log, std::size_t index,
                  std::shared_ptr<std::vector<FakeAudioPlayer*>> alive = nullptr)
      : log_(std::move(log)), index_(index), alive_(std::move(alive)) {
    if (alive_) alive_->push_back(this);
  }
  ~FakeAudioPlayer() override {
    if (alive_) std::erase(*alive_, this);
  }

  engine::Task<void> play(std::string source) override;
  void setLooping(bool looping) override;
  bool looping() const override { return looping_; }
  void setVolume(double volume) override;
  double volume() const override { return volume_; }
  void stop() override;
  void pause() override;
  void resume() override;
  void seek(std::chrono::milliseconds position) override;
  std::chrono::milliseconds position() const override { return position_; }
  std::optional<std::chrono::milliseconds> length() const override { return length_; }
  engine::platform::AudioPlayerState state() const override { return state_; }
  engine::Broadcast<engine::platform::AudioPlayerState>& stateChanges() override { return changes_; }
  engine::Broadcast<std::chrono::milliseconds>& positionChanges() override { return positions_; }
  engine::Broadcast<std::chrono::milliseconds>& lengthChanges() override { return lengths_; }

  // The sound played to its end: completed, unless it loops (then it plays on).
  void finish();
  // The sound got as far as `position` (while playing), or its length became known.
  void advanceTo(std::chrono::milliseconds position);
  void setLength(std::chrono::milliseconds length);
  const std::string& source() const { return source_; }

 private:
  void record(std::string call) { log_->players[index_].push_back(std::move(call)); }
  void setState(engine::platform::AudioPlayerState state);

  std::shared_ptr<FakeAudioLog> log_;
  std::size_t index_;
  std::shared_ptr<std::vector<FakeAudioPlayer*>> alive_;
  std::string source_;
  bool looping_ = false;
  double volume_ = 1.0;
  engine::platform::AudioPlayerState state_ = engine::platform::AudioPlayerState::stopped;
  std::chrono::milliseconds position_{0};
  std::optional<std::chrono::milliseconds> length_;
  engine::Broadcast<engine::platform::AudioPlayerState> changes_;
  engine::Broadcast<std::chrono::milliseconds> positions_;
  engine::Broadcast<std::chrono::milliseconds> lengths_;
};

class FakeAudioPlayerFactory : public engine::platform::AudioPlayerFactory {
 public:
  std::unique_ptr<engine::platform::AudioPlayer> createPlayer() override;

  // Every later play() fails with this message; nullopt ends that.
  void failPlaysWith(std::optional<std::string> message) { log_->playFailure = std::move(message); }
  const FakeAudioLog& log() const { return *log_; }
  // The players that are still alive, in the order they were made.
  const std::vector<FakeAudioPlayer*>& players() const { return *players_; }

 private:
  std::shared_ptr<FakeAudioLog> log_ = std::make_shared<FakeAudioLog>();
  std::shared_ptr<std::vector<FakeAudioPlayer*>> players_ = std::make_shared<std::vector<FakeAudioPlayer*>>();
};

}  // namespace velmora::testing
