// Adding the AI to a phone call against the fake service: the requests, the join wait, the events that
// settle it (only for the call they name), the answers that leave it open, and the control each state shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/events/call_events.h"
#include "clientcore/features/phone/in_call/state/in_velmora_notifier.h"
#include "engine/async/fake_clock.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/fake_time.h"

namespace velmora::phone {
namespace {

using namespace std::chrono_literals;
using testing::runUntilDone;

// Drives the notifier that puts the AI on a call and takes it off, through a wired container, a
// fake HTTP service and a fake clock. A test sets the service's answer, runs addAI or dropAI to
// its end, then publishes call events or advances the clock, and reads the state and the control
// back by call id. An add answered 200 opens a wait for the join; an event for that call, a drop
// or the end of the wait settles it.
class InVelmoraTest : public testing::ApiClientTest {
 protected:
  InVelmoraTest() {
    // Run to its end here, so the access token is stored before a test body asks the service for
    // anything.
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
  }

  // Status and body are captured by value because the handler runs after this call has returned.
  // The table of refusals calls this once per row and needs the latest answer to replace the one
  // before.
  void answerAdd(int status, nlohmann::json body = nlohmann::json::object()) {
    service.onPost("/api/v1/me/calls/:id/ai/add",
                   [status, body](const testing::RecordedRequest&, testing::FakeReply& reply) {
                     reply.json(body, status);
                   });
  }
  void answerDrop(int status) {
    service.onPost("/api/v1/me/calls/:id/ai/drop",
                   [status](const testing::RecordedRequest&, testing::FakeReply& reply) {
                     reply.json(nlohmann::json::object(), status);
                   });
  }
  InVelmoraNotifier& ai() { return wired.container.read(inVelmoraProvider.notifier()); }
  InVelmoraState of(const std::string& id) {
    return inVelmoraStateOf(wired.container.read(inVelmoraProvider), id);
  }
  // Funded and connected stay true and the availability stays empty, so a change in the control
  // comes from the call's state alone.
  std::optional<AiControl> control(const std::string& id) {
    return aiControlFor(of(id), {.funded = true, .connected = true, .availability = {}});
  }
  void event(const live::CallEvent& e) { live::callEvents.publish(wired.container, e); }

  velmora::testing::FakeTime clock;
  // Held for the fixture's life: these subscriptions carry the published events to the notifier.
  std::vector<engine::Subscription> routes = routeInVelmoraEvents(wired.container);
};

TEST_F(InVelmoraTest, AnAcceptedAddWaitsForTheJoinAndTheEventsOfThisCallSettleIt) {
  answerAdd(200);
  EXPECT_EQ(control("c1"), AiControl::add) << "a funded call before its first phase report is the user's";
  runUntilDone(ai().addAI("c1"));
  EXPECT_TRUE(of("c1").connecting);
  EXPECT_EQ(control("c1"), AiControl::pending);
  // Another call's events change nothing here.
  event(live::AIAddedToCall{{{"call_id", "c2"}, {"ai_call_id", "ai-2"}}});
  // For c1 this same phase would end the wait as a failed join, so c1 still connecting shows that
  // events are matched by call id.
  event(live::CallPhaseChanged{{{"call_id", "c2"}, {"phase", "owner"}}});
  EXPECT_TRUE(of("c1").connecting);
  EXPECT_FALSE(of("c1").failure);
  event(live::AIAddedToCall{{{"call_id", "c1"}, {"ai_call_id", "ai-1"}}});
  // The phase event carries no AI call id; the one checked next comes from the event before it.
  event(live::CallPhaseChanged{{{"call_id", "c1"}, {"phase", "owner+ai"}}});
  EXPECT_EQ(of("c1").aiCallId, "ai-1");
  EXPECT_FALSE(of("c1").connecting);
  EXPECT_EQ(control("c1"), AiControl::remove);
  const auto adds = std::count_if(service.requests().begin(), service.requests().end(),
                                  [](const auto& r) { return r.path == "/api/v1/me/calls/c1/ai/add"; });
  EXPECT_EQ(adds, 1);
}

TEST_F(InVelmoraTest, RefusedAndOpenAnswersOfTheAdd) {
  struct Case {
    int status;
    nlohmann::json body;
    std::optional<InVelmoraFailure> failure;
    std::optional<AiControl> shown;
  };
  // A 402 or 400 is a plain no, so the user may add again. A 409 or 500 leaves open whether the AI
  // was added, so the control stays pending. The 503 about billing takes the control away.
  const std::vector<Case> cases = {
      {402, {{"code", "insufficient_credits"}}, InVelmoraFailure::insufficientCredits, AiControl::add},
      {503, {{"code", "billing_unavailable"}}, InVelmoraFailure::unavailable, std::nullopt},
      {409, {{"code", "busy"}}, InVelmoraFailure::uncertain, AiControl::pending},
      {500, nlohmann::json::object(), InVelmoraFailure::uncertain, AiControl::pending},
      {400, {{"code", "bad"}}, InVelmoraFailure::addFailed, AiControl::add},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A fresh id per row, call-1 for the 402 up to call-5 for the 400, keeps one row's failure out
    // of the next.
    const std::string id = "call-" + std::to_string(++n);
    answerAdd(c.status, c.body);
    runUntilDone(ai().addAI(id));
    EXPECT_EQ(of(id).failure, c.failure) << c.status;
    EXPECT_EQ(control(id), c.shown) << c.status;
    EXPECT_FALSE(of(id).busy);
  }
}

TEST_F(InVelmoraTest, TheJoinWaitEndsUncertainAndADropWhilePendingSettlesIt) {
  answerAdd(200);
  runUntilDone(ai().addAI("c1"));
  // Advancing by exactly the wait is enough to end it.
  clock.advance(InVelmoraNotifier::kJoinWait);
  EXPECT_TRUE(of("c1").uncertain);
  EXPECT_EQ(of("c1").failure, InVelmoraFailure::uncertain);
  // No second add while uncertain; a drop answered 404 means the AI is not there.
  runUntilDone(ai().addAI("c1"));
  answerDrop(404);
  // The 404 clears both the uncertainty and the failure, which brings the add control back.
  runUntilDone(ai().dropAI("c1"));
  EXPECT_FALSE(of("c1").uncertain);
  EXPECT_FALSE(of("c1").failure);
  EXPECT_EQ(control("c1"), AiControl::add);
}

TEST_F(InVelmoraTest, APhaseOwnerWhileConnectingMeansTheAIDidNotJoin) {
  answerAdd(200);
  runUntilDone(ai().addAI("c1"));
  event(live::CallPhaseChanged{{{"call_id", "c1"}, {"phase", "owner"}}});
  EXPECT_EQ(of("c1").failure, InVelmoraFailure::didNotJoin);
  EXPECT_FALSE(of("c1").connecting);
  // The join wait was cancelled: nothing changes when it would have run out.
  clock.advance(InVelmoraNotifier::kJoinWait);
  EXPECT_FALSE(of("c1").uncertain);
}

TEST_F(InVelmoraTest, EventsForCallsWithoutEndKeepTheCallsChangedLast) {
  for (int i = 0; i < 1000; ++i) {
    event(live::CallPhaseChanged::fromJson({{"call_id", "call-" + std::to_string(i)}, {"phase", "ai"}}));
  }
  const InVelmoraStates all = wired.container.read(inVelmoraProvider);
  ASSERT_EQ(all.size(), InVelmoraNotifier::kMaxCalls);
  EXPECT_TRUE(all.contains("call-999"));
  // The ids come in rising order, so with a limit of 100 the calls kept would be call-900 to
  // call-999; this checks the oldest of them.
  EXPECT_TRUE(all.contains("call-" + std::to_string(1000 - InVelmoraNotifier::kMaxCalls)));
  EXPECT_FALSE(all.contains("call-0"));
}

TEST(InVelmoraRules, TheAssistantIsOfferedByTheServicesTheWalletReports) {
  EXPECT_TRUE(callAssistantOffered(ServiceAvailability{}, false, false)) << "nothing reported";
  const auto report = [](nlohmann::json services) { return ServiceAvailability::fromJson(services); };
  EXPECT_TRUE(callAssistantOffered(report({{"ai_live", true}, {"pstn_outbound", true}}), true, true));
  // Same report as the line above with the last flag turned off, which alone withdraws the offer.
  EXPECT_FALSE(callAssistantOffered(report({{"ai_live", true}, {"pstn_outbound", true}}), true, false));
  // An explicit false for the assistant wins over a live AI service; the first report leaves that
  // member out and is still offered.
  EXPECT_FALSE(callAssistantOffered(report({{"ai_live", true}, {"call_assistant", false}}), true, true));
  EXPECT_FALSE(callAssistantOffered(report({{"ai_live", false}}), true, true));
}

}  // namespace
}  // namespace velmora::phone
