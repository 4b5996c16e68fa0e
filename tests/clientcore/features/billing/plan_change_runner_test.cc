// The plan change runner against the fake service through the real API client: each answer's outcome, undo
// and resume with their refusals, and a followed change attempt polled on a fake clock to each of its end
// states, with the hosted invoice opened once and a wake that cuts a delay short.

#include "clientcore/features/billing/state/plan_change_runner.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/models/billing/billing_json.h"
#include "engine/async/fake_clock.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/fake_time.h"
#include "tests/support/platform_fakes/recording_url_launcher.h"

namespace velmora::billing {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;

// Contains the group "bundle" and the attempt "att_1"; a test that polls has to pass exactly these
// to waitForAttempt to reach the fake handler.
constexpr const char* kAttemptPath = "/api/v1/me/subscription/bundle/change/att_1";

// Unqualified testing:: means velmora::testing in this namespace, which is why googletest's own
// names are written with a leading ::.
class PlanChangeRunnerTest : public testing::ApiClientTest {
 protected:
  // Members are built before this body runs, so the runner already holds its services when the
  // sign-in happens.
  PlanChangeRunnerTest() { signIn(); }

  // The launch callback captures this and hands each link to launchHostedBillingLink with the
  // recording launcher. Tests can therefore tell a link that was refused, which is never recorded,
  // from one that was tried and failed.
  PlanChangeServices services() {
    return {.api = api,
            .launch = [this](std::string uri) { return launchHostedBillingLink(launcher, std::move(uri)); },
            .platform = PlanChangePlatform::web,
            .links = {.webAppOrigin = "https://app.velmora.example"}};
  }

  std::shared_ptr<const AppLocalizations> catalog{i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"))};
  testing::RecordingUrlLauncher launcher;
  // Has to stay the last of these members. Its initialiser reads the catalog, and members are
  // destroyed in reverse order, so the launcher its callback uses outlives it.
  PlanChangeRunner runner{services(), catalog, "en"};
};

// Uses EXPECT because a fatal assertion needs a void function. After a failure it returns a
// default value, so std::get does not throw and the caller's comparison still runs.
PlanChangeFinished finished(std::optional<PlanChangeFlowResult> result) {
  EXPECT_TRUE(result && std::holds_alternative<PlanChangeFinished>(*result));
  if (!result || !std::holds_alternative<PlanChangeFinished>(*result)) return {};
  return std::get<PlanChangeFinished>(*result);
}

OutcomeMessage success(std::string text) { return {std::move(text), OutcomeTone::success}; }
OutcomeMessage info(std::string text) { return {std::move(text), OutcomeTone::info}; }
OutcomeMessage error(std::string text) { return {std::move(text), OutcomeTone::error}; }

TEST_F(PlanChangeRunnerTest, followsEachAnswerToItsOutcome) {
  // Skips the network for the first answer: the JSON is parsed directly into a result, and the
  // runner's task is driven until it completes.
  const auto follow = [&](const json& answer) {
    return testing::runUntilDone(runner.follow(ChangeResult::fromJson(answer, PlanChangePlatform::web)));
  };
  EXPECT_EQ(finished(follow({{"state", "applied"}})),
            (PlanChangeFinished{
                .message = success("Plan changed"), .refresh = true, .numberSlots = 0, .applied = true}));
  EXPECT_EQ(
      finished(follow({{"state", "released"}})),
      (PlanChangeFinished{.message = success("Scheduled change cancelled. Your current plan will continue."),
                          .refresh = true}));
  // An empty optional means the change is still under way, even though the answer has an attempt
  // id. follow does not poll; the outcome of an attempt comes from waitForAttempt.
  EXPECT_EQ(follow({{"state", "pending_confirmation"}, {"attempt_id", "att_1"}}), std::nullopt);
  EXPECT_EQ(follow({{"state", "payment_action_required"}, {"attempt_id", "att_1"}}), std::nullopt);

  // A checkout page opens only when it is a Stripe page.
  EXPECT_EQ(finished(follow({{"state", "checkout"}, {"url", "https://checkout.stripe.com/c/1"}})),
            (PlanChangeFinished{.message = info("Checkout opens in your browser."), .refresh = true}));
  // Plain http is refused before the launcher is reached, so there is no refresh, and c/2 is
  // missing from the launched list checked below.
  EXPECT_EQ(
      finished(follow({{"state", "checkout"}, {"url", "http://checkout.stripe.com/c/2"}})),
      (PlanChangeFinished{.message = error("Couldn’t change your plan. Try again."), .refresh = false}));
  // A failing launch differs from a refused link: the address is recorded, the message speaks of
  // the device, and the outcome still asks for a refresh.
  launcher.failLaunchesWith("no browser");
  EXPECT_EQ(
      finished(follow({{"state", "checkout"}, {"url", "https://checkout.stripe.com/c/3"}})),
      (PlanChangeFinished{.message = error("Couldn’t open the link on this device."), .refresh = true}));
  // Lets launches succeed again; the Stripe management case further down relies on it.
  launcher.failLaunchesWith(std::nullopt);
  EXPECT_EQ(launcher.launched(),
            (std::vector<std::string>{"https://checkout.stripe.com/c/1", "https://checkout.stripe.com/c/3"}));

  // A precondition hands over to the provider switch with the same result.
  const json precondition = {{"state", "precondition_required"},
                             {"attempt_id", "att_1"},
                             {"preconditions", json::array({{{"kind", "store_auto_renew_off"}}})}};
  // The result is checked for its alternative before std::get, which would throw on any other one.
  const std::optional<PlanChangeFlowResult> needs = follow(precondition);
  ASSERT_TRUE(needs && std::holds_alternative<PlanChangeNeedsSwitch>(*needs));
  EXPECT_EQ(std::get<PlanChangeNeedsSwitch>(*needs).required,
            *ChangeResult::fromJson(precondition, PlanChangePlatform::web).as<ChangePreconditionRequired>());

  // A store purchase is not offered here; management on another platform opens nothing.
  EXPECT_EQ(
      finished(follow({{"state", "store_purchase_required"}, {"route", {{"method", "storekit_purchase"}}}})),
      (PlanChangeFinished{.message = error("Couldn’t change your plan. Try again."), .refresh = false}));
  EXPECT_EQ(
      finished(follow({{"state", "store_manage"}, {"manage", {{"method", "managed_on_other_platform"}}}})),
      (PlanChangeFinished{.message = std::nullopt, .refresh = true}));
  // There is no "method" here; the provider and a Stripe address are enough for the page to be
  // opened.
  EXPECT_EQ(
      finished(follow({{"state", "store_manage"},
                       {"manage", {{"provider", "stripe"}, {"url", "https://billing.stripe.com/p/1"}}}})),
      (PlanChangeFinished{.message = std::nullopt, .refresh = true}));
  // Looks at the last entry because the launcher still holds the two checkout addresses from
  // above.
  EXPECT_EQ(launcher.launched().back(), "https://billing.stripe.com/p/1");
  // A management answer with neither method nor address ends in an error instead of silently doing
  // nothing.
  EXPECT_EQ(finished(follow({{"state", "store_manage"}, {"manage", {{"provider", "google"}}}})).message->tone,
            OutcomeTone::error);
}

TEST_F(PlanChangeRunnerTest, undoAndResumeAlwaysFinish) {
  std::vector<std::string> paths;
  json answer;
  int status = 200;
  bool drop = false;
  // Captures by reference, so each step below sets answer, status or drop first and then makes its
  // call. The path is recorded before the drop check, which means a dropped request is recorded as
  // well.
  const auto respond = [&](const RecordedRequest& request, FakeReply& reply) {
    paths.push_back(request.path);
    if (drop) {
      reply.drop();
      return;
    }
    reply.json(answer, status);
  };
  service.onPost("/api/v1/me/subscription/bundle/change/undo", respond);
  service.onPost("/api/v1/me/subscription/bundle/resume", respond);
  // The flag picks the endpoint: false posts to change/undo and true posts to resume, as the list
  // of paths confirms.
  const auto undo = [&](bool resume) {
    return finished(testing::runUntilDone(runner.undo("bundle", "Pro", resume)));
  };

  answer = {{"state", "released"}};
  EXPECT_EQ(
      undo(false),
      (PlanChangeFinished{.message = success("Scheduled change cancelled. Your current plan will continue."),
                          .refresh = true}));
  answer = {{"state", "payment_action_required"}, {"attempt_id", "att_1"}};
  // A 402 that carries a state is read as a result, not as a failure: the attempt counts as
  // processing and the page is refreshed.
  status = 402;
  EXPECT_EQ(undo(true), (PlanChangeFinished{
                            .message = info("Your plan change is processing. This can take a few minutes."),
                            .refresh = true}));
  answer = {{"code", "plan_change_in_progress"}};
  // A 409 with a known code gets that code's own text and a refresh, unlike the dropped connection
  // below, which gets the general text and none.
  status = 409;
  EXPECT_EQ(
      undo(false),
      (PlanChangeFinished{.message = error("Another plan change is in progress. Try again when it finishes."),
                          .refresh = true}));
  EXPECT_EQ(paths, (std::vector<std::string>{"/api/v1/me/subscription/bundle/change/undo",
                                             "/api/v1/me/subscription/bundle/resume",
                                             "/api/v1/me/subscription/bundle/change/undo"}));
  // No answer at all: the general failure without a reload.
  drop = true;
  EXPECT_EQ(undo(false), (PlanChangeFinished{.message = error("Couldn’t change your plan. Try again."),
                                             .refresh = false}));
}

// One poll's answer: a state, or a failed poll.
struct Poll {
  // Empty makes the handler answer 503, which stands for a poll that failed without saying
  // anything about the attempt.
  std::optional<const char*> state;
  std::optional<const char*> invoice = std::nullopt;
};

// A script of polls and the outcome they must lead to. The number of polls is checked exactly, so
// the list has to end with the one that settles the attempt.
struct AttemptCase {
  const char* name;
  std::vector<Poll> polls;
  // Changes the wording of a scheduled end only: the same state reads as a switch to Pro or as a
  // cancelled plan with access until the date.
  bool cancellation;
  PlanChangeFinished outcome;
};

void PrintTo(const AttemptCase& c, std::ostream* out) { *out << c.name; }

const char* kInvoice = "https://invoice.stripe.com/i/acct_1/inv_1";

// Three rows show what does not end the follow: a failed poll, an unknown state such as
// "settling", and a payment still pending. In neverSettles the runner gives up after eight polls
// with the processing message, so a change to the number of poll delays needs that row changed
// too. The expected numberSlots of 2 comes from the follow built in the test and appears only
// where the change was applied.
const std::vector<AttemptCase>& attemptCases() {
  static const std::vector<AttemptCase> cases{
      {"appliedAtOnce",
       {{"applied"}},
       false,
       {.message = success("Plan changed"), .refresh = true, .numberSlots = 2, .applied = true}},
      {"scheduledAfterPending",
       {{"pending_confirmation"}, {"pending_confirmation"}, {"scheduled"}},
       false,
       {.message = success("Switching to Pro on Jul 1, 2025."), .refresh = true}},
      {"failed",
       {{"failed"}},
       false,
       {.message = error("Your plan didn’t change. Try again."), .refresh = true}},
      {"retiredAfterAFailedPoll",
       {{std::nullopt}, {"retired"}},
       false,
       {.message = error("Your plan didn’t change. Try again."), .refresh = true}},
      {"awaitingPrecondition",
       {{"awaiting_precondition"}},
       false,
       {.message = info("Turn off renewal of your current subscription first."), .refresh = true}},
      {"cancellationScheduled",
       {{"scheduled"}},
       true,
       {.message = success("Your plan is cancelled. You’ll keep access until Jul 1, 2025."),
        .refresh = true}},
      {"paymentThenApplied",
       {{"pending_payment", kInvoice}, {"pending_payment", kInvoice}, {"applied"}},
       false,
       {.message = success("Plan changed"), .refresh = true, .numberSlots = 2, .applied = true}},
      {"unknownStateThenApplied",
       {{"settling"}, {"applied"}},
       false,
       {.message = success("Plan changed"), .refresh = true, .numberSlots = 2, .applied = true}},
      {"neverSettles",
       std::vector<Poll>(8, Poll{"pending_confirmation"}),
       false,
       {.message = info("Your plan change is processing. This can take a few minutes."), .refresh = true}},
  };
  return cases;
}

class AttemptPollTest : public PlanChangeRunnerTest, public ::testing::WithParamInterface<AttemptCase> {
 protected:
  // Built after the base fixture, so the runner already exists by then; its delays pass only when
  // a test advances this clock.
  velmora::testing::FakeTime clock;
};

TEST_P(AttemptPollTest, endsInItsState) {
  const AttemptCase& c = GetParam();
  std::size_t polls = 0;
  service.onGet(kAttemptPath, [&](const RecordedRequest& request, FakeReply& reply) {
    // Each poll has to carry exactly one query parameter.
    EXPECT_EQ(request.query.size(), 1u);
    // Past the end of the script the last answer repeats, so a surplus poll does not throw inside
    // the handler; the exact count at the end of the test reports it instead.
    const Poll& poll = c.polls.at(std::min(polls, c.polls.size() - 1));
    // Counted before the failure branch, so a 503 uses up its place in the script.
    ++polls;
    if (!poll.state) {
      reply.json({{"error", "down"}}, 503);
      return;
    }
    json body = {{"state", *poll.state}};
    if (poll.invoice) body["hosted_invoice_url"] = *poll.invoice;
    reply.json(body);
  });

  std::optional<PlanChangeFinished> outcome;
  // The date supplies the "Jul 1, 2025" in the scheduled and cancellation texts, and numberSlots
  // reappears in the applied outcomes.
  AttemptFollow follow{.planName = "Pro",
                       .effectiveAt = billing_json::parseBillingDateTime(json("2025-07-01T12:00:00Z")),
                       .cancellation = c.cancellation,
                       .numberSlots = 2};
  // The lambda captures nothing because a coroutine does not keep its closure alive: the temporary
  // lambda is gone after this statement. Its parameters live in the coroutine frame, where follow
  // is a copy, while runner and outcome are references that must outlast the task.
  engine::spawn(
      [](PlanChangeRunner& runner, AttemptFollow follow,
         std::optional<PlanChangeFinished>& outcome) -> engine::Task<void> {
        // Made first: GCC 12 destroys the temporaries of a co_await expression twice.
        engine::Task<PlanChangeFinished> waiting =
            runner.waitForAttempt("bundle", "att_1", std::move(follow));
        outcome = co_await std::move(waiting);
      }(runner, follow, outcome),
      "attempt poll");

  const std::vector<engine::Clock::Duration> delays = planChangePollDelays();
  for (std::size_t i = 0; i < delays.size() && !outcome; ++i) {
    // Waits until the runner is actually in its delay. Advancing the clock earlier would move time
    // before the delay had begun, and the poll would then stay due in the future.
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return outcome || runner.waiting(); }));
    if (outcome) break;
    // Entering round i, exactly i polls have gone out: none at 0, so even the first poll waits for
    // its delay, and one at 1.
    EXPECT_EQ(polls, i) << "a poll went out before its delay";
    clock.advance(delays[i]);
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return outcome || runner.waiting(); }));
  }
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, c.outcome);
  // Catches both a runner that stops early and one that polls on after an end state.
  EXPECT_EQ(polls, c.polls.size());
  // Looking at the first poll is enough, because the only case with an invoice has it from the
  // start. That case repeats the address on its second poll, yet the launcher must have seen it
  // once.
  const bool invoiced = c.polls.front().invoice.has_value();
  EXPECT_EQ(launcher.launched(), invoiced ? std::vector<std::string>{kInvoice} : std::vector<std::string>{})
      << "the invoice opens once";
}

INSTANTIATE_TEST_SUITE_P(EndStates, AttemptPollTest, ::testing::ValuesIn(attemptCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class AttemptWakeTest : public PlanChangeRunnerTest {
 protected:
  velmora::testing::FakeTime clock;
};

TEST_F(AttemptWakeTest, aWakeCutsTheDelayShortAndNoAttemptIdFinishesAtOnce) {
  std::size_t polls = 0;
  service.onGet(kAttemptPath, [&](const RecordedRequest&, FakeReply& reply) {
    // The first and second polls answer pending and the third applied, so three wakes are needed
    // to finish.
    reply.json({{"state", ++polls < 3 ? "pending_confirmation" : "applied"}});
  });
  std::optional<PlanChangeFinished> outcome;
  engine::spawn(
      [](PlanChangeRunner& runner, std::optional<PlanChangeFinished>& outcome) -> engine::Task<void> {
        engine::Task<PlanChangeFinished> waiting = runner.waitForAttempt("bundle", "att_1", {});
        outcome = co_await std::move(waiting);
      }(runner, outcome),
      "attempt poll");
  // Every delay is cut short: the clock never moves.
  for (int wakes = 0; wakes < 3 && !outcome; ++wakes) {
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return outcome || runner.waiting(); }));
    runner.wake();
    // Waiting alone would not prove progress, since the runner may still count as waiting in the
    // delay just cut. The poll count ties each wake to one poll: after the first wake it must be
    // 1, after the second 2, and the third ends with the outcome.
    ASSERT_TRUE(testing::runMainLoopUntil(
        [&] { return outcome || (runner.waiting() && polls == std::size_t(wakes) + 1); }));
  }
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->applied);
  EXPECT_EQ(polls, 3u);

  // Without an attempt id there is nothing to poll, so the task completes with the processing
  // message although neither a wake nor the clock helps it along.
  EXPECT_EQ(
      testing::runUntilDone(runner.waitForAttempt("bundle", std::nullopt, {})),
      (PlanChangeFinished{.message = info("Your plan change is processing. This can take a few minutes."),
                          .refresh = true}));
}

}  // namespace
}  // namespace velmora::billing
