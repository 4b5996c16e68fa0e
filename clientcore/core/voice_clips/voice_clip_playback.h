#pragma once

// VoiceClipPlayback: the one player of the account's recorded sound, on the platform's player: a voice clip
// just recorded (a file), a stored clip that the service gives as an address (the voice-recognition sample,
// the current voicemail greeting) and a conversation's recording. A clip that is not a local file is fetched
// once into a private temporary folder (removed with the playback) and played from there:
//
//   - playAddress fetches an address without the account's credentials, and only when it is https, or plain
//     http on the very loopback address of a service that itself runs there (the development service); any
//     other is refused with AudioPlayerError before anything is sent;
//   - a source (setSource) is the caller's own fetch into the file the playback names (a conversation's
//     recording, fetched with the account's token); togglePlay and playFrom play it.
//
// It tells whether it plays, whether it is fetching (loading), its position and its length; after a
// completed playback it returns to the start, and the next play starts there again.
//
//   VoiceClipPlayback playback(factory);
//   playback.changed = [&] { render(playback.snapshot()); };
//   co_await playback.playFile(clip);            // or playAddress(url)
//   playback.setSource(url, fetchRecording);     // then, on each press:
//   co_await playback.togglePlay();              // the first fetches and plays; later ones pause and resume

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

struct PlaybackSnapshot {
  bool ready = false;  // there is a player on this desktop
  bool playing = false;
  bool loading = false;  // the clip is being fetched
  std::chrono::milliseconds position{0};
  std::chrono::milliseconds length{0};
};

class VoiceClipPlayback {
 public:
  // Writes the clip into `target` (a file in the playback's private folder), or fails.
  using Fetch = std::function<engine::Task<void>(std::string target)>;

  // The fetched clips go into a new private folder under `folderParent` (made when missing; by default the
  // system's temporary folder).
  VoiceClipPlayback(std::shared_ptr<engine::platform::AudioPlayerFactory> factory,
                    std::string serviceBaseUrl = {}, std::string folderParent = {});
  ~VoiceClipPlayback();
  VoiceClipPlayback(const VoiceClipPlayback&) = delete;
  VoiceClipPlayback& operator=(const VoiceClipPlayback&) = delete;

  // Loads and plays a local file from its start.
  engine::Task<void> playFile(std::string path);
  // Fetches the address (once per address) and plays it from its start.
  engine::Task<void> playAddress(std::string url);

  // What togglePlay and playFrom play: the clip that `fetch` writes, fetched on the first play (and again
  // only for another `key`).
  void setSource(std::string key, Fetch fetch);
  // Pauses while playing, resumes while paused, and otherwise plays the source from its start, fetching it
  // first when it has not been; a failure of the fetch or of the player passes on.
  engine::Task<void> togglePlay();
  // Seeks to `position`, playing from there (the source is played first when it is not playing or paused).
  engine::Task<void> playFrom(std::chrono::milliseconds position);

  void pause();
  void stop();
  void seek(std::chrono::milliseconds position);

  bool available() const { return static_cast<bool>(player_); }
  bool playing() const;
  bool loading() const { return loading_; }
  bool loaded() const { return length_.count() > 0; }
  std::chrono::milliseconds position() const { return position_; }
  std::chrono::milliseconds length() const { return length_; }
  PlaybackSnapshot snapshot() const;

  std::function<void()> changed;

 private:
  // The file of the clip that `fetch` writes for `key`, fetched unless it is the one fetched last.
  engine::Task<std::string> fetched(std::string key, Fetch fetch);
  void notify() const {
    if (changed) changed();
  }

  std::unique_ptr<engine::platform::AudioPlayer> player_;
  std::string serviceBaseUrl_;
  std::string folderParent_;
  std::unique_ptr<utils::TemporaryFolder> folder_;
  std::optional<std::string> fetchedKey_;
  std::string sourceKey_;
  Fetch source_;
  bool loading_ = false;
  std::chrono::milliseconds position_{0};
  std::chrono::milliseconds length_{0};
  engine::Subscription states_;
  engine::Subscription positions_;
  engine::Subscription lengths_;
};

}  // namespace velmora
