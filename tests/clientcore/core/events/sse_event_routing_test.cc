// Where each of the 46 events of the live stream goes, pushed through the fake service's stream: its slot
// (with the payload or the ids the slot takes), the presenter after it, or a broadcast stream; what is logged
// and skipped without ending the stream; and incoming call offers held back until their ring is approved.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "engine/async/sleep_for.h"
#include "tests/clientcore/core/events/sse_stream_fixture.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::runMainLoopUntil;

json sample() { return {{"k", "v"}}; }

class SSEEventRouting : public testing::SSEStreamTest {
 protected:
  SSEEventRouting() {
    for (auto [name, slot] : std::initializer_list<std::pair<const char*, SSEService::PayloadSlot*>>{
             {"onRecordingStarted", &sse->onRecordingStarted},
             {"onRecordingStopped", &sse->onRecordingStopped},
             {"onRecordingUnavailable", &sse->onRecordingUnavailable},
             {"onActionCreated", &sse->onActionCreated},
             {"onActionUpdated", &sse->onActionUpdated},
             {"onEventCreated", &sse->onEventCreated},
             {"onEventUpdated", &sse->onEventUpdated},
             {"onItemsSync", &sse->onItemsSync},
             {"onJobStatus", &sse->onJobStatus},
             {"onPreferredNumberChanged", &sse->onPreferredNumberChanged},
             {"onDeviceRemoved", &sse->onDeviceRemoved},
             {"onSmsEvent", &sse->onSmsEvent},
             {"onCallAnswered", &sse->onCallAnswered},
             {"onCallDeclined", &sse->onCallDeclined},
             {"onCallEnded", &sse->onCallEnded},
             {"onVoicemailReceived", &sse->onVoicemailReceived},
             {"onContactChanged", &sse->onContactChanged},
             {"onConversationCreated", &sse->onConversationCreated},
             {"onConversationUpdated", &sse->onConversationUpdated},
             {"onTranscriptChunk", &sse->onTranscriptChunk},
             {"onTranscriptToolActivity", &sse->onTranscriptToolActivity},
             {"onTokenRevoked", &sse->onTokenRevoked},
             {"onSubscriptionUpdated", &sse->onSubscriptionUpdated},
             {"onCallPhaseChanged", &sse->onCallPhaseChanged},
             {"onAIAddedToCall", &sse->onAIAddedToCall},
             {"onAIDroppedFromCall", &sse->onAIDroppedFromCall},
             {"onWebRTCOffer", &sse->onWebRTCOffer},
             {"onWebRTCOfferAvailable", &sse->onWebRTCOfferAvailable},
             {"onWebRTCIce", &sse->onWebRTCIce},
             {"onCallRinging", &sse->onCallRinging},
             {"onCallConnected", &sse->onCallConnected},
         }) {
      *slot = [this, name = std::string(name)](const json& payload) {
        records.push_back(name + " " + payload.dump());
      };
    }
    for (auto [name, slot] : std::initializer_list<std::pair<const char*, SSEService::ItemIdSlot*>>{
             {"onActionDeleted", &sse->onActionDeleted},
             {"onEventDeleted", &sse->onEventDeleted},
             {"onConversationDeleted", &sse->onConversationDeleted},
         }) {
      *slot = [this, name = std::string(name)](const std::string& id) { records.push_back(name + " " + id); };
    }
    sse->onEventsDeletedBatch = [this](const std::vector<std::string>& ids) {
      records.push_back("onEventsDeletedBatch " + json(ids).dump());
    };
    sse->onNotificationEvent = [this](const std::string& event, const json& payload,
                                      const std::optional<std::string>& owner) {
      records.push_back("present " + event + " " + owner.value_or("-") + " " + payload.dump());
    };
    budgets_ =
        sse->budgetEvents().listen([this](const json& e) { records.push_back("budgetEvents " + e.dump()); });
    jobBudgets_ = sse->jobBudgetEvents().listen(
        [this](const json& e) { records.push_back("jobBudgetEvents " + e.dump()); });
  }

  std::vector<std::string> records;
  engine::Subscription budgets_;
  engine::Subscription jobBudgets_;
};

struct Routed {
  const char* event;
  json data;  // the event's JSON object
  std::vector<std::string> records;
};

TEST_F(SSEEventRouting, eachEventReachesItsSlotThePresenterOrItsBroadcastStream) {
  const json p = sample();
  const std::string pd = p.dump();
  const std::vector<Routed> table = {
      {"recording_started", {{"rtc_call_id", "C-1"}}, {"onRecordingStarted {\"rtc_call_id\":\"C-1\"}"}},
      {"recording_started", {{"rtc_call_id", 5}}, {}},
      {"recording_stopped", {{"rtc_call_id", "C-1"}}, {"onRecordingStopped {\"rtc_call_id\":\"C-1\"}"}},
      {"recording_stopped", p, {}},
      {"recording_unavailable", p, {"onRecordingUnavailable " + pd}},
      {"transcript_chunk", p, {"onTranscriptChunk " + pd}},
      {"transcript_tool_started", p, {"onTranscriptToolActivity " + pd}},
      {"transcript_tool_activity", p, {"onTranscriptToolActivity " + pd}},
      {"transcript_web_search", p, {}},
      {"action_created", p, {"onActionCreated " + pd}},
      {"action_updated", p, {"onActionUpdated " + pd}},
      {"action_deleted", {{"item_id", "A-1"}}, {"onActionDeleted A-1"}},
      {"action_deleted", {{"item_id", 7}}, {}},
      {"event_created", p, {"onEventCreated " + pd, "present event_created U-1 " + pd}},
      {"event_updated", p, {"onEventUpdated " + pd}},
      {"event_deleted", {{"item_id", "E-1"}}, {"onEventDeleted E-1"}},
      {"events_deleted_batch",
       {{"deleted_event_ids", {"E-1", 2, "E-3"}}},
       {"onEventsDeletedBatch [\"E-1\",\"E-3\"]"}},
      {"events_deleted_batch", {{"deleted_event_ids", json::array()}}, {}},
      {"events_deleted_batch", {{"deleted_event_ids", {1, 2}}}, {}},
      {"events_deleted_batch", {{"deleted_event_ids", "E-1"}}, {}},
      {"items_sync", p, {"onItemsSync " + pd, "present items_sync U-1 " + pd}},
      {"job_status", p, {"onJobStatus " + pd, "present job_status U-1 " + pd}},
      {"job_status",
       {{"data", {{"job_id", "J-1"}}}, {"type", "x"}},
       {"onJobStatus {\"job_id\":\"J-1\"}", "present job_status U-1 {\"job_id\":\"J-1\"}"}},
      {"job_budget", p, {"jobBudgetEvents " + pd}},
      {"preferred_number_changed", p, {"onPreferredNumberChanged " + pd}},
      {"device_removed", p, {"onDeviceRemoved " + pd}},
      {"sms_received", p, {"onSmsEvent " + pd, "present sms_received U-1 " + pd}},
      {"sms_sent", p, {"onSmsEvent " + pd}},
      {"call_incoming", p, {}},
      {"call_answered", p, {"onCallAnswered " + pd}},
      {"call_declined", p, {"onCallDeclined " + pd}},
      {"token_revoked", p, {"onTokenRevoked " + pd}},
      {"call_ended", p, {"onCallEnded " + pd}},
      {"voicemail_received", p, {"onVoicemailReceived " + pd, "present voicemail_received U-1 " + pd}},
      {"webrtc_offer",
       {{"call_id", "C-9"}, {"sdp", "v=0"}},
       {"onWebRTCOffer {\"call_id\":\"C-9\",\"sdp\":\"v=0\"}"}},
      {"webrtc_offer", {{"call_id", ""}}, {}},
      {"webrtc_offer_available", p, {"onWebRTCOfferAvailable " + pd}},
      {"webrtc_ice", {{"call_id", "C-8"}}, {"onWebRTCIce {\"call_id\":\"C-8\"}"}},
      {"call_ringing", p, {"onCallRinging " + pd}},
      {"call_connected", p, {"onCallConnected " + pd}},
      {"budget_warning", p, {"budgetEvents {\"budget_event_type\":\"budget_warning\",\"k\":\"v\"}"}},
      {"budget_stopped", p, {"budgetEvents {\"budget_event_type\":\"budget_stopped\",\"k\":\"v\"}"}},
      {"contact_created", p, {"onContactChanged " + pd}},
      {"contact_updated", p, {"onContactChanged " + pd}},
      {"contact_deleted", p, {"onContactChanged " + pd}},
      {"conversation_created", p, {"onConversationCreated " + pd}},
      {"conversation_updated", p, {"onConversationUpdated " + pd}},
      {"conversation_deleted", {{"item_id", "V-1"}}, {"onConversationDeleted V-1"}},
      {"subscription_updated", p, {"onSubscriptionUpdated " + pd}},
      {"call_phase_changed", p, {"onCallPhaseChanged " + pd}},
      {"ai_added_to_call", p, {"onAIAddedToCall " + pd}},
      {"ai_dropped_from_call", p, {"onAIDroppedFromCall " + pd}},
      {"connected", p, {"jobBudgetEvents {\"reconnected\":true}"}},
      {"heartbeat", p, {}},
  };
  std::set<std::string> names;
  for (const Routed& row : table) names.insert(row.event);
  EXPECT_EQ(names.size(), 46u) << "the table misses an event name";

  connectAndWait();
  for (const Routed& row : table) {
    records.clear();
    pushEventAndWait(row.event, row.data);
    testing::drainMainLoop();
    EXPECT_EQ(records, row.records) << row.event << " " << row.data.dump();
  }
  EXPECT_EQ(log.count("SSE connection confirmed by server"), 1);
  EXPECT_EQ(log.count("Unknown SSE event type"), 0);
  EXPECT_EQ(streamRequests().size(), 1u);
}

TEST_F(SSEEventRouting, malformedUnknownAndFailingEventsAreLoggedAndTheStreamReadsOn) {
  sse->onItemsSync = [](const json&) { throw std::runtime_error("a handler failed"); };
  connectAndWait();
  pushAndWait("event: job_status\ndata: {not json\n\n");
  pushAndWait("event: job_status\ndata: [1,2]\n\n");
  pushAndWait("event: job_status\ndata: \"text\"\n\n");
  pushEventAndWait("job_status", {{"data", 5}});
  pushEventAndWait("mystery_event", sample());
  pushEventAndWait("items_sync", sample());
  EXPECT_TRUE(records.empty()) << records.front();
  EXPECT_EQ(log.count("Failed to parse SSE event data"), 3);
  EXPECT_EQ(log.count("Unknown SSE event type: mystery_event"), 1);
  EXPECT_EQ(log.count("SSE event dispatch error"), 2) << "the data member that is no object, the handler";
  EXPECT_EQ(log.count("a handler failed"), 1);

  pushEventAndWait("job_status", sample());
  EXPECT_EQ(records, (std::vector<std::string>{"onJobStatus " + sample().dump(),
                                               "present job_status U-1 " + sample().dump()}));
  EXPECT_EQ(sse->state(), SSEConnectionState::connected);
  EXPECT_EQ(streamRequests().size(), 1u);
}

TEST_F(SSEEventRouting, splitDataLinesAndChunkBoundariesGiveTheSameEvent) {
  struct Split {
    const char* name;
    std::vector<std::string> chunks;
  };
  const std::string want = R"({"job_id":"J-1","status":"completed"})";
  const std::vector<Split> splits = {
      {"one chunk", {"event: job_status\ndata: " + want + "\n\n"}},
      {"two data lines cut inside a string",
       {"event: job_status\ndata: {\"job_id\":\"J-", "1\",\"status\":\"comp\ndata: leted\"}\n\n"}},
      {"every line end of the three kinds, the name cut across chunks",
       {"event: job_st", "atus\r\nid: 5\rdata:  {\"job_id\":\"J-1\",  \r\n",
        "data: \"status\":\"completed\"}\r", "\n\r\n"}},
      {"one byte per chunk", {}},
  };
  connectAndWait();
  for (const Split& split : splits) {
    records.clear();
    std::vector<std::string> chunks = split.chunks;
    if (chunks.empty()) {
      for (char c :
           "event: job_status\ndata: {\"job_id\":\"J-1\",\n"
           "data:\"status\":\"completed\"}\n") {
        if (c != '\0') chunks.emplace_back(1, c);
      }
      chunks.emplace_back("\n");
    }
    for (std::size_t i = 0; i + 1 < chunks.size(); ++i) stream().push(chunks[i]);
    pushAndWait(chunks.back());
    ASSERT_FALSE(records.empty()) << split.name;
    EXPECT_EQ(json::parse(records.front().substr(std::string("onJobStatus ").size())), json::parse(want))
        << split.name;
  }
  EXPECT_EQ(sse->lastEventId(), "5");
}

// A ring approval that takes 5 s of the fake clock, like a round trip to the delivery gate.
engine::Task<std::optional<json>> slowApproval(std::vector<std::string>& asked, bool approve,
                                               std::string callId, std::string owner) {
  asked.push_back(callId + " for " + owner);
  co_await engine::sleepFor(5s);
  if (!approve) co_return std::nullopt;
  co_return json{{"user_id", owner},
                 {"device_id", "D-1"},
                 {"notification_kind", "call_incoming"},
                 {"presentation_receipt", "R-1"}};
}

TEST_F(SSEEventRouting, anIncomingOfferWaitsForItsRingAndItsCandidatesFollowIt) {
  struct Step {
    const char* event;  // "disconnect": the stream is disconnected (and connected again) meanwhile
    json data;
  };
  struct Ring {
    const char* name;
    bool approve;
    std::vector<Step> meanwhile;
    std::vector<std::string> whileWaiting;
    std::vector<std::string> afterApproval;
  };
  const json offer = {{"call_id", "C-1"}, {"sdp", "v=0"}, {"device_id", "stale"}};
  const json approved = {{"call_id", "C-1"},
                         {"sdp", "v=0"},
                         {"device_id", "D-1"},
                         {"user_id", "U-1"},
                         {"notification_kind", "call_incoming"},
                         {"presentation_receipt", "R-1"}};
  const json iceA = {{"call_id", "C-1"}, {"candidate", "a"}};
  const json iceB = {{"call_id", "C-1"}, {"candidate", "b"}};
  const json iceOther = {{"call_id", "C-2"}, {"candidate", "x"}};
  const std::vector<Ring> rings = {
      {"approved",
       true,
       {{"webrtc_ice", iceA}, {"webrtc_offer", offer}, {"webrtc_ice", iceOther}, {"webrtc_ice", iceB}},
       {"onWebRTCIce " + iceOther.dump()},
       {"onWebRTCOffer " + approved.dump(), "onWebRTCIce " + iceA.dump(), "onWebRTCIce " + iceB.dump()}},
      {"refused", false, {{"webrtc_ice", iceA}}, {}, {}},
      {"ended while approved",
       true,
       {{"webrtc_ice", iceA}, {"call_ended", {{"call_id", "C-1"}}}},
       {"onCallEnded {\"call_id\":\"C-1\"}"},
       {}},
      {"answered elsewhere, named by its session id",
       true,
       {{"call_answered", {{"call_session_id", "C-1"}}}},
       {"onCallAnswered {\"call_session_id\":\"C-1\"}"},
       {}},
      {"declined for another call",
       true,
       {{"call_declined", {{"call_id", "C-7"}}}},
       {"onCallDeclined {\"call_id\":\"C-7\"}"},
       {"onWebRTCOffer " + approved.dump()}},
      {"the stream ended meanwhile", true, {{"disconnect", {}}}, {}, {}},
  };
  for (const Ring& ring : rings) {
    SCOPED_TRACE(ring.name);
    std::vector<std::string> asked;
    const bool approve = ring.approve;
    sse->ringApproval = [&asked, approve](std::string callId, json, std::string owner) {
      return slowApproval(asked, approve, std::move(callId), std::move(owner));
    };
    if (sse->state() != SSEConnectionState::connected) connectAndWait();
    records.clear();
    pushEventAndWait("webrtc_offer", offer);
    for (const Step& step : ring.meanwhile) {
      if (std::string(step.event) == "disconnect") {
        sse->disconnect();
        connectAndWait();
      } else {
        pushEventAndWait(step.event, step.data);
      }
    }
    EXPECT_EQ(records, ring.whileWaiting);
    EXPECT_EQ(asked, std::vector<std::string>{"C-1 for U-1"}) << "a repeated offer was approved twice";
    records.clear();
    clock.advance(5s);
    EXPECT_EQ(records, ring.afterApproval);
    records.clear();
    pushEventAndWait("webrtc_ice", iceB);
    EXPECT_EQ(records, std::vector<std::string>{"onWebRTCIce " + iceB.dump()}) << "the ring is still held";
  }
  sse->ringApproval = SSEService::approveEveryRing;
}

}  // namespace
}  // namespace velmora
