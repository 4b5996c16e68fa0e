#include "plugins/webrtc/gst_webrtc_stack.h"

#include <gst/gst.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "engine/http/uri_encoding.h"
#include "plugins/webrtc/gst_local_audio_stream.h"
#include "plugins/webrtc/gst_peer_connection.h"
#include "plugins/webrtc/gst_stack_state.h"

namespace velmora::plugins {

using namespace engine::platform;

namespace {

// A TURN user name or credential inside the URL's user part; one with a NUL byte is left out.
std::string percentEncoded(const std::string& text) {
  try {
    return engine::http::encodePathSegment(text);
  } catch (const std::invalid_argument&) {
    return "";
  }
}

}  // namespace

std::optional<std::string> gstIceServerUri(const std::string& url, const std::string& username,
                                           const std::string& credential) {
  const auto colon = url.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string scheme = url.substr(0, colon);
  std::string rest = url.substr(colon + 1);
  if (rest.rfind("//", 0) == 0) rest = rest.substr(2);
  if (rest.empty() || rest.find_first_of(" \r\n@/") != std::string::npos) return std::nullopt;
  if (scheme == "stun" || scheme == "stuns") return "stun://" + rest;
  if (scheme == "turn" || scheme == "turns") {
    if (username.empty()) return std::nullopt;  // a relay without credentials cannot be used
    return scheme + "://" + percentEncoded(username) + ":" + percentEncoded(credential) + "@" + rest;
  }
  return std::nullopt;
}

GstWebRTCStack::Options GstWebRTCStack::environmentOptions() {
  Options options;
  if (const char* source = g_getenv("VELMORA_AUDIO_SOURCE"); source && *source) options.source = source;
  if (const char* sink = g_getenv("VELMORA_AUDIO_SINK"); sink && *sink) options.sink = sink;
  return options;
}

// GStreamer and its device monitor start on first use, not with the program: loading the plugins and
// probing every audio device takes tens of milliseconds that the first screen does not need (nothing uses
// the stack before the softphone or a settings page asks).
GstWebRTCStack::GstWebRTCStack(Options options) : shared_(std::make_shared<GstStackState>()) {
  shared_->options = std::move(options);
}

GstWebRTCStack::~GstWebRTCStack() {
  if (shared_->monitor) {
    gst_device_monitor_stop(shared_->monitor);
    if (shared_->monitorWatch) g_source_remove(shared_->monitorWatch);
    gst_object_unref(shared_->monitor);
    shared_->monitor = nullptr;
  }
  std::lock_guard<std::mutex> lock(shared_->mutex);
  for (auto& entry : shared_->pulseSinks) gst_object_unref(entry.first);
  shared_->pulseSinks.clear();
}

bool GstWebRTCStack::initialized() const { return shared_->initialized; }

void GstWebRTCStack::initialize(std::optional<AudioProcessingDefaults> defaults) {
  if (shared_->initialized) throw WebRTCError("The WebRTC stack is initialised already");
  shared_->ensureStarted();
  shared_->initialized = true;
  shared_->defaults = std::move(defaults);
}

nlohmann::json GstWebRTCStack::audioProcessingState() const {
  // The send chain runs no echo canceller of its own (webrtcdsp would need a playback probe per call); the
  // requested modes are reported, and what runs is read back as unknown.
  nlohmann::json state = {{"readbackSupported", false}, {"initialized", shared_->initialized}};
  const auto requested = [&](const std::string& mode) {
    return nlohmann::json{{"enabled", true}, {"mode", mode.empty() ? "software" : mode}};
  };
  const AudioProcessingDefaults d = shared_->defaults.value_or(AudioProcessingDefaults{});
  state["echoCancellation"] = {{"requested", requested(d.echoCancellationMode)}};
  state["noiseSuppression"] = {{"requested", requested(d.noiseSuppressionMode)}};
  state["autoGainControl"] = {{"requested", requested(d.autoGainControlMode)}};
  state["highPassFilter"] = {{"requested", requested("software")}};
  return state;
}

engine::Task<std::shared_ptr<LocalAudioStream>> GstWebRTCStack::getUserMedia(
    nlohmann::json audioConstraints) {
  shared_->ensureStarted();
  std::string description = shared_->options.source.value_or("pulsesrc");
  std::string label = shared_->options.source ? "Test source" : "Default microphone";
  if (!shared_->options.source && audioConstraints.is_object()) {
    const auto device = audioConstraints.find("deviceId");
    if (device != audioConstraints.end() && device->is_string() && !device->get<std::string>().empty()) {
      g_autofree char* quoted = g_shell_quote(device->get<std::string>().c_str());
      description += " device=" + std::string(quoted);
    }
  }
  GError* error = nullptr;
  GstElement* source = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
  if (!source) {
    const std::string message = error ? error->message : "unknown";
    g_clear_error(&error);
    throw WebRTCError("The microphone cannot be opened: " + message);
  }
  gst_object_ref_sink(source);
  if (gst_element_set_state(source, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
    gst_element_set_state(source, GST_STATE_NULL);
    gst_object_unref(source);
    throw WebRTCError("The microphone cannot be opened");
  }
  co_return std::make_shared<GstLocalAudioStream>(source, label);
}

std::shared_ptr<PeerConnection> GstWebRTCStack::createPeerConnection(const PeerConnectionConfig& config) {
  shared_->ensureStarted();
  return makeGstPeerConnection(shared_, config);
}

std::vector<AudioDevice> GstWebRTCStack::enumerateDevices() {
  shared_->ensureStarted();
  std::vector<AudioDevice> out;
  if (!shared_->monitor) return out;
  GList* devices = gst_device_monitor_get_devices(shared_->monitor);
  for (GList* item = devices; item; item = item->next) {
    GstDevice* device = GST_DEVICE(item->data);
    const auto id = deviceId(device);
    if (!id) continue;
    AudioDevice entry;
    entry.id = *id;
    g_autofree char* label = gst_device_get_display_name(device);
    entry.label = label ? label : "";
    entry.kind = gst_device_has_classes(device, "Audio/Sink") ? "audiooutput" : "audioinput";
    entry.isDefault = deviceIsDefault(device);
    out.push_back(std::move(entry));
  }
  g_list_free_full(devices, gst_object_unref);
  std::stable_sort(out.begin(), out.end(), [](const AudioDevice& a, const AudioDevice& b) {
    return std::tie(a.kind, a.id) < std::tie(b.kind, b.id);
  });
  return out;
}

engine::Broadcast<void>& GstWebRTCStack::devicesChanged() {
  // Who listens for changes is told of them from now on.
  shared_->ensureStarted();
  return shared_->devicesChanged;
}

void GstWebRTCStack::selectAudioOutput(std::optional<std::string> deviceId) {
  shared_->ensureStarted();
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->selectedOutput = std::move(deviceId);
  }
  shared_->applyOutput();
}

std::optional<std::string> GstWebRTCStack::activeAudioOutput() const {
  shared_->ensureStarted();
  return shared_->presentOutput();
}

engine::Task<void> GstWebRTCStack::setSpeakerphoneOn(bool) { co_return; }

}  // namespace velmora::plugins
