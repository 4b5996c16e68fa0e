// The readers of the softphone's signalling payloads: what each takes, what makes it drop a payload (with
// the path of the member at fault), that no log line of a dropped payload carries a session description, a
// candidate or an ICE credential, and that every live budget event, warning or stop, reaches budgetEvents().
#include "clientcore/core/calls/call_signalling.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "clientcore/core/events/live_event_routes.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/state/provider_container.h"

namespace velmora {
namespace {

using nlohmann::json;

// Collects the development log for the tests below. The log sink is installed through a free
// function and its callback holds `this`, so the fixture has to take it out again before it goes.
class CallSignallingTest : public ::testing::Test {
 protected:
  CallSignallingTest() {
    setLocalDevLogSink([this](const LocalDevLogEntry& entry) {
      // The line and its optional error text are joined into one string, so the searches below
      // cover both parts, wherever the path of a fault or a piece of the payload might turn up.
      lines.push_back(std::string(entry.line) + " " + entry.error.value_or(""));
    });
  }
  // The body of a destructor runs before the members are destroyed, so the sink is replaced while
  // `lines` still exists. Left in place, the callback would push into a dead vector on the next
  // log line.
  ~CallSignallingTest() override { setLocalDevLogSink({}); }

  std::string allLines() const {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
  }

  // The table tests clear this before each read, so its size counts the log lines of one payload.
  std::vector<std::string> lines;
};

// The marker in the password line is what the log checks search for; a log line that quoted this
// description would contain it.
const std::string kSdp = "v=0\r\na=ice-pwd:SECRETPASSWORD\r\na=fingerprint:sha-256 AA:BB\r\n";

TEST_F(CallSignallingTest, offersAreReadWhenTheyNameACallAndCarryABoundedDescription) {
  // The two servers cover both forms of `urls`, a plain string and a list, and only the second has
  // a username and a credential.
  const json full = {
      {"call_id", "call-1"},
      {"sdp", kSdp},
      {"ice_servers",
       json::array({{{"urls", "stun:stun.example.org"}},
                    {{"urls", {"turn:turn.example.org"}}, {"username", "u"}, {"credential", "TURNSECRET"}}})},
      {"caller_number", "+14155550177"},
      {"caller_name", "Ana"},
      {"bridge_id", "bridge-1"}};
  const std::optional<IncomingOfferPayload> offer =
      readSignalling<IncomingOfferPayload>("webrtc_offer", full);
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->callId, "call-1");
  EXPECT_EQ(offer->sdp, kSdp);
  EXPECT_EQ(offer->iceServers.size(), 2u);
  EXPECT_EQ(offer->callerName, "Ana");
  EXPECT_EQ(offer->bridgeId, "bridge-1");

  // With only the two required members the offer is still read: a missing caller number becomes an
  // empty string and missing servers an empty list, not a failure.
  const std::optional<IncomingOfferPayload> bare =
      readSignalling<IncomingOfferPayload>("webrtc_offer", {{"call_id", "c"}, {"sdp", kSdp}});
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->callerNumber, "");
  EXPECT_TRUE(bare->iceServers.empty());

  // Each helper changes one member in a copy of the valid payload, so a case has a single fault
  // and the logged path can only come from that member.
  const auto with = [&](const char* key, json value) {
    json payload = full;
    payload[key] = std::move(value);
    return payload;
  };
  const auto without = [&](const char* key) {
    json payload = full;
    payload.erase(key);
    return payload;
  };
  struct Case {
    const char* name;
    json payload;
    std::string path;
  };
  // The limits are probed one step past the bound: kMaxSessionDescriptionBytes + 1 bytes and
  // kMaxIceServers + 1 otherwise valid servers. A fault inside a server is reported with its
  // index, a fault of the list itself with the list's path, and a payload that is no object with
  // the root, `$`.
  const std::vector<Case> cases{
      {"no call id", without("call_id"), "$.call_id"},
      {"an empty call id", with("call_id", ""), "$.call_id"},
      {"a call id with a line break", with("call_id", "call\n1"), "$.call_id"},
      {"a call id of a number", with("call_id", 7), "$.call_id"},
      {"no description", without("sdp"), "$.sdp"},
      {"an empty description", with("sdp", ""), "$.sdp"},
      {"an over-long description", with("sdp", std::string(kMaxSessionDescriptionBytes + 1, 'a')), "$.sdp"},
      {"ICE servers that are no list", with("ice_servers", "stun:x"), "$.ice_servers"},
      {"an ICE server without addresses", with("ice_servers", json::array({json::object()})),
       "$.ice_servers[0].urls"},
      {"an ICE server with an empty list", with("ice_servers", json::array({{{"urls", json::array()}}})),
       "$.ice_servers[0].urls"},
      {"a credential of a number",
       with("ice_servers", json::array({{{"urls", "turn:x"}, {"credential", 5}}})),
       "$.ice_servers[0].credential"},
      {"too many ICE servers",
       with("ice_servers", json(std::vector<json>(kMaxIceServers + 1, {{"urls", "stun:x"}}))),
       "$.ice_servers"},
      {"a caller name of a list", with("caller_name", json::array()), "$.caller_name"},
      {"a bridge id with a space", with("bridge_id", "bridge 1"), "$.bridge_id"},
      {"no object", json::array({full}), "$"},
  };
  for (const Case& c : cases) {
    lines.clear();
    EXPECT_FALSE(readSignalling<IncomingOfferPayload>("webrtc_offer", c.payload)) << c.name;
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_NE(lines[0].find("Dropped a malformed signalling payload"), std::string::npos) << c.name;
    EXPECT_NE(lines[0].find("webrtc_offer"), std::string::npos) << c.name;
    // The colon closes the path, so a shorter path can't match a longer one: `$.ice_servers:` is
    // not found in a line that names `$.ice_servers[0].urls:`, nor `$:` in one that names
    // `$.call_id:`.
    EXPECT_NE(lines[0].find(c.path + ":"), std::string::npos) << c.name << ": " << lines[0];
    // A payload broken in another member, such as the call id, still carries the description and
    // the credential, so logging the whole payload would fail here. The `stun:` check also covers
    // quoting the value at fault, as with `stun:x` in place of the list.
    EXPECT_EQ(lines[0].find("SECRETPASSWORD"), std::string::npos) << c.name;
    EXPECT_EQ(lines[0].find("TURNSECRET"), std::string::npos) << c.name;
    EXPECT_EQ(lines[0].find("stun:"), std::string::npos) << c.name;
  }
}

TEST_F(CallSignallingTest, candidatesAreOneBoundedLineWithAMediaLineIndex) {
  const std::string line = "candidate:1 1 UDP 2122252543 192.0.2.1 54400 typ host ufrag SECRETUFRAG";
  const json full = {{"call_id", "call-1"}, {"candidate", line}, {"sdp_mid", "0"}, {"sdp_mline_index", 0}};
  const std::optional<IceCandidatePayload> ice = readSignalling<IceCandidatePayload>("webrtc_ice", full);
  ASSERT_TRUE(ice);
  EXPECT_EQ(ice->candidate, line);
  EXPECT_EQ(ice->sdpMid, "0");
  EXPECT_EQ(ice->sdpMLineIndex, 0);

  // A null candidate is read as an absent one and doesn't drop the payload; `sdp_mid` is left out
  // altogether here and isn't needed either.
  const std::optional<IceCandidatePayload> nulls = readSignalling<IceCandidatePayload>(
      "webrtc_ice", {{"call_id", "call-1"}, {"candidate", nullptr}, {"sdp_mline_index", nullptr}});
  ASSERT_TRUE(nulls) << "the end of the candidates comes with null members";
  EXPECT_EQ(nulls->candidate, std::nullopt);
  EXPECT_EQ(nulls->sdpMLineIndex, std::nullopt);

  struct Case {
    const char* name;
    json change;
    std::string path;
  };
  // Each change is laid over the full payload. The media line index has to be a whole number from
  // 0 up to 65535 at most, so -1, 65536 and 0.5 are dropped. A line break is refused in the
  // candidate and in the media id, which keeps each of them a single line.
  const std::vector<Case> cases{
      {"no call id", {{"call_id", nullptr}}, "$.call_id"},
      {"a second line smuggled in", {{"candidate", line + "\r\na=ice-pwd:x"}}, "$.candidate"},
      {"an over-long candidate", {{"candidate", std::string(kMaxCandidateBytes + 1, 'c')}}, "$.candidate"},
      {"a candidate of a number", {{"candidate", 1}}, "$.candidate"},
      {"a negative media line", {{"sdp_mline_index", -1}}, "$.sdp_mline_index"},
      {"a media line past the range", {{"sdp_mline_index", 65536}}, "$.sdp_mline_index"},
      {"a fractional media line", {{"sdp_mline_index", 0.5}}, "$.sdp_mline_index"},
      {"a media id with a line break", {{"sdp_mid", "0\n"}}, "$.sdp_mid"},
  };
  for (const Case& c : cases) {
    lines.clear();
    json payload = full;
    // `update` overwrites the members named in the change and keeps the others, so the candidate
    // with its marker stays in the payload when the fault lies in the index or the media id.
    payload.update(c.change);
    EXPECT_FALSE(readSignalling<IceCandidatePayload>("webrtc_ice", payload)) << c.name;
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_NE(lines[0].find(c.path + ":"), std::string::npos) << c.name << ": " << lines[0];
    EXPECT_EQ(lines[0].find("SECRETUFRAG"), std::string::npos) << c.name;
  }
}

TEST_F(CallSignallingTest, phasesOutcomesEndsAndRecordingNameTheirCall) {
  struct Case {
    const char* name;
    // The payload types differ, so each reader is wrapped to answer only whether it read the
    // payload; that lets one table hold them all.
    std::function<bool(const json&)> reads;
    json payload;
    bool readable;
  };
  const auto phase = [](const json& p) {
    return readSignalling<CallPhasePayload>("call_ringing", p).has_value();
  };
  const auto outcome = [](const json& p) {
    return readSignalling<RingOutcomePayload>("call_answered", p).has_value();
  };
  const auto ended = [](const json& p) {
    return readSignalling<CallEndedPayload>("call_ended", p).has_value();
  };
  const auto recording = [](const json& p) {
    return readSignalling<RecordingEventPayload>("recording_started", p).has_value();
  };
  const auto unavailable = [](const json& p) {
    return readSignalling<RecordingUnavailablePayload>("recording_unavailable", p).has_value();
  };
  // What names the call depends on the event: an outcome may give a bridge id alone, an end either
  // `call_id` or `call_session_id`, and a started recording needs `rtc_call_id`, for which
  // `call_id` is no substitute. A device id alone names no call.
  const std::vector<Case> cases{
      {"ringing", phase, {{"call_id", "call-1"}}, true},
      {"ringing without a call", phase, json::object(), false},
      {"ringing of a call id past the bound", phase, {{"call_id", std::string(300, 'a')}}, false},
      {"answered by bridge", outcome, {{"bridge_id", "b-1"}, {"answered_device_id", "dev-2"}}, true},
      {"answered naming nothing", outcome, {{"answered_device_id", "dev-2"}}, false},
      {"declined with a device id of a number",
       outcome,
       {{"call_id", "c"}, {"declined_device_id", 3}},
       false},
      {"ended by call id", ended, {{"call_id", "call-1"}}, true},
      {"ended by session id", ended, {{"call_session_id", "call-1"}}, true},
      {"ended naming nothing", ended, {{"call_id", nullptr}}, false},
      {"ended with an empty id", ended, {{"call_id", ""}}, false},
      {"recording started", recording, {{"rtc_call_id", "call-1"}}, true},
      {"recording started under the other key", recording, {{"call_id", "call-1"}}, false},
      {"recording unavailable", unavailable, {{"call_id", "call-1"}, {"reason", "no_funds"}}, true},
      {"recording unavailable with a reason of a list",
       unavailable,
       {{"call_id", "c"}, {"reason", json::array()}},
       false},
  };
  for (const Case& c : cases) {
    lines.clear();
    EXPECT_EQ(c.reads(c.payload), c.readable) << c.name;
    // A payload that is read logs nothing, and a dropped one logs exactly one line.
    EXPECT_EQ(lines.size(), c.readable ? 0u : 1u) << c.name;
  }
  // The table only asks whether an outcome is readable. Here `declined_device_id` has to arrive in
  // `actingDeviceId`, the field shared by the outcomes.
  const std::optional<RingOutcomePayload> declined = readSignalling<RingOutcomePayload>(
      "call_declined", {{"call_id", "c"}, {"bridge_id", "b"}, {"declined_device_id", "dev-1"}});
  ASSERT_TRUE(declined);
  EXPECT_EQ(declined->actingDeviceId, "dev-1");
  // A null `call_id` counts as missing, so the reader falls back to the session id, `s-1`.
  EXPECT_EQ(readSignalling<CallEndedPayload>("call_ended", {{"call_id", nullptr}, {"call_session_id", "s-1"}})
                ->callId,
            "s-1");
}

TEST_F(CallSignallingTest, everyBudgetEventOfTheStreamReachesItsListenerInOrder) {
  engine::ProviderContainer container;
  LiveEventRoutes routes(container);
  std::vector<std::string> heard;
  // The subscription is kept in a variable because the test ends it by hand further down. It is
  // declared after `heard`, so it is also destroyed before the vector its callback writes to.
  engine::Subscription budgets = budgetEvents(container, [&](const BudgetEventPayload& event) {
    heard.push_back(event.type + " " + event.callId + (event.isStop() ? " stop" : ""));
    // The payloads published below don't contain `budget_event_type`, so finding it in the body
    // shows that the event's name is added on the way to the listener.
    EXPECT_EQ(event.body.at("budget_event_type"), event.type);
  });
  routes.publish("budget_warning", {{"call_id", "call-1"}, {"max_duration_seconds", 60}});
  routes.publish("budget_stopped", {{"call_id", "call-1"}, {"stop_reason", "low_balance"}});
  routes.publish("budget_warning", {{"call_id", ""}});        // no call: logged and dropped
  routes.publish("budget_stopped", {{"call_id", "call 2"}});  // no identifier: logged and dropped
  routes.publish("budget_warning", {{"call_id", "call-2"}});
  // No main loop runs between publishing and this check, so the events must have been delivered by
  // the time `publish` returns. The last warning also shows that the two dropped payloads before
  // it don't end the stream.
  EXPECT_EQ(heard, (std::vector<std::string>{"budget_warning call-1", "budget_stopped call-1 stop",
                                             "budget_warning call-2"}));
  EXPECT_NE(allLines().find("budget_warning"), std::string::npos);
  EXPECT_NE(allLines().find("budget_stopped"), std::string::npos);

  // After the reset a valid stop must no longer be heard, so the count stays at the three events
  // from before.
  budgets.reset();
  routes.publish("budget_stopped", {{"call_id", "call-1"}, {"stop_reason", "x"}});
  EXPECT_EQ(heard.size(), 3u) << "the subscription ends the listening";
}

}  // namespace
}  // namespace velmora
