#pragma once

// WebRTCCallSetup: the set-up of a call's media, for WebRTCCallService. An outgoing call's start (the
// receptionist test call's journal entry first, the ICE servers, the microphone and the peer connection,
// the offer, the call's creation with its budget, the service's answer, the candidates held meanwhile) and
// an incoming call's answer (its budget, the remote offer, this side's answer). Each step is checked
// against the set-up's ticket after its awaits; a set-up that fails tells the service the call is over
// (when it had been created), publishes disconnected and cleans up before the failure is passed on.
//
// It works on the media its WebRTCCallService holds and belongs to it: only WebRTCCallService makes one and
// calls it. Everything runs on the main loop.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/calls/receptionist_preview_recovery_store.h"
#include "engine/async/latest_wins.h"
#include "engine/async/task.h"
#include "engine/platform/webrtc.h"

namespace velmora {

class WebRTCCallService;

// The journal of receptionist test calls ("inbound_agent_test") and the signed-in account it is kept for.
// A test call is journaled before any set-up and marked sent just before it is posted, under the journal's
// request id as its Idempotency-Key; without a journal no test call is placed.
struct PreviewCallJournal {
  std::shared_ptr<ReceptionistPreviewRecoveryStore> store;
  std::function<engine::Task<std::optional<std::string>>()> userId;
};

class WebRTCCallSetup {
 public:
  explicit WebRTCCallSetup(WebRTCCallService& calls) : calls_(calls) {}
  WebRTCCallSetup(const WebRTCCallSetup&) = delete;
  WebRTCCallSetup& operator=(const WebRTCCallSetup&) = delete;

  void setPreviewJournal(PreviewCallJournal journal) { previewJournal_ = std::move(journal); }

  // Places an outgoing call and returns its call id.
  engine::Task<std::string> startCall(std::optional<std::string> callerId, std::string destination,
                                      std::optional<std::string> inboundAgentId,
                                      std::optional<nlohmann::json> jobTest);
  // Answers the ring whose offer the softphone holds.
  engine::Task<void> answerIncomingCall(std::string callId, nlohmann::json iceServers, std::string sdp);

 private:
  // The steps of an outgoing call's set-up, in their order; each checks the set-up's ticket after its awaits.
  // openMedia is the answer's too.
  engine::Task<ReceptionistPreviewReference> journalPreviewCall(engine::LatestWins::Ticket setup,
                                                                std::optional<std::string> inboundAgentId);
  engine::Task<nlohmann::json> fetchIceServers(engine::LatestWins::Ticket setup);
  engine::Task<void> openMedia(engine::LatestWins::Ticket setup, nlohmann::json iceServers);
  engine::Task<engine::platform::SessionDescription> createLocalOffer(engine::LatestWins::Ticket setup);
  engine::Task<nlohmann::json> postOutboundCall(engine::LatestWins::Ticket setup, nlohmann::json body,
                                                std::optional<ReceptionistPreviewReference> journaled);
  void installOutboundBudget(const engine::LatestWins::Ticket& setup, const std::string& callId,
                             const nlohmann::json& answer);
  engine::Task<void> acceptOutboundAnswer(engine::LatestWins::Ticket setup, nlohmann::json answer);
  engine::Task<void> takeOutboundCall(engine::LatestWins::Ticket setup, std::string callId,
                                      std::string destination);

  WebRTCCallService& calls_;
  PreviewCallJournal previewJournal_;
};

}  // namespace velmora
