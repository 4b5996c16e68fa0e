/*
 * Brings up one call's media and signalling as a chain of coroutine steps, either offering first
 * and posting the offer, or taking a remote offer and posting the answer. The steps hand little to
 * each other directly: microphone stream, peer connection, candidate lists, budget and call record
 * sit in the owning service, where its clean-up can reach them even when a step stops halfway. A
 * ticket taken at the start is checked after suspensions, since a hang-up can run during any of
 * them, and a stale ticket surfaces as an exception. Both entry points catch every failure in one
 * place, publish disconnected, await the clean-up and rethrow.
 */
#include "clientcore/core/calls/webrtc_call_setup.h"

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
#include "clientcore/core/calls/webrtc_call_service.h"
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

// The WebRTC layer's call set-up: an outgoing call's start and an incoming call's answer.

namespace velmora {

using engine::platform::IceCandidate;
using engine::platform::IceConnectionState;
using engine::platform::LocalAudioStream;
using engine::platform::PeerConnection;
using engine::platform::PeerConnectionState;
using engine::platform::SessionDescription;
using namespace webrtc_parts;

namespace {

// What an outgoing call's post asks for: the offer, what is dialled and, where they apply, the caller id, the
// job test and the receptionist.
nlohmann::json outboundCallBody(const SessionDescription& offer, const std::string& destination,
                                const std::optional<std::string>& callerId, bool preview,
                                const std::optional<std::string>& inboundAgentId,
                                const std::optional<nlohmann::json>& jobTest) {
  nlohmann::json body = nlohmann::json::object();
  body["sdp"] = offer.sdp;
  body["sdp_type"] = "offer";
  body["destination"] = destination;
  // A receptionist test call leaves the caller id out even when one was passed: with destination
  // "inbound_agent_test" and a caller id set, the body carries no "caller_id" key. The optional
  // fields are omitted rather than sent as null.
  if (callerId && !preview) body["caller_id"] = *callerId;
  if (jobTest) body["job_test"] = *jobTest;
  if (inboundAgentId) body["inbound_agent_id"] = *inboundAgentId;
  return body;
}

// A missing and an empty id are both refused, because the id goes into the later request paths and
// is matched against the held candidates.
std::string callIdOf(const nlohmann::json& answer) {
  const auto id = idOf(answer, "call_id");
  if (!id || id->empty()) throw FormatError("The call answer has no call id");
  return *id;
}

}  // namespace

// The arguments are taken by value so that they live in the coroutine frame across the
// suspensions; references could dangle once the caller has moved on.
engine::Task<std::string> WebRTCCallSetup::startCall(std::optional<std::string> callerId,
                                                     std::string destination,
                                                     std::optional<std::string> inboundAgentId,
                                                     std::optional<nlohmann::json> jobTest) {
  // Stands outside the try block: when it refuses because another call exists, the exception goes
  // straight to the caller, and the failure path below does not publish disconnected for that
  // other call or clean it up.
  const engine::LatestWins::Ticket setup = calls_.beginCallSetup();
  const WebRTCCallService::SetupEnds setupEnds{calls_};
  calls_.publish(WebRTCCallState::connecting);
  // Declared outside the try block so that the failure path can tell whether the service had
  // already created the call.
  std::optional<std::string> callId;
  std::exception_ptr failure;
  const bool preview = destination == "inbound_agent_test";
  std::optional<ReceptionistPreviewReference> journaled;
  try {
    if (preview) {
      engine::Task<ReceptionistPreviewReference> journaling = journalPreviewCall(setup, inboundAgentId);
      journaled = co_await std::move(journaling);
    }
    engine::Task<nlohmann::json> asking = fetchIceServers(setup);
    const nlohmann::json iceServers = co_await std::move(asking);
    engine::Task<void> opening = openMedia(setup, iceServers);
    co_await std::move(opening);
    // The stream is added before the offer is made, so that the offer describes the microphone's
    // track.
    calls_.peerConnection_->addStream(calls_.localStream_);
    calls_.requireCallSetup(setup);
    engine::Task<SessionDescription> offering = createLocalOffer(setup);
    const SessionDescription offer = co_await std::move(offering);
    // Listening starts before the post, because the service may send candidates as soon as it has
    // created the call, which can be before its answer arrives here with the call id.
    calls_.installSetupIce(setup);

    nlohmann::json body = outboundCallBody(offer, destination, callerId, preview, inboundAgentId, jobTest);
    engine::Task<nlohmann::json> posting = postOutboundCall(setup, std::move(body), journaled);
    const nlohmann::json answer = co_await std::move(posting);
    // The id is stored before the ticket is checked. If the user hung up while the post was
    // running, the check throws with callId already set, and the service is still told to end the
    // call it just created.
    callId = callIdOf(answer);
    calls_.requireCallSetup(setup);
    // The budget is in place before the remote description is applied, so an answer without a
    // budget fails the set-up before media can be negotiated.
    installOutboundBudget(setup, *callId, answer);
    engine::Task<void> accepting = acceptOutboundAnswer(setup, answer);
    co_await std::move(accepting);
    engine::Task<void> taking = takeOutboundCall(setup, *callId, destination);
    co_await std::move(taking);
    log("WebRTC outbound call created: " + *callId);
    calls_.startingCall_ = false;
    co_return *callId;
  } catch (...) {
    // C++ does not allow co_await inside a catch handler, so the exception is kept and the awaited
    // clean-up runs after the block.
    failure = std::current_exception();
  }
  // Spawned rather than awaited, so a slow or failing request does not hold up the local clean-up.
  // Nothing is posted when the failure came before an id was known.
  if (callId)
    engine::spawn(calls_.notifyBackendHangup(*callId), calls_.alive_, "hang-up after a failed set-up");
  log("WebRTC startCall failed (" + callFailureKind(failure) + ")");
  calls_.publish(WebRTCCallState::disconnected);
  co_await calls_.cleanup();
  // Cleared after the clean-up has finished, so isStartingCall() stays true while the failed
  // set-up's media is being released.
  calls_.startingCall_ = false;
  std::rethrow_exception(failure);
}

// Journaled before anything else, so that a test call is never sent twice and its result can be found again
// after the app was closed. A failure here fails the call before anything was sent.
engine::Task<ReceptionistPreviewReference> WebRTCCallSetup::journalPreviewCall(
    engine::LatestWins::Ticket setup, std::optional<std::string> inboundAgentId) {
  // Both halves of the journal are needed; calling an empty std::function would throw
  // std::bad_function_call instead of this StateError.
  if (!previewJournal_.store || !previewJournal_.userId) throw StateError("A signed-in account is required.");
  engine::Task<std::optional<std::string>> reading = previewJournal_.userId();
  const std::optional<std::string> user = co_await std::move(reading);
  calls_.requireCallSetup(setup);
  if (!user || user->empty()) throw StateError("A signed-in account is required.");
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  ReceptionistPreviewReference journaled =
      ReceptionistPreviewReference::create(*user, inboundAgentId.value_or(""), utils::uuidV4(), now.count());
  engine::Task<void> preparing = previewJournal_.store->prepare(journaled);
  co_await std::move(preparing);
  calls_.requireCallSetup(setup);
  co_return journaled;
}

// The service's ICE servers; none (the fallback STUN server) when its answer holds no list.
engine::Task<nlohmann::json> WebRTCCallSetup::fetchIceServers(engine::LatestWins::Ticket setup) {
  engine::Task<engine::http::HttpResponse> asking = calls_.api_->get("/me/webrtc/ice-servers");
  const engine::http::HttpResponse servers = co_await std::move(asking);
  calls_.requireCallSetup(setup);
  // An answer of another shape does not fail the call: {"ice_servers": null} or a bare array both
  // give an empty list.
  nlohmann::json iceServers = nlohmann::json::array();
  if (servers.json().is_object() && servers.json().contains("ice_servers") &&
      servers.json()["ice_servers"].is_array())
    iceServers = servers.json()["ice_servers"];
  co_return iceServers;
}

// The microphone and the peer connection, before any description is exchanged.
engine::Task<void> WebRTCCallSetup::openMedia(engine::LatestWins::Ticket setup, nlohmann::json iceServers) {
  // The stream is stored in the service before the ticket is checked. If the call ended while the
  // microphone was opening, the check throws, and the caller's clean-up still finds the stream to
  // stop.
  calls_.localStream_ = co_await calls_.getUserMedia();
  calls_.requireCallSetup(setup);
  calls_.logTracks(*calls_.localStream_);
  calls_.peerConnection_ = calls_.createPeerConnection(iceServers);
  calls_.requireCallSetup(setup);
}

// This side's offer, made and set as the local description.
engine::Task<SessionDescription> WebRTCCallSetup::createLocalOffer(engine::LatestWins::Ticket setup) {
  const SessionDescription offer = co_await calls_.peerConnection_->createOffer();
  calls_.requireCallSetup(setup);
  // Setting the local description starts ICE gathering, so this side's candidates can appear
  // before a call id exists; they wait in pendingLocalCandidates_ until takeOutboundCall sends
  // them.
  co_await calls_.peerConnection_->setLocalDescription(offer);
  calls_.requireCallSetup(setup);
  co_return offer;
}

// The call's creation; a receptionist test call is marked sent immediately before the post, and posted only
// once that is on record, under its journal's request id.
engine::Task<nlohmann::json> WebRTCCallSetup::postOutboundCall(
    engine::LatestWins::Ticket setup, nlohmann::json body,
    std::optional<ReceptionistPreviewReference> journaled) {
  if (journaled) {
    // If marking fails, nothing is posted. A call ended right after it leaves an entry marked but
    // not sent, while the reverse, a sent call left unmarked, cannot come from this order.
    engine::Task<void> marking = previewJournal_.store->markAttempted(*journaled);
    co_await std::move(marking);
    calls_.requireCallSetup(setup);
  }
  // Made before the await: GCC 12 mishandles the temporaries of a conditional inside a co_await expression.
  engine::http::HttpOptions options = fundedRequestOptions();
  if (journaled) options = fundedRequestOptions(journaled->requestId());
  engine::Task<engine::http::HttpResponse> creating =
      calls_.api_->httpClient().post("/me/webrtc/calls", body, std::move(options));
  // There is deliberately no ticket check after this await: startCall must first read the call id
  // out of the answer, or a call ended meanwhile could not be hung up at the service.
  const engine::http::HttpResponse created = co_await std::move(creating);
  if (!created.json().is_object()) throw FormatError("The call answer is not an object");
  co_return created.json();
}

void WebRTCCallSetup::installOutboundBudget(const engine::LatestWins::Ticket& setup,
                                            const std::string& callId, const nlohmann::json& answer) {
  std::optional<CallBudget> budget = CallBudget::fromJson(answer);
  if (!budget) throw FormatError("Missing server call budget");
  calls_.budget_.install(callId, std::move(budget));
  // A budget stop that happens during the install makes this check throw.
  calls_.requireCallSetup(setup);
}

engine::Task<void> WebRTCCallSetup::acceptOutboundAnswer(engine::LatestWins::Ticket setup,
                                                         nlohmann::json answer) {
  const auto sdp = idOf(answer, "sdp");
  const auto sdpType = idOf(answer, "sdp_type");
  if (!sdp || !sdpType) throw FormatError("The call answer has no session description");
  SessionDescription remote;
  remote.type = *sdpType;
  remote.sdp = *sdp;
  co_await calls_.peerConnection_->setRemoteDescription(std::move(remote));
  calls_.requireCallSetup(setup);
}

// The call exists: the server candidates held for it are applied, this side's own are sent, and its events
// are followed.
engine::Task<void> WebRTCCallSetup::takeOutboundCall(engine::LatestWins::Ticket setup, std::string callId,
                                                     std::string destination) {
  calls_.call_ = WebRTCCall{callId, destination, calls_.peerConnection_, calls_.localStream_};
  // The candidates were held before the id was known, so they are sorted out here: with "a" and
  // "b" held and callId "a", the one for "b" is dropped, as is one without an id. The exchange
  // leaves the buffer empty.
  for (const auto& held : std::exchange(calls_.setupIceBuffer_, {})) {
    const auto heldId = idOf(held, "call_id");
    if (heldId && *heldId == callId) calls_.applyRemoteCandidate(held, "Added buffered server ICE candidate");
  }
  // The list is moved out first, because each send suspends and a new candidate appended to the
  // member meanwhile would invalidate the iteration. A hang-up during the loop is noticed by the
  // check at the end.
  for (auto& candidate : std::exchange(calls_.pendingLocalCandidates_, {}))
    co_await calls_.sendICECandidate(callId, std::move(candidate));
  calls_.takeCallEvents(callId, setup);
  calls_.requireCallSetup(setup);
}

// The call id is known from the start here, so a failure at any step, even the first, tells the
// service to hang up.
engine::Task<void> WebRTCCallSetup::answerIncomingCall(std::string callId, nlohmann::json iceServers,
                                                       std::string sdp) {
  const engine::LatestWins::Ticket setup = calls_.beginCallSetup();
  const WebRTCCallService::SetupEnds setupEnds{calls_};
  calls_.publish(WebRTCCallState::connecting);
  std::exception_ptr failure;
  try {
    // Fetched before the microphone is opened, so a failed fetch ends the answer without touching
    // any media.
    std::optional<CallBudget> budget = co_await fetchIncomingCallBudget(calls_.api_->httpClient(), callId);
    calls_.requireCallSetup(setup);
    calls_.budget_.install(callId, std::move(budget));
    calls_.requireCallSetup(setup);

    engine::Task<void> opening = openMedia(setup, iceServers);
    co_await std::move(opening);
    SessionDescription remote;
    remote.type = "offer";
    remote.sdp = sdp;
    // The remote offer has to be set before createAnswer, which is valid only while an offer is
    // waiting; the stream is added in between so that the answer covers this side's audio.
    co_await calls_.peerConnection_->setRemoteDescription(std::move(remote));
    calls_.requireCallSetup(setup);
    calls_.peerConnection_->addStream(calls_.localStream_);
    calls_.requireCallSetup(setup);
    calls_.logTransceivers("[diag] transceivers after setRemoteDescription: ");

    const SessionDescription answer = co_await calls_.peerConnection_->createAnswer();
    calls_.requireCallSetup(setup);
    co_await calls_.peerConnection_->setLocalDescription(answer);
    calls_.requireCallSetup(setup);
    calls_.logTransceivers("[diag] transceivers after setLocalDescription: ");

    nlohmann::json answerBody = nlohmann::json::object();
    answerBody["sdp"] = answer.sdp;
    answerBody["sdp_type"] = "answer";
    co_await calls_.postJson(webrtcCallPath(callId, "/answer"), std::move(answerBody));
    calls_.requireCallSetup(setup);

    calls_.call_ = WebRTCCall{callId, "", calls_.peerConnection_, calls_.localStream_};
    // Held back until the answer has been posted and the call recorded. Unlike the outgoing path,
    // the sends are not awaited here.
    calls_.postPendingLocalCandidates(callId);
    calls_.installSetupIce(setup);
    calls_.takeCallEvents(callId, setup);
    log("WebRTC incoming call answered: " + callId);
    calls_.startingCall_ = false;
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  engine::spawn(calls_.notifyBackendHangup(callId), calls_.alive_, "hang-up after a failed answer");
  log("WebRTC answerIncomingCall failed: " + callFailureKind(failure));
  calls_.publish(WebRTCCallState::disconnected);
  co_await calls_.cleanup();
  calls_.startingCall_ = false;
  std::rethrow_exception(failure);
}

}  // namespace velmora
