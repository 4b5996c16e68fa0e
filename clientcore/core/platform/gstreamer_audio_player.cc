/*
 * Plays one sound at a time through a GStreamer playbin, with all state in a Shared object. A
 * play() goes through playOn, which resets the pipeline, stores a Pending and waits; the bus
 * handler settles that Pending once the pipeline reports playing or an error. A timer reads the
 * position while the state is playing. The player and its running playOn coroutines own Shared,
 * while the timer and the bus watch hold weak pointers, so neither keeps the pipeline alive.
 */
#include "clientcore/core/platform/gstreamer_audio_player.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/utils/asset_path.h"
#include "engine/async/wakeup.h"
#include "engine/async/with_timeout.h"

namespace velmora {

using engine::platform::AudioPlayerError;
using engine::platform::AudioPlayerState;

namespace {

// playbin's "flags": audio, and the volume applied in the pipeline rather than by the output.
constexpr guint kPlayAudio = 0x2;
constexpr guint kPlaySoftVolume = 0x10;
constexpr std::string_view kAssetPrefix = "asset:///assets/";

// Whether GStreamer could be set up in this process; its failure text otherwise.
std::optional<std::string> gstreamerFailure() {
  // Set up once per process: the first outcome is kept, so a failure is not retried by later
  // players.
  static const std::optional<std::string> failure = []() -> std::optional<std::string> {
    GError* error = nullptr;
    if (gst_init_check(nullptr, nullptr, &error)) return std::nullopt;
    g_clear_error(&error);
    return "GStreamer could not be set up";
  }();
  return failure;
}

// The text of a pipeline error: fixed texts by kind, never the file name or the library's own words.
std::string describeError(GstMessage* message) {
  GError* error = nullptr;
  gst_message_parse_error(message, &error, nullptr);
  std::string text = "The sound could not be played";
  if (error) {
    // A resource error can come from either end of the pipeline, so the element that posted it
    // decides: a sink means the output, anything else the file.
    const bool fromSink = GST_IS_ELEMENT(GST_MESSAGE_SRC(message)) &&
                          GST_OBJECT_FLAG_IS_SET(GST_MESSAGE_SRC(message), GST_ELEMENT_FLAG_SINK);
    if (error->domain == GST_RESOURCE_ERROR) {
      text = fromSink ? "The sound output cannot be opened" : "The sound file cannot be read";
    } else if (error->domain == GST_STREAM_ERROR) {
      text = "The sound cannot be decoded";
    }
    g_error_free(error);
  }
  return text;
}

}  // namespace

// Outlives the player while a playOn coroutine still holds it; the pipeline is released with the
// last owner.
struct GstAudioPlayer::Shared {
  // One play() waiting for its sound to start.
  struct Pending {
    engine::Wakeup started;
    // Written before the wakeup fires and read by playOn after it. Nullopt covers started,
    // replaced and stopped alike, so play() then ends without an error.
    std::optional<std::string> failure;
  };

  GstAudioPlayerOptions options;
  GstElement* playbin = nullptr;
  // The text play() throws when build() failed. It can be set although playbin exists, as when the
  // chosen output cannot be made.
  std::optional<std::string> unavailable;
  AudioPlayerState state = AudioPlayerState::stopped;
  bool looping = false;
  double volume = 1.0;
  std::uint64_t restarts = 0;
  std::shared_ptr<Pending> pending;
  engine::Broadcast<AudioPlayerState> changes;
  engine::Broadcast<std::chrono::milliseconds> positions;
  engine::Broadcast<std::chrono::milliseconds> lengths;
  std::chrono::milliseconds position{0};
  std::optional<std::chrono::milliseconds> length;
  guint ticker = 0;
  // Cleared when the player goes; from then on the state still changes but nothing is emitted.
  bool open = true;
  bool watching = false;

  ~Shared() {
    stopTicking();
    if (!playbin) return;
    if (watching) {
      GstBus* bus = gst_element_get_bus(playbin);
      gst_bus_remove_watch(bus);
      gst_object_unref(bus);
    }
    // GStreamer requires an element to be in the NULL state before its last reference is dropped.
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
  }

  // Keeps the timer in step with the state: it runs only while playing. Setting the same state
  // again does nothing.
  void setState(AudioPlayerState next) {
    if (next == state) return;
    state = next;
    if (next == AudioPlayerState::playing) {
      startTicking();
    } else {
      stopTicking();
    }
    if (open) changes.emit(next);
  }

  void startTicking() {
    if (ticker) return;
    // The timer owns a heap copy of the weak pointer, freed by the destroy callback when the
    // source is removed. It fires about four times a second.
    ticker = g_timeout_add_full(G_PRIORITY_DEFAULT, 250, &Shared::onTick, new std::weak_ptr<Shared>(self),
                                [](gpointer data) { delete static_cast<std::weak_ptr<Shared>*>(data); });
  }
  void stopTicking() {
    if (ticker) g_source_remove(ticker);
    ticker = 0;
  }
  static gboolean onTick(gpointer data) {
    std::shared_ptr<Shared> shared = static_cast<std::weak_ptr<Shared>*>(data)->lock();
    if (!shared) return G_SOURCE_REMOVE;
    shared->readPosition();
    return G_SOURCE_CONTINUE;
  }
  void readPosition() {
    gint64 at = 0;
    if (!playbin || !gst_element_query_position(playbin, GST_FORMAT_TIME, &at) || at < 0) return;
    // GStreamer counts in nanoseconds; 1,234,567,890 becomes 1234 ms, the rest being cut off.
    const std::chrono::milliseconds now{at / GST_MSECOND};
    if (now == position) return;
    position = now;
    if (open) positions.emit(now);
  }
  void readLength() {
    gint64 total = 0;
    // An unknown or zero duration leaves the earlier length in place.
    if (!playbin || !gst_element_query_duration(playbin, GST_FORMAT_TIME, &total) || total <= 0) return;
    const std::chrono::milliseconds known{total / GST_MSECOND};
    if (length == known) return;
    length = known;
    if (open) lengths.emit(known);
  }
  // Unlike readPosition, this takes the position from the caller and emits even when it is
  // unchanged.
  void setPosition(std::chrono::milliseconds at) {
    position = at;
    if (open) positions.emit(at);
  }

  std::weak_ptr<Shared> self;

  // Ends a play() still waiting: with `failure`, or as done when nullopt (it was replaced or stopped).
  void settle(std::optional<std::string> failure) {
    if (!pending) return;
    // The slot is emptied first, so a second settle() for the same play() cannot overwrite its
    // outcome.
    std::shared_ptr<Pending> waiting = std::move(pending);
    waiting->failure = std::move(failure);
    waiting->started.fireLater();
  }

  // Going to NULL also flushes the pipeline's bus, so queued messages of the old sound do not
  // reach the next one. No state message follows either, which is why callers set the state
  // themselves. Needs a playbin.
  void halt() { gst_element_set_state(playbin, GST_STATE_NULL); }

  // Runs after construction because Shared needs a weak pointer to itself for its callbacks. It
  // stops at the first obstacle and leaves the reason in `unavailable`.
  void build(const std::weak_ptr<Shared>& owner) {
    self = owner;
    unavailable = gstreamerFailure();
    if (unavailable) return;
    playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin) {
      unavailable = "GStreamer's playbin is not installed";
      return;
    }
    // The factory returns a floating reference; sinking it makes it the one that the destructor
    // drops.
    gst_object_ref_sink(playbin);
    g_object_set(playbin, "flags", kPlayAudio | kPlaySoftVolume, nullptr);
    // The option wins over the environment variable. An option that is set but empty keeps
    // playbin's default output and skips the environment too.
    std::optional<std::string> sink = options.audioSink;
    if (!sink) {
      if (const char* fromEnvironment = g_getenv("VELMORA_AUDIO_SINK"); fromEnvironment && *fromEnvironment)
        sink = fromEnvironment;
    }
    if (sink && !sink->empty()) {
      GError* error = nullptr;
      // TRUE gives the bin ghost pads, so playbin can link it like a single sink. The parser may
      // report an error and still return a bin, so only a null result counts as failure.
      GstElement* output = gst_parse_bin_from_description(sink->c_str(), TRUE, &error);
      g_clear_error(&error);
      if (!output) {
        unavailable = "The chosen sound output does not exist";
        return;
      }
      g_object_set(playbin, "audio-sink", output, nullptr);
    }
    GstBus* bus = gst_element_get_bus(playbin);
    gst_bus_add_watch_full(bus, G_PRIORITY_DEFAULT, &Shared::onMessage, new std::weak_ptr<Shared>(owner),
                           [](gpointer data) { delete static_cast<std::weak_ptr<Shared>*>(data); });
    watching = true;
    gst_object_unref(bus);
  }

  static gboolean onMessage(GstBus*, GstMessage* message, gpointer data) {
    // The strong pointer keeps Shared alive while listeners run, even if one of them destroys the
    // player.
    std::shared_ptr<Shared> self = static_cast<std::weak_ptr<Shared>*>(data)->lock();
    if (!self) return G_SOURCE_REMOVE;
    self->handle(message);
    return G_SOURCE_CONTINUE;
  }

  void handle(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
      case GST_MESSAGE_STATE_CHANGED: {
        // The bus also carries the state changes of the elements inside playbin; only its own
        // count.
        if (GST_MESSAGE_SRC(message) != GST_OBJECT(playbin)) break;
        GstState now = GST_STATE_NULL;
        gst_message_parse_state_changed(message, nullptr, &now, nullptr);
        // A late PLAYING message that arrives after pause() is ignored, so it cannot turn paused
        // back into playing.
        if (now == GST_STATE_PLAYING && (pending || state == AudioPlayerState::playing)) {
          setState(AudioPlayerState::playing);
          settle(std::nullopt);
        }
        // The duration is often unknown until the pipeline has read some of the file.
        if (now == GST_STATE_PLAYING || now == GST_STATE_PAUSED) readLength();
        break;
      }
      case GST_MESSAGE_DURATION_CHANGED:
      // Posted after a flushing seek has finished too, so the position is read afresh.
      case GST_MESSAGE_ASYNC_DONE:
        readLength();
        readPosition();
        break;
      case GST_MESSAGE_ERROR: {
        const std::string failure = describeError(message);
        // With a play() waiting, the error reaches its caller through settle(); with the sound
        // already running, only the state change tells of it.
        halt();
        setState(AudioPlayerState::stopped);
        settle(failure);
        break;
      }
      case GST_MESSAGE_EOS:
        if (state != AudioPlayerState::playing) break;
        // Read at each end of the sound, so setLooping() during playback takes effect at the next
        // end.
        if (looping) {
          ++restarts;
          if (!gst_element_seek_simple(
                  playbin, GST_FORMAT_TIME,
                  static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0)) {
            // A source that cannot seek is opened again instead.
            gst_element_set_state(playbin, GST_STATE_READY);
            gst_element_set_state(playbin, GST_STATE_PLAYING);
          }
        } else {
          // The last timer reading may fall short: for a 2000 ms sound it may be 1800, so the full
          // length is announced before the pipeline is halted.
          if (length) setPosition(*length);
          halt();
          setState(AudioPlayerState::completed);
        }
        break;
      default:
        break;
    }
  }
};

namespace {

using Shared = GstAudioPlayer::Shared;

engine::Task<void> playOn(std::shared_ptr<Shared> shared, std::string source) {
  if (shared->unavailable) throw AudioPlayerError(*shared->unavailable);
  // Resolved before anything is touched, so a bad source throws and leaves the current sound
  // playing.
  const std::string uri = GstAudioPlayer::sourceUri(source);
  // A play() that is still waiting is replaced and ends as done, not as failed.
  shared->settle(std::nullopt);
  shared->halt();
  shared->setState(AudioPlayerState::stopped);
  shared->restarts = 0;
  // Position and length are reset without an announcement; listeners hear of them again once the
  // new sound reports its own.
  shared->position = std::chrono::milliseconds(0);
  shared->length.reset();
  g_object_set(shared->playbin, "uri", uri.c_str(), "volume", shared->volume, nullptr);
  // The local copy stays readable after settle() empties the shared slot, and tells this play()
  // from a later one.
  auto pending = std::make_shared<Shared::Pending>();
  shared->pending = pending;
  if (gst_element_set_state(shared->playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    // The bus carries the reason; when it has not been read yet, the output is the likely one.
    shared->pending.reset();
    shared->halt();
    throw AudioPlayerError("The sound output cannot be opened");
  }
  engine::Task<void> started = pending->started.task();
  bool timedOut = false;
  try {
    co_await engine::withTimeout(std::move(started), shared->options.startLimit);
  } catch (const engine::TimeoutError&) {
    timedOut = true;
  }
  if (timedOut) {
    // If a newer play() has taken the slot, halting here would cut off its sound.
    if (shared->pending == pending) {
      shared->pending.reset();
      shared->halt();
      shared->setState(AudioPlayerState::stopped);
    }
    throw AudioPlayerError("The sound did not start in time");
  }
  if (pending->failure) throw AudioPlayerError(*pending->failure);
}

}  // namespace

// Reduces an asset, a file address or an absolute path to a local path, checks it, and builds the
// escaped URI playbin needs, where a space becomes %20. Relative paths and other schemes are
// refused.
std::string GstAudioPlayer::sourceUri(const std::string& source) {
  std::string path;
  if (source.rfind(kAssetPrefix, 0) == 0) {
    const std::optional<std::string> asset = assetPath(std::string_view(source).substr(kAssetPrefix.size()));
    if (!asset) throw AudioPlayerError("The sound asset does not exist");
    path = *asset;
  } else if (source.rfind("file://", 0) == 0) {
    char* local = g_filename_from_uri(source.c_str(), nullptr, nullptr);
    if (!local) throw AudioPlayerError("The sound file address is not valid");
    path = local;
    g_free(local);
  } else if (g_path_is_absolute(source.c_str())) {
    path = source;
  } else {
    throw AudioPlayerError("A sound is played from a file or an asset");
  }
  // A directory or a missing file fails here, before the pipeline is involved.
  if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR))
    throw AudioPlayerError("The sound file cannot be read");
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) throw AudioPlayerError("The sound file address is not valid");
  std::string text = uri;
  g_free(uri);
  return text;
}

GstAudioPlayer::GstAudioPlayer(GstAudioPlayerOptions options) : shared_(std::make_shared<Shared>()) {
  // The options go in first because build() reads the sink from them.
  shared_->options = std::move(options);
  shared_->build(shared_);
}

GstAudioPlayer::~GstAudioPlayer() {
  // Closed before settling, so nothing more is announced. A waiting play() then ends without an
  // error and releases its hold on the pipeline.
  shared_->open = false;
  shared_->settle(std::nullopt);
}

// The task receives Shared rather than `this`, so it may outlive the player.
engine::Task<void> GstAudioPlayer::play(std::string source) { return playOn(shared_, std::move(source)); }

void GstAudioPlayer::setLooping(bool looping) { shared_->looping = looping; }

bool GstAudioPlayer::looping() const { return shared_->looping; }

void GstAudioPlayer::setVolume(double volume) {
  // 1.5 is kept as 1.0 and -0.2 as 0.0. The value is stored even without a pipeline, and playOn
  // applies it again for each sound.
  shared_->volume = std::clamp(volume, 0.0, 1.0);
  if (shared_->playbin) g_object_set(shared_->playbin, "volume", shared_->volume, nullptr);
}

double GstAudioPlayer::volume() const { return shared_->volume; }

void GstAudioPlayer::stop() {
  if (!shared_->playbin) return;
  // Stopping during a start lets the waiting play() end without an error.
  shared_->settle(std::nullopt);
  shared_->halt();
  shared_->setState(AudioPlayerState::stopped);
}

void GstAudioPlayer::pause() {
  if (!shared_->playbin || shared_->state != AudioPlayerState::playing) return;
  // Read now because the timer stops with the state, and its last reading may be a quarter of a
  // second old.
  shared_->readPosition();
  gst_element_set_state(shared_->playbin, GST_STATE_PAUSED);
  shared_->setState(AudioPlayerState::paused);
}

void GstAudioPlayer::resume() {
  if (!shared_->playbin || shared_->state != AudioPlayerState::paused) return;
  gst_element_set_state(shared_->playbin, GST_STATE_PLAYING);
  // Set at once; the PLAYING message that follows finds the state already there and announces
  // nothing.
  shared_->setState(AudioPlayerState::playing);
}

void GstAudioPlayer::seek(std::chrono::milliseconds position) {
  if (!shared_->playbin) return;
  if (shared_->state != AudioPlayerState::playing && shared_->state != AudioPlayerState::paused) return;
  // With a length of 3000 ms, 5000 becomes 3000 and -200 becomes 0. While the length is unknown
  // only the lower bound applies.
  std::chrono::milliseconds to = std::max(position, std::chrono::milliseconds(0));
  if (shared_->length) to = std::min(to, *shared_->length);
  // The new position is announced here because no timer runs while paused.
  if (gst_element_seek_simple(shared_->playbin, GST_FORMAT_TIME,
                              static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                              static_cast<gint64>(to.count()) * GST_MSECOND))
    shared_->setPosition(to);
}

// The last value read or set, not a fresh query, so it can trail the sound by a timer interval.
std::chrono::milliseconds GstAudioPlayer::position() const { return shared_->position; }

std::optional<std::chrono::milliseconds> GstAudioPlayer::length() const { return shared_->length; }

AudioPlayerState GstAudioPlayer::state() const { return shared_->state; }

engine::Broadcast<AudioPlayerState>& GstAudioPlayer::stateChanges() { return shared_->changes; }

engine::Broadcast<std::chrono::milliseconds>& GstAudioPlayer::positionChanges() { return shared_->positions; }

engine::Broadcast<std::chrono::milliseconds>& GstAudioPlayer::lengthChanges() { return shared_->lengths; }

std::uint64_t GstAudioPlayer::restarts() const { return shared_->restarts; }

// Null when GStreamer or playbin was not available.
GstElement* GstAudioPlayer::pipeline() const { return shared_->playbin; }

std::unique_ptr<engine::platform::AudioPlayer> GstAudioPlayerFactory::createPlayer() {
  return std::make_unique<GstAudioPlayer>(options_);
}

}  // namespace velmora
