#pragma once

// VoiceClipPlayback: one player for the short voice clips of the account: a clip just recorded (a file) or
// the stored one that the service gives as an address (the voice-recognition sample, the current voicemail
// greeting). An address is fetched without the account's credentials into a private temporary folder, and
// only when it is https, or plain http on the very loopback address of a service that itself runs there (the
// development service); any other is refused with AudioPlayerError. It tells whether it plays, its position
// and its length, and after a completed playback it returns to the start, paused.
//
//   VoiceClipPlayback playback(factory);
//   playback.changed = [&] { render(); };
//   co_await playback.playFile(clip);            // or playAddress(url)
//   playback.stop();

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/utils/temporary_folder.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/platform/audio_player.h"

namespace velmora {

// `url` may be fetched for playback: https with a host, or http on the scheme, host and port of
// `serviceBaseUrl` when that is plain http on 127.0.0.1, ::1 or localhost; never with user information.
bool isPlayableClipAddress(std::string_view url, std::string_view serviceBaseUrl);

class VoiceClipPlayback {
 public:
  VoiceClipPlayback(std::shared_ptr<engine::platform::AudioPlayerFactory> factory,
                    std::string serviceBaseUrl = {});
  ~VoiceClipPlayback();
  VoiceClipPlayback(const VoiceClipPlayback&) = delete;
  VoiceClipPlayback& operator=(const VoiceClipPlayback&) = delete;

  // Loads and plays a local file from its start.
  engine::Task<void> playFile(std::string path);
  // Fetches the address (once per address) and plays it.
  engine::Task<void> playAddress(std::string url);
  void pause();
  void stop();
  void seek(std::chrono::seconds position);

  bool available() const { return static_cast<bool>(player_); }
  bool playing() const;
  bool loaded() const { return length_.count() > 0; }
  std::chrono::milliseconds position() const { return position_; }
  std::chrono::milliseconds length() const { return length_; }

  std::function<void()> changed;

 private:
  void notify() const {
    if (changed) changed();
  }

  std::unique_ptr<engine::platform::AudioPlayer> player_;
  std::string serviceBaseUrl_;
  std::unique_ptr<utils::TemporaryFolder> folder_;
  std::optional<std::string> fetchedUrl_;
  std::chrono::milliseconds position_{0};
  std::chrono::milliseconds length_{0};
  engine::Subscription states_;
  engine::Subscription positions_;
  engine::Subscription lengths_;
};

}  // namespace velmora
