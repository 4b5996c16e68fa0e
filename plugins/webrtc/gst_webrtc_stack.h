#pragma once

// platform::WebRTCStack on GStreamer's webrtcbin: one pipeline per peer connection, Opus at 48 kHz over
// RTP, ICE through libnice, the desktop's inputs and outputs through GStreamer's device monitor (PulseAudio
// or PipeWire's PulseAudio server), and the levels of what is captured and what is played from GStreamer's
// level element.
//
// Capture and playback elements: by default the PulseAudio source and sink, so that the chosen output is
// the PulseAudio sink the call plays to and a vanished one falls back to the server's default. Options (or
// VELMORA_AUDIO_SOURCE and VELMORA_AUDIO_SINK, as GStreamer launch descriptions) replace them, for machines
// without a sound server: "audiotestsrc is-live=true wave=sine freq=440" and "fakesink sync=true".

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/webrtc.h"

namespace velmora::plugins {

struct GstStackState;

class GstWebRTCStack : public engine::platform::WebRTCStack {
 public:
  struct Options {
    std::optional<std::string> source;  // launch description of the capture source
    std::optional<std::string> sink;    // launch description of the playback sink (no output choice then)
    bool watchDevices = true;           // run the device monitor (hot-plug)
  };
  // Options from the environment.
  static Options environmentOptions();

  explicit GstWebRTCStack(Options options = environmentOptions());
  ~GstWebRTCStack() override;

  bool initialized() const override;
  void initialize(std::optional<engine::platform::AudioProcessingDefaults> defaults) override;
  nlohmann::json audioProcessingState() const override;

  engine::Task<std::shared_ptr<engine::platform::LocalAudioStream>> getUserMedia(
      nlohmann::json audioConstraints) override;
  std::shared_ptr<engine::platform::PeerConnection> createPeerConnection(
      const engine::platform::PeerConnectionConfig& config) override;

  std::vector<engine::platform::AudioDevice> enumerateDevices() override;
  engine::Broadcast<void>& devicesChanged() override;
  void selectAudioOutput(std::optional<std::string> deviceId) override;
  std::optional<std::string> activeAudioOutput() const override;
  engine::Task<void> setSpeakerphoneOn(bool on) override;

 private:
  // Shared with the peer connections, which may outlive the stack.
  std::shared_ptr<GstStackState> shared_;
};

// "stun:host:port" -> "stun://host:port"; a TURN URL with its credentials -> "turn://user:pass@host:port"
// (both percent-encoded), with "?transport=..." kept. Nothing for a URL of another scheme.
std::optional<std::string> gstIceServerUri(const std::string& url, const std::string& username,
                                           const std::string& credential);

}  // namespace velmora::plugins
