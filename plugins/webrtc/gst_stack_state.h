#pragma once

// GstStackState: what a GstWebRTCStack shares with its peer connections, which may outlive it: its options,
// GStreamer's start and the device monitor (hot-plug), the chosen output and the playback sinks of the live
// connections that follow it, moved to the chosen output while it is there and to the desktop's default
// when it went.

#include <gst/gst.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/async/broadcast.h"
#include "engine/async/idle.h"
#include "engine/platform/webrtc.h"
#include "plugins/webrtc/gst_webrtc_stack.h"

namespace velmora::plugins {

// Runs `work` on the main loop, later: webrtcbin signals from its own threads, and a listener must never run
// inside the library's lock.
inline void onMainLoop(std::function<void()> work) {
  engine::runWhenIdle(std::move(work), G_PRIORITY_DEFAULT);
}

// A device's id for the sound server (its internal name, else its display name); none without either.
std::optional<std::string> deviceId(GstDevice* device);
// The device is the desktop's default of its kind.
bool deviceIsDefault(GstDevice* device);

struct GstStackState : std::enable_shared_from_this<GstStackState> {
  GstWebRTCStack::Options options;
  // Whether GStreamer and the device monitor were started (on first use).
  bool started = false;
  bool initialized = false;
  std::optional<engine::platform::AudioProcessingDefaults> defaults;
  engine::Broadcast<void> devicesChanged;
  std::optional<std::string> selectedOutput;
  GstDeviceMonitor* monitor = nullptr;
  guint monitorWatch = 0;
  // A playback sink of a live connection, moved when the output changes. The pulse sink may only be told
  // of another device while its stream is up: told while the stream is still being made, it keeps the
  // sound library's lock and the call's playback (and then its close) waits forever. So the sink is marked
  // ready by the first buffer that reaches it after its format was set, and not ready from the moment a new
  // format arrives (which makes the stream anew); the mark goes down under the mutex, so no move is under
  // way while the stream is made.
  struct PlaybackSink {
    std::atomic<bool> ready{false};
    // The output last named to the sink, so that it is named again only when the choice changed.
    std::string named;
    // When it was last named (monotonic microseconds), for the pacing in applyOutput.
    gint64 namedAt = 0;
  };
  // The playback sinks of the live connections; added from the streaming threads, so under the mutex.
  mutable std::mutex mutex;
  std::map<GstElement*, std::shared_ptr<PlaybackSink>> pulseSinks;
  // Whether a later applyOutput is already planned for a sink named too recently (main loop only).
  bool applyPlanned = false;

  void watchPlayback(GstElement* sink, const std::optional<std::string>& named);

  void ensureStarted();
  std::optional<std::string> presentOutput() const;
  std::optional<std::string> defaultOutput() const;
  void applyOutput();
};

}  // namespace velmora::plugins
