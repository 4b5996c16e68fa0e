#pragma once

// GstLocalAudioStream: the microphone, a source element made when the stream is asked for, and moved into the
// connection's pipeline when the stream is added to it.

#include <gst/gst.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/async/task.h"
#include "engine/platform/webrtc.h"

namespace velmora::plugins {

class GstLocalAudioStream : public engine::platform::LocalAudioStream {
 public:
  GstLocalAudioStream(GstElement* source, std::string label) : held_(source), label_(std::move(label)) {
    static int next = 0;
    id_ = "audio-" + std::to_string(++next);
  }
  ~GstLocalAudioStream() override { release(); }

  std::vector<engine::platform::MediaTrack> tracks() const override {
    if (!live_) return {};
    return {engine::platform::MediaTrack{id_, label_, "audio", enabled_, false}};
  }
  void setEnabled(const std::string& trackId, bool enabled) override {
    if (trackId != id_) return;
    enabled_ = enabled;
    if (mute_) g_object_set(mute_, "mute", enabled ? FALSE : TRUE, nullptr);
  }
  engine::Task<void> stopTrack(const std::string& trackId) override {
    if (trackId == id_) release();
    co_return;
  }
  engine::Task<void> dispose() override {
    release();
    co_return;
  }

  // The source, to be added to a pipeline (which then owns it); once only, while the track is live.
  GstElement* takeSource() { return live_ ? std::exchange(held_, nullptr) : nullptr; }
  void attach(GstElement* inPipeline, GstElement* mute) {
    attached_ = inPipeline;
    mute_ = mute;
    if (mute_) g_object_set(mute_, "mute", enabled_ ? FALSE : TRUE, nullptr);
  }
  // The pipeline went: nothing of it is touched any more.
  void detach() {
    attached_ = nullptr;
    mute_ = nullptr;
  }

 private:
  void release() {
    live_ = false;
    if (held_) {
      gst_element_set_state(held_, GST_STATE_NULL);
      gst_object_unref(held_);
      held_ = nullptr;
    }
    if (attached_) {
      // Stopped where it plays: the rest of the call's pipeline goes on, sending nothing.
      gst_element_set_locked_state(attached_, TRUE);
      gst_element_set_state(attached_, GST_STATE_NULL);
      attached_ = nullptr;
    }
    mute_ = nullptr;
  }

  bool live_ = true;
  GstElement* held_ = nullptr;  // the owned element before it goes into a pipeline
  GstElement* attached_ = nullptr;
  GstElement* mute_ = nullptr;
  std::string id_;
  std::string label_;
  bool enabled_ = true;
};

}  // namespace velmora::plugins
