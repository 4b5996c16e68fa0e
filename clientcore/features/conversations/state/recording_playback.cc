/*
 * Plays one recording through the platform's player, downloading it to a file in the cache folder
 * on the first press. togglePlay drives the work: it pauses or resumes a player that is busy, and
 * otherwise awaits fetch and hands the file to the player. Three listeners copy what the player
 * reports into position_ and length_ and call the owner's changed, which reads the result through
 * snapshot. playFrom is built from seek and togglePlay. Without a player these operations return
 * at once and the snapshot is never ready.
 */
#include "clientcore/features/conversations/state/recording_playback.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/features/conversations/records/conversation_record.h"
#include "engine/async/errors.h"

namespace velmora::conversations {
namespace {

using engine::platform::AudioPlayerState;

constexpr std::string_view kLogger = "RecordingPlayback";

}  // namespace

RecordingPlayback::RecordingPlayback(std::shared_ptr<ApiClient> api,
                                     std::shared_ptr<engine::platform::AudioPlayerFactory> audio,
                                     std::string url, std::string cacheFolder)
    : api_(std::move(api)), url_(std::move(url)), cacheFolder_(std::move(cacheFolder)) {
  // Both a null factory and a factory that yields no player leave player_ empty, and then nothing
  // is subscribed.
  if (audio) player_ = audio->createPlayer();
  if (!player_) return;
  states_ = player_->stateChanges().listen([this](AudioPlayerState state) {
    if (state == AudioPlayerState::completed) {
      // Back to the start of the card.
      position_ = std::chrono::milliseconds(0);
    }
    notify();
  });
  positions_ = player_->positionChanges().listen([this](std::chrono::milliseconds at) {
    position_ = at;
    notify();
  });
  lengths_ = player_->lengthChanges().listen([this](std::chrono::milliseconds length) {
    length_ = length;
    notify();
  });
}

RecordingPlayback::~RecordingPlayback() {
  // The player is stopped before the file it may be reading is removed.
  if (player_) player_->stop();
  if (file_) g_remove(file_->c_str());
}

PlaybackSnapshot RecordingPlayback::snapshot() const {
  const bool playing = player_ && player_->state() == AudioPlayerState::playing;
  return {.ready = static_cast<bool>(player_),
          .playing = playing,
          .loading = loading_,
          .position = position_,
          .length = length_};
}

engine::Task<std::string> RecordingPlayback::fetch() {
  // Once a download has finished, later plays reuse its file.
  if (file_) co_return *file_;
  // Checked before the folder is made or a request sent, so a refusal leaves nothing behind.
  const std::optional<std::string> path = recordingPathFor(url_, api_->baseUrl());
  if (!path) {
    devWarn("Refused a recording address that is not the service's", kLogger);
    throw RecordingRefused("The recording is not on the service's own address");
  }
  g_mkdir_with_parents(cacheFolder_.c_str(), 0700);
  // The random number is padded to eight hex digits: 255 gives recording-000000ff.audio.
  gchar* name = g_strdup_printf("%s/recording-%08x.audio", cacheFolder_.c_str(), g_random_int());
  const std::string target = name;
  g_free(name);
  engine::http::HttpOptions options;
  options.downloadPath = target;
  // 512 shifted by 20 bits is 536870912 bytes, or 512 MiB.
  options.maxResponseBytes = 512u << 20;
  engine::Task<engine::http::HttpResponse> download = api_->httpClient().get(*path, std::move(options));
  co_await std::move(download);
  // Set only after the await succeeds, so a failed download is tried again on the next press.
  file_ = target;
  co_return target;
}

engine::Task<void> RecordingPlayback::togglePlay() {
  if (!player_) co_return;
  const AudioPlayerState state = player_->state();
  if (state == AudioPlayerState::playing) {
    player_->pause();
    notify();
    co_return;
  }
  if (state == AudioPlayerState::paused) {
    player_->resume();
    notify();
    co_return;
  }
  loading_ = true;
  notify();
  try {
    engine::Task<std::string> fetching = fetch();
    const std::string file = co_await std::move(fetching);
    player_->stop();
    engine::Task<void> playing = player_->play(file);
    co_await std::move(playing);
  } catch (...) {
    loading_ = false;
    notify();
    throw;
  }
  loading_ = false;
  notify();
}

void RecordingPlayback::seek(std::chrono::milliseconds position) {
  if (!player_) return;
  player_->seek(position);
  // Read back from the player, so the snapshot shows where it stands and not what was asked for.
  position_ = player_->position();
  notify();
}

engine::Task<void> RecordingPlayback::playFrom(std::chrono::milliseconds position) {
  if (!player_) co_return;
  if (player_->state() == AudioPlayerState::playing || player_->state() == AudioPlayerState::paused) {
    seek(position);
    if (player_->state() == AudioPlayerState::paused) player_->resume();
    notify();
    co_return;
  }
  // The player is neither playing nor paused here, so togglePlay takes its fetch-and-play path.
  // The seek waits for that to end, and a failure skips it.
  engine::Task<void> starting = togglePlay();
  co_await std::move(starting);
  seek(position);
}

}  // namespace velmora::conversations
