// The billing reservation check and the receptionist result check: reads on demand against the fake service
// through the real API client, the identity and merge rules, and what sign-out and the app's lifecycle do.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/receptionist/api/billing_reservation_request.h"
#include "clientcore/features/receptionist/state/billing_reservation_check_controller.h"
#include "clientcore/features/receptionist/state/receptionist_result_check_controller.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/clientcore/core/views/domain_answers.h"

namespace velmora::receptionist {
namespace {

using nlohmann::json;
using testing::ApiClientTest;
using testing::completedResult;
using testing::drainMainLoop;
using testing::FakeReply;
using testing::kReservationId;
using testing::kSessionId;
using testing::pendingResult;
using testing::RecordedRequest;
using testing::reservation;
using testing::runMainLoopUntil;
using testing::withChanges;

// The catalog is built on the first call and kept in a static, so the returned reference stays
// valid for every test that uses it.
const AppLocalizations& english() {
  static const auto texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *texts;
}

class BillingReservationCheckTest : public ApiClientTest {
 protected:
  // The in-class initialisers below run before this body, so `presence` is read from the container
  // before signIn(), and `answers` and `served` are ready before the handler can use them.
  BillingReservationCheckTest() {
    signIn();
    service.onGet("/api/v1/me/billing/reservations/:id", [this](const RecordedRequest&, FakeReply& reply) {
      // Requests take the answers in order and then repeat the last one: with two answers, three
      // requests get indexes 0, 1 and 1. The list must hold at least one answer, since size() - 1
      // of an empty list wraps around.
      const std::size_t index = std::min(served++, answers.size() - 1);
      reply.json(answers[index]);
    });
  }

  // The 100 is the first authorisation that an answer has to match; the merge table refuses an
  // answer that says 120. The reader captures its own copy of the `api` handle, and the last
  // argument does nothing because the tests ask the controller for its state.
  std::unique_ptr<BillingReservationCheckController> check(BillingReservationCheckConfig config = {
                                                               kReservationId, kSessionId, 100}) {
    return std::make_unique<BillingReservationCheckController>(
        std::move(config),
        [api = api](BillingReservationTarget target, engine::CancelToken cancel) {
          return getBillingReservation(api, std::move(target), std::move(cancel));
        },
        presence, [] {});
  }

  // check() only starts the request, and the answer arrives through the main loop, so the helper
  // runs the loop until loading ends. Where check() refuses to start, loading is already false and
  // the wait ends at once.
  void checked(BillingReservationCheckController& state) {
    state.check();
    ASSERT_TRUE(runMainLoopUntil([&] { return !state.loading(); }));
  }

  std::shared_ptr<SessionPresence> presence = wired.container.read(sessionPresenceProvider);
  std::vector<json> answers{reservation(40, 7)};
  std::size_t served = 0;
};

// The second check() finds the first still loading and must not send again. Until the answer comes
// there is no status to show.
TEST_F(BillingReservationCheckTest, TwoQuickTapsSendOneRequest) {
  auto state = check();
  state->check();
  state->check();
  EXPECT_TRUE(state->loading());
  EXPECT_EQ(state->shownStatus(), nullptr);
  ASSERT_TRUE(runMainLoopUntil([&] { return !state->loading(); }));
  EXPECT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(service.requests()[0].path, std::string("/api/v1/me/billing/reservations/") + kReservationId);
  ASSERT_NE(state->shownStatus(), nullptr);
  EXPECT_EQ(state->shownStatus()->creditsCharged(), 40);
}

// The arguments of reservation() are the credits charged, the revision and whether the charge is
// final. A controller keeps the highest status it has accepted and merges each new answer into it.
TEST_F(BillingReservationCheckTest, SuccessiveAnswersMergeAndNeverGoBackwards) {
  struct Step {
    json answer;
    bool failed;
    std::int64_t charged;  // of the held status
    bool final;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // After 5 credits at revision 7, an answer of 3 at revision 6 is merely old and is ignored
  // without a failure. The same 3 at revision 8 claims to be newer yet lowers the charge, so the
  // merge fails. The answer of 9 at revision 9 is then accepted and clears the failure.
  const std::vector<Case> cases{
      {"an older revision keeps the newer status",
       {{reservation(5, 7), false, 5, false}, {reservation(3, 6), false, 5, false}}},
      {"fewer credits at a higher revision fail the merge, and the held status stays",
       {{reservation(5, 7), false, 5, false}, {reservation(3, 8), true, 5, false}}},
      {"a later success shows the merged status again",
       {{reservation(5, 7), false, 5, false},
        {reservation(3, 8), true, 5, false},
        {reservation(9, 9, true), false, 9, true}}},
      {"another hold's answer is refused",
       {{withChanges(reservation(5, 7), {{"session_id", "call_2"}}), true, 0, false}}},
      {"an answer whose first authorisation differs is refused",
       {{withChanges(reservation(5, 7), {{"authorized_credits", 120}, {"reserved_credits", 115}}), true, 0,
         false}}},
  };
  for (const Case& c : cases) {
    // One controller serves all steps of a case, because each step is merged into what the earlier
    // ones left. A new case starts with nothing held.
    auto state = check();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      answers = {step.answer};
      served = 0;
      checked(*state);
      EXPECT_EQ(state->failed(), step.failed) << c.name << " step " << i;
      // shownStatus() is null after a failure even while status() still holds the last accepted
      // one, so the two are checked apart.
      EXPECT_EQ(state->shownStatus() != nullptr, !step.failed) << c.name << " step " << i;
      // Zero stands for no held status, as in the two rows whose only answer is refused.
      EXPECT_EQ(state->status() ? state->status()->creditsCharged() : 0, step.charged)
          << c.name << " step " << i;
      EXPECT_EQ(state->status() && state->status()->customerChargeFinal(), step.final)
          << c.name << " step " << i;
    }
  }
}

TEST_F(BillingReservationCheckTest, HttpFailuresAndMalformedAnswersFail) {
  for (int status : {404, 500, 503}) {
    // Registering the same route again takes over from the fixture's handler, so each round
    // answers with its own status.
    service.onGet("/api/v1/me/billing/reservations/:id", [status](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"error", "no"}}, status);
    });
    auto state = check();
    checked(*state);
    EXPECT_TRUE(state->failed()) << status;
    EXPECT_FALSE(state->status()) << status;
  }
}

// Signing out is final for a configuration: signing in again does not bring the check back, so one
// user's charge can't appear for the next.
TEST_F(BillingReservationCheckTest, SigningOutHidesTheCheckUntilItsConfigurationChanges) {
  presence->set(true);
  auto state = check();
  checked(*state);
  ASSERT_TRUE(state->visible());
  presence->set(false);
  EXPECT_FALSE(state->visible());
  EXPECT_FALSE(state->status());
  presence->set(true);
  EXPECT_FALSE(state->visible());
  // A hidden check must not send anything. The request count below stays at the one sent before
  // the sign-out.
  state->check();
  EXPECT_FALSE(state->loading());
  EXPECT_EQ(service.requests().size(), 1u);
  state->configure({kReservationId, kSessionId, 100});
  EXPECT_FALSE(state->visible()) << "the same configuration changes nothing";
  // A different session id makes this another hold, which starts afresh and is visible again.
  state->configure({kReservationId, "call_2", 100});
  EXPECT_TRUE(state->visible());
}

TEST_F(BillingReservationCheckTest, ARequestInFlightIsDroppedBySignOutAndByANewHold) {
  for (const char* reset : {"sign-out", "another hold"}) {
    presence->set(true);
    // Requests of the earlier round are cleared, or the wait for a sent request would end before
    // this round has sent one.
    sent.clear();
    bool ended = false;
    auto state = std::make_unique<BillingReservationCheckController>(
        BillingReservationCheckConfig{kReservationId, kSessionId, 100},
        [api = api, &ended](BillingReservationTarget target,
                            engine::CancelToken cancel) -> engine::Task<BillingReservationStatus> {
          // The destructor sets the flag whether the coroutine returns, throws or is destroyed
          // while suspended, so the test learns of each way it can end. `mark` is declared before
          // `reading` and is therefore destroyed after it.
          struct Ended {
            bool& flag;
            ~Ended() { flag = true; }
          } mark{ended};
          engine::Task<BillingReservationStatus> reading =
              getBillingReservation(api, std::move(target), std::move(cancel));
          co_return co_await std::move(reading);
        },
        presence, [] {});
    state->check();
    // The reset has to hit a request that has really gone out, so the test waits for it to be sent
    // first.
    ASSERT_TRUE(runMainLoopUntil([&] { return !sent.empty(); }));
    if (std::string(reset) == "sign-out") {
      presence->set(false);
    } else {
      state->configure({kReservationId, "call_2", 100});
    }
    // Loading must end with the reset itself, before the dropped coroutine has finished.
    EXPECT_FALSE(state->loading()) << reset;
    ASSERT_TRUE(runMainLoopUntil([&] { return ended; })) << reset;
    // Whatever is still queued gets its turn here. A late answer or a cancellation taken for an
    // error would show in the checks that follow.
    drainMainLoop();
    EXPECT_FALSE(state->status()) << reset;
    EXPECT_FALSE(state->failed()) << reset;
  }
}

// Visibility follows from the configuration alone; no request is sent. The rows after the valid id
// break one rule each: upper-case letters, version digit 4 instead of 7 at the start of the third
// group, and a fourth group starting with 7, where a standard UUID has 8, 9, a or b. The last two
// are no UUIDs at all.
TEST_F(BillingReservationCheckTest, OnlyALowerCaseVersionSevenIdShowsTheCheck) {
  struct Case {
    std::string id;
    bool visible;
  };
  for (const Case& c : std::vector<Case>{{kReservationId, true},
                                         {"0190A3C4-5B6D-7E8F-9A0B-1C2D3E4F5A6B", false},
                                         {"0190a3c4-5b6d-4e8f-9a0b-1c2d3e4f5a6b", false},
                                         {"0190a3c4-5b6d-7e8f-7a0b-1c2d3e4f5a6b", false},
                                         {"res-1", false},
                                         {"", false}}) {
    EXPECT_EQ(check({c.id, kSessionId, 100})->visible(), c.visible) << c.id;
  }
}

class ReceptionistResultCheckTest : public ApiClientTest {
 protected:
  ReceptionistResultCheckTest() {
    signIn();
    service.onGet("/api/v1/me/receptionist/previews/:id/result",
                  [this](const RecordedRequest&, FakeReply& reply) {
                    // A pending result is sent with 202 and any other with 200. `answer` is read
                    // at the time of the request, so a test can replace it between two checks of
                    // the same controller.
                    reply.json(answer, answer.value("state", "") == "pending" ? 202 : 200);
                  });
  }

  std::unique_ptr<ReceptionistResultCheckController> check(std::string agent = "agent-1") {
    return std::make_unique<ReceptionistResultCheckController>(
        ReceptionistResultCheckConfig{
            .target = ReceptionistResultTarget::preview("req-1"),
            .agentId = std::move(agent),
            .onResult = [this](const ReceptionistCallResult& r) { told.push_back(r); }},
        [api = api](ReceptionistResultTarget target, engine::CancelToken cancel) {
          return api->getReceptionistCallResult(std::move(target), std::move(cancel));
        },
        presence, lifecycle, [] {});
  }

  void checked(ReceptionistResultCheckController& state) {
    state.check();
    ASSERT_TRUE(runMainLoopUntil([&] { return !state.loading(); }));
  }

  std::shared_ptr<SessionPresence> presence = wired.container.read(sessionPresenceProvider);
  // The tests drive this object themselves. A fresh one already lets results show, as the first
  // tests never set a state.
  std::shared_ptr<AppLifecycle> lifecycle = std::make_shared<AppLifecycle>();
  json answer = pendingResult();
  std::vector<ReceptionistCallResult> told;
};

// One controller goes from nothing to pending to saved, and the host hears of both answers in that
// order.
TEST_F(ReceptionistResultCheckTest, APendingResultAndThenTheCompletedOne) {
  auto state = check();
  EXPECT_EQ(state->section(english()).kind, ReceptionistResultSection::Kind::none);
  checked(*state);
  ReceptionistResultSection section = state->section(english());
  EXPECT_EQ(section.kind, ReceptionistResultSection::Kind::pending);
  EXPECT_EQ(section.notices, std::vector<std::string>{english().receptionistSavedResultPending()});
  EXPECT_FALSE(section.billing);

  answer = completedResult(2);
  checked(*state);
  section = state->section(english());
  EXPECT_EQ(section.kind, ReceptionistResultSection::Kind::saved);
  EXPECT_TRUE(section.notices.empty());
  ASSERT_TRUE(section.outcome);
  EXPECT_EQ(section.outcome->title(), "Table booked");
  EXPECT_FALSE(section.noSummary);
  ASSERT_TRUE(section.billing);
  // The saved result supplies the configuration for the billing check: reservation, session and
  // the 12 credits first authorised.
  EXPECT_EQ(*section.billing, (BillingReservationCheckConfig{kReservationId, "call_1", 12}));
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[0].pending());
  EXPECT_EQ(told[1].state(), "completed");

  // A pending answer after the completed one goes backwards.
  answer = pendingResult(3);
  // The held result was completed, so a pending answer is refused even though it is built with 3
  // against the earlier 2. The host is not told, and the count stays at two.
  checked(*state);
  EXPECT_EQ(state->section(english()).kind, ReceptionistResultSection::Kind::failed);
  EXPECT_EQ(told.size(), 2u);
}

// The rows change a completed answer and compare the full list of notices, so an extra notice or
// another order fails.
TEST_F(ReceptionistResultCheckTest, TheNoticesOfASavedResultInTheirOrder) {
  const AppLocalizations& t = english();
  struct Case {
    const char* name;
    json changes;  // of the result snapshot
    const char* state;
    std::vector<std::string> notices;
    bool outcome;
    bool noSummary;
  };
  // A missing outcome alone doesn't set noSummary: the row with a person answering has none either
  // and leaves it false. In the last row seven changed fields and the state yield just three
  // notices, so several of the flags add no line of their own.
  const std::vector<Case> cases{
      {"a plain completed call", json::object(), "completed", {}, true, false},
      {"a person answered without an outcome",
       {{"human_answered", true}, {"outcome", nullptr}},
       "completed",
       {t.receptionistSavedResultHuman()},
       false,
       false},
      {"incomplete with a cut recording and an unconfirmed end",
       {{"capture_incomplete", true},
        {"reconciliation_required", true},
        {"billing_pending_as_recorded", true},
        {"termination_confirmed", false},
        {"outcome_incomplete", true},
        {"outcome", nullptr},
        {"failure", "caller_hung_up_early"}},
       "incomplete",
       {t.receptionistSavedResultIncomplete(), t.receptionistSavedResultCaptureIncomplete(),
        t.receptionistSavedResultTerminationUnknown()},
       false,
       true},
  };
  for (const Case& c : cases) {
    answer = completedResult();
    answer["state"] = c.state;
    for (const auto& [key, value] : c.changes.items()) {
      // Null in the table means that the outcome key is removed from the answer. Other values,
      // false included, are written as they stand.
      if (value.is_null() && key == "outcome") {
        answer["result"].erase("outcome");
      } else {
        answer["result"][key] = value;
      }
    }
    auto state = check();
    checked(*state);
    const ReceptionistResultSection section = state->section(t);
    ASSERT_EQ(section.kind, ReceptionistResultSection::Kind::saved) << c.name;
    EXPECT_EQ(section.notices, c.notices) << c.name;
    EXPECT_EQ(section.outcome.has_value(), c.outcome) << c.name;
    EXPECT_EQ(section.noSummary, c.noSummary) << c.name;
  }
}

// The same answer is accepted by the default check for "agent-1". Asked for "agent-2" it must fail
// before the host callback runs.
TEST_F(ReceptionistResultCheckTest, AnAnswerForAnotherReceptionistFailsWithoutTellingTheHost) {
  answer = completedResult();
  auto state = check("agent-2");
  checked(*state);
  EXPECT_TRUE(state->failed());
  EXPECT_EQ(state->section(english()).notices,
            std::vector<std::string>{english().receptionistSavedResultUnavailable()});
  EXPECT_TRUE(told.empty());
}

TEST_F(ReceptionistResultCheckTest, LeavingTheResumedStateHidesTheResultAndDropsACheckInFlight) {
  answer = completedResult();
  auto state = check();
  checked(*state);
  ASSERT_TRUE(state->shown());
  // Even the brief inactive state hides the result at once.
  lifecycle->set(AppLifecycleState::inactive);
  EXPECT_FALSE(state->shown());
  EXPECT_EQ(state->section(english()).kind, ReceptionistResultSection::Kind::none);

  lifecycle->set(AppLifecycleState::resumed);
  state->check();
  // The first request belongs to the completed check, so two sent requests mean that the second is
  // now on its way.
  ASSERT_TRUE(runMainLoopUntil([&] { return sent.size() == 2; }));
  lifecycle->set(AppLifecycleState::hidden);
  EXPECT_FALSE(state->loading());
  drainMainLoop();
  EXPECT_FALSE(state->shown());
  // Still one, from the first check: the answer to the dropped request never reached the host.
  EXPECT_EQ(told.size(), 1u);

  // The next check shows the held result again, merged with the answer.
  lifecycle->set(AppLifecycleState::resumed);
  checked(*state);
  EXPECT_TRUE(state->shown());
  EXPECT_EQ(state->section(english()).kind, ReceptionistResultSection::Kind::saved);
}

// The reported 120 is held only while loading, so the section can keep its size when its content
// goes away. It drops to 0 once the answer is in.
TEST_F(ReceptionistResultCheckTest, TheHeightOfTheSectionIsHeldWhileACheckRuns) {
  answer = completedResult();
  auto state = check();
  state->reportHeight(120);
  state->check();
  EXPECT_EQ(state->heldHeight(), 120);
  ASSERT_TRUE(runMainLoopUntil([&] { return !state->loading(); }));
  EXPECT_EQ(state->heldHeight(), 0);
}

// The answer itself is valid, so the failure can only come from the host's exception. The
// controller has to catch it and end loading, or the wait in checked() would never be satisfied.
TEST_F(ReceptionistResultCheckTest, AFailingHostCallbackFailsTheCheck) {
  answer = completedResult();
  auto state = std::make_unique<ReceptionistResultCheckController>(
      ReceptionistResultCheckConfig{
          .target = ReceptionistResultTarget::preview("req-1"),
          .agentId = "agent-1",
          .onResult = [](const ReceptionistCallResult&) { throw std::runtime_error("host failed"); }},
      [api = api](ReceptionistResultTarget target, engine::CancelToken cancel) {
        return api->getReceptionistCallResult(std::move(target), std::move(cancel));
      },
      presence, lifecycle, [] {});
  checked(*state);
  EXPECT_TRUE(state->failed());
}

// The callback destroys the controller that is calling it, so the controller must not touch its
// own members once the callback returns.
TEST_F(ReceptionistResultCheckTest, AHostThatRemovesTheCheckFromItsCallbackStopsIt) {
  answer = completedResult();
  // Declared before it is filled, so that the callback can capture the pointer by reference and
  // reset it.
  std::unique_ptr<ReceptionistResultCheckController> state;
  state = std::make_unique<ReceptionistResultCheckController>(
      ReceptionistResultCheckConfig{.target = ReceptionistResultTarget::preview("req-1"),
                                    .agentId = "agent-1",
                                    .onResult = [&state](const ReceptionistCallResult&) { state.reset(); }},
      [api = api](ReceptionistResultTarget target, engine::CancelToken cancel) {
        return api->getReceptionistCallResult(std::move(target), std::move(cancel));
      },
      presence, lifecycle, [] {});
  // The helper checked() can't be used here: it would go on asking a controller that no longer
  // exists whether it is loading. The wait looks at the pointer instead.
  state->check();
  ASSERT_TRUE(runMainLoopUntil([&] { return state == nullptr; }));
  // Work left in the loop runs now, after the controller is gone, and must not reach back into it.
  drainMainLoop();
}

TEST_F(ReceptionistResultCheckTest, SignOutHidesItUntilAnotherRequestOrReceptionist) {
  presence->set(true);
  answer = completedResult();
  auto state = check();
  checked(*state);
  presence->set(false);
  EXPECT_TRUE(state->signedOut());
  EXPECT_FALSE(state->result());
  presence->set(true);
  // While signed out, check() starts nothing, even though a user is present again.
  state->check();
  EXPECT_FALSE(state->loading());
  // Only the target and the receptionist count as the identity. The callback differs from the
  // first configuration, yet the signed-out state stays.
  state->configure(
      {.target = ReceptionistResultTarget::preview("req-1"), .agentId = "agent-1", .onResult = {}});
  EXPECT_TRUE(state->signedOut()) << "the same pair keeps the state";
  // Another request id makes a new pair, and that lifts the signed-out state.
  state->configure(
      {.target = ReceptionistResultTarget::preview("req-2"), .agentId = "agent-1", .onResult = {}});
  EXPECT_FALSE(state->signedOut());
}

}  // namespace
}  // namespace velmora::receptionist
