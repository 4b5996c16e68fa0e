#pragma once

// RecordingPlayback: the recording of one conversation, as its detail plays it. The recording's address is
// fetched only when it is https (or the service's own scheme, for a service on loopback) on the service's
// own host and port, under the service's base path: the bearer token goes with that request and never to
// another host. The body goes to a file through the engine's download (a temporary file renamed once
// complete), which the platform's player then plays; pause, seek and the position and length follow the
// player.
//
//   RecordingPlayback playback(api, factory, url, cacheFolder);
//   playback.changed = [&] { show(playback.snapshot()); };
//   spawn(playback.togglePlay(), alive);      // the first press fetches, then plays; later ones pause/resume
//
// A refused address or a failed fetch or play rethrows from togglePlay; the caller shows the failure.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/conversations/records/recording_address.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/platform/audio_player.h"

namespace velmora::conversations {

class RecordingRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PlaybackSnapshot {
  bool ready = false;
  bool playing = false;
  bool loading = false;
  std::chrono::milliseconds position{0};
  std::chrono::milliseconds length{0};
};

class RecordingPlayback {
 public:
  RecordingPlayback(std::shared_ptr<ApiClient> api,
                    std::shared_ptr<engine::platform::AudioPlayerFactory> audio, std::string url,
                    std::string cacheFolder);
  ~RecordingPlayback();
  RecordingPlayback(const RecordingPlayback&) = delete;
  RecordingPlayback& operator=(const RecordingPlayback&) = delete;

  PlaybackSnapshot snapshot() const;
  // Fetches and plays the first time and after the player fell idle; pauses while playing; resumes.
  engine::Task<void> togglePlay();
  void seek(std::chrono::milliseconds position);
  // Seeks, then plays when not playing.
  engine::Task<void> playFrom(std::chrono::milliseconds position);

  std::function<void()> changed;

 private:
  engine::Task<std::string> fetch();
  void notify() const {
    if (changed) changed();
  }

  std::shared_ptr<ApiClient> api_;
  std::unique_ptr<engine::platform::AudioPlayer> player_;
  std::string url_;
  std::string cacheFolder_;
  std::optional<std::string> file_;
  bool loading_ = false;
  std::chrono::milliseconds position_{0};
  std::chrono::milliseconds length_{0};
  engine::Subscription states_;
  engine::Subscription positions_;
  engine::Subscription lengths_;
};

}  // namespace velmora::conversations
