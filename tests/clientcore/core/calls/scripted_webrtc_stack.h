/*
 * Answers the call code from memory, with no network or audio device behind it. The stack creates
 * a stream or a peer on request and keeps a shared pointer to each, so a test can still inspect
 * them after the call has let go. Settings made on the stack before a call pass to the next object
 * created and are then cleared. From there the test works on the object itself: it moves the
 * peer's state, changes the levels, and reads what the call code handed over.
 */
#pragma once

// A scripted WebRTC stack for the call tests: peers whose connection states the test drives, descriptions
// that carry a fake ICE password (kSecret) so that a test can check no log line shows it, a microphone whose
// stop may hang, and candidates gathered on demand.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/broadcast.h"
#include "engine/async/task.h"
#include "engine/async/wakeup.h"
#include "engine/platform/webrtc.h"

namespace velmora::testing {

using engine::platform::IceCandidate;
using engine::platform::PeerConnectionState;
using nlohmann::json;

inline constexpr const char* kSecret = "a=ice-pwd:SECRETPWD";
// Starts with "candidate:", so addIceCandidate accepts it, and contains "typ host", the text the
// softphone tests search the log for.
inline constexpr const char* kServerCandidate = "candidate:9 1 udp 99 192.0.2.7 40000 typ host";

struct ScriptedStream : engine::platform::LocalAudioStream {
  bool enabled = true;
  bool stopped = false;
  bool disposed = false;
  bool hangStop = false;
  // Nothing here signals this, so a stopTrack that waits on it stays suspended.
  engine::Wakeup never;
  std::vector<engine::platform::MediaTrack> tracks() const override {
    // A stopped stream lists no tracks; a muted one still lists its track, with enabled false.
    if (stopped) return {};
    return {{"mic-1", "Microphone", "audio", enabled, false}};
  }
  void setEnabled(const std::string&, bool on) override { enabled = on; }
  engine::Task<void> stopTrack(const std::string&) override {
    // The wait comes before the flag is set, so a hanging stop leaves stopped false and the track
    // listed.
    if (hangStop) co_await never;
    stopped = true;
  }
  engine::Task<void> dispose() override {
    disposed = true;
    co_return;
  }
};

struct ScriptedPeer : engine::platform::PeerConnection {
  engine::platform::PeerConnectionConfig config;
  std::vector<std::string> remote;   // types of the remote descriptions set
  std::vector<std::string> applied;  // remote candidates
  bool closed = false;
  PeerConnectionState state = PeerConnectionState::fresh;
  engine::Broadcast<IceCandidate> candidates;
  engine::Broadcast<PeerConnectionState> states;
  engine::Broadcast<engine::platform::IceConnectionState> ice;
  engine::Broadcast<std::string> tracks;
  // The levels the statistics report for the microphone and the far end.
  double micLevel = 0.25;
  double speakerLevel = 0.5;

  void addStream(std::shared_ptr<engine::platform::LocalAudioStream>) override {}
  engine::Task<engine::platform::SessionDescription> createOffer() override {
    co_return engine::platform::SessionDescription{"offer", std::string("v=0 offer ") + kSecret};
  }
  engine::Task<engine::platform::SessionDescription> createAnswer() override {
    co_return engine::platform::SessionDescription{"answer", std::string("v=0 answer ") + kSecret};
  }
  std::optional<std::string> gatherOnLocal;  // a candidate gathered as the local description is set
  engine::Task<void> setLocalDescription(engine::platform::SessionDescription) override {
    // The candidate goes out before this task completes, so listeners must have subscribed before
    // the local description is set. The value is kept, so setting the description again emits it
    // again.
    if (gatherOnLocal) candidates.emit(IceCandidate{*gatherOnLocal, "0", 0});
    co_return;
  }
  engine::Task<void> setRemoteDescription(engine::platform::SessionDescription d) override {
    remote.push_back(d.type);
    co_return;
  }
  void addIceCandidate(const IceCandidate& candidate) override {
    // rfind with position 0 matches only at the start: "candidate:9 1 udp" passes, while
    // "a=candidate:9" throws and is not recorded in applied.
    if (candidate.candidate.rfind("candidate:", 0) != 0)
      throw engine::platform::WebRTCError("not a candidate");
    applied.push_back(candidate.candidate);
  }
  engine::Task<std::vector<engine::platform::StatsReport>> stats() override {
    // The levels are read on every request, so a change to micLevel or speakerLevel shows in the
    // next sample.
    co_return std::vector<engine::platform::StatsReport>{
        {"media-source", "m", "audio", micLevel, std::nullopt, std::nullopt, std::nullopt, {}},
        {"inbound-rtp", "i", "audio", speakerLevel, std::nullopt, 10, 100, {}}};
  }
  std::vector<std::string> transceivers() const override { return {"mid=0 direction=sendrecv"}; }
  PeerConnectionState connectionState() const override { return state; }
  // Closing only sets the flag: state keeps its value and nothing is emitted, so a test that needs
  // a state change calls become.
  engine::Task<void> close() override {
    closed = true;
    co_return;
  }
  engine::Broadcast<IceCandidate>& localCandidates() override { return candidates; }
  engine::Broadcast<PeerConnectionState>& connectionStates() override { return states; }
  engine::Broadcast<engine::platform::IceConnectionState>& iceConnectionStates() override { return ice; }
  engine::Broadcast<std::string>& remoteTracks() override { return tracks; }

  void become(PeerConnectionState next) {
    // Set before the emit, so a listener that asks connectionState() sees the same state it was
    // just sent.
    state = next;
    states.emit(next);
  }
};

struct ScriptedStack : engine::platform::WebRTCStack {
  std::vector<std::shared_ptr<ScriptedPeer>> peers;
  std::vector<std::shared_ptr<ScriptedStream>> streams;
  bool hangNextStop = false;
  bool ready = false;
  std::optional<std::string> gather;
  engine::Broadcast<void> changed;

  bool initialized() const override { return ready; }
  void initialize(std::optional<engine::platform::AudioProcessingDefaults>) override { ready = true; }
  json audioProcessingState() const override { return json::object(); }
  engine::Task<std::shared_ptr<engine::platform::LocalAudioStream>> getUserMedia(json) override {
    auto stream = std::make_shared<ScriptedStream>();
    // The exchange resets the flag, so one request for a hang affects one stream and later calls
    // stop normally.
    stream->hangStop = std::exchange(hangNextStop, false);
    streams.push_back(stream);
    co_return stream;
  }
  std::shared_ptr<engine::platform::PeerConnection> createPeerConnection(
      const engine::platform::PeerConnectionConfig& config) override {
    auto peer = std::make_shared<ScriptedPeer>();
    peer->config = config;
    // Taken once in the same way: the next peer gets the candidate, and peers after it gather
    // nothing unless the test sets it again.
    peer->gatherOnLocal = std::exchange(gather, std::nullopt);
    peers.push_back(peer);
    return peer;
  }
  std::vector<engine::platform::AudioDevice> enumerateDevices() override { return {}; }
  engine::Broadcast<void>& devicesChanged() override { return changed; }
  void selectAudioOutput(std::optional<std::string>) override {}
  std::optional<std::string> activeAudioOutput() const override { return std::nullopt; }
  engine::Task<void> setSpeakerphoneOn(bool) override { co_return; }
};

}  // namespace velmora::testing
