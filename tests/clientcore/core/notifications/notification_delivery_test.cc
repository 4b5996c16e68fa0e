// The delivery gate against the fake service: the request it sends, the answers it accepts and refuses, the
// checks before a request, one refresh on a 401, a session that changes while the gate asks, no caching,
// and the ring target of an incoming call with its approval.
#include "clientcore/core/notifications/notification_delivery.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "clientcore/core/apm/telemetry_auth_boundary.h"
#include "clientcore/core/notifications/incoming_ring_target.h"
#include "engine/async/fake_clock.h"
#include "engine/async/spawn.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using engine::http::QueryParameters;
using testing::FakeReply;
using testing::FakeService;
using testing::RecordedRequest;
using testing::runUntilDone;

// The whole path as the service sees it. The gate's base address already ends in /api/v1, so the
// gate itself adds only /me/notification-delivery.
constexpr const char* kGatePath = "/api/v1/me/notification-delivery";

// The gate talks HTTP to a fake service and learns the session through callbacks that read this
// fixture's members. A test therefore plays a sign-out, a new token or another device by assigning
// a member, even while a request is under way.
class DeliveryGateTest : public ::testing::Test {
 public:
  // The telemetry user is static state shared by the whole process. Clearing it before and after
  // keeps a user set in one test from making the gate refuse in the next.
  DeliveryGateTest() { TelemetryAuthBoundary::clear(); }
  ~DeliveryGateTest() override { TelemetryAuthBoundary::clear(); }

  NotificationDeliverySettings settings(std::string baseUrl) {
    NotificationDeliverySettings out;
    out.apiBaseUrl = std::move(baseUrl);
    // Read anew at each call, not copied at construction, so a token changed by a refresh is the
    // one the next request carries.
    out.accessToken = [this]() -> engine::Task<std::optional<std::string>> { co_return token; };
    out.currentUser = [this]() -> engine::Task<std::optional<std::string>> { co_return user; };
    out.deviceId = [this]() -> engine::Task<std::string> { co_return device; };
    // Short, so that the "too slow" answer, delayed by 3 s, runs into it without holding up the
    // test.
    out.timeout = 300ms;
    return out;
  }

  // Every gate request is answered by `reply`, after `beforeReply` (a sign-out at the service's end, say).
  void answer(std::function<void(FakeReply&)> reply, std::function<void()> beforeReply = {}) {
    // Both functions are captured by value because the handler runs long after answer() has
    // returned. Calling answer() again puts a new reply on the same path, which the case loops
    // rely on.
    service.onGet(kGatePath, [reply, beforeReply](const RecordedRequest&, FakeReply& out) {
      if (beforeReply) beforeReply();
      reply(out);
    });
  }
  void answerJson(nlohmann::json body, int status = 200) {
    answer([body, status](FakeReply& reply) { reply.json(body, status); });
  }

  // Asks for U-1 whatever `user` holds, so changing that member makes the asking session and the
  // stored one differ.
  std::optional<nlohmann::json> ask(NotificationDelivery& gate, std::string kind = "job_status") {
    return runUntilDone(gate.read(std::move(kind), std::string("U-1")));
  }

  FakeService service;
  std::optional<std::string> token = "T-1";
  std::optional<std::string> user = "U-1";
  std::string device = "D-1";
  // Must stay below `service`, whose address its initializer needs.
  NotificationDelivery gate{settings(service.baseUrl() + "/api/v1")};
};

TEST_F(DeliveryGateTest, AsksForTheUserTheDeviceAndTheKindWithTheStoredToken) {
  answerJson({{"allowed", true}});
  EXPECT_TRUE(runUntilDone(gate.allows("voicemail_received", std::string("U-1"))));
  EXPECT_TRUE(runUntilDone(gate.authorizedSmsForStream(std::string("U-1"), std::string("M-7"))).has_value());
  // An empty message id counts as none: the third expected query has no message_id, unlike the
  // second.
  EXPECT_TRUE(runUntilDone(gate.authorizedSmsForStream(std::string("U-1"), std::string(""))).has_value());
  // The last argument moves the ask from the push channel to in_app_call, as the fourth expected
  // query shows.
  EXPECT_TRUE(
      runUntilDone(gate.read("call_incoming", std::string("U-1"), std::string("D-1"), std::nullopt, true)));
  token = "";
  EXPECT_TRUE(runUntilDone(gate.allows("items_sync", std::string("U-1"))));
  token.reset();
  EXPECT_TRUE(runUntilDone(gate.allows("items_sync", std::string("U-1"))));

  // One entry for each ask above, in the same order; a new ask has to be added here at the same
  // position.
  const std::vector<QueryParameters> queries{
      {{"kind", "voicemail_received"}, {"channel", "push"}, {"user_id", "U-1"}, {"device_id", "D-1"}},
      {{"kind", "sms_received"},
       {"channel", "push"},
       {"user_id", "U-1"},
       {"device_id", "D-1"},
       {"message_id", "M-7"}},
      {{"kind", "sms_received"}, {"channel", "push"}, {"user_id", "U-1"}, {"device_id", "D-1"}},
      {{"kind", "call_incoming"}, {"channel", "in_app_call"}, {"user_id", "U-1"}, {"device_id", "D-1"}},
      {{"kind", "items_sync"}, {"channel", "push"}, {"user_id", "U-1"}, {"device_id", "D-1"}},
      {{"kind", "items_sync"}, {"channel", "push"}, {"user_id", "U-1"}, {"device_id", "D-1"}},
  };
  // An assertion rather than an expectation, because the loops below index the requests by
  // position.
  ASSERT_EQ(service.requests().size(), queries.size());
  for (std::size_t i = 0; i < queries.size(); ++i) {
    const RecordedRequest& request = service.requests()[i];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, kGatePath);
    EXPECT_EQ(request.query, queries[i]) << "request " << i;
    // None of the REST client's hooks: no client version, trace or locale headers.
    EXPECT_FALSE(request.headers.get("X-Client-Version")) << "request " << i;
  }
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(service.requests()[i].headers.get("Authorization"), "Bearer T-1");
  EXPECT_FALSE(service.requests()[4].headers.get("Authorization")) << "an empty token is not sent";
  EXPECT_FALSE(service.requests()[5].headers.get("Authorization")) << "no token, no header";
}

TEST_F(DeliveryGateTest, AllowsOnlyAnObjectWhoseAllowedIsTheBooleanTrue) {
  // The padding alone is as long as the limit, so with the JSON around it the body is certain to
  // exceed it.
  const std::string padding(NotificationDelivery::kMaxAnswerBytes, 'x');
  const struct {
    const char* name;
    std::function<void(FakeReply&)> reply;
    bool allowed;
  } cases[] = {
      {"allowed",
       [](FakeReply& r) {
         r.json({{"allowed", true}});
       },
       true},
      {"allowed with a preview",
       [](FakeReply& r) {
         r.json({{"allowed", true}, {"sms_preview", {{"sender_phone", "+1"}, {"body", "Hi"}}}});
       },
       true},
      {"refused",
       [](FakeReply& r) {
         r.json({{"allowed", false}});
       },
       false},
      {"allowed as a text",
       [](FakeReply& r) {
         r.json({{"allowed", "true"}});
       },
       false},
      {"allowed as a number",
       [](FakeReply& r) {
         r.json({{"allowed", 1}});
       },
       false},
      {"allowed null",
       [](FakeReply& r) {
         r.json({{"allowed", nullptr}});
       },
       false},
      {"no member", [](FakeReply& r) { r.json(nlohmann::json::object()); }, false},
      {"empty body", [](FakeReply& r) { r.body("", "application/json"); }, false},
      {"an array", [](FakeReply& r) { r.json(nlohmann::json::array({true})); }, false},
      {"a text", [](FakeReply& r) { r.body("allowed", "text/plain"); }, false},
      {"malformed JSON", [](FakeReply& r) { r.body("{\"allowed\": true", "application/json"); }, false},
      {"forbidden",
       [](FakeReply& r) {
         // The body says yes on purpose: with a 403, as with the 500 below, the status decides and
         // the body does not count.
         r.json({{"allowed", true}}, 403);
       },
       false},
      {"server error",
       [](FakeReply& r) {
         r.json({{"allowed", true}}, 500);
       },
       false},
      {"redirect", [](FakeReply& r) { r.redirect(302, "/api/v1/elsewhere"); }, false},
      {"dropped", [](FakeReply& r) { r.drop(); }, false},
      {"too large",
       [padding](FakeReply& r) {
         r.json({{"allowed", true}, {"pad", padding}});
       },
       false},
      {"too slow",
       [](FakeReply& r) {
         r.json({{"allowed", true}}).delay(3s);
       },
       false},
  };
  // The redirect's target would allow. If the gate followed it, the "redirect" case would come out
  // allowed and fail.
  service.onGet("/api/v1/elsewhere", [](const RecordedRequest&, FakeReply& r) {
    r.json({{"allowed", true}});
  });
  for (const auto& c : cases) {
    answer(c.reply);
    const std::optional<nlohmann::json> result = ask(gate);
    EXPECT_EQ(result.has_value(), c.allowed) << c.name;
    if (c.allowed) {
      // What comes back is the answer's own JSON object, so a caller can also reach members such
      // as the preview.
      EXPECT_EQ(result->at("allowed"), true) << c.name;
    }
  }
  for (const RecordedRequest& request : service.requests()) {
    EXPECT_EQ(request.path, kGatePath) << "no redirect is followed";
  }

  // Nothing listens at this address, so the connection itself fails; that too ends as no answer,
  // not as an exception.
  NotificationDelivery unreachable{settings(FakeService::refusedBaseUrl() + "/api/v1")};
  EXPECT_FALSE(ask(unreachable));
}

TEST_F(DeliveryGateTest, AsksNothingWhenTheAskingSessionIsNotThisOne) {
  // The service would say yes to anything, so a refusal below can come only from the gate's own
  // checks.
  answerJson({{"allowed", true}});
  const struct {
    const char* name;
    std::string kind;
    std::optional<std::string> userId;
    std::optional<std::string> device;
    std::function<void(DeliveryGateTest&)> arrange;
  } cases[] = {
      {"no kind", "", "U-1", std::nullopt, {}},
      {"no user", "job_status", std::nullopt, std::nullopt, {}},
      {"empty user", "job_status", "", std::nullopt, {}},
      {"another user than the stored one", "job_status", "U-2", std::nullopt, {}},
      {"signed out", "job_status", "U-1", std::nullopt, [](DeliveryGateTest& t) { t.user.reset(); }},
      {"telemetry captures another user", "job_status", "U-1", std::nullopt,
       [](DeliveryGateTest&) { TelemetryAuthBoundary::setAuthenticatedUser("U-9"); }},
      {"no device id", "job_status", "U-1", std::nullopt, [](DeliveryGateTest& t) { t.device = ""; }},
      {"a ring for another device", "call_incoming", "U-1", "D-2", {}},
  };
  for (const auto& c : cases) {
    // Undoes what the previous case arranged. Without it a sign-out would carry over and refuse
    // the later cases for the wrong reason.
    user = "U-1";
    device = "D-1";
    // With no telemetry user the gate goes by the stored user alone; only a telemetry user that
    // differs blocks the ask.
    TelemetryAuthBoundary::clear();
    if (c.arrange) c.arrange(*this);
    EXPECT_FALSE(runUntilDone(gate.read(c.kind, c.userId, c.device))) << c.name;
  }
  // Checked once for the whole table: not one of the refused asks reached the service.
  EXPECT_TRUE(service.requests().empty());

  // The same user in telemetry and in the store asks.
  user = "U-1";
  device = "D-1";
  // The counterpart to the U-9 case: a telemetry user is no obstacle as long as it is the stored
  // one.
  TelemetryAuthBoundary::setAuthenticatedUser("U-1");
  EXPECT_TRUE(ask(gate));
}

TEST_F(DeliveryGateTest, A401IsRefreshedOnceAndAskedAgain) {
  const struct {
    const char* name;
    std::vector<int> statuses;                                     // of the gate's answers in turn
    std::function<engine::Task<bool>(DeliveryGateTest&)> refresh;  // none: no refresh installed
    bool allowed;
    std::size_t requests;
    int refreshes;
  } cases[] = {
      {"refreshed, then allowed",
       {401, 200},
       [](DeliveryGateTest& t) -> engine::Task<bool> {
         t.token = "T-2";
         co_return true;
       },
       true,
       2,
       1},
      {"refreshed, then 401 again",
       {401, 401},
       [](DeliveryGateTest&) -> engine::Task<bool> { co_return true; },
       false,
       2,
       1},
      {"refreshed, then a failure",
       {401, 500},
       [](DeliveryGateTest&) -> engine::Task<bool> { co_return true; },
       false,
       2,
       1},
      {"no refresh installed", {401}, {}, false, 1, 0},
      {"the refresh fails",
       {401},
       [](DeliveryGateTest&) -> engine::Task<bool> { co_return false; },
       false,
       1,
       1},
      {"the refresh throws",
       {401},
       [](DeliveryGateTest&) -> engine::Task<bool> {
         // The co_return after the throw is never reached, but it makes this lambda a coroutine,
         // so the exception goes to the task instead of leaving the call directly.
         throw std::runtime_error("refresh token revoked");
         co_return true;
       },
       false,
       1,
       1},
      {"another user signed in meanwhile",
       {401},
       [](DeliveryGateTest& t) -> engine::Task<bool> {
         // The refresh succeeds, but for a session that is no longer U-1's. The gate looks at the
         // user again before it repeats the ask, so the count stays at one request.
         t.user = "U-2";
         co_return true;
       },
       false,
       1,
       1},
      {"forbidden is not refreshed",
       {403},
       [](DeliveryGateTest&) -> engine::Task<bool> { co_return true; },
       false,
       1,
       0},
  };
  for (const auto& c : cases) {
    service.clearRequests();
    user = "U-1";
    // The first case leaves T-2 behind; starting again from T-1 keeps the cases independent.
    token = "T-1";
    std::size_t answered = 0;
    service.onGet(kGatePath, [&](const RecordedRequest&, FakeReply& reply) {
      // The last status repeats for surplus requests. With {401, 200} the first request gets 401,
      // the second 200, and a third would get 200 again, to be caught by the request count below.
      const int status = c.statuses.at(std::min(answered++, c.statuses.size() - 1));
      reply.json({{"allowed", true}}, status);
    });
    int refreshes = 0;
    if (c.refresh) {
      // The gate outlives this iteration while the wrapper refers to its locals, so the next case
      // must replace it before it asks. Both branches do so.
      gate.setSessionRefresh([&, refresh = c.refresh]() -> engine::Task<bool> {
        ++refreshes;
        co_return co_await refresh(*this);
      });
    } else {
      // Removes the refresh left by the case before; otherwise "no refresh installed" would still
      // have one.
      gate.setSessionRefresh({});
    }
    EXPECT_EQ(ask(gate).has_value(), c.allowed) << c.name;
    EXPECT_EQ(service.requests().size(), c.requests) << c.name;
    EXPECT_EQ(refreshes, c.refreshes) << c.name;
    if (c.allowed) {
      // The repeated request carries the token that the refresh stored, so the gate reads the
      // token again rather than reusing the first one.
      EXPECT_EQ(service.requests().back().headers.get("Authorization"), "Bearer T-2") << c.name;
    }
  }
}

TEST_F(DeliveryGateTest, ASessionThatChangesWhileTheGateAsksGetsNoAnswer) {
  const struct {
    const char* name;
    // Runs inside the service's handler, after the request has arrived and before its answer
    // leaves, so the checks made before the ask have already passed.
    std::function<void(DeliveryGateTest&)> meanwhile;
  } cases[] = {
      {"signed out", [](DeliveryGateTest& t) { t.user.reset(); }},
      {"another user", [](DeliveryGateTest& t) { t.user = "U-2"; }},
      {"another device id", [](DeliveryGateTest& t) { t.device = "D-9"; }},
      {"signed out and in again",
       [](DeliveryGateTest&) {
         // The user, the device and the telemetry user are the same afterwards as before.
         // Comparing ids would find no difference; the gate has to notice that the session was
         // interrupted.
         TelemetryAuthBoundary::clear();
         TelemetryAuthBoundary::setAuthenticatedUser("U-1");
       }},
  };
  for (const auto& c : cases) {
    user = "U-1";
    device = "D-1";
    // Sets the telemetry user for each case, so that the last one has a session to interrupt.
    TelemetryAuthBoundary::setAuthenticatedUser("U-1");
    answer([](FakeReply& reply) { reply.json({{"allowed", true}}); }, [this, &c] { c.meanwhile(*this); });
    EXPECT_FALSE(ask(gate)) << c.name;
  }
  // One request per case shows that the answer was thrown away after the ask, not that the ask was
  // held back.
  EXPECT_EQ(service.requests().size(), std::size(cases));
}

TEST_F(DeliveryGateTest, EveryNotificationAsksAnew) {
  // One answer per ask, in turn; a fourth request would throw in at().
  std::vector<bool> answers{true, false, true};
  std::size_t answered = 0;
  service.onGet(kGatePath, [&](const RecordedRequest&, FakeReply& reply) {
    // A vector<bool> hands out a proxy object, not a bool; the cast makes sure that JSON gets a
    // real boolean.
    reply.json({{"allowed", static_cast<bool>(answers.at(answered++))}});
  });
  // Kind and user are the same in the three asks. A cached first answer would make the second one
  // true and the request count 1.
  EXPECT_TRUE(runUntilDone(gate.allows("event_created", std::string("U-1"))));
  EXPECT_FALSE(runUntilDone(gate.allows("event_created", std::string("U-1"))));
  EXPECT_TRUE(runUntilDone(gate.allows("event_created", std::string("U-1"))));
  EXPECT_EQ(service.requests().size(), 3u);
}

TEST(NotificationDeliveryShared, IsTheGateTheStartUpInstalled) {
  // Holds only while no other test in this process leaves a gate installed, which is why the test
  // ends by releasing its own.
  EXPECT_THROW(NotificationDelivery::shared(), std::logic_error);
  auto gate = std::make_shared<NotificationDelivery>(NotificationDeliverySettings{});
  NotificationDelivery::installShared(gate);
  EXPECT_EQ(&NotificationDelivery::shared(), gate.get());
  NotificationDelivery other{NotificationDeliverySettings{}};
  // The pointer names the gate to release. A gate that is not the installed one changes nothing,
  // so destroying a stray gate cannot take away the one in use.
  NotificationDelivery::releaseShared(&other);
  EXPECT_EQ(&NotificationDelivery::shared(), gate.get()) << "only its owner releases it";
  NotificationDelivery::releaseShared(gate.get());
  EXPECT_THROW(NotificationDelivery::shared(), std::logic_error);
}

// A missing member and a wrong one are treated differently. Without a user id the stream owner is
// taken and without a kind call_incoming, but a numeric user or a null kind refuses the ring. Only
// the receipt is lenient: one that is not a text is dropped and the ring stands.
TEST(IncomingRingTargetFrom, TakesOnlyARingForTheStreamOwnerAndAKnownKind) {
  const std::optional<std::string> owner = "U-1";
  const struct {
    const char* name;
    nlohmann::json offer;
    std::optional<std::string> owner;
    // Empty where the offer must be refused; otherwise the target with its defaults filled in.
    std::optional<IncomingRingTarget> expected;
  } cases[] = {
      {"all members",
       {{"user_id", "U-1"},
        {"device_id", "D-1"},
        {"notification_kind", "call_reminder"},
        {"presentation_receipt", "R-1"}},
       owner,
       IncomingRingTarget("U-1", "D-1", "call_reminder", "R-1")},
      {"no user id: the stream owner",
       {{"device_id", "D-1"}},
       owner,
       IncomingRingTarget("U-1", "D-1", "call_incoming", std::nullopt)},
      {"no stream owner",
       {{"user_id", "U-3"}, {"device_id", "D-1"}},
       std::nullopt,
       IncomingRingTarget("U-3", "D-1", "call_incoming", std::nullopt)},
      {"another account", {{"user_id", "U-2"}, {"device_id", "D-1"}}, owner, std::nullopt},
      {"no user at all", {{"device_id", "D-1"}}, std::nullopt, std::nullopt},
      {"empty user", {{"user_id", ""}, {"device_id", "D-1"}}, std::nullopt, std::nullopt},
      {"numeric user", {{"user_id", 1}, {"device_id", "D-1"}}, owner, std::nullopt},
      {"no device", {{"user_id", "U-1"}}, owner, std::nullopt},
      {"empty device", {{"device_id", ""}}, owner, std::nullopt},
      {"unknown kind", {{"device_id", "D-1"}, {"notification_kind", "sms_received"}}, owner, std::nullopt},
      {"kind of another case",
       {{"device_id", "D-1"}, {"notification_kind", "CALL_INCOMING"}},
       owner,
       std::nullopt},
      {"null kind", {{"device_id", "D-1"}, {"notification_kind", nullptr}}, owner, std::nullopt},
      {"numeric receipt ignored",
       {{"device_id", "D-1"}, {"presentation_receipt", 5}},
       owner,
       IncomingRingTarget("U-1", "D-1", "call_incoming", std::nullopt)},
      {"not an object", nlohmann::json::array(), owner, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(IncomingRingTarget::from(c.offer, c.owner), c.expected) << c.name;

  // Without a receipt the member is left out altogether, not written as null.
  EXPECT_EQ(
      IncomingRingTarget("U-1", "D-1", "call_incoming", std::nullopt).metadata(),
      (nlohmann::json{{"user_id", "U-1"}, {"device_id", "D-1"}, {"notification_kind", "call_incoming"}}));
  EXPECT_EQ(IncomingRingTarget("U-1", "D-1", "call_reminder", "R-1").metadata(),
            (nlohmann::json{{"user_id", "U-1"},
                            {"device_id", "D-1"},
                            {"notification_kind", "call_reminder"},
                            {"presentation_receipt", "R-1"}}));
}

TEST_F(DeliveryGateTest, ARingIsApprovedOnTheCallChannelWithTheGatesReceipt) {
  // Has a receipt of its own, so the cases can tell whether the result carries the gate's or the
  // one it came with.
  const IncomingRingTarget own("U-1", "D-1", "call_reminder", "R-own");
  const struct {
    const char* name;
    IncomingRingTarget target;
    nlohmann::json answer;
    std::optional<IncomingRingTarget> expected;
  } cases[] = {
      {"the gate's receipt",
       own,
       {{"allowed", true}, {"presentation_receipt", "R-gate"}},
       IncomingRingTarget("U-1", "D-1", "call_reminder", "R-gate")},
      {"no receipt from the gate: its own", own, {{"allowed", true}}, own},
      {"refused", own, {{"allowed", false}, {"presentation_receipt", "R-gate"}}, std::nullopt},
      {"another device's ring",
       IncomingRingTarget("U-1", "D-2", "call_incoming", std::nullopt),
       {{"allowed", true}},
       std::nullopt},
  };
  for (const auto& c : cases) {
    service.clearRequests();
    answerJson(c.answer);
    // Approval gives back a whole target: with "R-gate" in the answer that receipt replaces
    // "R-own", with none in the answer the target comes back unchanged, and a refusal gives
    // nothing.
    EXPECT_EQ(runUntilDone(c.target.approved(gate)), c.expected) << c.name;
    // A ring for D-2 on device D-1 is turned down before any request, so only rings for this
    // device have a query to compare.
    if (c.target.deviceId() == device) {
      ASSERT_EQ(service.requests().size(), 1u) << c.name;
      // The ring's own receipt is not sent along; the query names just the kind, the channel, the
      // user and the device.
      EXPECT_EQ(service.requests()[0].query, (QueryParameters{{"kind", c.target.notificationKind()},
                                                              {"channel", "in_app_call"},
                                                              {"user_id", "U-1"},
                                                              {"device_id", "D-1"}}))
          << c.name;
    } else {
      EXPECT_TRUE(service.requests().empty()) << c.name;
    }
  }
}

// A flood of text messages asks the gate for each of them, paced: one ask every half second on the fake
// clock, eight waiting their turn, and the rest answered at once with nothing (not notified).
TEST_F(DeliveryGateTest, AFloodOfTextMessagesAsksTwiceASecond) {
  engine::FakeClock clock;
  // Declared after the clock, so the override ends before the clock it points to is destroyed.
  engine::ScopedClockOverride useClock{clock};
  const engine::Clock::TimePoint start = clock.now();
  std::vector<engine::Clock::Duration> asked;
  service.onGet(kGatePath, [&](const RecordedRequest&, FakeReply& reply) {
    // Noted in the handler, so these are the times at which asks reached the service, not those at
    // which messages came in.
    asked.push_back(clock.now() - start);
    reply.json({{"allowed", true}});
  });
  constexpr int kMessages = 20;
  int answered = 0;
  int shown = 0;
  for (int i = 0; i < kMessages; ++i) {
    // The id is passed by value, so each coroutine keeps its own number while the loop goes on.
    // The counters are references and outlive the coroutines, which have finished by the end of a
    // passing run.
    engine::spawn(
        [](NotificationDelivery& gate, int id, int& done, int& allowed) -> engine::Task<void> {
          const std::optional<nlohmann::json> answer =
              co_await gate.authorizedSmsForStream(std::string("U-1"), "M-" + std::to_string(id));
          ++done;
          if (answer) ++allowed;
        }(gate, i, answered, shown),
        "sms");
  }
  const int waiting = NotificationDelivery::kMaxWaitingSmsAsks;
  // With 20 messages and 8 places, 12 are answered while the clock stands still: the first by the
  // service, the other 11 with nothing because the queue is full.
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return answered == kMessages - waiting; }));
  EXPECT_EQ(asked.size(), 1u);
  for (int turn = 1; turn <= waiting; ++turn) {
    // The fake clock moves only here, so each step lets exactly one waiting ask go: 13 answered
    // after the first step, 20 after the eighth.
    clock.advance(NotificationDelivery::kSmsAskSpacing);
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return answered == kMessages - waiting + turn; }));
  }
  // 1 + 8 = 9 messages are allowed, the one asked at once and those that waited; the 11 turned
  // away never count as shown.
  EXPECT_EQ(shown, 1 + waiting);
  ASSERT_EQ(asked.size(), static_cast<std::size_t>(1 + waiting));
  for (std::size_t i = 1; i < asked.size(); ++i)
    EXPECT_GE(asked[i] - asked[i - 1], NotificationDelivery::kSmsAskSpacing) << "ask " << i;
}

}  // namespace
}  // namespace velmora
