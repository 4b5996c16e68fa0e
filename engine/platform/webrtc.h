#pragma once

// The WebRTC stack of calls: microphone capture, peer connections with trickled ICE, statistics, the audio
// devices with hot-plug, and the stack's audio processing. One WebRTCStack is provided by the WebRTC plugin;
// each call makes its own capture stream and peer connection from it and lets go of them at its clean-up.
//
// Everything runs on the main loop: the implementation hands its library's callbacks over to the main loop
// before any listener hears them, so listeners may touch application state. Session descriptions and ICE
// candidates carry credentials (the ICE user fragment and password, DTLS fingerprints): an implementation
// never logs them, and neither do its callers.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/broadcast.h"
#include "engine/async/task.h"

namespace velmora::engine::platform {

// A failure of the stack: a description that does not parse or does not fit, a capture device that cannot be
// opened, a connection that is closed already. The message never holds SDP or candidate text.
class WebRTCError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct IceServer {
  std::vector<std::string> urls;  // "stun:host:port", "turn:host:port?transport=udp", "turns:..."
  std::string username;
  std::string credential;
  bool operator==(const IceServer&) const = default;
};

struct PeerConnectionConfig {
  std::vector<IceServer> iceServers;
  bool bundleMax = true;       // one transport for every media line ("max-bundle")
  bool tcpCandidates = false;  // gather and use TCP candidates
};

struct SessionDescription {
  std::string type;  // "offer" or "answer"
  std::string sdp;
};

struct IceCandidate {
  std::string candidate;  // "candidate:..." as in SDP, without "a="
  std::optional<std::string> sdpMid;
  std::optional<int> sdpMLineIndex;
};

enum class PeerConnectionState { fresh, connecting, connected, disconnected, failed, closed };
enum class IceConnectionState { fresh, checking, connected, completed, failed, disconnected, closed };
// "new", "connecting", "connected", ... as WebRTC names the states.
const char* stateName(PeerConnectionState state);
const char* stateName(IceConnectionState state);

// One report of the connection's statistics, with the members the call layer reads.
struct StatsReport {
  std::string type;  // "media-source", "inbound-rtp", "outbound-rtp", "remote-inbound-rtp", "transport", ...
  std::string id;
  std::string kind;                        // "audio" where the report is about a media kind
  std::optional<double> audioLevel;        // 0 to 1, linear
  std::optional<double> totalAudioEnergy;  // seconds times level squared, since the start
  std::optional<long long> packets;        // sent or received, by type
  std::optional<long long> bytes;
  std::vector<std::string> keys;  // every member the stack reported
};

struct MediaTrack {
  std::string id;
  std::string label;
  std::string kind;  // "audio"
  bool enabled = true;
  bool muted = false;
};

// The captured microphone. Disabled tracks send silence; stopping releases the device.
class LocalAudioStream {
 public:
  virtual ~LocalAudioStream() = default;
  virtual std::vector<MediaTrack> tracks() const = 0;
  virtual void setEnabled(const std::string& trackId, bool enabled) = 0;
  virtual Task<void> stopTrack(const std::string& trackId) = 0;
  virtual Task<void> dispose() = 0;
};

class PeerConnection {
 public:
  virtual ~PeerConnection() = default;

  virtual void addStream(std::shared_ptr<LocalAudioStream> stream) = 0;
  // Both create a description with one audio line that sends and receives; no video is offered.
  virtual Task<SessionDescription> createOffer() = 0;
  virtual Task<SessionDescription> createAnswer() = 0;
  virtual Task<void> setLocalDescription(SessionDescription description) = 0;
  virtual Task<void> setRemoteDescription(SessionDescription description) = 0;
  // A remote candidate; one that does not parse is refused with WebRTCError and changes nothing. An empty
  // candidate ends the remote candidates.
  virtual void addIceCandidate(const IceCandidate& candidate) = 0;
  virtual Task<std::vector<StatsReport>> stats() = 0;
  // Lines of the current local or remote description's transceivers, for diagnostics: "mid=0 direction=
  // sendrecv" (never the description itself).
  virtual std::vector<std::string> transceivers() const = 0;
  virtual PeerConnectionState connectionState() const = 0;
  virtual Task<void> close() = 0;

  // Local candidates as they are gathered.
  virtual Broadcast<IceCandidate>& localCandidates() = 0;
  virtual Broadcast<PeerConnectionState>& connectionStates() = 0;
  virtual Broadcast<IceConnectionState>& iceConnectionStates() = 0;
  // The kind ("audio") of each remote track as it starts playing.
  virtual Broadcast<std::string>& remoteTracks() = 0;
};

struct AudioDevice {
  std::string id;  // stable for as long as the device is there
  std::string label;
  std::string kind;  // "audioinput" or "audiooutput"
  bool isDefault = false;
  bool operator==(const AudioDevice&) const = default;
};

// The stack's own audio processing, as given at initialisation: "software", "platform" or "automatic".
struct AudioProcessingDefaults {
  std::string echoCancellationMode;
  std::string noiseSuppressionMode;
  std::string autoGainControlMode;
};

class WebRTCStack {
 public:
  virtual ~WebRTCStack() = default;

  virtual bool initialized() const = 0;
  // Once, before the first capture or connection; later calls fail with WebRTCError.
  virtual void initialize(std::optional<AudioProcessingDefaults> defaults) = 0;
  // What the processing requested and what runs: {"echoCancellation": {"requested": {...}, "effective":
  // "software", "softwareActive": true}, "noiseSuppression": ..., "autoGainControl": ..., "highPassFilter":
  // ..., "readbackSupported": ..., "initialized": ...}.
  virtual nlohmann::json audioProcessingState() const = 0;

  // Opens the default input, or the one the constraints' "deviceId" names, as asked by the constraints
  // ("sampleRate": {"ideal": 48000}, "echoCancellation": true, ...).
  virtual Task<std::shared_ptr<LocalAudioStream>> getUserMedia(nlohmann::json audioConstraints) = 0;
  virtual std::shared_ptr<PeerConnection> createPeerConnection(const PeerConnectionConfig& config) = 0;

  // Inputs and outputs in a stable order; the desktop's default of each kind is marked.
  virtual std::vector<AudioDevice> enumerateDevices() = 0;
  // A device came or went.
  virtual Broadcast<void>& devicesChanged() = 0;
  // The output that every call plays to from now on, the ones playing included; none, or an id that is not
  // (or no longer) there, is the desktop's default. An output that vanishes while a call plays moves the
  // call to the default without interrupting it.
  virtual void selectAudioOutput(std::optional<std::string> deviceId) = 0;
  // The output calls actually play to now: the selected one while it is there, else none (the default).
  virtual std::optional<std::string> activeAudioOutput() const = 0;
  // Loudspeaker on or off, for platforms that route between an earpiece and a loudspeaker; a desktop has no
  // such route and accepts either.
  virtual Task<void> setSpeakerphoneOn(bool on) = 0;
};

}  // namespace velmora::engine::platform
