/*
 * Runs the service's end of the demo softphone: REST handlers, timed events and two-way audio
 * through a GStreamer WebRTC peer. One State object holds at most one call. A placed call or a
 * ring creates it, a coroutine then negotiates the media, and an answer starts the scripted
 * events. Every path that finishes a call goes through end(), which empties the slot first.
 * Coroutines, timers and peer callbacks keep the call's id and compare it with the slot before
 * they act, so work begun for an earlier call cannot touch a later one.
 */
#include "tests/support/dev_service/dev_calls.h"

#include <glib.h>

#include <exception>
#include <utility>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/spawn.h"
#include "engine/async/subscription.h"
#include "engine/async/timer.h"
#include "engine/platform/webrtc.h"
#include "plugins/webrtc/gst_webrtc_stack.h"
#include "tests/support/dev_service/dev_service_text.h"

namespace velmora::testing {

using dev_service::refuse;
using dev_service::textOf;
using engine::platform::IceCandidate;
using engine::platform::SessionDescription;
using nlohmann::json;

namespace {

// The peer's default capture, a 523 Hz sine. is-live=true makes the source produce samples at
// real-time pace, as a microphone would.
constexpr const char* kTone = "audiotestsrc is-live=true wave=sine volume=0.3 freq=523";
// The default playback discards what it hears. sync=true makes it consume the audio at clock speed
// rather than as fast as it arrives.
constexpr const char* kNowhere = "fakesink sync=true";
constexpr int kReservedCredits = 5;
// Used for the budget the app is told and for the deadline computed in newCall(). The demo hangs
// up after kCallLength, long before this limit.
constexpr int kMaxDurationSeconds = 600;

// The UTC time `from` seconds from now as ISO 8601 text; isoIn({}) passes zero and gives the
// present moment. GLib hands over ownership of both date objects and of the text, so the text is
// copied into the string before it is freed.
std::string isoIn(std::chrono::seconds from) {
  GDateTime* now = g_date_time_new_now_utc();
  GDateTime* then = g_date_time_add_seconds(now, static_cast<gdouble>(from.count()));
  gchar* text = g_date_time_format_iso8601(then);
  std::string iso(text);
  g_free(text);
  g_date_time_unref(then);
  g_date_time_unref(now);
  return iso;
}

// Rethrows the stored exception to get at its message, since an exception_ptr cannot be inspected
// directly. `failure` must hold an exception: rethrowing a null pointer is undefined. Anything not
// derived from std::exception becomes "unknown error".
std::string describe(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
  }
  return "unknown error";
}

}  // namespace

// The whole state behind DevCalls, shared so that the service's handlers can watch it through a
// weak pointer. `call` can be emptied or replaced while a coroutine is suspended, so after a
// co_await the code asks holds(id) before it touches the call again; a reference taken to *call is
// good only as long as that check succeeds.
struct DevCalls::State : std::enable_shared_from_this<DevCalls::State> {
  // The call the peer holds: placed by the app, or the demo ring.
  struct Call {
    std::string id;
    std::string destination;  // what the app dialled; "" for the ring
    bool incoming = false;
    // Set once the media descriptions are exchanged. It decides how the call is reported when it
    // ends: "completed" with a length, or "missed" with 0 seconds.
    bool answered = false;
    // Empty until ring() has set its local description; pendingOffer() answers 404 up to then.
    std::string offerSdp;  // the ring's offer
    std::string reservationId;
    std::string deadline;
    // Empty until the call is answered; the records that need a start time use the present moment
    // instead.
    std::string startedAt;
    // Null between the creation of the call and the first step of its coroutine, which is why
    // candidate() and end() test it.
    std::shared_ptr<engine::platform::PeerConnection> peer;
    std::shared_ptr<engine::platform::LocalAudioStream> mic;
    // The listeners on the peer's candidates and connection states, kept with the call so that
    // they go with it.
    std::vector<engine::Subscription> watch;
    // The peer's candidates gathered before the app knows the call.
    std::vector<IceCandidate> heldCandidates;
    // True once the app has been given the answer or the offer. From then on candidates are sent
    // as they come instead of being held.
    bool announced = false;
  };

  State(DevCallHooks given, std::optional<std::string> source, std::optional<std::string> sink)
      : hooks(std::move(given)), stack(options(std::move(source), std::move(sink))) {}

  // Static because it runs in the constructor's initialiser list, before the State is complete. A
  // launch description that is not given falls back to the tone or the discarding sink.
  static plugins::GstWebRTCStack::Options options(std::optional<std::string> source,
                                                  std::optional<std::string> sink) {
    plugins::GstWebRTCStack::Options made;
    made.source = source.value_or(kTone);
    made.sink = sink.value_or(kNowhere);
    made.watchDevices = false;
    return made;
  }

  void say(const std::string& line) const {
    if (hooks.announce) hooks.announce(line);
  }
  void send(const std::string& name, const json& data) const {
    if (hooks.send) hooks.send(name, data);
  }

  // The test that guards work done later: true only if a call is held and it is this one. Ids come
  // from a counter that only grows, so an old id cannot match a new call.
  bool holds(const std::string& id) const { return call && call->id == id; }

  void fileConversation(const json& record) const {
    if (hooks.fileConversation) hooks.fileConversation(record);
  }

  // The call's conversation as the service files it: while the call runs, and once it has ended, with the
  // turns and the tool of the demo transcript, a summary and the call's length.
  static json conversation(const Call& c, bool ended) {
    const bool ai = c.destination == "ai";
    const std::string actor = c.incoming ? kCallerNumber : ai ? "personal" : c.destination;
    json record = {{"ConversationId", "cv-live-" + c.id},
                   {"CallSid", c.id},
                   {"conversation_type", ai           ? "ai_talk"
                                         : c.incoming ? "inbound_calls"
                                                      : "outbound_calls"},
                   {"Direction", c.incoming ? "inbound" : "outbound"},
                   {"Actor", actor},
                   {"Title", "Call in progress"},
                   {"CreatedAt", c.startedAt.empty() ? isoIn({}) : c.startedAt}};
    if (!ended) return record;
    // The one who called speaks first: the demo caller's number on a ring, "user" on a placed
    // call. The other side is "assistant", "me" or the dialled destination.
    const std::string caller = c.incoming ? actor : "user";
    const std::string callee = ai ? "assistant" : c.incoming ? "me" : actor;
    record["Title"] = ai           ? "Table for Friday"
                      : c.incoming ? std::string("Call from ") + kCallerName
                                   : "Call to " + c.destination;
    // The constant kCallLength in seconds, 20, not a measured time.
    record["DurationSeconds"] = kCallLength.count();
    record["TranscriptSummary"] =
        "A table for Friday at seven was asked for; the opening hours were checked.";
    record["Transcript"] = json::array({
        {{"Role", caller}, {"Text", "Hi, I'd like to book a table for Friday."}, {"Offset", "0:04"}},
        {{"Role", callee}, {"Text", "Of course. What time suits you?"}, {"Offset", "0:05"}},
        {{"Role", caller}, {"Text", "Seven would be perfect."}, {"Offset", "0:05"}},
    });
    // The tool's id matches the one scheduleTranscript() streams during the call, so both describe
    // the same activity.
    record["ToolActivity"] = json::array({{{"id", c.id + "-tool-1"},
                                           {"kind", "web_search"},
                                           {"outcome", "ok"},
                                           {"query", "Friday opening hours"}}});
    return record;
  }

  json budget(const Call& c) const {
    return {{"call_id", c.id},
            {"reservation_id", c.reservationId},
            {"reserved_credits", kReservedCredits},
            {"max_duration_seconds", kMaxDurationSeconds},
            {"deadline", c.deadline}};
  }

  // The ring's offer is the budget with the description and the caller added. "webrtc_offer" and
  // the GET of a pending offer both use it, so the app gets the same fields whichever way it
  // learns of the ring.
  json offer(const Call& c) const {
    json payload = budget(c);
    payload["sdp"] = c.offerSdp;
    payload["sdp_type"] = "offer";
    payload["ice_servers"] = iceServers();
    payload["caller_number"] = kCallerNumber;
    payload["caller_name"] = kCallerName;
    payload["bridge_id"] = "bridge-" + c.id;
    return payload;
  }

  static json iceServers() { return json::array({{{"urls", json::array({"stun:127.0.0.1:3478"})}}}); }

  // Makes a call with its reservation and deadline but no peer. The deadline counts from here and
  // not from the answer: a call made at 12:00:00 gets 12:10:00.
  std::unique_ptr<Call> newCall(std::string id) {
    auto made = std::make_unique<Call>();
    made->id = std::move(id);
    made->reservationId = "res-" + made->id;
    made->deadline = isoIn(std::chrono::seconds(kMaxDurationSeconds));
    return made;
  }

  // Ends what the peer holds: the events the service sends at the end of a call, then the peer goes.
  void end(const std::string& why, bool tellTheApp) {
    if (!call) return;
    // Empties the slot before anything is sent. From here holds() is false for this id, so a
    // suspended coroutine or a late callback stops, and a nested end() returns at once.
    std::unique_ptr<Call> ended = std::move(call);
    timers.clear();
    say("Call " + ended->id + " " + why);
    // False when the placed call's failure is already in the HTTP reply, when a ring could not be
    // set up, and when the service stops.
    if (tellTheApp) {
      send("call_ended", {{"call_id", ended->id},
                          {"call_session_id", ended->id},
                          {"from_phone", ended->incoming ? kCallerNumber : ""},
                          {"to_phone", ended->incoming ? "" : ended->destination},
                          {"direction", ended->incoming ? "inbound" : "outbound"},
                          {"conversation_type", ended->destination == "ai" ? "ai" : "phone"},
                          {"duration_seconds", ended->answered ? kCallLength.count() : 0},
                          {"status", ended->answered ? "completed" : "missed"},
                          {"start_time", ended->startedAt.empty() ? isoIn({}) : ended->startedAt}});
    }
    // An answered call stays in the conversations with what was said (not when the service itself stops).
    if (ended->answered && tellTheApp) {
      const json record = conversation(*ended, true);
      // Filed before the event goes out, so an app that fetches the conversation on hearing of it
      // finds the completed record.
      fileConversation(record);
      send("conversation_updated", record);
      say("Conversation " + record.value("ConversationId", "") + " completed");
    }
    // Stops listening before the peer closes, so the state changes of the closing are not taken
    // for news of a call.
    ended->watch.clear();
    if (ended->peer) engine::spawn(closePeer(ended->peer, ended->mic), alive, "demo call close");
  }

  // Takes the pointers by value: the coroutine's own copies keep the peer and the stream alive
  // after the Call that held them is destroyed. A failure is swallowed because the call is already
  // over and nobody waits for the result.
  static engine::Task<void> closePeer(std::shared_ptr<engine::platform::PeerConnection> peer,
                                      std::shared_ptr<engine::platform::LocalAudioStream> mic) {
    try {
      co_await peer->close();
      if (mic) co_await mic->dispose();
    } catch (...) {
    }
  }

  // A step after a delay, for the current call only.
  void after(std::chrono::milliseconds delay, const std::string& id, std::function<void()> step) {
    timers.emplace_back();
    timers.back().start(delay, [this, id, step = std::move(step)] {
      if (holds(id)) step();
    });
  }

  // The happenings of a call once it is answered: recording, a budget warning and the far end hanging up.
  void scheduleCallEvents(const std::string& id) {
    using std::chrono::milliseconds;
    after(milliseconds(1500), id, [this, id] {
      send("recording_started", {{"rtc_call_id", id}, {"call_id", id}});
      say("Recording of " + id + " started");
    });
    // The service files the call as a conversation, which the in-call screen's ask-AI chat is about.
    after(milliseconds(1000), id, [this] {
      const json record = conversation(*call, false);
      fileConversation(record);
      send("conversation_created", record);
      say("Conversation " + record.value("ConversationId", "") + " filed for " + call->id);
    });
    scheduleTranscript(id);
    after(std::chrono::duration_cast<milliseconds>(kBudgetWarningAfter), id, [this, id] {
      json warning = budget(*call);
      // What is left of the call's real length, 20 - 15 = 5 seconds, rather than of the 600 in the
      // budget.
      warning["remaining_seconds"] = (kCallLength - kBudgetWarningAfter).count();
      send("budget_warning", warning);
      say("Budget warning sent for " + id);
    });
    after(std::chrono::duration_cast<milliseconds>(kCallLength), id, [this] {
      end("hung up by the far end after " + std::to_string(kCallLength.count()) + " s", true);
    });
  }

  // What the cloud service streams while a call runs: the AI's phase, the transcript (a partial turn, then
  // the finals with turn 3 before turn 2), a tool at work, and, later, that this call cannot be recorded.
  void scheduleTranscript(const std::string& id) {
    using std::chrono::milliseconds;
    // Adds the call's id to a transcript body. Each timer's step captures its own copy of this
    // lambda, because the local one is gone by the time the step runs.
    const auto chunk = [this, id](json body) {
      body["call_id"] = id;
      send("transcript_chunk", body);
    };
    after(milliseconds(2000), id, [this, id] {
      send("call_phase_changed", {{"call_id", id}, {"phase", "owner"}});
    });
    after(milliseconds(3000), id, [chunk] {
      chunk({{"is_final", false}, {"speaker", "user"}, {"text", "Hi, I'd like"}});
    });
    after(milliseconds(4000), id, [chunk] {
      chunk({{"is_final", true},
             {"turn_order", 1},
             {"speaker", "user"},
             {"text", "Hi, I'd like to book a table for Friday."}});
    });
    // Turn 3 is sent half a second before turn 2, so the app has to place final turns by
    // turn_order and not by arrival.
    after(milliseconds(5000), id, [chunk] {
      chunk(
          {{"is_final", true}, {"turn_order", 3}, {"speaker", "user"}, {"text", "Seven would be perfect."}});
    });
    after(milliseconds(5500), id, [chunk] {
      chunk({{"is_final", true},
             {"turn_order", 2},
             {"speaker", "2"},
             {"text", "Of course. What time suits you?"}});
    });
    after(milliseconds(6500), id, [this, id] {
      send("transcript_tool_started", {{"call_id", id},
                                       {"id", id + "-tool-1"},
                                       {"kind", "web_search"},
                                       {"phase", "running"},
                                       {"query", "Friday opening hours"}});
    });
    after(milliseconds(8000), id, [this, id] {
      send("transcript_tool_activity", {{"call_id", id},
                                        {"id", id + "-tool-1"},
                                        {"kind", "web_search"},
                                        {"phase", "finished"},
                                        {"query", "Friday opening hours"}});
      say("Transcript of " + id + " sent (turn 3 before turn 2)");
    });
    // Comes after the earlier "recording_started", so the app also meets a recording that is
    // withdrawn in the middle of a call.
    after(milliseconds(12000), id, [this, id] {
      send("recording_unavailable", {{"call_id", id}, {"reason", "subscription_required"}});
      say("Recording of " + id + " unavailable: subscription_required");
    });
  }

  // The peer's candidates go out as "webrtc_ice" once the app knows the call.
  void watchCandidates(Call& c) {
    const std::string id = c.id;
    c.watch.push_back(c.peer->localCandidates().listen([this, id](const IceCandidate& candidate) {
      if (!holds(id)) return;
      if (!call->announced) {
        call->heldCandidates.push_back(candidate);
        return;
      }
      sendCandidate(id, candidate);
    }));
    // A connected state only prints a line; the "call_connected" event comes from a timer in
    // answerPlaced(). A failed state does end the call and tells the app.
    c.watch.push_back(c.peer->connectionStates().listen([this, id](engine::platform::PeerConnectionState s) {
      if (!holds(id)) return;
      if (s == engine::platform::PeerConnectionState::connected)
        say("Call " + id + " connected: tone playing");
      if (s == engine::platform::PeerConnectionState::failed) end("failed (no media path)", true);
    }));
  }

  void sendCandidate(const std::string& id, const IceCandidate& candidate) const {
    send("webrtc_ice", {{"call_id", id},
                        {"candidate", candidate.candidate},
                        {"sdp_mid", candidate.sdpMid.value_or("0")},
                        {"sdp_mline_index", candidate.sdpMLineIndex.value_or(0)}});
  }

  // Call it right after the answer or offer has gone out. The held candidates are sent in the
  // order they were gathered, and the exchange leaves the list empty so that none is sent twice.
  void announceCall() {
    call->announced = true;
    for (const IceCandidate& held : std::exchange(call->heldCandidates, {})) sendCandidate(call->id, held);
  }

  // POST /me/webrtc/calls: the peer answers the app's offer.
  engine::Task<void> answerPlaced(std::string id, std::string sdp, std::shared_ptr<FakeStream> body) {
    std::exception_ptr failure;
    try {
      call->peer = stack.createPeerConnection({});
      std::shared_ptr<engine::platform::LocalAudioStream> mic = co_await stack.getUserMedia(json::object());
      if (!holds(id)) co_return;
      // The same call (ids are never reused) while holds() says so.
      Call& c = *call;
      c.mic = std::move(mic);
      // The audio has to be on the connection before the answer is created, otherwise the answer
      // would not describe the peer as sending it.
      c.peer->addStream(c.mic);
      watchCandidates(c);
      SessionDescription remote{"offer", std::move(sdp)};
      co_await c.peer->setRemoteDescription(std::move(remote));
      if (!holds(id)) co_return;
      const SessionDescription answer = co_await c.peer->createAnswer();
      if (!holds(id)) co_return;
      co_await c.peer->setLocalDescription(answer);
      if (!holds(id)) co_return;
      json reply = budget(c);
      reply["sdp"] = answer.sdp;
      reply["sdp_type"] = "answer";
      // The answer goes out before announceCall() releases the candidates, which are of no use to
      // the app until it has the description they belong to.
      body->push(reply.dump());
      body->end();
      c.answered = true;
      c.startedAt = isoIn({});
      announceCall();
      say("Call " + id + " to " + c.destination + " answered by the demo service");
      after(std::chrono::milliseconds(300), id, [this, id] { send("call_ringing", {{"call_id", id}}); });
      after(std::chrono::milliseconds(1000), id, [this, id] { send("call_connected", {{"call_id", id}}); });
      scheduleCallEvents(id);
      co_return;
    } catch (...) {
      failure = std::current_exception();
    }
    body->push(json{{"error", {{"code", "demo_peer_failed"}, {"message", "The demo peer failed"}}}}.dump());
    body->end();
    if (holds(id)) end("could not be answered: " + describe(failure), false);
  }

  // The demo caller's offer, then its candidates.
  engine::Task<void> ring(std::string id) {
    std::exception_ptr failure;
    try {
      call->peer = stack.createPeerConnection({});
      std::shared_ptr<engine::platform::LocalAudioStream> mic = co_await stack.getUserMedia(json::object());
      if (!holds(id)) co_return;
      // The same call (ids are never reused) while holds() says so.
      Call& c = *call;
      c.mic = std::move(mic);
      c.peer->addStream(c.mic);
      watchCandidates(c);
      const SessionDescription made = co_await c.peer->createOffer();
      if (!holds(id)) co_return;
      co_await c.peer->setLocalDescription(made);
      if (!holds(id)) co_return;
      // Stored only after the local description is accepted, which also opens the offer to
      // pendingOffer(). The event, then the held candidates, follow.
      c.offerSdp = made.sdp;
      send("webrtc_offer", offer(c));
      announceCall();
      say(std::string("Demo caller ") + kCallerName + " rings (" + id + "): answer or decline it in the app");
      co_return;
    } catch (...) {
      failure = std::current_exception();
    }
    if (holds(id)) end("could not ring: " + describe(failure), false);
  }

  // Marks the ring answered only once the peer has accepted the app's description. If it does not,
  // the call ends as "missed" and no conversation is filed; the app learns this from "call_ended",
  // as answerRing() has already replied.
  engine::Task<void> takeAnswer(std::string id, std::string sdp, std::string deviceId) {
    try {
      SessionDescription remote{"answer", std::move(sdp)};
      co_await call->peer->setRemoteDescription(std::move(remote));
      if (!holds(id)) co_return;
      call->answered = true;
      call->startedAt = isoIn({});
      send("call_answered",
           {{"call_id", id}, {"bridge_id", "bridge-" + id}, {"answered_device_id", deviceId}});
      say("Demo ring " + id + " answered in the app");
      scheduleCallEvents(id);
    } catch (...) {
      if (holds(id)) end("answer could not be used: " + describe(std::current_exception()), true);
    }
  }

  // Handlers.

  void placeCall(const RecordedRequest& request, FakeReply& reply) {
    if (!hooks.authorize(request, reply)) return;
    const json body = request.json();
    const std::optional<std::string> sdp = textOf(body, "sdp");
    if (!sdp || sdp->empty()) {
      refuse(reply, 400, "invalid_request", "sdp is required");
      return;
    }
    // Counts requests that passed the session and sdp checks, so a malformed one does not use up
    // the refused turn. With kRefusedPlacement at 2, the first placement goes through, the second
    // gets 402 and the third goes through again.
    if (++placed == kRefusedPlacement) {
      // One start per run is refused for credits, as the wallet would.
      refuse(reply, 402, "insufficient_credits", "Not enough credits to start this call");
      say("Call start refused: insufficient credits");
      return;
    }
    // Reached only after the refusals above, so a refused placement leaves the current call
    // running.
    end("ended: the app placed another call", true);
    const std::string id = "dev-call-" + std::to_string(++made);
    call = newCall(id);
    call->destination = textOf(body, "destination").value_or("");
    // The response is opened as a stream and handed to the coroutine, since the answer is ready
    // only after this handler has returned.
    engine::spawn(answerPlaced(id, *sdp, reply.stream("application/json")), alive, "demo call answer");
  }

  void pendingOffer(const RecordedRequest& request, FakeReply& reply) {
    if (!hooks.authorize(request, reply)) return;
    const std::string& id = request.params.at("id");
    if (!holds(id) || !call->incoming || call->offerSdp.empty()) {
      refuse(reply, 404, "call_not_found", "No offer waits for this call");
      return;
    }
    reply.json(offer(*call));
  }

  void answerRing(const RecordedRequest& request, FakeReply& reply) {
    const std::optional<std::string> deviceId = hooks.authorize(request, reply);
    if (!deviceId) return;
    const std::string& id = request.params.at("id");
    const std::optional<std::string> sdp = textOf(request.json(), "sdp");
    if (!holds(id) || !call->incoming || call->answered) {
      refuse(reply, 404, "call_not_found", "No ring waits for this call");
      return;
    }
    if (!sdp || sdp->empty()) {
      refuse(reply, 400, "invalid_request", "sdp is required");
      return;
    }
    // Replies before the description is applied: accepting the request says nothing yet about
    // whether the media will work.
    reply.json(json::object());
    engine::spawn(takeAnswer(id, *sdp, *deviceId), alive, "demo ring answer");
  }

  // Replies with an empty object even when the candidate is ignored, because the call is gone or
  // has no peer yet, or when the peer rejects it. An sdp_mline_index that is not an integer is
  // treated as absent.
  void candidate(const RecordedRequest& request, FakeReply& reply) {
    if (!hooks.authorize(request, reply)) return;
    const json body = request.json();
    const std::optional<std::string> line = textOf(body, "candidate");
    if (holds(request.params.at("id")) && call->peer && line) {
      try {
        const auto index = body.find("sdp_mline_index");
        call->peer->addIceCandidate(IceCandidate{*line, textOf(body, "sdp_mid"),
                                                 index != body.end() && index->is_number_integer()
                                                     ? std::optional(index->get<int>())
                                                     : std::nullopt});
      } catch (const std::exception& error) {
        say(std::string("A candidate from the app was refused: ") + error.what());
      }
    }
    reply.json(json::object());
  }

  void hangup(const RecordedRequest& request, FakeReply& reply) {
    if (!hooks.authorize(request, reply)) return;
    const std::string& id = request.params.at("id");
    if (holds(id)) {
      // Worked out while the call is still held; an incoming call not yet answered counts as
      // declined. A hang-up for a call that is already over gets the same empty reply, so the app
      // may repeat it.
      const bool declined = call->incoming && !call->answered;
      end(declined ? "declined in the app" : "hung up in the app", true);
    }
    reply.json(json::object());
  }

  void dtmf(const RecordedRequest& request, FakeReply& reply) {
    if (!hooks.authorize(request, reply)) return;
    const std::string tones = textOf(request.json(), "digits").value_or("");
    if (holds(request.params.at("id"))) {
      digits += tones;
      say("Tones on " + request.params.at("id") + ": " + tones);
    }
    reply.json(json::object());
  }

  // The recording requests: the service confirms a start with "recording_started", a stop at once.
  void record(const RecordedRequest& request, FakeReply& reply, const std::string& what) {
    if (!hooks.authorize(request, reply)) return;
    const std::string id = textOf(request.json(), "callSid").value_or("");
    if (!holds(id)) {
      refuse(reply, 404, "call_not_found", "No such call");
      return;
    }
    if (what == "record") {
      reply.json({{"status", "pending"}});
      after(std::chrono::milliseconds(500), id, [this, id] {
        send("recording_started", {{"rtc_call_id", id}, {"call_id", id}});
      });
    } else if (what == "record-pause") {
      reply.json({{"status", "paused"}});
    } else {
      reply.json({{"status", "recording_stopped"}});
      send("recording_stopped", {{"rtc_call_id", id}, {"call_id", id}});
    }
    say("Recording of " + id + ": " + what);
  }

  // The demo ring waits while a call is on.
  void ringWhenFree() {
    ringTimer.start(hooks.ringDelay.value_or(kRingDelay), [this] {
      if (call) {
        ringWhenFree();
      } else {
        ringNow();
      }
    });
  }

  // Ends whatever call is on, so the timed path goes through ringWhenFree(), while a direct caller
  // interrupts. Returns the id at once; the offer follows when the peer has made it.
  std::string ringNow() {
    end("ended: the demo caller rings", true);
    const std::string id = "dev-ring-" + std::to_string(++made);
    call = newCall(id);
    call->incoming = true;
    engine::spawn(ring(id), alive, "demo ring");
    return id;
  }

  // `authorize` must be set, as the handlers call it without a test; the other functions may be
  // empty and are then skipped.
  DevCallHooks hooks;
  // Declared before `call`, so that it is destroyed after any peer the call still holds.
  plugins::GstWebRTCStack stack;
  std::unique_ptr<Call> call;
  // The steps of the current call; end() clears them together.
  std::vector<engine::Timer> timers;
  // Kept apart from `timers` because end() clears those, and a call that ends must not cancel the
  // ring still to come.
  engine::Timer ringTimer;
  // Set by streamOpened() alone: a stream that reconnects does not ring again, and a direct
  // ringNow() does not use up the timed ring.
  bool rang = false;
  // One counter for calls and rings together: a placed call "dev-call-1" is followed by a ring
  // "dev-ring-2".
  int made = 0;
  int placed = 0;
  // Adds up over all the calls of the run; a new call does not clear it.
  std::string digits;
  engine::AliveToken alive;  // last: the peer's work ends before the rest goes
};

DevCalls::DevCalls(FakeService& service, const std::string& api, DevCallHooks hooks,
                   std::optional<std::string> source, std::optional<std::string> sink)
    : state_(std::make_shared<State>(std::move(hooks), std::move(source), std::move(sink))) {
  // The handlers hold a weak pointer because the service may outlive this object; a shared one
  // would keep the peer and its timers going for as long as the routes exist.
  std::weak_ptr<State> weak = state_;
  using R = const RecordedRequest&;
  // The handlers stay with the service; once the calls are gone they answer 404.
  const auto with = [weak](void (State::*handler)(R, FakeReply&)) {
    return [weak, handler](R request, FakeReply& reply) {
      if (const std::shared_ptr<State> s = weak.lock()) {
        ((*s).*handler)(request, reply);
      } else {
        refuse(reply, 404, "not_found", "The demo calls are gone");
      }
    };
  };
  service.onGet(api + "/me/webrtc/ice-servers", [weak](R request, FakeReply& reply) {
    const std::shared_ptr<State> s = weak.lock();
    if (s && s->hooks.authorize(request, reply)) reply.json({{"ice_servers", State::iceServers()}});
  });
  service.onPost(api + "/me/webrtc/calls", with(&State::placeCall));
  service.onGet(api + "/me/webrtc/calls/:id/offer", with(&State::pendingOffer));
  service.onPost(api + "/me/webrtc/calls/:id/answer", with(&State::answerRing));
  service.onPost(api + "/me/webrtc/calls/:id/ice", with(&State::candidate));
  service.onPost(api + "/me/webrtc/calls/:id/hangup", with(&State::hangup));
  service.onPost(api + "/me/webrtc/calls/:id/dtmf", with(&State::dtmf));
  for (const char* what : {"record", "record-pause", "record-stop"}) {
    service.onPost(api + "/call/" + what, [weak, what = std::string(what)](R request, FakeReply& reply) {
      if (const std::shared_ptr<State> s = weak.lock()) s->record(request, reply, what);
    });
  }
}

// Passes false, so a call still on is closed without "call_ended" and without a completed
// conversation.
DevCalls::~DevCalls() { state_->end("ended: the service stops", false); }

void DevCalls::streamOpened() {
  if (state_->rang) return;
  state_->rang = true;
  state_->ringWhenFree();
}

std::string DevCalls::ringNow() { return state_->ringNow(); }

std::string DevCalls::currentCallId() const { return state_->call ? state_->call->id : ""; }

std::string DevCalls::digits() const { return state_->digits; }

}  // namespace velmora::testing
