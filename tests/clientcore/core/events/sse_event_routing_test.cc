// Where each of the 46 events of the live stream goes, pushed through the fake service's stream: the record
// it is read into and the domain broadcast that carries it; what is malformed, logged and dropped without
// ending the stream (a table per family: missing members, wrong types, huge and hostile texts); hostile
// texts that are not identifiers staying data; and incoming call offers held back until their ring is
// approved.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <ostream>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "clientcore/core/events/account_events.h"
#include "clientcore/core/events/action_events.h"
#include "clientcore/core/events/billing_events.h"
#include "clientcore/core/events/calendar_events.h"
#include "clientcore/core/events/call_events.h"
#include "clientcore/core/events/contact_events.h"
#include "clientcore/core/events/conversation_events.h"
#include "clientcore/core/events/job_events.h"
#include "clientcore/core/events/live_event_routes.h"
#include "clientcore/core/events/message_events.h"
#include "clientcore/core/events/numbers_events.h"
#include "clientcore/core/events/stream_events.h"
#include "clientcore/core/events/transcript_events.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "engine/json/bounded_parse.h"
#include "tests/clientcore/core/events/sse_stream_fixture.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::runMainLoopUntil;

// A record as some domain's broadcast carried it.
using Heard = std::variant<live::AccountEvent, live::ActionEvent, live::BillingEvent, live::CalendarEvent,
                           live::CallEvent, live::ContactEvent, live::ConversationEvent, live::JobEvent,
                           live::MessageEvent, live::NumbersEvent, live::StreamEvent, live::TranscriptEvent>;

// Tells at compile time whether Record is one of the alternatives of Domain. This primary template
// answers false and is what remains for a Domain that is not a std::variant.
template <typename Record, typename Domain>
struct InDomain : std::false_type {};
// Takes the variant apart and compares Record with each alternative by exact type, with no
// conversions, so two records with the same members are still told apart.
template <typename Record, typename... Records>
struct InDomain<Record, std::variant<Records...>>
    : std::bool_constant<(std::is_same_v<Record, Records> || ...)> {};

// The record as heard on its own domain's broadcast.
template <typename Record, std::size_t I = 0>
Heard heard(Record record) {
  using Domain = std::variant_alternative_t<I, Heard>;
  // Tries the alternatives of Heard in order, starting at I = 0, while compiling. A
  // live::WebRTCOffer belongs to CallEvent, the fifth alternative, so it passes through I = 0 to 3
  // and stops at 4. The first domain that holds the record wins, so the result is unambiguous only
  // while a record type belongs to one domain.
  if constexpr (InDomain<Record, Domain>::value) {
    // Building by index rather than by type makes Heard::index() the position of the domain, which
    // is what PrintTo looks up in kDomains.
    return Heard(std::in_place_index<I>, Domain(std::move(record)));
  } else {
    return heard<Record, I + 1>(std::move(record));
  }
}

// Indexed by Heard::index(), so the names must stay in the order of the alternatives of Heard, one
// for each. A domain added to or moved in Heard needs the same change here, or failures print the
// wrong domain.
constexpr const char* kDomains[] = {"account",      "action", "billing", "calendar", "call",   "contact",
                                    "conversation", "job",    "message", "numbers",  "stream", "transcript"};

}  // namespace
}  // namespace velmora

namespace velmora::live {

// Printed on a failed comparison: the domain, the record's place in it and what it carries. Beside the
// records, so that the test framework finds it.
void PrintTo(const Heard& heard, std::ostream* out) {
  *out << kDomains[heard.index()];
  // Two visits are needed because a Heard is a variant of variants: the outer one finds the
  // domain, the inner one the record inside it.
  std::visit(
      [out](const auto& domain) {
        *out << " #" << domain.index();
        std::visit(
            [out](const auto& record) {
              // The check depends on the lambda's parameter type, so a record without a body
              // member just skips the output instead of breaking the build. For such a record only
              // the domain and the number are printed.
              if constexpr (requires { record.body; }) *out << " " << record.body.dump();
            },
            domain);
      },
      heard);
}

}  // namespace velmora::live

namespace velmora {
namespace {

// An object whose one member no route looks for. Rows that send it therefore show what a record
// holds when its optional members are absent: std::nullopt, an empty text or 0, with the body
// passed on as it came.
json sample() { return {{"k", "v"}}; }

json parsed(std::string_view text) { return engine::parseJsonWithin(text, 256).value; }

// A budget hint of the event stream, as the service sends it.
const char* const kHint = R"({"job_id":"job-1","target_id":"target-1","execution_id":"exec-1","sequence":1,)"
                          R"("stage":"started","remaining_seconds":300,"budget":{"reservation_id":)"
                          R"("0190a0b2-7c3d-7e4f-8a5b-6c7d8e9f0a1b","reserved_credits":40,)"
                          R"("max_duration_seconds":300,"deadline":"2025-03-01T10:05:00Z"}})";

// Hears the domain broadcasts that Heard is made of and gathers their records in one vector. Since
// the domains share it, a test can compare the order of records across domains and notice one that
// arrives on an unexpected broadcast.
class SSEEventRouting : public testing::SSEStreamTest {
 protected:
  // Subscribes before a test body runs, and so before connectAndWait(), so that no event of the
  // stream can come too early to be heard. A new domain needs a line here as well as a place in
  // Heard and kDomains.
  SSEEventRouting() {
    listen(live::accountEvents);
    listen(live::actionEvents);
    listen(live::billingEvents);
    listen(live::calendarEvents);
    listen(live::callEvents);
    listen(live::contactEvents);
    listen(live::conversationEvents);
    listen(live::jobEvents);
    listen(live::messageEvents);
    listen(live::numbersEvents);
    listen(live::streamEvents);
    listen(live::transcriptEvents);
  }

  template <typename Event>
  void listen(const live::LiveEventDomain<Event>& domain) {
    // The callback captures this, so the subscription is kept as a member of the same fixture and
    // shares its lifetime.
    subscriptions_.push_back(
        domain.listen(wired.container, [this](const Event& event) { records.push_back(fromDomain(event)); }));
  }

  // Every record heard, without the heartbeats a test pushes to wait on.
  std::vector<Heard> records;

 private:
  // Opens the domain's variant and wraps the record again with heard(), the function the expected
  // values are built with. Both sides of a comparison thus get their domain index in the same way.
  // The record is copied, because the broadcast hands it over as const.
  template <typename Event>
  static Heard fromDomain(const Event& event) {
    return std::visit([](const auto& record) { return heard(record); }, event);
  }
  // Declared after records, so it is destroyed before the vector that the callbacks write to.
  std::vector<engine::Subscription> subscriptions_;
};

// One event to push and everything that must be heard because of it. An event may have several
// rows, for example one with its members absent and one with them set.
struct Routed {
  const char* event;
  // Usually also the body expected in the record. Two cases differ: an object under "data" is
  // unwrapped, so {"data":{"job_id":"J-1"},"type":"x"} gives the body {"job_id":"J-1"}, and the
  // two budget events gain a "budget_event_type" that holds the event's name.
  json data;  // the event's JSON object
  std::vector<Heard> records;
};

TEST_F(SSEEventRouting, eachEventIsReadIntoItsRecordOnItsDomainsBroadcast) {
  const json p = sample();
  // Some rows pin how members are chosen. For job_status, "job_id" wins over "JobId", and a null
  // "status" falls back to "Status": the J-3 row reads "J-3" and "completed". A version of 9.75
  // becomes 9 and a missing one 0. In ["E-1", 2, "E-3"] the number is skipped and the two texts
  // are kept. A call_declined whose call_id is the number 5 is still delivered, without an id,
  // even though it has a call_session_id.
  const std::vector<Routed> table = {
      {"recording_started",
       {{"rtc_call_id", "C-1"}},
       {heard(live::RecordingStarted{"C-1", {{"rtc_call_id", "C-1"}}})}},
      {"recording_stopped",
       {{"rtc_call_id", "C-1"}},
       {heard(live::RecordingStopped{"C-1", {{"rtc_call_id", "C-1"}}})}},
      {"recording_unavailable", p, {heard(live::RecordingUnavailable{p})}},
      {"transcript_chunk", p, {heard(live::TranscriptChunk{p})}},
      {"transcript_tool_started", p, {heard(live::TranscriptToolEvent{p})}},
      {"transcript_tool_activity", p, {heard(live::TranscriptToolEvent{p})}},
      {"transcript_web_search", p, {heard(live::TranscriptWebSearch{p})}},
      {"action_created", p, {heard(live::ActionCreated{std::nullopt, p})}},
      {"action_created",
       {{"call_sid", "CA-1"}},
       {heard(live::ActionCreated{"CA-1", {{"call_sid", "CA-1"}}})}},
      {"action_updated", p, {heard(live::ActionUpdated{std::nullopt, p})}},
      {"action_deleted", {{"item_id", "A-1"}}, {heard(live::ActionDeleted{"A-1"})}},
      {"event_created", p, {heard(live::CalendarEventCreated{std::nullopt, "", std::nullopt, p})}},
      {"event_created",
       {{"id", "E-1"}, {"title", "Dentist"}, {"call_sid", "CA-3"}},
       {heard(live::CalendarEventCreated{
           "CA-3", "E-1", "Dentist", {{"id", "E-1"}, {"title", "Dentist"}, {"call_sid", "CA-3"}}})}},
      {"event_updated", p, {heard(live::CalendarEventUpdated{std::nullopt, p})}},
      {"event_deleted", {{"item_id", "E-1"}}, {heard(live::CalendarEventDeleted{"E-1"})}},
      {"events_deleted_batch",
       {{"deleted_event_ids", {"E-1", 2, "E-3"}}},
       {heard(live::CalendarEventsDeleted{{"E-1", "E-3"}})}},
      {"items_sync", p, {heard(live::ItemsSynced{std::nullopt, 0, 0, p})}},
      {"items_sync",
       {{"action_count", 2}, {"event_count", 1}, {"call_sid", "CA-5"}},
       {heard(live::ItemsSynced{
           "CA-5", 2, 1, {{"action_count", 2}, {"event_count", 1}, {"call_sid", "CA-5"}}})}},
      {"job_status", p, {heard(live::JobStatusChanged{std::nullopt, "", "", p})}},
      {"job_status",
       {{"data", {{"job_id", "J-1"}}}, {"type", "x"}},
       {heard(live::JobStatusChanged{"J-1", "", "", {{"job_id", "J-1"}}})}},
      {"job_status",
       {{"JobId", "J-2"}, {"Status", "failed"}, {"Objective", "Call the bank"}},
       {heard(live::JobStatusChanged{
           "J-2",
           "failed",
           "Call the bank",
           {{"JobId", "J-2"}, {"Status", "failed"}, {"Objective", "Call the bank"}}})}},
      {"job_status",
       {{"job_id", "J-3"}, {"JobId", "J-x"}, {"status", nullptr}, {"Status", "completed"}},
       {heard(live::JobStatusChanged{
           "J-3",
           "completed",
           "",
           {{"job_id", "J-3"}, {"JobId", "J-x"}, {"status", nullptr}, {"Status", "completed"}}})}},
      {"job_budget", parsed(kHint), {heard(live::JobBudget{JobBudgetHint::fromJson(parsed(kHint))})}},
      {"preferred_number_changed", p, {heard(live::PreferredNumberChanged{p})}},
      {"device_removed", p, {heard(live::DeviceRemoved{std::nullopt})}},
      {"device_removed", {{"device_id", "D-9"}}, {heard(live::DeviceRemoved{"D-9"})}},
      {"sms_received", p, {heard(live::SmsReceived{"", std::nullopt, p})}},
      {"sms_received",
       {{"direction", "inbound"}, {"message_id", "M-1"}},
       {heard(live::SmsReceived{"inbound", "M-1", {{"direction", "inbound"}, {"message_id", "M-1"}}})}},
      {"sms_sent", p, {heard(live::SmsSent{p})}},
      {"call_incoming", p, {heard(live::CallIncoming{p})}},
      {"call_answered", p, {heard(live::CallAnswered{std::nullopt, p})}},
      {"call_answered",
       {{"call_session_id", "C-2"}},
       {heard(live::CallAnswered{"C-2", {{"call_session_id", "C-2"}}})}},
      {"call_declined", {{"call_id", "C-2"}}, {heard(live::CallDeclined{"C-2", {{"call_id", "C-2"}}})}},
      {"call_declined",
       {{"call_id", 5}, {"call_session_id", "C-4"}},
       {heard(live::CallDeclined{std::nullopt, {{"call_id", 5}, {"call_session_id", "C-4"}}})}},
      {"token_revoked", p, {heard(live::TokenRevoked{"", ""})}},
      {"token_revoked",
       {{"device_id", "D-1"}, {"reason", "admin"}},
       {heard(live::TokenRevoked{"D-1", "admin"})}},
      {"call_ended", {{"call_id", "C-3"}}, {heard(live::CallEnded{"C-3", {{"call_id", "C-3"}}})}},
      {"voicemail_received", p, {heard(live::VoicemailReceived{"", "", "", p})}},
      {"voicemail_received",
       {{"conversation_id", "V-1"}, {"caller_name", "Ada"}, {"caller_number", "+15550100"}},
       {heard(live::VoicemailReceived{
           "V-1",
           "Ada",
           "+15550100",
           {{"conversation_id", "V-1"}, {"caller_name", "Ada"}, {"caller_number", "+15550100"}}})}},
      {"webrtc_offer",
       {{"call_id", "C-9"}, {"sdp", "v=0"}},
       {heard(live::WebRTCOffer{"C-9", {{"call_id", "C-9"}, {"sdp", "v=0"}}})}},
      {"webrtc_offer_available", p, {heard(live::WebRTCOfferAvailable{p})}},
      {"webrtc_ice", {{"call_id", "C-8"}}, {heard(live::WebRTCIce{"C-8", {{"call_id", "C-8"}}})}},
      {"webrtc_ice", p, {heard(live::WebRTCIce{std::nullopt, p})}},
      {"call_ringing", p, {heard(live::CallRinging{p})}},
      {"call_connected", p, {heard(live::CallConnected{p})}},
      {"budget_warning",
       p,
       {heard(live::CallBudgetWarning{{{"budget_event_type", "budget_warning"}, {"k", "v"}}})}},
      {"budget_stopped",
       p,
       {heard(live::CallBudgetStopped{{{"budget_event_type", "budget_stopped"}, {"k", "v"}}})}},
      {"contact_created", {{"version", 3}}, {heard(live::ContactsChanged{3})}},
      {"contact_updated", p, {heard(live::ContactsChanged{0})}},
      {"contact_deleted", {{"version", 9.75}}, {heard(live::ContactsChanged{9})}},
      {"conversation_created", p, {heard(live::ConversationCreated{p})}},
      {"conversation_updated", p, {heard(live::ConversationUpdated{p})}},
      {"conversation_deleted", {{"item_id", "V-1"}}, {heard(live::ConversationDeleted{"V-1"})}},
      {"subscription_updated", p, {heard(live::SubscriptionUpdated{p})}},
      {"call_phase_changed", p, {heard(live::CallPhaseChanged{p})}},
      {"ai_added_to_call", p, {heard(live::AIAddedToCall{p})}},
      {"ai_dropped_from_call", p, {heard(live::AIDroppedFromCall{p})}},
      {"connected", p, {heard(live::StreamConfirmed{})}},
      {"heartbeat", p, {heard(live::Heartbeat{})}},
  };
  // Events with several rows count once here, so the size is the number of different names and not
  // the number of rows.
  std::set<std::string> names;
  for (const Routed& row : table) names.insert(row.event);
  EXPECT_EQ(names.size(), 46u) << "the table misses an event name";
  // Compared as sets, so it fails in both directions: for a route that has no row in the table,
  // and for a row whose event has no route.
  const std::vector<std::string> routed = LiveEventRoutes(wired.container).names();
  EXPECT_EQ(std::set<std::string>(routed.begin(), routed.end()), names)
      << "an event of the stream belongs to no domain, or a domain is not among the routes";

  connectAndWait();
  for (const Routed& row : table) {
    // Starting each row empty ties a failure to its own event, and comparing the whole vector also
    // catches a record that is heard twice or on a second domain.
    records.clear();
    pushEventAndWait(row.event, row.data);
    // Runs what is still queued on the main loop, so that a late extra record is in the vector
    // before the comparison.
    testing::drainMainLoop();
    EXPECT_EQ(records, row.records) << row.event << " " << row.data.dump();
  }
  // The table has a single "connected" row. The counts below it show that no row was taken for an
  // unknown or malformed event along the way.
  EXPECT_EQ(log.count("SSE connection confirmed by server"), 1);
  EXPECT_EQ(log.count("Unknown SSE event type"), 0);
  EXPECT_EQ(log.count("Malformed SSE event"), 0);
  // One request for the whole table means that no event, token_revoked and call_ended included,
  // made the client open the stream again.
  EXPECT_EQ(streamRequests().size(), 1u);
}

// One event that must be dropped, with the log message that must be written for it. The family
// goes only into the failure trace.
struct Dropped {
  const char* family;
  const char* event;
  std::string data;  // the data line as sent
  // For a known event the message names it. The row whose event name holds U+202E expects just
  // "Unknown SSE event type", without the name.
  const char* logged;
};

// Lets a row write its JSON as a braced list: the parameter type turns {{"item_id", 7}} into an
// object, and the result is the text that goes on the data line. Rows that are not valid JSON give
// their text directly.
std::string dump(const json& data) { return data.dump(); }

TEST_F(SSEEventRouting, malformedEventsOfEveryFamilyAreLoggedAndDroppedAndTheStreamReadsOn) {
  // Too long for an identifier: as a device_id, call_sid, call_id or deleted event id it makes the
  // event malformed. Its 400 equal letters are also easy to find in the log afterwards.
  const std::string huge(400, 'x');
  const std::string rightToLeft = "D-1\u202e";  // a direction override after the id
  // U+2066, a left-to-right isolate, placed inside the id, while rightToLeft has its mark at the
  // end.
  const std::string isolate = "CA\u2066-1";
  // With the object around it this is well-formed JSON, 301 levels deep and only about 600
  // characters long, and it still has to be refused as unparsable.
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  // The message tells the stage that refused the event. Broken JSON, and JSON that is not an
  // object, such as [1,2], fail to parse; an object with a wrong member is malformed. Some rows
  // mark a border with the previous test: ids of [1, 2] leave no text to keep, so the batch is
  // dropped, while ["E-1", 2, "E-3"] passed; an event_count of 2.5 is refused, while a contact
  // version of 9.75 was cut to 9. A version of 1e30 is beyond any 64-bit integer.
  const std::vector<Dropped> table = {
      {"any", "job_status", "{not json", "Failed to parse SSE event data"},
      {"any", "job_status", "[1,2]", "Failed to parse SSE event data"},
      {"any", "job_status", "\"text\"", "Failed to parse SSE event data"},
      {"any", "job_status", R"({"a":)" + deep + "}", "Failed to parse SSE event data"},
      {"any", "job_status", dump({{"data", 5}}), "Malformed SSE event: job_status"},
      {"any", "call_ended", dump({{"data", json::array({1})}}), "Malformed SSE event: call_ended"},
      {"any", "mystery_event", dump(sample()), "Unknown SSE event type: mystery_event"},
      {"any", "job_status\u202e", dump(sample()), "Unknown SSE event type"},
      {"account", "device_removed", dump({{"device_id", 42}}), "Malformed SSE event: device_removed"},
      {"account", "device_removed", dump({{"device_id", rightToLeft}}),
       "Malformed SSE event: device_removed"},
      {"account", "device_removed", dump({{"device_id", huge}}), "Malformed SSE event: device_removed"},
      {"account", "token_revoked", dump({{"device_id", json::array({"D-1"})}}),
       "Malformed SSE event: token_revoked"},
      {"account", "token_revoked", dump({{"device_id", "D-1"}, {"reason", 7}}),
       "Malformed SSE event: token_revoked"},
      {"calls", "recording_started", dump(json::object()), "Malformed SSE event: recording_started"},
      {"calls", "recording_started", dump({{"rtc_call_id", 5}}), "Malformed SSE event: recording_started"},
      {"calls", "recording_stopped", dump({{"rtc_call_id", nullptr}}),
       "Malformed SSE event: recording_stopped"},
      {"calls", "recording_stopped", dump({{"rtc_call_id", isolate}}),
       "Malformed SSE event: recording_stopped"},
      {"calls", "webrtc_offer", dump({{"call_id", ""}}), "Malformed SSE event: webrtc_offer"},
      {"calls", "webrtc_offer", dump({{"sdp", "v=0"}}), "Malformed SSE event: webrtc_offer"},
      {"calls", "webrtc_offer", dump({{"call_id", "C 1"}}), "Malformed SSE event: webrtc_offer"},
      {"calls", "webrtc_offer", dump({{"call_id", huge}}), "Malformed SSE event: webrtc_offer"},
      {"actions", "action_deleted", dump({{"item_id", 7}}), "Malformed SSE event: action_deleted"},
      {"actions", "action_deleted", dump(json::object()), "Malformed SSE event: action_deleted"},
      {"actions", "action_created", dump({{"call_sid", 5}}), "Malformed SSE event: action_created"},
      {"actions", "action_updated", dump({{"call_sid", isolate}}), "Malformed SSE event: action_updated"},
      {"actions", "items_sync", dump({{"action_count", "2"}}), "Malformed SSE event: items_sync"},
      {"actions", "items_sync", dump({{"event_count", 2.5}}), "Malformed SSE event: items_sync"},
      {"calendar", "event_deleted", dump({{"item_id", 7}}), "Malformed SSE event: event_deleted"},
      {"calendar", "event_created", dump({{"title", 7}}), "Malformed SSE event: event_created"},
      {"calendar", "event_created", dump({{"call_sid", huge}}), "Malformed SSE event: event_created"},
      {"calendar", "events_deleted_batch", dump({{"deleted_event_ids", json::array()}}),
       "Malformed SSE event: events_deleted_batch"},
      {"calendar", "events_deleted_batch", dump({{"deleted_event_ids", {1, 2}}}),
       "Malformed SSE event: events_deleted_batch"},
      {"calendar", "events_deleted_batch", dump({{"deleted_event_ids", "E-1"}}),
       "Malformed SSE event: events_deleted_batch"},
      {"calendar", "events_deleted_batch", dump({{"deleted_event_ids", nullptr}}),
       "Malformed SSE event: events_deleted_batch"},
      {"calendar", "events_deleted_batch", dump({{"deleted_event_ids", {rightToLeft, huge}}}),
       "Malformed SSE event: events_deleted_batch"},
      {"jobs", "job_status", dump({{"job_id", 7}}), "Malformed SSE event: job_status"},
      {"jobs", "job_status", dump({{"Status", 5}}), "Malformed SSE event: job_status"},
      {"jobs", "job_status", dump({{"objective", json::array()}}), "Malformed SSE event: job_status"},
      {"jobs", "job_status", dump({{"JobId", rightToLeft}}), "Malformed SSE event: job_status"},
      {"jobs", "job_budget", dump(sample()), "Malformed SSE event: job_budget"},
      {"jobs", "job_budget", dump({{"job_id", "job-1"}, {"sequence", "1"}}),
       "Malformed SSE event: job_budget"},
      {"contacts", "contact_created", dump({{"version", "12"}}), "Malformed SSE event: contact_created"},
      {"contacts", "contact_updated", dump({{"version", 1e30}}), "Malformed SSE event: contact_updated"},
      {"contacts", "contact_deleted", dump({{"version", true}}), "Malformed SSE event: contact_deleted"},
      {"conversations", "conversation_deleted", dump({{"item_id", nullptr}}),
       "Malformed SSE event: conversation_deleted"},
      {"conversations", "voicemail_received", dump({{"caller_name", 5}}),
       "Malformed SSE event: voicemail_received"},
      {"messages", "sms_received", dump({{"message_id", 8}}), "Malformed SSE event: sms_received"},
      {"messages", "sms_received", dump({{"direction", false}}), "Malformed SSE event: sms_received"},
  };
  connectAndWait();
  for (const Dropped& row : table) {
    // Cuts the data to 80 bytes, so the rows with huge or deep texts do not flood a failure
    // message.
    SCOPED_TRACE(std::string(row.family) + " " + row.event + " " + row.data.substr(0, 80));
    records.clear();
    // Several rows expect the same message, job_status being malformed more than once, so each row
    // checks for an increase of one and not for a total.
    const int before = log.count(row.logged);
    // Sends the raw text of the event, since some rows hold data that could not be given as a json
    // value.
    pushAndWait("event: " + std::string(row.event) + "\ndata: " + row.data + "\n\n");
    testing::drainMainLoop();
    EXPECT_TRUE(records.empty()) << "a dropped event was heard";
    EXPECT_EQ(log.count(row.logged), before + 1);
    // Stops the test at the first row that costs the connection, because the rows after it would
    // have no stream to be read from.
    ASSERT_EQ(sse->state(), SSEConnectionState::connected);
  }
  // Done after the last row, so it covers the log lines of each family that was sent the long
  // text.
  for (const std::string& line : log.lines) {
    EXPECT_EQ(line.find(huge), std::string::npos) << "a log line echoed the event's value";
  }

  // After all the refused events a good one on the same connection must still be read, and there
  // must have been no second request.
  records.clear();
  pushEventAndWait("job_status", {{"job_id", "J-1"}});
  EXPECT_EQ(records, std::vector<Heard>{heard(live::JobStatusChanged{"J-1", "", "", {{"job_id", "J-1"}}})});
  EXPECT_EQ(streamRequests().size(), 1u);
}

// The counterpart of the malformed table: the same kinds of text are delivered unchanged when they
// stand in a member that is not read as an identifier, such as a title, an objective or a reason.
TEST_F(SSEEventRouting, hostileTextsThatAreNoIdentifiersStayData) {
  const std::string bidi = "Dentist \u202eTXT.exe";
  // 500 times the length that was refused as an identifier, yet as an objective it must arrive
  // whole.
  const std::string big(200000, 'y');
  connectAndWait();
  records.clear();
  pushEventAndWait("event_created", {{"id", "E-1"}, {"title", bidi}});
  pushEventAndWait("job_status", {{"job_id", "J-1"}, {"objective", big}});
  pushEventAndWait("token_revoked", {{"device_id", "D-1"}, {"reason", bidi}});
  // This route reads conversation_id as plain text, so the record must carry the path-like value
  // exactly as it was sent.
  pushEventAndWait("voicemail_received",
                   {{"conversation_id", "../settings/security"}, {"caller_name", bidi}});
  // records was cleared once, before the four pushes, so this also checks that the events arrive
  // in the order they were sent, across four domains.
  EXPECT_EQ(
      records,
      (std::vector<Heard>{
          heard(live::CalendarEventCreated{std::nullopt, "E-1", bidi, {{"id", "E-1"}, {"title", bidi}}}),
          heard(live::JobStatusChanged{"J-1", "", big, {{"job_id", "J-1"}, {"objective", big}}}),
          heard(live::TokenRevoked{"D-1", bidi}),
          heard(
              live::VoicemailReceived{"../settings/security",
                                      bidi,
                                      "",
                                      {{"conversation_id", "../settings/security"}, {"caller_name", bidi}}}),
      }));
  EXPECT_EQ(log.count("Malformed SSE event"), 0);
}

TEST_F(SSEEventRouting, aListenerThatThrowsIsReportedAndTheOthersAndTheStreamGoOn) {
  std::vector<std::string> reported;
  // Installed before the event is pushed, so that the failure lands in reported. The handler holds
  // a reference to that local vector.
  engine::setTaskFailureHandler(
      [&reported](std::string_view, std::string_view message) { reported.emplace_back(message); });
  // A second listener on the action broadcast, beside the one of the fixture. items_sync reaches
  // both, so the fixture's record shows whether the failure kept the event from the other
  // listener.
  engine::Subscription failing = live::actionEvents.listen(
      wired.container, [](const live::ActionEvent&) { throw std::runtime_error("a listener failed"); });
  connectAndWait();
  records.clear();
  pushEventAndWait("items_sync", sample());
  pushEventAndWait("job_status", sample());
  // Reset before the first ASSERT, which may leave the test early; otherwise the handler would
  // stay installed with a reference to a vector that is gone.
  engine::setTaskFailureHandler(nullptr);
  // One report and not two: the failing listener hears items_sync, while job_status goes out on
  // the job broadcast.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find("a listener failed"), std::string::npos);
  EXPECT_EQ(records, (std::vector<Heard>{heard(live::ItemsSynced{std::nullopt, 0, 0, sample()}),
                                         heard(live::JobStatusChanged{std::nullopt, "", "", sample()})}));
  EXPECT_EQ(sse->state(), SSEConnectionState::connected);
}

TEST_F(SSEEventRouting, splitDataLinesAndChunkBoundariesGiveTheSameEvent) {
  struct Split {
    const char* name;
    // The pieces in which the text reaches the client, one push each. An empty list stands for the
    // row whose pieces are made in the loop.
    std::vector<std::string> chunks;
  };
  const std::string want = R"({"job_id":"J-1","status":"completed"})";
  // In the second row the word "completed" is cut into "comp" and "leted" on two data lines. The
  // expected status is whole, so the lines must be joined with nothing between them; a line feed
  // kept there would stand raw inside a JSON string. In the third row a carriage return ends one
  // chunk and its line feed starts the next, which together make one line end, and the final \r\n
  // is the blank line that ends the event.
  const std::vector<Split> splits = {
      {"one chunk", {"event: job_status\ndata: " + want + "\n\n"}},
      {"two data lines cut inside a string",
       {"event: job_status\ndata: {\"job_id\":\"J-", "1\",\"status\":\"comp\ndata: leted\"}\n\n"}},
      {"every line end of the three kinds, the name cut across chunks",
       {"event: job_st", "atus\r\nid: 5\rdata:  {\"job_id\":\"J-1\",  \r\n",
        "data: \"status\":\"completed\"}\r", "\n\r\n"}},
      {"one byte per chunk", {}},
  };
  const Heard expected = heard(live::JobStatusChanged{"J-1", "completed", "", json::parse(want)});
  connectAndWait();
  for (const Split& split : splits) {
    records.clear();
    std::vector<std::string> chunks = split.chunks;
    if (chunks.empty()) {
      for (char c :
           "event: job_status\ndata: {\"job_id\":\"J-1\",\n"
           "data:\"status\":\"completed\"}\n") {
        // Looping over a string literal also visits its terminating zero byte, which must not be
        // sent.
        if (c != '\0') chunks.emplace_back(1, c);
      }
      // The blank line that ends the event. As the last chunk it is the one pushAndWait() sends.
      chunks.emplace_back("\n");
    }
    // The event is not complete until the last chunk, so there is nothing to wait for before it.
    for (std::size_t i = 0; i + 1 < chunks.size(); ++i) stream().push(chunks[i]);
    pushAndWait(chunks.back());
    EXPECT_EQ(records, std::vector<Heard>{expected}) << split.name;
  }
  // The id comes from the third row. The one-byte row after it sends no id, and the last one seen
  // stays in force.
  EXPECT_EQ(sse->lastEventId(), "5");
}

// A ring approval that takes 5 s of the fake clock, like a round trip to the delivery gate.
engine::Task<std::optional<json>> slowApproval(std::vector<std::string>& asked, bool approve,
                                               std::string callId, std::string owner) {
  // Noted before the wait, so asked counts the approvals that were begun, including refused ones.
  // The vector is held by reference and must outlive the task, while callId and owner are taken by
  // value and live in the coroutine itself.
  asked.push_back(callId + " for " + owner);
  co_await engine::sleepFor(5s);
  if (!approve) co_return std::nullopt;
  // These members are laid over the offer's own before it is broadcast, as the approved value in
  // the next test shows.
  co_return json{{"user_id", owner},
                 {"device_id", "D-1"},
                 {"notification_kind", "call_incoming"},
                 {"presentation_receipt", "R-1"}};
}

// Each ring offers call C-1, lets some events happen while its approval sleeps, then moves the
// fake clock and compares what was heard before and after. A held offer must come out ahead of the
// candidates that were held with it.
TEST_F(SSEEventRouting, anIncomingOfferWaitsForItsRingAndItsCandidatesFollowIt) {
  struct Step {
    const char* event;  // "disconnect": the stream is disconnected (and connected again) meanwhile
    json data;
  };
  struct Ring {
    const char* name;
    bool approve;
    std::vector<Step> meanwhile;
    std::vector<Heard> whileWaiting;
    std::vector<Heard> afterApproval;
  };
  // The device_id is there to be replaced: approval brings "D-1", so an offer heard with "stale"
  // would mean that the offer's own value had won.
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
  const auto ice = [](const json& body) {
    return heard(live::WebRTCIce{body.at("call_id").get<std::string>(), body});
  };
  // In the first row candidate a and b wait for C-1, the repeated offer adds nothing, and the
  // candidate of C-2 passes at once; approval then releases the offer, a and b in that order.
  // Refusal, the end of the call, an answer elsewhere and a disconnect each discard the offer and
  // what it held. A decline that names C-7 leaves the ring of C-1 waiting.
  const std::vector<Ring> rings = {
      {"approved",
       true,
       {{"webrtc_ice", iceA}, {"webrtc_offer", offer}, {"webrtc_ice", iceOther}, {"webrtc_ice", iceB}},
       {ice(iceOther)},
       {heard(live::WebRTCOffer{"C-1", approved}), ice(iceA), ice(iceB)}},
      {"refused", false, {{"webrtc_ice", iceA}}, {}, {}},
      {"ended while approved",
       true,
       {{"webrtc_ice", iceA}, {"call_ended", {{"call_id", "C-1"}}}},
       {heard(live::CallEnded{"C-1", {{"call_id", "C-1"}}})},
       {}},
      {"answered elsewhere, named by its session id",
       true,
       {{"call_answered", {{"call_session_id", "C-1"}}}},
       {heard(live::CallAnswered{"C-1", {{"call_session_id", "C-1"}}})},
       {}},
      {"declined for another call",
       true,
       {{"call_declined", {{"call_id", "C-7"}}}},
       {heard(live::CallDeclined{"C-7", {{"call_id", "C-7"}}})},
       {heard(live::WebRTCOffer{"C-1", approved})}},
      {"the stream ended meanwhile", true, {{"disconnect", {}}}, {}, {}},
  };
  for (const Ring& ring : rings) {
    SCOPED_TRACE(ring.name);
    // The approval set below refers to this vector, which lives for one ring. The next ring
    // installs a new approval, and the line after the loop replaces the last one.
    std::vector<std::string> asked;
    const bool approve = ring.approve;
    sse->ringApproval = [&asked, approve](std::string callId, json, std::string owner) {
      return slowApproval(asked, approve, std::move(callId), std::move(owner));
    };
    // Connects for the first ring; the disconnect step connects again by itself, so later rings
    // find the stream open.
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
    // One entry for each ring, even where the offer was sent twice, and asked on behalf of the
    // signed-in user.
    EXPECT_EQ(asked, std::vector<std::string>{"C-1 for U-1"}) << "a repeated offer was approved twice";
    records.clear();
    // Lets the 5 s sleep of slowApproval() end. This also happens for rings that have ended
    // meanwhile, so an approval that comes too late must bring nothing out.
    clock.advance(5s);
    EXPECT_EQ(records, ring.afterApproval);
    records.clear();
    // Whatever became of the ring, a new candidate for C-1 must now pass straight through and
    // bring no older one with it.
    pushEventAndWait("webrtc_ice", iceB);
    EXPECT_EQ(records, std::vector<Heard>{ice(iceB)}) << "the ring is still held";
  }
  sse->ringApproval = SSEService::approveEveryRing;
}

// A consumer may subscribe to candidates only on hearing the offer. The held ones must therefore
// be broadcast after the offer's listeners have run, to whoever listens by then, or the new
// listener would miss "a".
TEST_F(SSEEventRouting, aConsumerThatJoinsWhileHearingTheOfferHearsItsHeldCandidates) {
  std::vector<std::string> joined;
  engine::Subscription late;
  engine::Subscription offers =
      live::callEvents.on<live::WebRTCOffer>(wired.container, [&](const live::WebRTCOffer& offer) {
        late = live::callEvents.on<live::WebRTCIce>(wired.container,
                                                    [&joined](const live::WebRTCIce& candidate) {
                                                      joined.push_back(candidate.body.value("candidate", ""));
                                                    });
        // Noted after the new subscription is made. The expected order, the offer and then "a",
        // shows that no candidate was delivered during the subscribing itself.
        joined.push_back("offer " + offer.callId);
      });
  connectAndWait();
  sse->ringApproval = [](std::string, json, std::string) -> engine::Task<std::optional<json>> {
    co_await engine::sleepFor(1s);
    // An empty approval: the offer may ring, and there are no members to lay over it.
    co_return json::object();
  };
  pushEventAndWait("webrtc_offer", {{"call_id", "C-5"}});
  pushEventAndWait("webrtc_ice", {{"call_id", "C-5"}, {"candidate", "a"}});
  clock.advance(1s);
  EXPECT_EQ(joined, (std::vector<std::string>{"offer C-5", "a"}));
  sse->ringApproval = SSEService::approveEveryRing;
}

TEST_F(SSEEventRouting, aFloodOfOffersAndCandidatesHoldsABoundedNumberOfRings) {
  int asked = 0;
  // This lambda is itself a coroutine, so its reference to asked lives in the closure stored in
  // ringApproval and not in the coroutine. It is used before the sleep and not after, which
  // matters at the end of the test, where ringApproval is replaced while the last approval is
  // still asleep.
  sse->ringApproval = [&asked](std::string, json, std::string) -> engine::Task<std::optional<json>> {
    ++asked;
    co_await engine::sleepFor(1s);
    co_return json::object();
  };
  std::vector<std::string> offers;
  std::size_t candidates = 0;
  engine::Subscription heardOffers = live::callEvents.on<live::WebRTCOffer>(
      wired.container, [&](const live::WebRTCOffer& offer) { offers.push_back(offer.callId); });
  // Adds 1 for a candidate of C-0 and 0 for another call, as the comparison gives a bool.
  engine::Subscription heardCandidates = live::callEvents.on<live::WebRTCIce>(
      wired.container, [&](const live::WebRTCIce& candidate) { candidates += candidate.callId == "C-0"; });
  connectAndWait();
  // Built as one text and pushed at once: 40 offers, then 500 candidates for C-0. That offer comes
  // first, so its ring is among those held when its candidates arrive.
  std::string flood;
  for (int i = 0; i < 40; ++i)
    flood += "event: webrtc_offer\ndata: " + json{{"call_id", "C-" + std::to_string(i)}}.dump() + "\n\n";
  for (int i = 0; i < 500; ++i) {
    flood += "event: webrtc_ice\ndata: " +
             json{{"call_id", "C-0"}, {"candidate", "c" + std::to_string(i)}}.dump() + "\n\n";
  }
  // 40 offers and 500 candidates make the 540 events to wait for.
  pushAndWait(flood, 540);
  ASSERT_TRUE(runMainLoopUntil([&] { return asked >= static_cast<int>(SSEService::kMaxPendingRings); }));
  // The wait above ends as soon as the limit is reached. Running the rest of the queue gives an
  // approval too many the chance to show before the exact comparison.
  testing::drainMainLoop();
  EXPECT_EQ(asked, static_cast<int>(SSEService::kMaxPendingRings)) << "one approval per ring held, no more";
  clock.advance(1s);
  // An ASSERT, because front() on the next line needs a vector that is not empty.
  ASSERT_EQ(offers.size(), SSEService::kMaxPendingRings);
  EXPECT_EQ(offers.front(), "C-0");
  // Of the 500 candidates for C-0, those up to the limit are kept and released after the offer;
  // the rest never arrive.
  EXPECT_EQ(candidates, SSEService::kMaxHeldCandidates);
  // One line for the whole flood, however many of the 40 offers were turned away.
  EXPECT_EQ(log.count("SSE: Dropped an incoming call offer past the most rings waiting for approval"), 1);

  // Once the rings are settled, a new offer is held and approved again.
  pushEventAndWait("webrtc_offer", {{"call_id", "C-99"}});
  // One approval more than the limit shows that the settled rings gave their places back.
  EXPECT_TRUE(runMainLoopUntil([&] { return asked == static_cast<int>(SSEService::kMaxPendingRings) + 1; }));
  sse->ringApproval = SSEService::approveEveryRing;
}

}  // namespace
}  // namespace velmora
