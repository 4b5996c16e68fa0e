#pragma once

// DevCalls: the demo account's softphone calls, with real media on loopback. The service's end of every call
// is a webrtcbin peer of this process that plays a tone and hears the app; the signalling goes the way the
// cloud service sends it, over REST and the account's event stream:
//
//   GET  /me/webrtc/ice-servers                 loopback only (a STUN address where nothing answers)
//   POST /me/webrtc/calls                       {"sdp", "destination", ...}: answered by the peer, with the
//                                               call's budget; then "webrtc_ice" for each of the peer's
//                                               candidates, "call_ringing", "call_connected",
//                                               the call's conversation ("conversation_created", filed
//                                               with the account's conversations and completed with
//                                               its transcript by "conversation_updated" when the
//                                               call ends), "recording_started", a "budget_warning" and,
//                                               kCallLength after the answer, "call_ended" (the peer hangs
//                                               up); while it runs, the AI's phase, transcript chunks (one
//                                               turn out of order), a tool's activity and
//                                               "recording_unavailable". The kRefusedPlacement-th call of a
//                                               run is refused for credits
//   GET  /me/webrtc/calls/:id/offer             the demo ring's offer (with a budget), 404 for any other id
//   POST /me/webrtc/calls/:id/answer            the app answers the demo ring: "call_answered", then the
//                                               recording, budget and end events as for a placed call
//   POST /me/webrtc/calls/:id/ice | /hangup | /dtmf
//   POST /call/record, /call/record-pause, /call/record-stop   {"callSid"}
//
// The demo caller rings once per run: kRingDelay after the account's event stream first opens (the app
// opens it after sign-in), or once no call is on, a "webrtc_offer" from a contact of the account, followed
// by its candidates. The
// app answers it (POST .../answer) or declines it (POST .../hangup). One call at a time: a new one ends the
// last. Every step is announced on one line for whoever runs the service.
//
//   DevCalls calls(service, "/api/v1", {.authorize = ..., .send = ..., .announce = ...});
//   calls.streamOpened();  // from the account's GET /me/events/stream

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing {

struct DevCallHooks {
  // The device id of a full session; nothing when the refusal is already in the reply.
  std::function<std::optional<std::string>(const RecordedRequest&, FakeReply&)> authorize;
  // One live event to every open event stream of the account.
  std::function<void(const std::string& name, const nlohmann::json& data)> send;
  // A line for the person running the service.
  std::function<void(const std::string&)> announce;
  // Files a call's conversation record with the account's conversations (the same id again replaces it).
  std::function<void(const nlohmann::json& record)> fileConversation;
  // How long after the stream first opens the demo caller rings: DevCalls::kRingDelay, the time a person
  // trying the program needs to look, unless a test of the whole program asks for less.
  std::optional<std::chrono::milliseconds> ringDelay;
};

class DevCalls {
 public:
  static constexpr std::chrono::seconds kCallLength{20};
  static constexpr std::chrono::seconds kBudgetWarningAfter{15};
  static constexpr std::chrono::seconds kRingDelay{8};
  // The placement of the run that is refused for credits (402 "insufficient_credits").
  static constexpr int kRefusedPlacement = 2;
  static constexpr const char* kCallerName = "Maya Patel";
  static constexpr const char* kCallerNumber = "+13125550111";

  // Registers the endpoints on `service` under `api` ("/api/v1"). The peer's capture and playback default
  // to a tone and a sink that plays nowhere; `source` and `sink` (GStreamer launch descriptions) replace
  // them.
  DevCalls(FakeService& service, const std::string& api, DevCallHooks hooks,
           std::optional<std::string> source = std::nullopt, std::optional<std::string> sink = std::nullopt);
  ~DevCalls();
  DevCalls(const DevCalls&) = delete;
  DevCalls& operator=(const DevCalls&) = delete;

  // The account's event stream opened: the first time, the demo caller rings kRingDelay later (later still
  // while a call is on).
  void streamOpened();
  // Rings now (the demo ring, or one more); the id of the ring.
  std::string ringNow();
  // The call or ring the peer holds now ("" when none).
  std::string currentCallId() const;
  // The digits the app sent during the current run.
  std::string digits() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace velmora::testing
