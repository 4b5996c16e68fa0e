#pragma once

// WebRTCCallService: the media and signalling of one call at a time, under the softphone. It captures the
// microphone, builds the peer connection on the platform's WebRTC stack, exchanges the descriptions with the
// service over REST, trickles ICE candidates both ways (its own by REST, the service's from the live event
// stream), follows the call's phases from the events and the connection, holds the call's budget, samples
// the microphone and speaker levels, and tears everything down in a fixed, retryable order. It shows
// nothing.
//
// Call events reach it by call id: while it holds a call it listens to the call domain's broadcast for the
// events that name that call, beside every other listener (the shell's handlers keep hearing them). A brief
// ICE "disconnected" ends the call only when the connection has not recovered within a grace period; a
// failed or closed connection ends it at once. A clean-up step that fails or takes longer than its bound is
// kept and retried by the next hang-up or clean-up, and new calls are refused until it succeeded; a step
// that throws without a bound leaves the service refusing calls for good (unconfirmed clean-up).
//
// Session descriptions and ICE candidates never reach a log line: they carry the ICE password and the DTLS
// fingerprint. Every log line goes through devLog with the component "WebRTC".
//
// Everything runs on the main loop. Every step of a set-up is checked afterwards against the set-up's
// ticket (a LatestWins round): a hang-up, an end, a budget stop or a clean-up during set-up makes the next
// check fail with StateError "Call ended before setup completed".

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/calls/call_audio_processing.h"
#include "clientcore/core/calls/call_budget_keeper.h"
#include "clientcore/core/calls/receptionist_preview_recovery_store.h"
#include "clientcore/core/calls/webrtc_call_setup.h"
#include "clientcore/core/models/calls/call_budget.h"
#include "engine/async/alive_token.h"
#include "engine/async/broadcast.h"
#include "engine/async/clock.h"
#include "engine/async/latest_wins.h"
#include "engine/async/periodic_timer.h"
#include "engine/async/single_flight.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/async/timer.h"
#include "engine/platform/webrtc.h"
#include "engine/state/provider_container.h"

namespace velmora {

class ApiClient;

enum class WebRTCCallState { connecting, ringing, connected, disconnected };
// "WebRTCCallState.connecting", ...
std::string toString(WebRTCCallState state);

struct WebRTCCall {
  std::string callId;
  // What was dialled: a phone identity, an AI-number type, "ai", "recording", "job_test",
  // "inbound_agent_test"; empty for an answered incoming call.
  std::string destination;
  std::shared_ptr<engine::platform::PeerConnection> peerConnection;
  std::shared_ptr<engine::platform::LocalAudioStream> localStream;
  // A phone call: waits for the service's call_connected before it counts as connected.
  bool isPSTNCall() const;
};

struct AudioLevels {
  double micLevel = 0;
  double speakerLevel = 0;
  bool operator==(const AudioLevels&) const = default;
};

struct WebRTCCallServiceOptions {
  // The public STUN server used when the service sends no ICE servers.
  std::string fallbackStunUrl = "stun:stun.cloudflare.com:3478";
  // How long an ICE "disconnected" may last before the call ends; a connection that recovers meanwhile goes
  // on as if nothing happened.
  std::chrono::milliseconds iceDisconnectGrace{5000};
  // The bound of each clean-up step.
  std::chrono::milliseconds cleanupStepLimit{3000};
  std::chrono::milliseconds levelInterval{50};
};

class WebRTCCallService {
 public:
  static constexpr const char* kComponent = "WebRTC";
  static constexpr std::size_t kMaxBufferedBudgetEvents = CallBudgetKeeper::kMaxBufferedEvents;
  // The server candidates held while a call is set up, before its record exists; past them a flood of
  // candidates is dropped (one log line per set-up).
  static constexpr std::size_t kMaxSetupCandidates = 64;

  // `events` is the container whose call domain the event stream publishes on.
  WebRTCCallService(std::shared_ptr<ApiClient> api, std::shared_ptr<engine::platform::WebRTCStack> stack,
                    engine::ProviderContainer& events, WebRTCCallServiceOptions options = {});
  ~WebRTCCallService();
  WebRTCCallService(const WebRTCCallService&) = delete;
  WebRTCCallService& operator=(const WebRTCCallService&) = delete;

  engine::Broadcast<WebRTCCallState>& stateStream() { return states_; }
  engine::Broadcast<std::optional<CallBudget>>& budgetStream() { return budget_.budgetStream(); }
  engine::Broadcast<AudioLevels>& audioLevelsStream() { return levels_; }

  const std::optional<WebRTCCall>& currentCall() const { return call_; }
  const std::optional<CallBudget>& currentBudget() const { return budget_.currentBudget(); }
  bool isStartingCall() const { return startingCall_; }
  // A clean-up failed in a way that cannot be retried: every later set-up is refused.
  bool cleanupUnconfirmed() const { return cleanupUnconfirmed_; }
  std::size_t pendingCleanupSteps() const { return pendingSteps_.size(); }

  // Places an outgoing call and returns its call id. Fails with StateError "A call is already active or
  // being created" while a call exists, a set-up or clean-up runs or clean-up steps are pending.
  engine::Task<std::string> startCall(std::optional<std::string> callerId, std::string destination,
                                      std::optional<std::string> inboundAgentId = std::nullopt,
                                      std::optional<nlohmann::json> jobTest = std::nullopt);
  // Answers the ring whose offer the softphone holds.
  engine::Task<void> answerIncomingCall(std::string callId, nlohmann::json iceServers, std::string sdp);
  // A remote candidate {"candidate", "sdp_mid", "sdp_mline_index"} for the current call; nothing without one.
  void addServerICECandidate(const nlohmann::json& payload);
  // Posts one local candidate; never fails (errors are logged).
  engine::Task<void> sendICECandidate(std::string callId, engine::platform::IceCandidate candidate);

  void setPreviewJournal(PreviewCallJournal journal) { setup_.setPreviewJournal(std::move(journal)); }

  engine::Task<void> hangup();
  // Starts the clean-up (not awaited) and publishes disconnected.
  void cleanupResources();
  void setMicrophoneMuted(bool muted);
  engine::Task<void> sendDTMF(std::string digits);
  void dispose();

  // The one clean-up, single flight; also retries pending steps.
  engine::Task<void> cleanup();

 private:
  // The set-up works on the media this class holds.
  friend class WebRTCCallSetup;

  struct CleanupStep {
    bool bounded = true;
    std::string label;
    std::function<engine::Task<void>()> run;
  };

  // Held by a set-up's frame from beginCallSetup() on; see its destructor.
  struct SetupEnds {
    WebRTCCallService& calls;
    ~SetupEnds();
  };
  engine::LatestWins::Ticket beginCallSetup();
  void requireCallSetup(const engine::LatestWins::Ticket& setup);
  void publish(WebRTCCallState state);
  engine::Task<std::shared_ptr<engine::platform::LocalAudioStream>> getUserMedia();
  std::shared_ptr<engine::platform::PeerConnection> createPeerConnection(const nlohmann::json& iceServers);
  void onConnectionState(const engine::LatestWins::Ticket& setup,
                         engine::platform::PeerConnectionState state);
  void endCall(const char* why);
  void takeCallEvents(const std::string& callId, const engine::LatestWins::Ticket& setup);
  void installSetupIce(const engine::LatestWins::Ticket& setup);
  void applyRemoteCandidate(const nlohmann::json& payload, const char* logLine);
  void postPendingLocalCandidates(const std::string& callId);
  engine::Task<void> notifyBackendHangup(std::string callId);
  engine::Task<void> postJson(std::string path, nlohmann::json body);
  engine::Task<void> cleanupOnce();
  engine::Task<void> runCleanup();
  engine::Task<void> cleanupOwnedResources();
  engine::Task<void> stopLocalTracks(std::shared_ptr<engine::platform::LocalAudioStream> stream);
  static engine::Task<void> closePeer(std::shared_ptr<engine::platform::PeerConnection> peer);
  static engine::Task<void> disposePeer(std::shared_ptr<engine::platform::PeerConnection> peer);
  engine::Task<void> cleanupStep(std::string label, std::function<engine::Task<void>()> run,
                                 bool bounded = true);
  void logTracks(const engine::platform::LocalAudioStream& stream);
  void logTransceivers(const char* prefix);

  // Budget: the keeper's hooks.
  CallBudgetKeeperHooks budgetHooks();
  void stopForBudget(bool hangUp);

  // Levels.
  void startLevelPolling(std::shared_ptr<engine::platform::PeerConnection> connection);
  void stopLevelPolling();

  std::shared_ptr<ApiClient> api_;
  std::shared_ptr<engine::platform::WebRTCStack> stack_;
  engine::ProviderContainer& events_;
  WebRTCCallServiceOptions options_;
  CallAudioProcessing processing_;
  CallAudioProcessingReporter reporter_;

  // One round per set-up; a clean-up ends it, and whatever of the set-up still runs or listens is stale.
  engine::LatestWins setups_;
  bool disposed_ = false;
  bool startingCall_ = false;
  bool cleanupRunning_ = false;
  bool cleanupUnconfirmed_ = false;
  std::vector<CleanupStep> pendingSteps_;

  std::optional<WebRTCCall> call_;
  std::shared_ptr<engine::platform::PeerConnection> peerConnection_;
  std::shared_ptr<engine::platform::LocalAudioStream> localStream_;
  std::vector<engine::platform::IceCandidate> pendingLocalCandidates_;
  std::vector<engine::Subscription> peerSubscriptions_;
  std::vector<engine::Subscription> callSubscriptions_;
  std::vector<nlohmann::json> setupIceBuffer_;
  bool setupIceOverflowLogged_ = false;
  engine::Timer iceGrace_;

  // The call's budget, its cutoff and the live budget events (budgetEvents of core/events).
  CallBudgetKeeper budget_;
  std::vector<engine::Subscription> budgetSubscriptions_;

  // The set-up of an outgoing call and the answer of an incoming one.
  WebRTCCallSetup setup_;

  engine::PeriodicTimer levelPoll_;
  engine::Broadcast<WebRTCCallState> states_;
  engine::Broadcast<AudioLevels> levels_;
  // The one clean-up in flight; callers that come meanwhile share it.
  engine::SingleFlight<> cleanupFlight_;
  engine::AliveToken alive_;
};

}  // namespace velmora
