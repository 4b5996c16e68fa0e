#include "plugins/webrtc/gst_stack_state.h"

#include <algorithm>
#include <utility>

namespace velmora::plugins {

using namespace engine::platform;

namespace {

// How long the sound server is given to move the streams off a vanished output (milliseconds).
constexpr guint kOutputSettle = 300;

}  // namespace

std::optional<std::string> deviceId(GstDevice* device) {
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(device), "internal-name")) {
    g_autofree char* name = nullptr;
    g_object_get(device, "internal-name", &name, nullptr);
    if (name && *name) return std::string(name);
  }
  g_autofree char* display = gst_device_get_display_name(device);
  if (display && *display) return std::string(display);
  return std::nullopt;
}

bool deviceIsDefault(GstDevice* device) {
  GstStructure* properties = gst_device_get_properties(device);
  gboolean isDefault = FALSE;
  if (properties) {
    gst_structure_get_boolean(properties, "is-default", &isDefault);
    gst_structure_free(properties);
  }
  return isDefault;
}

std::optional<std::string> GstStackState::presentOutput() const {
  std::optional<std::string> wanted;
  {
    std::lock_guard<std::mutex> lock(mutex);
    wanted = selectedOutput;
  }
  if (!wanted || !monitor) return std::nullopt;
  GList* devices = gst_device_monitor_get_devices(monitor);
  bool present = false;
  for (GList* item = devices; item; item = item->next) {
    GstDevice* device = GST_DEVICE(item->data);
    if (gst_device_has_classes(device, "Audio/Sink") && deviceId(device) == wanted) present = true;
  }
  g_list_free_full(devices, gst_object_unref);
  return present ? wanted : std::nullopt;
}

std::optional<std::string> GstStackState::defaultOutput() const {
  if (!monitor) return std::nullopt;
  GList* devices = gst_device_monitor_get_devices(monitor);
  std::optional<std::string> found;
  for (GList* item = devices; item; item = item->next) {
    GstDevice* device = GST_DEVICE(item->data);
    if (!found && gst_device_has_classes(device, "Audio/Sink") && deviceIsDefault(device))
      found = deviceId(device);
  }
  g_list_free_full(devices, gst_object_unref);
  return found;
}

// Moves every playing sink to the chosen output while it is there, else to the desktop's default. The sound
// server moves a stream whose device vanished to its default by itself; naming the default here keeps the
// sink from returning to a device the user no longer sees as chosen.
//
// Naming a device makes the sound server move the stream, and the pulse sink then writes the device it was
// moved to into its "device" property on its own thread, without a lock the property's setter takes: a sink
// named again before that write-back frees the old name twice. So a sink is named at most once per
// kOutputSettle; a choice made sooner is applied when the interval ends, the last choice winning.
void GstStackState::applyOutput() {
  std::optional<std::string> output = presentOutput();
  if (!output) output = defaultOutput();
  if (!output) return;
  const gint64 now = g_get_monotonic_time();
  const gint64 settle = gint64{kOutputSettle} * 1000;
  std::optional<gint64> retryIn;
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& [sink, playback] : pulseSinks) {
      // A sink whose stream is still being made is named its output once the stream is up.
      if (!playback->ready || playback->named == *output) continue;
      if (playback->namedAt != 0 && now - playback->namedAt < settle) {
        const gint64 wait = playback->namedAt + settle - now;
        retryIn = retryIn ? std::min(*retryIn, wait) : wait;
        continue;
      }
      g_object_set(sink, "device", output->c_str(), nullptr);
      playback->named = *output;
      playback->namedAt = now;
    }
  }
  if (!retryIn || applyPlanned) return;
  applyPlanned = true;
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(*retryIn / 1000 + 1),
      [](gpointer data) -> gboolean {
        if (auto alive = static_cast<std::weak_ptr<GstStackState>*>(data)->lock()) {
          alive->applyPlanned = false;
          alive->applyOutput();
        }
        return G_SOURCE_REMOVE;
      },
      new std::weak_ptr<GstStackState>(weak_from_this()),
      [](gpointer data) { delete static_cast<std::weak_ptr<GstStackState>*>(data); });
}

// Takes `sink` (a reference) into the moved sinks, named `named` already, and follows its stream's state.
void GstStackState::watchPlayback(GstElement* sink, const std::optional<std::string>& named) {
  auto playback = std::make_shared<PlaybackSink>();
  playback->named = named.value_or("");
  {
    std::lock_guard<std::mutex> lock(mutex);
    pulseSinks[sink] = playback;
  }
  struct Watch {
    std::weak_ptr<GstStackState> shared;
    std::shared_ptr<PlaybackSink> playback;
  };
  GstPad* pad = gst_element_get_static_pad(sink, "sink");
  if (!pad) return;
  gst_pad_add_probe(
      pad,
      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                                   GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
      [](GstPad*, GstPadProbeInfo* info, gpointer data) -> GstPadProbeReturn {
        auto* watch = static_cast<Watch*>(data);
        if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
          if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
          auto shared = watch->shared.lock();
          if (!shared) return GST_PAD_PROBE_OK;
          std::lock_guard<std::mutex> lock(shared->mutex);
          watch->playback->ready = false;
          return GST_PAD_PROBE_OK;
        }
        // The first buffer after the format: the stream is up. A choice made meanwhile is applied now.
        if (!watch->playback->ready.exchange(true))
          onMainLoop([weak = watch->shared] {
            if (auto alive = weak.lock()) alive->applyOutput();
          });
        return GST_PAD_PROBE_OK;
      },
      new Watch{weak_from_this(), playback}, [](gpointer data) { delete static_cast<Watch*>(data); });
  gst_object_unref(pad);
}

void GstStackState::ensureStarted() {
  if (started) return;
  started = true;
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  if (!options.watchDevices) return;
  monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, "Audio/Sink", nullptr);
  gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
  GstBus* bus = gst_device_monitor_get_bus(monitor);
  auto* hold = new std::weak_ptr<GstStackState>(weak_from_this());
  monitorWatch = gst_bus_add_watch_full(
      bus, G_PRIORITY_DEFAULT,
      [](GstBus*, GstMessage* message, gpointer data) -> gboolean {
        auto shared = static_cast<std::weak_ptr<GstStackState>*>(data)->lock();
        if (!shared) return G_SOURCE_CONTINUE;
        const auto type = GST_MESSAGE_TYPE(message);
        if (type == GST_MESSAGE_DEVICE_ADDED || type == GST_MESSAGE_DEVICE_REMOVED) {
          // A vanished output is dropped from the playing sinks, so they follow the default. The sound
          // server moves their streams off it by itself, and the pulse sink writes that move into its
          // "device" property on its own thread: naming the default in the same moment frees the old name
          // twice. So the default is named once the move has settled.
          if (type == GST_MESSAGE_DEVICE_REMOVED) {
            g_timeout_add_full(
                G_PRIORITY_DEFAULT, kOutputSettle,
                [](gpointer data) -> gboolean {
                  if (auto alive = static_cast<std::weak_ptr<GstStackState>*>(data)->lock())
                    alive->applyOutput();
                  return G_SOURCE_REMOVE;
                },
                new std::weak_ptr<GstStackState>(shared),
                [](gpointer data) { delete static_cast<std::weak_ptr<GstStackState>*>(data); });
          }
          // A returning one is taken up again.
          if (type == GST_MESSAGE_DEVICE_ADDED)
            onMainLoop([weak = std::weak_ptr<GstStackState>(shared)] {
              if (auto alive = weak.lock()) alive->applyOutput();
            });
          shared->devicesChanged.emit();
        }
        return G_SOURCE_CONTINUE;
      },
      hold, [](gpointer data) { delete static_cast<std::weak_ptr<GstStackState>*>(data); });
  gst_object_unref(bus);
  if (!gst_device_monitor_start(monitor)) {
    g_message("The audio device monitor cannot start; calls use the default devices");
  }
}

}  // namespace velmora::plugins
