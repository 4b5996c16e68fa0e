// The live events joined to their owners as the start-up joins them, fed through the real event stream from
// the fake service, acting on the real account service, session store, router, providers, contacts cache and
// notification services (the desktop's notifications in memory): device removal and token revocation sign
// this device out (and only this one), a refused stream and a refused gate request refresh the session,
// billing changes fetch the numbers again, job and item changes leave their markers, contact changes bring
// the cache up to the service's version, the events that may notify reach the desktop through the gate, and
// the events of features not built yet change nothing; a flood of 10,000 events costs at most one refetch a
// second and a paced delivery gate.
#include "clientcore/app/live_event_dispatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/contacts/contacts_cache_store.h"
#include "clientcore/core/events/live_refetch_limits.h"
#include "clientcore/core/providers/change_marker_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "tests/clientcore/core/contacts/contacts_test_fixture.h"
#include "tests/clientcore/core/events/sse_stream_fixture.h"
#include "tests/support/platform_fakes/fake_audio_player.h"
#include "tests/support/platform_fakes/fake_desktop_notifications.h"

namespace velmora {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// The gate's path: the fixture answers it, the tests pick its requests out of the service's record
// by it, and the flood test puts a handler of its own on it.
constexpr const char* kGatePath = "/api/v1/me/notification-delivery";

// Builds the notification services and the dispatch on the container, router and fake service of
// the stream fixture. A test pushes events into the stream and then looks at what they left:
// requests, provider values, log lines, the router's path or notifications shown.
class LiveEventDispatchTest : public testing::SSEStreamTest {
 protected:
  // The override has to go to the base constructor, because the container is made there and the
  // contacts cache takes its storage from this provider.
  LiveEventDispatchTest()
      : SSEStreamTest({engine::override(contactsCacheStorageProvider, [](engine::Ref&) {
          return ContactsCacheStore::openStorage(testing::makeTempDir("live-contacts"));
        })}) {
    // Each request uses up one status from the front of gateStatuses, and an empty list means 200.
    // With {401} the first request is refused and the second gets 200. The body is gateAnswer
    // either way, read when the request comes, so a test can still change it after construction.
    service.onGet(kGatePath, [this](const RecordedRequest&, FakeReply& reply) {
      const int status = gateStatuses.empty() ? 200 : gateStatuses.front();
      if (!gateStatuses.empty()) gateStatuses.erase(gateStatuses.begin());
      reply.json(gateAnswer, status);
    });
    // Both fakes have to be in the platform before notificationServicesSetup reads it below.
    platform.provide<engine::platform::DesktopNotifications>(desktop);
    platform.provide<engine::platform::AudioPlayerFactory>(
        std::make_shared<testing::FakeAudioPlayerFactory>());
    notifications =
        std::make_unique<NotificationServices>(notificationServicesSetup(wired.container, platform));
    // The dispatch gets a plain pointer and does not own the notification services, so they are
    // made before it and must outlive it.
    dispatch = std::make_unique<LiveEventDispatch>(wired.container, notifications.get());
    dispatch->setupCallbacks();
    // A known page to start on: a sign-out shows as a move from here to /login, and an ignored
    // event as no move.
    wired.router->go("/build");
  }
  // Taken down against the order of construction: the stream first, so no event comes in during
  // the rest, then the dispatch, and last the notification services it points to.
  ~LiveEventDispatchTest() override {
    sse->disconnect();
    dispatch.reset();
    notifications.reset();
  }

  bool signedIn() { return wired.container.read(sessionPresenceProvider)->signedIn(); }
  std::string path() { return wired.router->state().path(); }
  // Back to a signed-in user on the home screen with an open stream.
  void restore() {
    // The session comes before the stream, which is opened on its behalf. Each step is skipped
    // where the row before left things as they should be, so an ignored event keeps its user and
    // its open stream.
    if (!signedIn()) signIn();
    wired.router->go("/build");
    if (sse->state() != SSEConnectionState::connected) connectAndWait();
  }
  // Counts from the start of the test, requests made while setting up included, so callers compare
  // with an earlier count or know how many came before.
  std::size_t requestsTo(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& request : service.requests()) n += request.path == path;
    return n;
  }
  // The gate requests so far, as "kind user".
  std::vector<std::string> gateRequests() const {
    // In the order the service received them. A parameter that is not in the query leaves its part
    // empty, so a request without a user reads "sms_received " and fails a comparison with
    // "sms_received U-1".
    std::vector<std::string> found;
    for (const RecordedRequest& request : service.requests()) {
      if (request.path != kGatePath) continue;
      std::string kind;
      std::string user;
      for (const auto& [name, value] : request.query) {
        if (name == "kind") kind = value;
        if (name == "user_id") user = value;
      }
      found.push_back(kind + " " + user);
    }
    return found;
  }
  ContactsCacheService& contacts() { return wired.container.read(contactsCacheProvider.notifier()); }

  // Shared, since the platform holds the same object: what the services show through the platform
  // can be read here.
  std::shared_ptr<testing::FakeDesktopNotifications> desktop =
      std::make_shared<testing::FakeDesktopNotifications>();
  engine::PlatformServices platform;
  json gateAnswer = {{"allowed", true}};
  // Statuses for the coming gate requests, first one first; see the handler in the constructor.
  std::vector<int> gateStatuses;
  std::unique_ptr<NotificationServices> notifications;
  // Declared after the services it points to, so that it is also the first of the two to be
  // destroyed.
  std::unique_ptr<LiveEventDispatch> dispatch;
};

// Each row waits for its own log line before checking, which proves that the event was handled and
// not merely sent. Only the row with this device's id may end the session.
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
      {"a device id that is no text", {{"device_id", 42}}, false, "Malformed SSE event: device_removed"},
      {"this device", {{"device_id", deviceId()}}, true, "SSE: This device was removed, logging out"},
  };
  for (const Removal& removal : removals) {
    SCOPED_TRACE(removal.name);
    restore();
    // Two rows expect the same line, so the lines of the row before have to go for the count of 1
    // to mean this event.
    log.lines.clear();
    pushEventAndWait("device_removed", removal.data);
    ASSERT_TRUE(runMainLoopUntil([&] { return log.count(removal.logged) == 1; }));
    if (removal.signsOut) {
      // The sign-out goes on after its log line, so the checks wait until the stored entries are
      // gone.
      ASSERT_TRUE(runMainLoopUntil([&] { return wired.keyring->entries().empty(); }));
      EXPECT_FALSE(signedIn());
      EXPECT_EQ(path(), "/login");
      EXPECT_EQ(sse->state(), SSEConnectionState::disconnected) << "the session's end left the stream open";
    } else {
      // Nothing marks the end of an event that is ignored. Running the loop until it is idle gives
      // a wrong sign-out the chance to happen before the checks.
      testing::drainMainLoop();
      EXPECT_TRUE(signedIn());
      EXPECT_EQ(path(), "/build");
      EXPECT_FALSE(wired.keyring->entries().empty());
      EXPECT_EQ(sse->state(), SSEConnectionState::connected);
    }
  }
}

// A revocation counts only when its device id is exactly this device's. A missing or empty id is
// not read as "all devices", and an id with an invisible U+202E at its end looks the same in print
// but does not match.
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
      {"a device id with a direction control",
       {{"device_id", deviceId() + "\u202e"}, {"reason", "admin"}},
       false},
      {"this device", {{"device_id", deviceId()}, {"reason", "admin"}}, true},
  };
  for (const Revocation& revocation : revocations) {
    SCOPED_TRACE(revocation.name);
    restore();
    // Both counts below are per row, so they need an empty log.
    log.lines.clear();
    pushEventAndWait("token_revoked", revocation.data);
    if (revocation.signsOut) {
      ASSERT_TRUE(runMainLoopUntil([&] { return path() == "/login"; }));
      EXPECT_FALSE(signedIn());
      // The logger keeps what follows "token" out of the line, so only the reason's prefix shows.
      EXPECT_EQ(log.count("Force logout | reason=sse_token_revoked:"), 1);
    } else {
      // As with the removals, a wrong logout has to get its chance before its absence means
      // anything.
      testing::drainMainLoop();
      EXPECT_TRUE(signedIn());
      EXPECT_EQ(path(), "/build");
      EXPECT_EQ(log.count("Force logout"), 0);
    }
  }
}

// One counter runs through the stream's refusal and the gate's, which shows that both end in the
// same refresh request. The token's number tells which refresh a later request relies on.
TEST_F(LiveEventDispatchTest, aRefusedStreamAndARefusedGateRequestRefreshTheSessionWithTheSameRefresh) {
  int refreshes = 0;
  service.onPost("/api/v1/auth/refresh", [&](const RecordedRequest&, FakeReply& reply) {
    ++refreshes;
    // The token is numbered one above the count: the first refresh hands out access-2, the second
    // access-3.
    reply.json(sessionBody("U-1", "access-" + std::to_string(refreshes + 1), "refresh-2"));
  });
  // The stream's first request is refused with 401 and the next is accepted, hence the two stream
  // requests below, the second with the new token.
  statuses = {401};
  sse->connect();
  ASSERT_TRUE(reaches(SSEConnectionState::connected));
  const std::vector<RecordedRequest> sent = streamRequests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].headers.get("Authorization"), "Bearer access-2");
  EXPECT_EQ(refreshes, 1);

  // The gate refuses the token once: the same refresh mends it, and the event still reaches the desktop.
  clock.advance(AuthService::kRefreshCooldown + std::chrono::seconds(1));
  // The clock was moved past the cooldown first, since the stream's refusal has only just used a
  // refresh. One 401 makes the gate refuse the first ask and answer the one after it.
  gateStatuses = {401};
  pushEventAndWait("event_created", {{"id", "E-1"}, {"title", "Dentist"}});
  ASSERT_TRUE(runMainLoopUntil([&] { return desktop->shown().size() == 1; }));
  EXPECT_EQ(refreshes, 2);
  std::vector<std::string> tokens;
  for (const RecordedRequest& request : service.requests()) {
    if (request.path == kGatePath) tokens.push_back(request.headers.get("Authorization").value_or(""));
  }
  // The refused ask still carried access-2 and the repeated one access-3, so the event was asked
  // about again with the refreshed token and not dropped.
  EXPECT_EQ(tokens, (std::vector<std::string>{"Bearer access-2", "Bearer access-3"}));

  // A refresh that fails passes: nothing is shown, and the user stays signed in.
  service.onPost("/api/v1/auth/refresh", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "unavailable"}}, 503);
  });
  clock.advance(AuthService::kRefreshCooldown + std::chrono::seconds(1));
  gateStatuses = {401};
  pushEventAndWait("event_created", {{"id", "E-2"}, {"title", "Gym"}});
  // This handler does not raise the counter, so the service's record is used: two refreshes from
  // above and the failed one make 3.
  ASSERT_TRUE(runMainLoopUntil([&] { return requestsTo("/api/v1/auth/refresh") == 3; }));
  testing::drainMainLoop();
  // The one notification is still the one for E-1; E-2 was never allowed by the gate.
  EXPECT_EQ(desktop->shown().size(), 1u);
  EXPECT_TRUE(signedIn()) << "a passing failure of the refresh signed the user out";
}

TEST_F(LiveEventDispatchTest, aSubscriptionChangeFetchesTheNumbersAgain) {
  service.onGet("/api/v1/me/numbers", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"registered_numbers", json::array()}});
  });
  // The subscription has to be held to the end of the test, so that the numbers stay in use and a
  // change makes them load again. The first load is request 1, so the refetch shows as request 2.
  auto watching = wired.container.listen(registeredNumbersProvider, [](const auto&, const auto&) {});
  ASSERT_TRUE(runMainLoopUntil([&] { return requestsTo("/api/v1/me/numbers") == 1; }));
  connectAndWait();
  pushEventAndWait("subscription_updated", {{"action", "plan_changed"}});
  EXPECT_EQ(log.count("SSE: Subscription updated"), 1);
  ASSERT_TRUE(runMainLoopUntil([&] { return requestsTo("/api/v1/me/numbers") == 2; }))
      << "the numbers were not fetched again";
}

// The rows build on one another, since the marker keeps its value between events. The malformed id
// 7 leaves J-3 in place, while a status that names no job does write the marker, as an empty text.
TEST_F(LiveEventDispatchTest, aJobStatusLeavesTheJobsMarker) {
  struct Status {
    const char* name;
    json data;
    std::optional<std::string> marker;
  };
  const std::vector<Status> statusesSeen = {
      {"snake case", {{"job_id", "J-1"}, {"status", "running"}}, "J-1"},
      {"Pascal case", {{"JobId", "J-2"}, {"Status", "running"}}, "J-2"},
      {"snake case first", {{"job_id", "J-3"}, {"JobId", "J-x"}}, "J-3"},
      {"a job id that is no text", {{"job_id", 7}}, "J-3"},
      {"no job named", {{"status", "running"}}, ""},
  };
  connectAndWait();
  for (const Status& status : statusesSeen) {
    SCOPED_TRACE(status.name);
    pushEventAndWait("job_status", status.data);
    EXPECT_EQ(wired.container.read(jobStatusChangedIdProvider), status.marker);
  }
  // Only the row with the number 7 is malformed; a missing id is accepted.
  EXPECT_EQ(log.count("Malformed SSE event: job_status"), 1);
}

// The marker moves only on a call_sid that is a text and not empty. From CA-5 on, the rows have an
// empty one, none at all or a number, and the marker has to stay at CA-5 through all of them.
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
      {"action_created", {{"id", "A-2"}, {"call_sid", 9}}, "CA-5"},
  };
  connectAndWait();
  for (const Change& change : changes) {
    pushEventAndWait(change.event, change.data);
    EXPECT_EQ(wired.container.read(conversationActionsChangedProvider), change.marker)
        << change.event << " " << change.data.dump();
  }
  EXPECT_EQ(log.count("SSE: Calendar events deleted (batch) | count=2"), 1);
}

// The steps run against one cache, so each compares with the version the step before left: 6 is
// fetched, then 5 and 6 are not newer, and 9.75 is newer and is recorded as 9, its fraction cut
// off.
TEST_F(LiveEventDispatchTest, aContactChangeBringsTheCacheUpToItsVersionOnlyWhenTheCacheIsBehind) {
  testing::ServedContacts served;
  served.contacts = {testing::serviceContact("c1", "Ann"), testing::serviceContact("c2", "Bob")};
  served.serveOn(service);
  // The cache has to be loaded first, or its loading could mix with the requests counted for a
  // step.
  runUntilDone(contacts().cacheLoaded());
  struct Step {
    const char* event;
    json data;
    bool fetches;
    std::int64_t version;  // the cache's version after it
  };
  const std::vector<Step> steps = {
      {"contact_created", {{"version", 6}}, true, 6},
      {"contact_updated", {{"version", 5}}, false, 6},
      {"contact_deleted", {{"version", 6}}, false, 6},
      {"contact_updated", {{"version", 9.75}}, true, 9},
      {"contact_created", json::object(), false, 9},
      // Not a version: skipped as a malformed event, so no absurd version is ever recorded as seen.
      {"contact_created", {{"version", "12"}}, false, 9},
      {"contact_deleted", {{"version", 1e30}}, false, 9},
  };
  connectAndWait();
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.event) + " " + step.data.dump());
    const std::size_t before = requestsTo("/api/v1/me/contacts");
    const int refreshed = log.count("Refreshed server contacts from SSE");
    pushEventAndWait(step.event, step.data);
    if (step.fetches) {
      // The log line marks the end of a refresh. Waiting for the request alone could check the
      // version before the answer is in the cache.
      ASSERT_TRUE(
          runMainLoopUntil([&] { return log.count("Refreshed server contacts from SSE") == refreshed + 1; }));
      // More than before, not exactly one more: how many requests a refresh takes is not this
      // test's concern.
      EXPECT_GT(requestsTo("/api/v1/me/contacts"), before);
    } else {
      testing::drainMainLoop();
      EXPECT_EQ(requestsTo("/api/v1/me/contacts"), before);
    }
    EXPECT_EQ(contacts().state().contactsVersion(), step.version);
    // A refresh runs at most once a second: the next step's comes after it.
    clock.advance(live::kLiveRefetchLimits.minInterval);
  }
  std::vector<std::string> ids;
  // Two refreshes have brought the same two contacts, and each must be in the cache once, in the
  // service's order.
  for (const CachedContact& contact : contacts().state().serverContacts()) ids.push_back(contact.id());
  EXPECT_EQ(ids, (std::vector<std::string>{"c1", "c2"}));
}

// For each event the gate's record and the desktop are checked together. The kind sent to the gate
// is the event's own name, and the user is U-1, whose stream it came on.
TEST_F(LiveEventDispatchTest, theEventsThatMayNotifyReachTheDesktopThroughTheGateForTheStreamsOwner) {
  // The message event below carries only the sender's number and an id; the text for a preview
  // comes with the gate's answer.
  gateAnswer = {{"allowed", true}, {"sms_preview", {{"sender_phone", "+4930111"}, {"body", "See you"}}}};
  struct Event {
    const char* name;
    json data;
    const char* shown;  // the notification's title; none: nothing is shown and the gate is not asked
  };
  const std::vector<Event> events = {
      {"sms_received", {{"from", "+4930111"}, {"message_id", "M-1"}}, "New message"},
      {"sms_sent", {{"to", "+4930111"}, {"direction", "outbound"}, {"message_id", "M-2"}}, nullptr},
      {"voicemail_received", {{"caller_name", "Ada"}}, "New voicemail"},
      {"job_status",
       {{"job_id", "J-1"}, {"status", "completed"}, {"objective", "Book a table"}},
       "Call task completed"},
      {"items_sync", {{"action_count", 0}, {"event_count", 0}}, nullptr},
  };
  connectAndWait();
  // Grows by one entry for each event that may notify and is compared with all gate requests so
  // far, so an ask for a silent event such as sms_sent fails the test as well.
  std::vector<std::string> asked;
  for (const Event& event : events) {
    SCOPED_TRACE(event.name);
    const std::size_t before = desktop->shown().size();
    pushEventAndWait(event.name, event.data);
    if (event.shown) {
      ASSERT_TRUE(runMainLoopUntil([&] { return desktop->shown().size() == before + 1; }));
      EXPECT_EQ(desktop->shown().back().title, event.shown);
      asked.push_back(std::string(event.name) + " U-1");
    } else {
      // Gives a wrong notification or gate request time to appear before the checks that there is
      // none.
      testing::drainMainLoop();
      EXPECT_EQ(desktop->shown().size(), before);
    }
    EXPECT_EQ(gateRequests(), asked);
  }
}

// "Nothing" is checked on each side an event could reach: the session, the page, the two markers,
// the requests to the service, the desktop and the log.
TEST_F(LiveEventDispatchTest, theEventsOfFeaturesNotBuiltYetChangeNothing) {
  const json call = {{"call_id", "C-1"}, {"rtc_call_id", "C-1"}};
  const std::vector<const char*> seams = {"webrtc_offer",
                                          "webrtc_offer_available",
                                          "webrtc_ice",
                                          "call_incoming",
                                          "call_ringing",
                                          "call_connected",
                                          "call_answered",
                                          "call_declined",
                                          "call_phase_changed",
                                          "ai_added_to_call",
                                          "ai_dropped_from_call",
                                          "recording_started",
                                          "recording_stopped",
                                          "recording_unavailable",
                                          "budget_warning",
                                          "budget_stopped",
                                          "transcript_web_search",
                                          "preferred_number_changed",
                                          "connected",
                                          "heartbeat"};
  connectAndWait();
  // Taken once the stream is open, so the request that opened it is not counted as an event's
  // doing.
  const std::size_t requests = service.requests().size();
  // The conversation and transcript events reach the conversations feature (its own tests).
  for (const char* event : seams) pushEventAndWait(event, call);
  testing::drainMainLoop();
  EXPECT_TRUE(signedIn());
  EXPECT_EQ(path(), "/build");
  // Still without a value, which differs from the empty text that a job_status without a job would
  // leave.
  EXPECT_EQ(wired.container.read(jobStatusChangedIdProvider), std::nullopt);
  EXPECT_EQ(wired.container.read(conversationActionsChangedProvider), std::nullopt);
  EXPECT_EQ(service.requests().size(), requests) << "an event of a feature not built yet reached the service";
  EXPECT_TRUE(desktop->shown().empty());
  EXPECT_EQ(log.count("Malformed SSE event"), 0);
  // The names have to be known to the client even though nothing acts on them yet, so none may be
  // logged as unknown or as malformed.
  EXPECT_EQ(log.count("Unknown SSE event type"), 0);
}

// 10,000 events offered at once (plan changes and text messages, each message its own) never cost more than
// one fetch of the numbers a second, nor more than two asks of the delivery gate a second, on fake time.
TEST_F(LiveEventDispatchTest, aFloodOfEventsCostsAtMostOneRefetchASecondAndAPacedGate) {
  std::map<std::string, std::map<std::int64_t, int>> perSecond;  // path -> fake second -> requests
  const engine::Clock::TimePoint start = clock.now();
  // Whole fake seconds since the start, the fraction cut off: a request at 1.9 s counts for second
  // 1 and one at 2.0 s for second 2.
  const auto second = [&] {
    return std::chrono::duration_cast<std::chrono::seconds>(clock.now() - start).count();
  };
  service.onGet("/api/v1/me/numbers", [&](const RecordedRequest&, FakeReply& reply) {
    ++perSecond["numbers"][second()];
    reply.json({{"registered_numbers", json::array()}});
  });
  service.onGet(kGatePath, [&](const RecordedRequest&, FakeReply& reply) {
    ++perSecond["gate"][second()];
    // Refused on purpose: the test is about how often the gate is asked, not about what is shown.
    reply.json(json{{"allowed", false}});
  });
  auto watching = wired.container.listen(registeredNumbersProvider, [](const auto&, const auto&) {});
  ASSERT_TRUE(runMainLoopUntil([&] { return requestsTo("/api/v1/me/numbers") == 1; }));
  connectAndWait();
  perSecond.clear();  // the first load is no refetch
  constexpr int kEvents = 10'000;
  std::string flood;
  // Even numbers are plan changes and odd ones messages, 5,000 of each. The messages are M-1, M-3
  // and so on up to M-9999, so none can be dropped as a repeat of another. The blank line ends
  // each event in the stream's format.
  for (int i = 0; i < kEvents; ++i) {
    if (i % 2 == 0) {
      flood += "event: subscription_updated\ndata: {\"action\":\"plan_changed\"}\n\n";
    } else {
      flood += "event: sms_received\ndata: {\"from\":\"+4930111\",\"message_id\":\"M-" + std::to_string(i) +
               "\"}\n\n";
    }
  }
  pushAndWait(flood, kEvents);
  // Moves the fake time on so that work held back by the limits comes due.
  clock.advance(std::chrono::seconds(10));
  // The limits hold back requests, not events: each of the 5,000 plan changes is still handled and
  // logged.
  EXPECT_EQ(log.count("SSE: Subscription updated"), kEvents / 2);
  // Without these two checks the loops below would pass on empty maps, that is, when no request
  // was made at all.
  ASSERT_FALSE(perSecond["numbers"].empty()) << "the numbers were not fetched again";
  ASSERT_FALSE(perSecond["gate"].empty()) << "the gate was not asked";
  for (const auto& [at, count] : perSecond["numbers"]) EXPECT_LE(count, 1) << "numbers at " << at << " s";
  for (const auto& [at, count] : perSecond["gate"]) EXPECT_LE(count, 2) << "gate at " << at << " s";
  // The service's handlers refer to this test's local variables, which are gone before the
  // fixture's destructor disconnects, so the stream is closed here.
  sse->disconnect();
}

}  // namespace
}  // namespace velmora
