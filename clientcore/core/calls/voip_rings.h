#pragma once

// VoIPRings: the softphone's incoming calls, for VoIPService. It rings a call offered to this desktop (its
// notification, its ring timer, the candidates that came before the offer), pulls an offer that the event
// only announced, answers and declines it, holds one waiting second ring while a call is on (promoted when
// that call ends, declined for a third), dismisses a ring another device took, and sends a declined or
// timed-out ring's hang-up, retried with back-off until it is sent or the attempts run out.
//
// It works on the call its VoIPService holds (the state, the call rounds, the WebRTC layer, the hooks) and
// belongs to it: only VoIPService makes one and calls it. Everything runs on the main loop.

#include <cstddef>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/calls/call_signalling.h"
#include "clientcore/core/calls/voip_state.h"
#include "clientcore/core/calls/webrtc_call_service.h"
#include "clientcore/core/events/call_events.h"
#include "engine/async/latest_wins.h"
#include "engine/async/task.h"
#include "engine/async/timer.h"

namespace velmora {

class VoIPService;

class VoIPRings {
 public:
  explicit VoIPRings(VoIPService& voip) : voip_(voip) {}
  VoIPRings(const VoIPRings&) = delete;
  VoIPRings& operator=(const VoIPRings&) = delete;

  // Hang-ups of rings still being sent.
  std::size_t pendingRingHangups() const { return ringHangups_; }
  // A call rings here (offered, not yet answered or ended).
  bool hasRing() const { return pending_.has_value(); }

  // The live events of rings.
  void onWebRTCOffer(const live::WebRTCOffer& event);
  void onWebRTCOfferAvailable(const live::WebRTCOfferAvailable& event);
  void onWebRTCIce(const live::WebRTCIce& event);
  void onCallAnswered(const live::CallAnswered& event, const std::string& thisDeviceId);
  void onCallDeclined(const live::CallDeclined& event, const std::string& thisDeviceId);
  void onCallEnded(const live::CallEnded& event);

  // The waiting second ring.
  void declineSecondaryCall();
  engine::Task<void> acceptSecondaryByEndingActive();
  void quietSecondaryCall();

 private:
  // The softphone resets its call with the ring, answers and declines through it.
  friend class VoIPService;

  struct Ring {
    std::string callId;
    std::optional<std::string> bridgeId;
    std::optional<std::string> sdp;
    std::vector<nlohmann::json> iceServers;
    std::string callerNumber;
    std::string callerName;
    nlohmann::json body;  // the offer as received (its ring-target members)
    std::vector<nlohmann::json> iceBuffer;
  };
  // A ring of the offer `offer`, read from `body` (kept as received).
  static Ring ringOf(const IncomingOfferPayload& offer, const nlohmann::json& body);

  engine::Task<void> answerRing(std::optional<std::string> callId);
  engine::Task<void> declineRing(std::optional<std::string> callId);
  void onIncomingState(const engine::LatestWins::Ticket& call, WebRTCCallState state);

  void handleOffer(Ring ring, bool answering);
  SecondaryIncomingCall shownRing(const Ring& ring) const;
  void ringAsPrimary(Ring ring, bool answering);
  void handleWaitingOffer(Ring ring);
  void restartRingTimer();
  void onRingTimeout(std::string callId);
  engine::Task<std::optional<nlohmann::json>> fetchPendingOffer(std::string callId, bool dismissMissing);
  engine::Task<void> answerPending();
  engine::Task<void> prefetchOffer(std::string callId);
  void sendRingHangup(std::string callId);
  engine::Task<void> ringHangup(std::string callId);
  engine::Task<void> postRingHangup(std::string callId);
  void clearWaiting();
  void dismissWaitingIfMatches(const std::optional<std::string>& callId,
                               const std::optional<std::string>& bridgeId);
  bool dismissIncomingIfMatchesBridge(const std::optional<std::string>& bridgeId,
                                      const std::optional<std::string>& actorDeviceId,
                                      const std::string& thisDeviceId);
  engine::Task<void> promoteWaitingRing();

  VoIPService& voip_;
  std::optional<Ring> pending_;
  engine::Timer ringTimer_;
  bool answering_ = false;
  std::optional<Ring> waiting_;
  bool acceptingWaiting_ = false;
  bool swapInProgress_ = false;
  std::size_t ringHangups_ = 0;
};

}  // namespace velmora
