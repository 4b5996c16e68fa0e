/*
 * Plays one clip at a time, either from a local file or from a source that is first fetched into a
 * private temporary folder. playAddress() and togglePlay() both go through fetched(), which yields
 * a local file, and then playFile(), which hands it to the player. Listeners on the player's
 * streams keep position_ and length_ current, and changes are announced through notify(). Without
 * a player the object still exists: the play calls that take a path or an address throw, while the
 * other controls start nothing.
 */
#include "clientcore/core/voice_clips/voice_clip_playback.h"

#include <glib.h>

#include <algorithm>
#include <utility>

#include "clientcore/core/utils/private_files.h"
#include "engine/async/settle.h"
#include "engine/http/http_client.h"

namespace velmora {

namespace platform = engine::platform;
using platform::AudioPlayerState;

namespace {

struct UriFree {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

// No credentials go with the fetch: the address is the service's own link to the clip.
engine::Task<void> fetchWithoutCredentials(std::string url, std::string target) {
  engine::http::HttpClient client;
  engine::http::HttpOptions options;
  options.downloadPath = std::move(target);
  // 16 shifted left by 20 is 16,777,216 bytes, or 16 MiB.
  options.maxResponseBytes = 16u << 20;
  engine::Task<engine::http::HttpResponse> download = client.get(url, std::move(options));
  co_await std::move(download);
}

}  // namespace

bool isPlayableClipAddress(std::string_view url, std::string_view serviceBaseUrl) {
  const std::string text(url);
  std::unique_ptr<GUri, UriFree> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return false;
  const char* scheme = g_uri_get_scheme(uri.get());
  const char* host = g_uri_get_host(uri.get());
  // Applies to https too: an address with an empty host or embedded user information is refused
  // before the scheme is looked at.
  if (!scheme || !host || !*host || g_uri_get_userinfo(uri.get())) return false;
  if (g_ascii_strcasecmp(scheme, "https") == 0) return true;
  if (g_ascii_strcasecmp(scheme, "http") != 0) return false;
  const std::string base(serviceBaseUrl);
  std::unique_ptr<GUri, UriFree> service(g_uri_parse(base.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!service || !g_uri_get_scheme(service.get()) || !g_uri_get_host(service.get())) return false;
  const std::string serviceHost = g_uri_get_host(service.get());
  const bool loopback = serviceHost == "127.0.0.1" || serviceHost == "::1" || serviceHost == "localhost";
  return loopback && g_ascii_strcasecmp(g_uri_get_scheme(service.get()), "http") == 0 &&
         g_ascii_strcasecmp(host, serviceHost.c_str()) == 0 &&
         g_uri_get_port(uri.get()) == g_uri_get_port(service.get());
}

VoiceClipPlayback::VoiceClipPlayback(std::shared_ptr<platform::AudioPlayerFactory> factory,
                                     std::string serviceBaseUrl, std::string folderParent)
    : serviceBaseUrl_(std::move(serviceBaseUrl)),
      folderParent_(folderParent.empty() ? std::string(g_get_tmp_dir()) : std::move(folderParent)) {
  if (factory) player_ = factory->createPlayer();
  // No factory, or a factory that gives no player, leaves player_ null; the methods below test for
  // that.
  if (!player_) return;
  states_ = player_->stateChanges().listen([this](AudioPlayerState state) {
    // Back to the start: the next play starts there again.
    if (state == AudioPlayerState::completed) position_ = std::chrono::milliseconds(0);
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

VoiceClipPlayback::~VoiceClipPlayback() {
  if (player_) player_->stop();
}

bool VoiceClipPlayback::playing() const { return player_ && player_->state() == AudioPlayerState::playing; }

PlaybackSnapshot VoiceClipPlayback::snapshot() const {
  return {.ready = available(),
          .playing = playing(),
          .loading = loading_,
          .position = position_,
          .length = length_};
}

engine::Task<void> VoiceClipPlayback::playFile(std::string path) {
  if (!player_) throw platform::AudioPlayerError("No audio player on this desktop");
  player_->stop();
  position_ = std::chrono::milliseconds(0);
  engine::Task<void> playing = player_->play(std::move(path));
  co_await std::move(playing);
  // The player may not know the length yet; then the length listener supplies it later.
  if (const std::optional<std::chrono::milliseconds> length = player_->length()) length_ = *length;
  notify();
}

// A cache of one entry: a single file, with fetchedKey_ naming what it holds. Asking for A twice
// fetches once; A, then B, then A fetches three times, because B overwrites the file.
engine::Task<std::string> VoiceClipPlayback::fetched(std::string key, Fetch fetch) {
  if (!folder_) {
    utils::makePrivateFolder(folderParent_);
    folder_ = std::make_unique<utils::TemporaryFolder>(folderParent_, "velmora-clip-");
  }
  const std::string target = folder_->path() + "/clip.audio";
  if (fetchedKey_ == key) co_return target;
  // The player may still be reading the file that the fetch is about to replace.
  player_->stop();
  // Cleared before the fetch and set only after success, so a failed or partial file is never
  // taken for a cached one.
  fetchedKey_.reset();
  loading_ = true;
  notify();
  engine::Task<void> fetching = fetch(target);
  // The failure is held as an outcome so that loading_ is lowered and announced before it is
  // rethrown.
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(fetching));
  loading_ = false;
  notify();
  if (outcome.failed()) std::rethrow_exception(outcome.error());
  fetchedKey_ = key;
  co_return target;
}

engine::Task<void> VoiceClipPlayback::playAddress(std::string url) {
  if (!player_) throw platform::AudioPlayerError("No audio player on this desktop");
  if (!isPlayableClipAddress(url, serviceBaseUrl_))
    throw platform::AudioPlayerError("The clip's address cannot be played");
  // The address doubles as the cache key, so playing the same one again needs no second download.
  Fetch fetch = [url](std::string target) { return fetchWithoutCredentials(url, std::move(target)); };
  engine::Task<std::string> fetching = fetched(url, std::move(fetch));
  const std::string file = co_await std::move(fetching);
  engine::Task<void> playing = playFile(file);
  co_await std::move(playing);
}

// Nothing is fetched or stopped here. A key equal to fetchedKey_ keeps using the file already
// there, so new content needs a new key.
void VoiceClipPlayback::setSource(std::string key, Fetch fetch) {
  sourceKey_ = std::move(key);
  source_ = std::move(fetch);
}

engine::Task<void> VoiceClipPlayback::togglePlay() {
  if (!player_) co_return;
  const AudioPlayerState state = player_->state();
  if (state == AudioPlayerState::playing) {
    player_->pause();
    notify();
    co_return;
  }
  // Resuming keeps the position; any state other than playing or paused falls through to a start
  // from the beginning.
  if (state == AudioPlayerState::paused) {
    player_->resume();
    notify();
    co_return;
  }
  if (!source_) co_return;
  // Copied into the fetch: the source stays what it was for the whole start, whatever is set meanwhile.
  engine::Task<std::string> fetching = fetched(sourceKey_, source_);
  const std::string file = co_await std::move(fetching);
  engine::Task<void> playing = playFile(file);
  co_await std::move(playing);
}

engine::Task<void> VoiceClipPlayback::playFrom(std::chrono::milliseconds position) {
  if (!player_) co_return;
  if (player_->state() == AudioPlayerState::playing || player_->state() == AudioPlayerState::paused) {
    // Seeking comes before resuming, so a paused clip continues at the new position and not at the
    // old one.
    seek(position);
    if (player_->state() == AudioPlayerState::paused) player_->resume();
    notify();
    co_return;
  }
  engine::Task<void> starting = togglePlay();
  co_await std::move(starting);
  // Has to follow the start, because playFile() sets the position back to zero.
  seek(position);
}

void VoiceClipPlayback::pause() {
  if (player_ && playing()) player_->pause();
  notify();
}

void VoiceClipPlayback::stop() {
  if (!player_) return;
  // The fetched file and its key are kept, so the next play of the same source starts without a
  // download.
  player_->stop();
  position_ = std::chrono::milliseconds(0);
  notify();
}

void VoiceClipPlayback::seek(std::chrono::milliseconds position) {
  if (!player_) return;
  player_->seek(position);
  // Read back from the player, so the snapshot shows the position it reports and not the one
  // requested.
  position_ = player_->position();
  notify();
}

}  // namespace velmora
