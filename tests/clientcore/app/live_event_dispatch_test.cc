// The shell's handlers of the live events, fed through the real event stream from the fake service, acting
// on the real account service, session store, router and providers: device removal and token revocation
// sign this device out (and only this one), a refused stream refreshes the session, billing changes fetch
// the numbers again, job and item changes leave their markers, contact and notification events reach their
// hooks.
#include "clientcore/app/live_event_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/providers/change_marker_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "tests/clientcore/core/events/sse_stream_fixture.h"

namespace velmora {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

class LiveEventDispatchTest : public testing::SSEStreamTest {
 protected:
  LiveEventDispatchTest() {
    hooks.contactsVersionBehind = [this](std::int64_t version) { return cachedContactsVersion < version; };
    hooks.refreshServerContacts = [this](std::int64_t version) { contactRefreshes.push_back(version); };
    hooks.presentNotification = [this](const std::string& event, const json& payload,
                                       const std::optional<std::string>& owner) {
      presented.push_back(event + " " + owner.value_or("-") + " " + payload.dump());
    };
    hooks.installGateRefresh = [this](std::function<engine::Task<bool>()> refresh) {
      gateRefresh = std::move(refresh);
    };
    dispatch = std::make_unique<LiveEventDispatch>(wired.container, hooks);
    dispatch->setupCallbacks();
    wired.router->go("/build");
  }
  ~LiveEventDispatchTest() override { dispatch.reset(); }

  bool signedIn() { return wired.container.read(sessionPresenceProvider)->signedIn(); }
  std::string path() { return wired.router->state().path(); }
  // Back to a signed-in user on the home screen with an open stream.
  void restore() {
    if (!signedIn()) signIn();
    wired.router->go("/build");
    if (sse->state() != SSEConnectionState::connected) connectAndWait();
  }

  LiveEventHooks hooks;
  std::int64_t cachedContactsVersion = 5;
  std::vector<std::int64_t> contactRefreshes;
  std::vector<std::string> presented;
  std::function<engine::Task<bool>()> gateRefresh;
  std::unique_ptr<LiveEventDispatch> dispatch;
};

TEST_F(LiveEventDispatchTest, aRemovedDeviceSignsOutOnlyWhenItIsThisOne) {
  struct Removal {
    const char* name;
    json data;
    bool signsOut;
    const char* logged;
  };
  const std::vector<Removal> removals = {
      {"another device",
       {{"device_id", "0b5e7c2a-0000-4000-8000-000000000000"}},
       false,
       "SSE: Another device was removed, ignoring"},
      {"no device named", json::object(), false, "SSE: Another device was removed, ignoring"},
      {"a device id that is no text", {{"device_id", 42}}, false, "SSE event dispatch error"},
      {"this device", {{"device_id", deviceId()}}, true, "SSE: This device was removed, logging out"},
  };
  for (const Removal& removal : removals) {
    SCOPED_TRACE(removal.name);
    restore();
    log.lines.clear();
    pushEventAndWait("device_removed", removal.data);
    ASSERT_TRUE(runMainLoopUntil([&] { return log.count(removal.logged) == 1; }));
    if (removal.signsOut) {
      ASSERT_TRUE(runMainLoopUntil([&] { return wired.keyring->entries().empty(); }));
      EXPECT_FALSE(signedIn());
      EXPECT_EQ(path(), "/login");
      EXPECT_EQ(sse->state(), SSEConnectionState::disconnected) << "the session's end left the stream open";
    } else {
      testing::drainMainLoop();
      EXPECT_TRUE(signedIn());
      EXPECT_EQ(path(), "/build");
      EXPECT_FALSE(wired.keyring->entries().empty());
      EXPECT_EQ(sse->state(), SSEConnectionState::connected);
    }
  }
}

TEST_F(LiveEventDispatchTest, aRevokedTokenForcesTheLogoutOfThisDeviceOnly) {
  struct Revocation {
    const char* name;
    json data;
    bool signsOut;
  };
  const std::vector<Revocation> revocations = {
      {"no device named", {{"reason", "admin"}}, false},
      {"an empty device id", {{"device_id", ""}, {"reason", "admin"}}, false},
      {"another device", {{"device_id", "0b5e7c2a-0000-4000-8000-000000000000"}, {"reason", "admin"}}, false},
      {"this device", {{"device_id", deviceId()}, {"reason", "admin"}}, true},
  };
  for (const Revocation& revocation : revocations) {
    SCOPED_TRACE(revocation.name);
    restore();
    log.lines.clear();
    pushEventAndWait("token_revoked", revocation.data);
    EXPECT_EQ(log.count("SSE: token_revoked received"), 1);
    if (revocation.signsOut) {
      ASSERT_TRUE(runMainLoopUntil([&] { return path() == "/login"; }));
      EXPECT_FALSE(signedIn());
      // The logger keeps what follows "token" out of the line, so only the reason's prefix shows.
      EXPECT_EQ(log.count("Force logout | reason=sse_token_revoked:"), 1);
    } else {
      testing::drainMainLoop();
      EXPECT_TRUE(signedIn());
      EXPECT_EQ(path(), "/build");
      EXPECT_EQ(log.count("Force logout"), 0);
    }
  }
}

TEST_F(LiveEventDispatchTest, aRefusedStreamRefreshesTheSessionOnceAndTheGateGetsTheSameRefresh) {
  int refreshes = 0;
  service.onPost("/api/v1/auth/refresh", [&](const RecordedRequest&, FakeReply& reply) {
    ++refreshes;
    reply.json(sessionBody("U-1", "access-" + std::to_string(refreshes + 1), "refresh-2"));
  });
  statuses = {401};
  sse->connect();
  ASSERT_TRUE(reaches(SSEConnectionState::connected));
  const std::vector<RecordedRequest> sent = streamRequests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].headers.get("Authorization"), "Bearer access-2");
  EXPECT_EQ(refreshes, 1);

  ASSERT_TRUE(gateRefresh);
  clock.advance(std::chrono::seconds(31));  // past the account service's refresh cooldown
  EXPECT_TRUE(runUntilDone(gateRefresh()));
  EXPECT_EQ(refreshes, 2);
  service.onPost("/api/v1/auth/refresh", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "unavailable"}}, 503);
  });
  clock.advance(std::chrono::seconds(31));
  EXPECT_FALSE(runUntilDone(gateRefresh()));
  EXPECT_TRUE(signedIn()) << "a passing failure of the refresh signed the user out";
}

TEST_F(LiveEventDispatchTest, aSubscriptionChangeFetchesTheNumbersAgain) {
  service.onGet("/api/v1/me/numbers", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"registered_numbers", json::array()}});
  });
  const auto fetches = [this] {
    std::size_t n = 0;
    for (const auto& request : service.requests()) n += request.path == "/api/v1/me/numbers";
    return n;
  };
  auto watching = wired.container.listen(registeredNumbersProvider, [](const auto&, const auto&) {});
  ASSERT_TRUE(runMainLoopUntil([&] { return fetches() == 1; }));
  connectAndWait();
  pushEventAndWait("subscription_updated", {{"action", "plan_changed"}});
  EXPECT_EQ(log.count("SSE: Subscription updated"), 1);
  ASSERT_TRUE(runMainLoopUntil([&] { return fetches() == 2; })) << "the numbers were not fetched again";
}

TEST_F(LiveEventDispatchTest, aJobStatusLeavesTheJobsMarkerAndGoesToThePresenter) {
  struct Status {
    const char* name;
    json data;
    std::optional<std::string> marker;
  };
  const std::vector<Status> statusesSeen = {
      {"snake case", {{"job_id", "J-1"}, {"status", "completed"}}, "J-1"},
      {"Pascal case", {{"JobId", "J-2"}, {"Status", "failed"}}, "J-2"},
      {"snake case first", {{"job_id", "J-3"}, {"JobId", "J-x"}}, "J-3"},
      {"a job id that is no text", {{"job_id", 7}}, "J-3"},
  };
  connectAndWait();
  for (const Status& status : statusesSeen) {
    SCOPED_TRACE(status.name);
    presented.clear();
    pushEventAndWait("job_status", status.data);
    EXPECT_EQ(wired.container.read(jobStatusChangedIdProvider), status.marker);
    EXPECT_EQ(presented, std::vector<std::string>{"job_status U-1 " + status.data.dump()});
  }
  EXPECT_EQ(log.count("SSE: Error parsing job status"), 1);
}

TEST_F(LiveEventDispatchTest, actionAndCalendarChangesMarkTheConversationOfTheirCall) {
  struct Change {
    const char* event;
    json data;
    std::optional<std::string> marker;
  };
  const std::vector<Change> changes = {
      {"action_created", {{"id", "A-1"}, {"call_sid", "CA-1"}}, "CA-1"},
      {"action_updated", {{"id", "A-1"}, {"call_sid", "CA-2"}}, "CA-2"},
      {"event_created", {{"id", "E-1"}, {"call_sid", "CA-3"}}, "CA-3"},
      {"event_updated", {{"id", "E-1"}, {"call_sid", "CA-4"}}, "CA-4"},
      {"items_sync", {{"actions", json::array()}, {"call_sid", "CA-5"}}, "CA-5"},
      {"action_updated", {{"id", "A-1"}, {"call_sid", ""}}, "CA-5"},
      {"action_deleted", {{"item_id", "A-1"}}, "CA-5"},
      {"event_deleted", {{"item_id", "E-1"}}, "CA-5"},
      {"events_deleted_batch", {{"deleted_event_ids", {"E-1", "E-2"}}}, "CA-5"},
      {"event_created", {{"id", "E-2"}}, "CA-5"},
  };
  connectAndWait();
  for (const Change& change : changes) {
    pushEventAndWait(change.event, change.data);
    EXPECT_EQ(wired.container.read(conversationActionsChangedProvider), change.marker)
        << change.event << " " << change.data.dump();
  }
  EXPECT_EQ(log.count("SSE: Calendar events deleted (batch) | count=2"), 1);
}

TEST_F(LiveEventDispatchTest, aContactChangeRefreshesOnlyWhenTheCacheIsBehind) {
  struct Version {
    json data;
    std::vector<std::int64_t> refreshes;
  };
  const std::vector<Version> versions = {
      {{{"version", 6}}, {6}},    {{{"version", 5}}, {}}, {{{"version", 4}}, {}},
      {{{"version", 9.75}}, {9}}, {json::object(), {}},
      // Not a version: skipped as a malformed event, so no absurd version is ever recorded as seen.
      {{{"version", "12"}}, {}},  {{{"version", 1e30}}, {}},
  };
  connectAndWait();
  for (const char* event : {"contact_created", "contact_updated", "contact_deleted"}) {
    for (const Version& version : versions) {
      contactRefreshes.clear();
      pushEventAndWait(event, version.data);
      EXPECT_EQ(contactRefreshes, version.refreshes) << event << " " << version.data.dump();
    }
  }
}

TEST_F(LiveEventDispatchTest, thePresenterHearsTheEventsThatMayNotifyWithTheStreamsOwner) {
  connectAndWait();
  const json inbound = {{"from", "+4930111"}, {"message_id", "M-1"}};
  const json outbound = {{"to", "+4930111"}, {"direction", "outbound"}, {"message_id", "M-2"}};
  pushEventAndWait("sms_received", inbound);
  pushEventAndWait("sms_sent", outbound);
  pushEventAndWait("voicemail_received", json::object());
  EXPECT_EQ(presented, (std::vector<std::string>{"sms_received U-1 " + inbound.dump(),
                                                 "voicemail_received U-1 {}"}));
}

TEST_F(LiveEventDispatchTest, theSlotsOfFeaturesStillMissingStayEmpty) {
  for (const auto* slot : {&sse->onRecordingStarted,
                           &sse->onRecordingStopped,
                           &sse->onRecordingUnavailable,
                           &sse->onPreferredNumberChanged,
                           &sse->onSmsEvent,
                           &sse->onCallAnswered,
                           &sse->onCallDeclined,
                           &sse->onCallEnded,
                           &sse->onVoicemailReceived,
                           &sse->onConversationCreated,
                           &sse->onConversationUpdated,
                           &sse->onTranscriptChunk,
                           &sse->onTranscriptToolActivity,
                           &sse->onCallPhaseChanged,
                           &sse->onAIAddedToCall,
                           &sse->onAIDroppedFromCall,
                           &sse->onWebRTCOffer,
                           &sse->onWebRTCOfferAvailable,
                           &sse->onWebRTCIce,
                           &sse->onCallRinging,
                           &sse->onCallConnected}) {
    EXPECT_FALSE(*slot);
  }
  EXPECT_FALSE(sse->onConversationDeleted);

  // Without their hooks the contact and notification slots stay empty too.
  dispatch.reset();
  LiveEventDispatch bare(wired.container, {});
  bare.setupCallbacks();
  EXPECT_FALSE(sse->onContactChanged);
  EXPECT_FALSE(sse->onNotificationEvent);
  EXPECT_TRUE(sse->onDeviceRemoved);
  EXPECT_TRUE(sse->onAuthRefresh);
}

}  // namespace
}  // namespace velmora
