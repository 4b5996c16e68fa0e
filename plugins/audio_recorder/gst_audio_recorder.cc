/*
 * Records sound into a WAV file through a GStreamer pipeline that lives from start() to stop() or
 * cancel(). start() builds the pipeline from a text description and attaches a bus watch; from
 * then on, bus messages update the shared State, which holds the loudness, the failure flag and
 * the wakeup that stop() waits for. stop() keeps the file only if the stream ended without a
 * failure, while cancel() discards it. A set state_ is what marks a recording as running.
 */
#include "plugins/audio_recorder/gst_audio_recorder.h"

#include <glib/gstdio.h>
#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "engine/async/errors.h"
#include "engine/async/wakeup.h"
#include "engine/async/with_timeout.h"

namespace velmora::plugins {

using engine::platform::AudioRecorderError;

// Shared so that stop() can keep it alive after state_ is emptied; the bus watch holds only a bare
// pointer to it.
struct GstAudioRecorder::State {
  GstElement* pipeline = nullptr;
  guint busWatch = 0;
  std::string path;
  double amplitude = -160;
  engine::Wakeup finished;  // the file's end reached the sink (or the pipeline failed)
  bool failed = false;

  ~State() { release(); }
  // A second call does nothing because both handles are cleared, which the destructor relies on
  // after stop() or cancel().
  void release() {
    if (busWatch) g_source_remove(busWatch);
    busWatch = 0;
    if (pipeline) {
      gst_element_set_state(pipeline, GST_STATE_NULL);
      gst_object_unref(pipeline);
      pipeline = nullptr;
    }
  }
};

namespace {

// The first error waiting on a pipeline's bus, for the failure's message.
std::string pendingError(GstElement* pipeline) {
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
  std::string text;
  if (message) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    text = error ? error->message : "";
    g_clear_error(&error);
    gst_message_unref(message);
  }
  gst_object_unref(bus);
  return text;
}

gboolean onBus(GstBus*, GstMessage* message, gpointer data) {
  auto* state = static_cast<GstAudioRecorder::State*>(data);
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ELEMENT: {
      const GstStructure* structure = gst_message_get_structure(message);
      // The level element reports loudness in element messages named "level"; other element
      // messages are ignored.
      if (!structure || !gst_structure_has_name(structure, "level")) break;
      const GValue* peaks = gst_structure_get_value(structure, "peak");
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      if (peaks && G_VALUE_HOLDS(peaks, g_value_array_get_type())) {
        auto* array = static_cast<GValueArray*>(g_value_get_boxed(peaks));
        double loudest = -160;
        for (guint i = 0; array && i < array->n_values; ++i) {
          const double db = g_value_get_double(g_value_array_get_nth(array, i));
          // Silence measures as minus infinity and is skipped, which leaves -160. Channel peaks of
          // -20 and -12.5 give -12.5, and a peak of 0.5 is clamped to 0.
          if (std::isfinite(db)) loudest = std::max(loudest, db);
        }
        state->amplitude = std::clamp(loudest, -160.0, 0.0);
      }
      G_GNUC_END_IGNORE_DEPRECATIONS
      break;
    }
    case GST_MESSAGE_EOS:
      state->finished.fireLater();
      break;
    case GST_MESSAGE_ERROR: {
      GError* error = nullptr;
      gst_message_parse_error(message, &error, nullptr);
      g_warning("The recording failed: %s", error ? error->message : "unknown");
      g_clear_error(&error);
      state->failed = true;
      state->finished.fireLater();
      break;
    }
    default:
      break;
  }
  // Keeps the watch installed, so that busWatch stays a valid id until release() removes it.
  return G_SOURCE_CONTINUE;
}

}  // namespace

GstAudioRecorder::GstAudioRecorder(std::optional<std::string> source) : source_(std::move(source)) {
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  if (!source_) {
    // An empty variable counts as unset; start() then falls back to pulsesrc.
    if (const char* fromEnvironment = g_getenv("VELMORA_AUDIO_SOURCE"); fromEnvironment && *fromEnvironment)
      source_ = fromEnvironment;
  }
}

GstAudioRecorder::~GstAudioRecorder() { state_.reset(); }

engine::Task<bool> GstAudioRecorder::hasPermission() { co_return true; }

engine::Task<void> GstAudioRecorder::start(engine::platform::AudioRecordingOptions options) {
  if (state_) throw AudioRecorderError("A recording is running already");
  if (options.path.empty()) throw AudioRecorderError("A recording needs a file");
  if (options.sampleRate < 8000 || options.sampleRate > 192000 || options.channels < 1 ||
      options.channels > 8)
    throw AudioRecorderError("The recording format is not supported");
  std::string source = source_.value_or("pulsesrc");
  // The level interval is in nanoseconds: 100000000 refreshes the amplitude about ten times a
  // second.
  const std::string description =
      source + " ! audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=" +
      std::to_string(options.sampleRate) + ",channels=" + std::to_string(options.channels) +
      " ! level interval=100000000 post-messages=true ! wavenc ! filesink name=file";
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  // The parser can return a pipeline together with an error, so either sign counts as failure and
  // the pipeline is dropped.
  if (!pipeline || error) {
    const std::string message = error ? error->message : "unknown";
    g_clear_error(&error);
    if (pipeline) gst_object_unref(pipeline);
    throw AudioRecorderError("The microphone cannot be opened: " + message);
  }
  GstElement* file = gst_bin_get_by_name(GST_BIN(pipeline), "file");
  // Set as a property, so that spaces or "!" in the path are not read as pipeline syntax.
  g_object_set(file, "location", options.path.c_str(), nullptr);
  gst_object_unref(file);
  auto state = std::make_shared<State>();
  state->pipeline = pipeline;
  state->path = options.path;
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    // No watch is attached yet, so the reason can still be fetched from the bus.
    const std::string reason = pendingError(pipeline);
    state->release();
    g_unlink(options.path.c_str());
    throw AudioRecorderError("The recording cannot start" + (reason.empty() ? std::string() : ": " + reason));
  }
  GstBus* bus = gst_element_get_bus(pipeline);
  state->busWatch = gst_bus_add_watch(bus, onBus, state.get());
  gst_object_unref(bus);
  state_ = std::move(state);
  co_return;
}

engine::Task<std::optional<std::string>> GstAudioRecorder::stop() {
  // Taken before the first wait: isRecording() turns false at once, and a second stop() returns
  // nullopt.
  std::shared_ptr<State> state = std::exchange(state_, nullptr);
  if (!state) co_return std::nullopt;
  // The end of stream lets wavenc write the true length into the header before the file closes.
  gst_element_send_event(state->pipeline, gst_event_new_eos());
  try {
    co_await engine::withTimeout(state->finished.task(), std::chrono::seconds(3));
  } catch (const engine::TimeoutError&) {
    // Without the end of stream the header may be incomplete, so a timeout is treated like a
    // pipeline error and the file is deleted.
    state->failed = true;
  }
  // Stopping the pipeline closes the file, which has to happen before the path is handed out or
  // the file removed.
  state->release();
  if (state->failed) {
    g_unlink(state->path.c_str());
    throw AudioRecorderError("The recording could not be finished");
  }
  co_return state->path;
}

engine::Task<void> GstAudioRecorder::cancel() {
  std::shared_ptr<State> state = std::exchange(state_, nullptr);
  if (!state) co_return;
  // No end of stream is sent, since a discarded file needs no finished header.
  state->release();
  g_unlink(state->path.c_str());
}

bool GstAudioRecorder::isRecording() const { return state_ != nullptr; }

double GstAudioRecorder::amplitude() const { return state_ ? state_->amplitude : -160; }

std::unique_ptr<engine::platform::AudioRecorder> GstAudioRecorderFactory::createRecorder() {
  return std::make_unique<GstAudioRecorder>();
}

}  // namespace velmora::plugins
