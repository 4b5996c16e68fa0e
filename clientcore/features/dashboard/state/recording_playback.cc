/*
 * Plays a conversation's recording from a downloaded file and works out which transcript turn a
 * position falls in. togglePlay() and playFrom() go through fetch(), which accepts an address only
 * if recordingPathFor() finds it under the service's base address, downloads it once and keeps the
 * file until destruction. Events from the player update the stored position and length and then
 * notify, and snapshot() combines these with the player's state. Without a player the playback
 * calls do nothing.
 */
#include "clientcore/features/dashboard/state/recording_playback.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/features/dashboard/records/conversation_record.h"
#include "engine/async/errors.h"

namespace velmora::conversations {
namespace {

using nlohmann::json;
using engine::platform::AudioPlayerState;

constexpr std::string_view kLogger = "RecordingPlayback";

struct Origin {
  std::string scheme;
  std::string host;
  int port = -1;
  std::string path;
  bool hasQueryOrUser = false;
};

// Splits an address into parts that can be compared directly: scheme and host in lower case, the
// port filled in. Gives nothing if GLib cannot parse the text.
std::optional<Origin> originOf(std::string_view text) {
  GUri* uri = g_uri_parse(std::string(text).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  Origin origin;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const auto lowered = [](const char* text) {
    if (!text) return std::string();
    gchar* down = g_ascii_strdown(text, -1);
    std::string out = down;
    g_free(down);
    return out;
  };
  origin.scheme = lowered(scheme);
  origin.host = lowered(host);
  origin.port = g_uri_get_port(uri);
  // GLib reports -1 when no port is written. Filling in the default makes an https address with
  // ":443" equal to one without it; other schemes stay at -1.
  if (origin.port < 0) origin.port = origin.scheme == "https" ? 443 : origin.scheme == "http" ? 80 : -1;
  origin.path = g_uri_get_path(uri);
  // This flag reflects user info alone; a query does not set it.
  origin.hasQueryOrUser = g_uri_get_userinfo(uri) != nullptr;
  g_uri_unref(uri);
  return origin;
}

}  // namespace

// Returns the path relative to the base address, with the query, or nothing if the address lies
// elsewhere. With a base path of "/api/", the path "/api/rec/1?x=2" becomes "/rec/1?x=2".
std::optional<std::string> recordingPathFor(std::string_view url, std::string_view baseUrl) {
  const std::optional<Origin> target = originOf(url);
  const std::optional<Origin> service = originOf(baseUrl);
  if (!target || !service || target->hasQueryOrUser) return std::nullopt;
  // https, or the service's own plain http on loopback (which the client's origin guard alone allows).
  if (target->scheme != "https" && !(target->scheme == "http" && service->scheme == "http")) return std::nullopt;
  if (target->scheme != service->scheme || target->host != service->host || target->port != service->port)
    return std::nullopt;
  std::string base = service->path;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // The added slash makes the match end at a whole segment, so a base of "/api" does not accept
  // "/apiary/1".
  if (target->path.rfind(base + "/", 0) != 0) return std::nullopt;
  std::string path = target->path.substr(base.size());
  // Dot segments could lead back out of the base path. GLib has already decoded percent escapes in
  // the path, so escaped dots are caught here as well.
  if (path.find("/../") != std::string::npos || path.find("/./") != std::string::npos ||
      path.ends_with("/..") || path.ends_with("/."))
    return std::nullopt;
  // The rest of the address (its query) is the service's to read; the path alone is asked for.
  const auto query = std::string(url).find('?');
  if (query != std::string::npos) path += std::string(url).substr(query);
  return path;
}

// Finds the last turn that starts at or before the position. Turns must be in time order, as the
// search stops at the first later one: with offsets "0:00", "1:05" and "1:20", 70000 ms gives
// index 1 (65000 <= 70000 < 80000). Turns whose offset is missing or not minutes:seconds are
// passed over.
std::optional<std::size_t> currentTurnFor(const json& record, std::chrono::milliseconds position) {
  if (!record.is_object() || !record.contains("Transcript") || !record["Transcript"].is_array())
    return std::nullopt;
  std::optional<std::size_t> current;
  const json& turns = record["Transcript"];
  for (std::size_t i = 0; i < turns.size(); ++i) {
    const std::optional<std::string> offset = textAt(turns[i], "Offset");
    if (!offset) continue;
    const auto colon = offset->find(':');
    if (colon == std::string::npos || offset->find(':', colon + 1) != std::string::npos) continue;
    char* end = nullptr;
    const long minutes = std::strtol(offset->c_str(), &end, 10);
    // Parsing must stop exactly at the colon; otherwise the minutes hold something other than a
    // number.
    if (end != offset->c_str() + colon) continue;
    const long seconds = std::strtol(offset->c_str() + colon + 1, &end, 10);
    if (*end != '\0') continue;
    if (std::chrono::milliseconds((minutes * 60 + seconds) * 1000) > position) break;
    current = i;
  }
  return current;
}

RecordingPlayback::RecordingPlayback(std::shared_ptr<ApiClient> api,
                                     std::shared_ptr<engine::platform::AudioPlayerFactory> audio, std::string url,
                                     std::string cacheFolder)
    : api_(std::move(api)), url_(std::move(url)), cacheFolder_(std::move(cacheFolder)) {
  if (audio) player_ = audio->createPlayer();
  // No listeners are set up without a player; the other methods check player_ for the same reason.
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
  // Stops playing before the file is removed, as the player may still be reading it.
  if (player_) player_->stop();
  if (file_) g_remove(file_->c_str());
}

PlaybackSnapshot RecordingPlayback::snapshot() const {
  const bool playing = player_ && player_->state() == AudioPlayerState::playing;
  return {.ready = static_cast<bool>(player_), .playing = playing, .loading = loading_, .position = position_,
          .length = length_};
}

engine::Task<std::string> RecordingPlayback::fetch() {
  if (file_) co_return *file_;
  const std::optional<std::string> path = recordingPathFor(url_, api_->baseUrl());
  // Checked before any request is made, and only the relative path goes to the service's client.
  if (!path) {
    devWarn("Refused a recording address that is not the service's", kLogger);
    throw RecordingRefused("The recording is not on the service's own address");
  }
  // Mode 0700 keeps a newly created folder to its owner.
  g_mkdir_with_parents(cacheFolder_.c_str(), 0700);
  gchar* name = g_strdup_printf("%s/recording-%08x.audio", cacheFolder_.c_str(), g_random_int());
  const std::string target = name;
  g_free(name);
  engine::http::HttpOptions options;
  options.downloadPath = target;
  // 512 shifted by 20 bits is 536870912 bytes, or 512 MiB.
  options.maxResponseBytes = 512u << 20;
  engine::Task<engine::http::HttpResponse> download = api_->httpClient().get(*path, std::move(options));
  co_await std::move(download);
  // Set only once the download has finished; a failure throws before this line, so the next
  // attempt fetches again.
  file_ = target;
  co_return target;
}

// Pauses when playing and resumes when paused. From any other state it fetches the file if needed
// and plays it, with loading_ set until the play call completes.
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
    // Cleared on failure too, or the snapshot would go on showing a load; the error is then passed
    // on to the caller.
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
  // Takes the position the player reports rather than the one asked for, since the two may differ.
  position_ = player_->position();
  notify();
}

engine::Task<void> RecordingPlayback::playFrom(std::chrono::milliseconds position) {
  if (!player_) co_return;
  if (player_->state() == AudioPlayerState::playing || player_->state() == AudioPlayerState::paused) {
    // Seeks before resuming, so a paused clip does not go on from its old position first.
    seek(position);
    if (player_->state() == AudioPlayerState::paused) player_->resume();
    notify();
    co_return;
  }
  engine::Task<void> starting = togglePlay();
  co_await std::move(starting);
  // A clip not yet started is moved only after it has started; if starting throws, the seek is
  // skipped.
  seek(position);
}

}  // namespace velmora::conversations
