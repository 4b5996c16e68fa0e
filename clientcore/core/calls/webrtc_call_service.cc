/*
 * Runs the media connection of one call at a time and reports its progress as states and audio
 * levels. Set-up claims the single slot through beginCallSetup, builds the peer and stores the
 * call record, while ICE candidates arriving early from either side are held until that record
 * exists. Callbacks carry a ticket from setups_, and clean-up resets it first, so late events of
 * an ended call do nothing. Hang-ups, lost connections, service events and budget stops meet in
 * cleanup(), which empties the members before it waits and keeps failed steps for a later run. A
 * new call is refused until that work is done.
 */
#include "clientcore/core/calls/webrtc_call_service.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/api/incoming_call_budget.h"
#include "clientcore/core/calls/call_failure_kind.h"
#include "clientcore/core/calls/call_signalling.h"
#include "clientcore/core/calls/webrtc_call_parts.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/events/call_events.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/utils/uuid.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/async/with_timeout.h"
#include "engine/http/http_error.h"
#include "engine/http/uri_encoding.h"

namespace velmora {

using engine::platform::IceCandidate;
using engine::platform::IceConnectionState;
using engine::platform::LocalAudioStream;
using engine::platform::PeerConnection;
using engine::platform::PeerConnectionState;
using engine::platform::SessionDescription;

using namespace webrtc_parts;

std::string toString(WebRTCCallState state) {
  switch (state) {
    case WebRTCCallState::connecting:
      return "WebRTCCallState.connecting";
    case WebRTCCallState::ringing:
      return "WebRTCCallState.ringing";
    case WebRTCCallState::connected:
      return "WebRTCCallState.connected";
    case WebRTCCallState::disconnected:
      return "WebRTCCallState.disconnected";
  }
  // Reached just for a value outside the enumerators; it reads as disconnected.
  return "WebRTCCallState.disconnected";
}

// The first character decides: "+15550100" and "911" count as telephone calls, "ai" and an empty
// destination do not. onConnectionState depends on this to choose which signal means connected.
bool WebRTCCall::isPSTNCall() const {
  return !destination.empty() &&
         (destination.front() == '+' || std::isdigit(static_cast<unsigned char>(destination.front())));
}

WebRTCCallService::WebRTCCallService(std::shared_ptr<ApiClient> api,
                                     std::shared_ptr<engine::platform::WebRTCStack> stack,
                                     engine::ProviderContainer& events, WebRTCCallServiceOptions options)
    : api_(std::move(api)),
      stack_(std::move(stack)),
      events_(events),
      options_(std::move(options)),
      processing_(stack_),
      reporter_(processing_),
      budget_(budgetHooks()),
      setup_(*this) {
  budgetSubscriptions_.push_back(budgetEvents(events_, [this](const BudgetEventPayload& event) {
    if (!disposed_) budget_.acceptEvent(event);
  }));
}

// dispose() returns at once when it has already run, so an explicit dispose before destruction is
// fine.
WebRTCCallService::~WebRTCCallService() { dispose(); }

engine::Task<std::string> WebRTCCallService::startCall(std::optional<std::string> callerId,
                                                       std::string destination,
                                                       std::optional<std::string> inboundAgentId,
                                                       std::optional<nlohmann::json> jobTest) {
  return setup_.startCall(std::move(callerId), std::move(destination), std::move(inboundAgentId),
                          std::move(jobTest));
}

engine::Task<void> WebRTCCallService::answerIncomingCall(std::string callId, nlohmann::json iceServers,
                                                         std::string sdp) {
  return setup_.answerIncomingCall(std::move(callId), std::move(iceServers), std::move(sdp));
}

// The one gate for call states: once disposed_ is set, listeners hear nothing more, even from work
// still finishing.
void WebRTCCallService::publish(WebRTCCallState state) {
  if (!disposed_) states_.emit(state);
}

WebRTCCallService::SetupEnds::~SetupEnds() {
  // Reached with the set-up still marked only when its chain was torn down mid-way (whoever awaited it went):
  // the set-up is over all the same, and what it had taken is let go of, or every later call would be
  // refused.
  if (!calls.startingCall_ || calls.disposed_) return;
  // The clean-up does not touch this flag, so left set it would make beginCallSetup throw from
  // then on.
  calls.startingCall_ = false;
  engine::spawn(calls.cleanup(), calls.alive_, "clean-up after an abandoned set-up");
}

// Claims the slot for one call. The check comes before any change, so a refused start leaves a
// running call untouched. Clean-up steps left in pendingSteps_ count as busy too, because a
// microphone or connection may still be held; hangup() runs them again.
engine::LatestWins::Ticket WebRTCCallService::beginCallSetup() {
  if (disposed_ || call_ || startingCall_ || cleanupRunning_ || cleanupUnconfirmed_ || !pendingSteps_.empty())
    throw StateError(kBusy);
  startingCall_ = true;
  budget_.beginSetUp();
  return setups_.begin();
}

// Throws when the set-up may no longer go on, for example because hangup() ran during a wait and
// its clean-up made the ticket stale.
void WebRTCCallService::requireCallSetup(const engine::LatestWins::Ticket& setup) {
  // Asked first and unconditionally, so the budget gets its checkpoint even when another condition
  // already ends the set-up.
  const bool funded = budget_.checkpoint();
  if (disposed_ || !setup.current() || cleanupRunning_ || !funded) throw StateError(kEndedDuringSetup);
}

engine::Task<std::shared_ptr<LocalAudioStream>> WebRTCCallService::getUserMedia() {
  processing_.ensureWebRTCInitialized();
  nlohmann::json extra = nlohmann::json::object();
  // An "ideal" value is a preference, so a device that cannot record at 48000 can still be opened.
  extra["sampleRate"]["ideal"] = 48000;
  const nlohmann::json constraints = buildCallAudioConstraints(processing_.policy(), extra);
  co_return co_await stack_->getUserMedia(constraints);
}

void WebRTCCallService::logTracks(const LocalAudioStream& stream) {
  for (const auto& track : stream.tracks()) {
    log("[diag] getUserMedia track: id=" + track.id + " label=" + track.label +
        " enabled=" + (track.enabled ? "true" : "false") + " muted=" + (track.muted ? "true" : "false") +
        " kind=" + track.kind);
  }
}

void WebRTCCallService::logTransceivers(const char* prefix) {
  // Before the call record exists the peer is found in peerConnection_; afterwards the record's
  // own peer is the one to use.
  std::shared_ptr<PeerConnection> peer = call_ ? call_->peerConnection : peerConnection_;
  if (!peer) return;
  for (const auto& line : peer->transceivers()) log(std::string(prefix) + line);
}

// Builds the peer and attaches its listeners before returning it, so that candidates and states
// produced by the later negotiation are not missed.
std::shared_ptr<PeerConnection> WebRTCCallService::createPeerConnection(const nlohmann::json& iceServers) {
  engine::platform::PeerConnectionConfig config;
  config.iceServers = iceServersOf(iceServers, options_.fallbackStunUrl);
  config.bundleMax = true;
  config.tcpCandidates = false;
  processing_.ensureWebRTCInitialized();
  std::shared_ptr<PeerConnection> peer = stack_->createPeerConnection(config);
  // Each listener below keeps this ticket and tests it, so a callback that arrives after the
  // call's clean-up began cannot act on the next call.
  const engine::LatestWins::Ticket setup = setups_.join();
  peerSubscriptions_.push_back(peer->localCandidates().listen([this, setup](const IceCandidate& candidate) {
    if (disposed_ || !setup.current()) return;
    // Sending a candidate needs the call id for its path. Those gathered before the record exists
    // wait here until postPendingLocalCandidates sends them.
    if (!call_) {
      pendingLocalCandidates_.push_back(candidate);
    } else {
      engine::spawn(sendICECandidate(call_->callId, candidate), alive_, "send ICE candidate");
    }
  }));
  peerSubscriptions_.push_back(peer->connectionStates().listen(
      [this, setup](const PeerConnectionState& state) { onConnectionState(setup, state); }));
  peerSubscriptions_.push_back(
      peer->iceConnectionStates().listen([this, setup](const IceConnectionState& state) {
        if (disposed_ || !setup.current()) return;
        log(std::string("WebRTC ICE state: ") + engine::platform::stateName(state));
      }));
  peerSubscriptions_.push_back(peer->remoteTracks().listen([this, setup](const std::string& kind) {
    if (disposed_ || !setup.current()) return;
    log("WebRTC remote track received: " + kind);
  }));
  return peer;
}

// Turns the peer's states into call states. A loss starts the grace timer, failed or closed ends
// the call at once, and connected either cancels a running grace period or counts as the first
// connection.
void WebRTCCallService::onConnectionState(const engine::LatestWins::Ticket& setup,
                                          PeerConnectionState state) {
  if (disposed_ || !setup.current()) return;
  log(std::string("WebRTC connection state: ") + engine::platform::stateName(state));
  switch (state) {
    case PeerConnectionState::disconnected:
      // A brief loss (a Wi-Fi hand-over, a suspended laptop waking) often recovers by itself: the call ends
      // only when the connection is still not back after the grace period.
      if (!iceGrace_.pending()) {
        log("WebRTC connection lost; waiting for it to recover");
        // Started only when no grace period is pending, so repeated disconnected reports do not
        // push the deadline further out.
        iceGrace_.start(options_.iceDisconnectGrace, [this, setup] {
          if (disposed_ || !setup.current()) return;
          endCall("the connection did not recover");
        });
      }
      break;
    case PeerConnectionState::failed:
    case PeerConnectionState::closed:
      // Without this the timer could fire later and end the same call a second time.
      iceGrace_.cancel();
      endCall(state == PeerConnectionState::failed ? "the connection failed" : "the connection closed");
      break;
    case PeerConnectionState::connected: {
      // A return within the grace period is not a new connection: leaving here avoids a second
      // connected state and a second audio report, and the level polling simply carries on.
      if (iceGrace_.pending()) {
        iceGrace_.cancel();
        log("WebRTC connection recovered");
        break;
      }
      // For a telephone number the media path can be up while the far end still rings, so
      // connected is left to the service's CallConnected event. A call to "ai" is published here,
      // and so is a connection that comes before the record exists.
      if (!call_ || !call_->isPSTNCall()) publish(WebRTCCallState::connected);
      std::shared_ptr<PeerConnection> peer = call_ ? call_->peerConnection : peerConnection_;
      if (peer) startLevelPolling(peer);
      // The target is worked out when the reporter asks for it, not now; a call that ended in
      // between gives nullopt.
      engine::spawn(reporter_.reportCallStart([this, setup]() -> std::optional<CallAudioReportTarget> {
        if (disposed_ || !setup.current() || !call_) return std::nullopt;
        const auto stream = call_->localStream ? call_->localStream : localStream_;
        return CallAudioReportTarget{call_->callId, call_->isPSTNCall(), stream && !stream->tracks().empty()};
      }),
                    alive_, "audio processing report");
      break;
    }
    case PeerConnectionState::fresh:
    case PeerConnectionState::connecting:
      break;
  }
}

// Ends the call from this side without a hang-up request to the service. Listeners hear
// disconnected before the clean-up is spawned, so they need not wait for its steps.
void WebRTCCallService::endCall(const char* why) {
  log(std::string("WebRTC call ends: ") + why);
  publish(WebRTCCallState::disconnected);
  engine::spawn(cleanup(), alive_, "WebRTC cleanup");
}

// Needs the call record, and returns silently without one. That is why installSetupIce holds early
// candidates instead of passing them here.
void WebRTCCallService::applyRemoteCandidate(const nlohmann::json& payload, const char* logLine) {
  std::shared_ptr<PeerConnection> peer = call_ ? call_->peerConnection : nullptr;
  if (!peer) return;
  // Read by the one reader of the service's candidates; a bad one is dropped and the call goes on.
  const std::optional<IceCandidatePayload> read = readSignalling<IceCandidatePayload>("webrtc_ice", payload);
  // Two cases end here: a payload that could not be read, logged as FormatError, and a readable
  // one that carries no candidate.
  if (!read || !read->candidate) {
    warn(std::string("WebRTC dropped a server ICE candidate (") + (read ? "no candidate" : "FormatError") +
         ")");
    return;
  }
  try {
    peer->addIceCandidate(IceCandidate{*read->candidate, read->sdpMid, read->sdpMLineIndex});
    log(logLine);
  } catch (...) {
    warn("WebRTC dropped a server ICE candidate (" + callFailureKind(std::current_exception()) + ")");
  }
}

void WebRTCCallService::addServerICECandidate(const nlohmann::json& payload) {
  applyRemoteCandidate(payload, "Added server ICE candidate");
}

// Listens from set-up onwards, because the service's candidates can arrive before the call record
// that names their call.
void WebRTCCallService::installSetupIce(const engine::LatestWins::Ticket& setup) {
  callSubscriptions_.push_back(
      live::callEvents.on<live::WebRTCIce>(events_, [this, setup](const live::WebRTCIce& event) {
        if (disposed_ || !setup.current()) return;
        // An event that names no call, or another one, is held during set-up and ignored once the
        // record exists.
        if (!call_ || !event.callId || *event.callId != call_->callId) {
          // Until the call record exists every candidate is held (a candidate of another call stays there
          // and is dropped with the buffer); the record's own are applied from it.
          if (call_) return;
          // The buffer stops at kMaxSetupCandidates. The exchange returns the flag's old value, so
          // just the first drop is logged; clean-up lowers the flag again.
          if (setupIceBuffer_.size() < kMaxSetupCandidates) {
            setupIceBuffer_.push_back(event.body);
          } else if (!std::exchange(setupIceOverflowLogged_, true)) {
            warn("WebRTC dropped server ICE candidates past the most held during set-up");
          }
          return;
        }
        applyRemoteCandidate(event.body, "Added server ICE candidate");
      }));
}

// Follows the service's events for one call id. Ringing and connected are passed on as states,
// while ended starts the clean-up.
void WebRTCCallService::takeCallEvents(const std::string& callId, const engine::LatestWins::Ticket& setup) {
  // An event without an id fails this test, as does one that comes before the record exists or
  // after its clean-up.
  const auto current = [this, setup, callId](const std::optional<std::string>& named) {
    return !disposed_ && setup.current() && call_ && named && *named == callId;
  };
  callSubscriptions_.push_back(
      live::callEvents.on<live::CallRinging>(events_, [this, current](const live::CallRinging& event) {
        if (current(idOf(event.body, "call_id"))) publish(WebRTCCallState::ringing);
      }));
  callSubscriptions_.push_back(
      live::callEvents.on<live::CallConnected>(events_, [this, current](const live::CallConnected& event) {
        if (current(idOf(event.body, "call_id"))) publish(WebRTCCallState::connected);
      }));
  callSubscriptions_.push_back(
      live::callEvents.on<live::CallEnded>(events_, [this, current](const live::CallEnded& event) {
        // This event names its call under "call_session_id", unlike the two above; reading
        // "call_id" here would leave ended calls open.
        if (current(idOf(event.body, "call_session_id"))) endCall("the service ended the call");
      }));
}

void WebRTCCallService::postPendingLocalCandidates(const std::string& callId) {
  // Emptied before sending, so a second call cannot post the same candidates twice.
  std::vector<IceCandidate> pending = std::exchange(pendingLocalCandidates_, {});
  if (!pending.empty()) log("Sending " + std::to_string(pending.size()) + " held local ICE candidates");
  for (auto& candidate : pending)
    engine::spawn(sendICECandidate(callId, std::move(candidate)), alive_, "send ICE");
}

// Drops the response but lets a failure reach the awaiting caller, which settles and logs it.
engine::Task<void> WebRTCCallService::postJson(std::string path, nlohmann::json body) {
  engine::Task<engine::http::HttpResponse> posting =
      api_->httpClient().post(std::move(path), std::move(body));
  (void)co_await std::move(posting);
}

// Sends one candidate without retrying. A failure is just logged, since other candidates may still
// connect the call.
engine::Task<void> WebRTCCallService::sendICECandidate(std::string callId, IceCandidate candidate) {
  nlohmann::json body = nlohmann::json::object();
  body["candidate"] = candidate.candidate;
  // An absent mid or line index is sent as an explicit null, so both keys are present in the body.
  body["sdp_mid"] = candidate.sdpMid ? nlohmann::json(*candidate.sdpMid) : nlohmann::json();
  body["sdp_mline_index"] =
      candidate.sdpMLineIndex ? nlohmann::json(*candidate.sdpMLineIndex) : nlohmann::json();
  engine::Task<void> posting = postJson(webrtcCallPath(callId, "/ice"), std::move(body));
  const engine::JobOutcome<void> posted = co_await engine::settle(std::move(posting));
  if (posted.failed()) warn("Failed to send ICE candidate: " + callFailureKind(posted.error()));
}

// Tells the service that the call is over. An id that fails isHangupId sends nothing, and a failed
// request is logged rather than thrown, so hanging up still completes locally.
engine::Task<void> WebRTCCallService::notifyBackendHangup(std::string callId) {
  if (!isHangupId(callId)) co_return;
  engine::Task<engine::http::HttpResponse> telling =
      api_->httpClient().post(webrtcCallPath(callId, "/hangup"), {}, hangupOptions());
  const engine::JobOutcome<engine::http::HttpResponse> told = co_await engine::settle(std::move(telling));
  if (told.failed()) warn("WebRTC hangup notification failed: " + callFailureKind(told.error()));
}

engine::Task<void> WebRTCCallService::hangup() {
  if (call_) {
    // Copied now because cleanup() empties call_, and the notice afterwards still needs the id.
    const std::string callId = call_->callId;
    log("WebRTC hangup: " + callId);
    publish(WebRTCCallState::disconnected);
    co_await cleanup();
    // The microphone and the connection are let go of before the service is told.
    co_await notifyBackendHangup(callId);
    co_return;
  }
  // No record yet, so there is no id to report. The clean-up makes the set-up's ticket stale, its
  // next requireCallSetup throws, and steps left from an earlier clean-up are tried again. When
  // idle, nothing happens.
  if (startingCall_ || cleanupRunning_ || !pendingSteps_.empty()) co_await cleanup();
}

// For callers that cannot wait. It publishes disconnected even when there was no call, and does
// not notify the service.
void WebRTCCallService::cleanupResources() {
  engine::spawn(cleanup(), alive_, "WebRTC cleanup");
  publish(WebRTCCallState::disconnected);
}

// Disables the tracks instead of stopping them, so that unmuting can switch them back on. Before
// the record exists this has no effect.
void WebRTCCallService::setMicrophoneMuted(bool muted) {
  if (!call_ || !call_->localStream) return;
  for (const auto& track : call_->localStream->tracks()) call_->localStream->setEnabled(track.id, !muted);
}

engine::Task<void> WebRTCCallService::sendDTMF(std::string digits) {
  if (!call_) co_return;
  const std::string callId = call_->callId;
  nlohmann::json body = nlohmann::json::object();
  body["digits"] = digits;
  engine::Task<void> posting = postJson(webrtcCallPath(callId, "/dtmf"), std::move(body));
  const engine::JobOutcome<void> posted = co_await engine::settle(std::move(posting));
  if (posted.failed()) warn("WebRTC DTMF failed (" + callFailureKind(posted.error()) + ")");
}

void WebRTCCallService::dispose() {
  if (disposed_) return;
  // Set before anything is released, so callbacks triggered by the release find the service
  // disposed and publish nothing.
  disposed_ = true;
  budgetSubscriptions_.clear();
  budget_.dispose();
  iceGrace_.cancel();
  // The clean-up of a disposed service runs to its end in the background; it publishes nothing but the
  // zero levels. It must not outlive the service's members, so it is run inline up to its first wait and
  // given no owner that the destructor would cancel midway.
  if (call_ || peerConnection_ || localStream_ || !pendingSteps_.empty()) {
    std::shared_ptr<PeerConnection> peer = call_ ? call_->peerConnection : peerConnection_;
    std::shared_ptr<LocalAudioStream> stream = call_ ? call_->localStream : localStream_;
    call_.reset();
    peerConnection_.reset();
    localStream_.reset();
    peerSubscriptions_.clear();
    callSubscriptions_.clear();
    stopLevelPolling();
    levels_.emit(AudioLevels{});
    // The stream and peer are passed as arguments, not captured: a coroutine lambda's captures die
    // with the temporary lambda, while its parameters live in the coroutine. It uses no member, so
    // it can outlast the service.
    engine::spawn(
        [](std::shared_ptr<LocalAudioStream> s, std::shared_ptr<PeerConnection> p) -> engine::Task<void> {
          if (s) co_await s->dispose();
          if (p) co_await p->close();
        }(std::move(stream), std::move(peer)),
        "WebRTC release at dispose");
  }
}

// ---------------------------------------------------------------------------------------------------------
// Clean-up.

engine::Task<void> WebRTCCallService::cleanup() {
  // Callers come through cleanupFlight_ instead of calling cleanupOnce directly, because
  // cleanupRunning_ is a plain flag that an overlapping pass would lower too early.
  return cleanupFlight_.run([this] { return cleanupOnce(); });
}

engine::Task<void> WebRTCCallService::cleanupOnce() {
  iceGrace_.cancel();
  // Done before the first wait, so callbacks and a set-up still in progress see a stale ticket
  // while resources are being released.
  setups_.reset();
  cleanupRunning_ = true;
  try {
    co_await runCleanup();
  } catch (...) {
    // Failures of single steps are caught in cleanupStep and do not come here. Anything else that
    // throws raises this flag, and beginCallSetup refuses calls while it is set.
    cleanupUnconfirmed_ = true;
    warn("WebRTC cleanup unconfirmed: " + callFailureKind(std::current_exception()));
  }
  cleanupRunning_ = false;
}

engine::Task<void> WebRTCCallService::runCleanup() {
  // The list is swapped out first because a step that fails again appends itself to pendingSteps_,
  // which would otherwise grow while being walked. Each left-over step thus gets one new try per
  // clean-up.
  for (auto& step : std::exchange(pendingSteps_, {}))
    co_await cleanupStep(step.label, step.run, step.bounded);
  // A set-up that was waiting may store a stream or peer while this pass waits; looping until the
  // members are empty releases those too.
  do {
    co_await cleanupOwnedResources();
  } while (call_ || peerConnection_ || localStream_);
}

// Runs one release step and never lets its failure stop the ones after it. The step is a function,
// not a started task, so the same work can be started again from pendingSteps_.
engine::Task<void> WebRTCCallService::cleanupStep(std::string label, std::function<engine::Task<void>()> run,
                                                  bool bounded) {
  try {
    if (bounded) {
      co_await engine::withTimeout(run(), options_.cleanupStepLimit);
    } else {
      co_await run();
    }
  } catch (...) {
    pendingSteps_.push_back({bounded, label, run});
    warn("WebRTC " + label + " unconfirmed: " + callFailureKind(std::current_exception()));
  }
}

engine::Task<void> WebRTCCallService::stopLocalTracks(std::shared_ptr<LocalAudioStream> stream) {
  for (const auto& track : stream->tracks()) {
    // The id is copied and the stream shared into the closure, so a retry in a later clean-up
    // still has both.
    const std::string id = track.id;
    std::function<engine::Task<void>()> stop = [stream, id] { return stream->stopTrack(id); };
    co_await cleanupStep("stop track", std::move(stop));
  }
}

engine::Task<void> WebRTCCallService::closePeer(std::shared_ptr<PeerConnection> peer) {
  co_await peer->close();
  log("cleanup: peer connection closed");
}

// Gives up this coroutine's reference; the step's closure and cleanupOwnedResources hold others
// until they finish.
engine::Task<void> WebRTCCallService::disposePeer(std::shared_ptr<PeerConnection> peer) {
  peer.reset();
  log("cleanup: peer connection disposed");
  co_return;
}

engine::Task<void> WebRTCCallService::cleanupOwnedResources() {
  // The record and the members are taken over before the first wait, so code that runs during the
  // steps below finds no call and cannot use a half-released peer.
  std::optional<WebRTCCall> record = std::exchange(call_, std::nullopt);
  std::shared_ptr<PeerConnection> peer = record ? record->peerConnection : peerConnection_;
  std::shared_ptr<LocalAudioStream> stream = record ? record->localStream : localStream_;
  if (budget_.currentBudget() && !budget_.currentBudget()->isStopped())
    budget_.cleanUp(record ? std::optional<std::string>(record->callId) : std::nullopt);
  stopLevelPolling();
  levels_.emit(AudioLevels{});
  peerConnection_.reset();
  localStream_.reset();
  pendingLocalCandidates_.clear();
  setupIceBuffer_.clear();
  setupIceOverflowLogged_ = false;
  callSubscriptions_.clear();
  if (peer) peerSubscriptions_.clear();
  log(std::string("cleanup: start hasCall=") + (record ? "true" : "false") +
      " hasStream=" + (stream ? "true" : "false") + " hasPeerConnection=" + (peer ? "true" : "false") +
      " nativeLoopback=false");
  if (peer || stream) {
    if (stream) {
      std::function<engine::Task<void>()> stopTracks = [this, stream] { return stopLocalTracks(stream); };
      // Runs without a limit of its own: each track is already a separate step that records its
      // own failure, and an outer timeout would queue the whole sweep again beside it.
      co_await cleanupStep("stop local tracks", std::move(stopTracks), false);
      std::function<engine::Task<void>()> disposeStream = [stream] { return stream->dispose(); };
      co_await cleanupStep("dispose local stream", std::move(disposeStream));
    }
    // The peer follows the stream, so the microphone is let go of even when closing the connection
    // is slow or fails.
    if (peer) {
      std::function<engine::Task<void>()> close = [peer] { return closePeer(peer); };
      co_await cleanupStep("close peer", std::move(close));
      std::function<engine::Task<void>()> dispose = [peer] { return disposePeer(peer); };
      co_await cleanupStep("dispose peer", std::move(dispose));
    }
  }
  log("cleanup: complete");
}

// ---------------------------------------------------------------------------------------------------------
// Budget.

CallBudgetKeeperHooks WebRTCCallService::budgetHooks() {
  // The hooks read the members when they are called, not here, because the constructor asks for
  // them while members are still being initialised.
  CallBudgetKeeperHooks hooks;
  hooks.isStartingCall = [this] { return startingCall_; };
  hooks.callRecordId = [this]() -> std::optional<std::string> {
    if (!call_) return std::nullopt;
    return call_->callId;
  };
  hooks.stopCall = [this](const std::string&) {
    log("WebRTC call budget stopped");
    stopForBudget(false);
  };
  // Expiry also sends the service a hang-up, while a budget stop ends the call on this side alone.
  // Both act on the current call and ignore the id they are given.
  hooks.expireCall = [this](const std::string&) {
    log("WebRTC call budget expired");
    stopForBudget(true);
  };
  return hooks;
}

void WebRTCCallService::stopForBudget(bool hangUp) {
  if (call_) {
    publish(WebRTCCallState::disconnected);
    // The id goes in by value because cleanup() empties call_ before the notice is sent. The order
    // is that of hangup(): release first, then tell the service.
    engine::spawn(
        [](WebRTCCallService* self, std::string id, bool notify) -> engine::Task<void> {
          co_await self->cleanup();
          if (notify) co_await self->notifyBackendHangup(id);
        }(this, call_->callId, hangUp),
        alive_, "WebRTC budget stop");
  }
  // During set-up the next checkpoint fails.
}

// ---------------------------------------------------------------------------------------------------------
// Levels.

void WebRTCCallService::startLevelPolling(std::shared_ptr<PeerConnection> connection) {
  // Replaces a poll that is already running, so one timer at most feeds the levels.
  stopLevelPolling();
  // A weak reference keeps the timer from holding the peer alive; once the peer is gone, a tick
  // does nothing.
  std::weak_ptr<PeerConnection> weak = connection;
  levelPoll_.start(options_.levelInterval, [this, weak] {
    auto peer = weak.lock();
    if (!peer) return;
    engine::spawn(
        [](WebRTCCallService* self, std::shared_ptr<PeerConnection> p) -> engine::Task<void> {
          engine::Task<std::vector<engine::platform::StatsReport>> reading = p->stats();
          const engine::JobOutcome<std::vector<engine::platform::StatsReport>> reports =
              co_await engine::settle(std::move(reading));
          // One tick's statistics failed; the next one tries again.
          if (reports.failed()) co_return;
          // Takes the loudest report on each side: inbound levels of 0.2 and 0.6 give a speaker
          // level of 0.6. A report without a level counts as 0.
          AudioLevels levels;
          for (const auto& report : reports.value()) {
            if (report.kind != "audio") continue;
            if (report.type == "media-source")
              levels.micLevel = std::max(levels.micLevel, report.audioLevel.value_or(0));
            if (report.type == "inbound-rtp")
              levels.speakerLevel = std::max(levels.speakerLevel, report.audioLevel.value_or(0));
          }
          // The statistics may arrive after polling stopped and the zero levels went out; without
          // this check an old level would follow and stay on display.
          if (self->levelPoll_.running()) self->levels_.emit(levels);
        }(this, std::move(peer)),
        alive_, "audio levels");
  });
}

void WebRTCCallService::stopLevelPolling() { levelPoll_.stop(); }

}  // namespace velmora
