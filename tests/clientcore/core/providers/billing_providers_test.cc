// The billing providers with the real API client against the fake service: what each holds, the wallet's
// availability that never fails (and follows the subscriptions), the catalogues in their order with an
// unreadable entry left out, the billing share of the reset at sign-in, and the subscription event that
// reloads exactly the billing state.
#include "clientcore/core/providers/billing_providers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/events/billing_events.h"
#include "clientcore/core/providers/billing_live_events.h"
#include "clientcore/core/providers/call_budget_billing_refresh.h"
#include "clientcore/core/providers/numbers_live_events.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/features/billing/state/catalogue_providers.h"
#include "engine/async/broadcast.h"
#include "engine/async/subscription.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// Signing in before each test body lets the providers load as a signed-in account. The request
// counts add up over a whole test, so a test that checks a single step takes the count before it
// and compares afterwards.
class BillingProvidersTest : public testing::ApiClientTest {
 protected:
  BillingProvidersTest() { signIn(); }

  // Compares the path alone and exactly. The query is recorded separately, so the `platform` query
  // of the subscriptions request does not keep it from being counted.
  std::size_t requestsTo(const std::string& path) const {
    std::size_t count = 0;
    for (const auto& request : service.requests()) count += request.path == "/api/v1" + path ? 1 : 0;
    return count;
  }
  // The handler keeps its own copy of the answer and the status, because it runs long after this
  // call has returned. Serving the same path again replaces the answer for later requests, which
  // is how the tests change the service's mind halfway through.
  void serve(const std::string& path, json answer, int status = 200) {
    service.onGet("/api/v1" + path,
                  [answer, status](const RecordedRequest&, FakeReply& reply) { reply.json(answer, status); });
  }
  // Counts lines, not occurrences: a line that holds the text twice still counts once.
  int linesWith(const std::string& text) const {
    int count = 0;
    for (const std::string& line : logLines) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
  }
};

TEST_F(BillingProvidersTest, subscriptionsAreReadForTheWebPlatform) {
  serve("/me/subscriptions",
        {{"subscriptions", json::array({{{"group", "bundle"}, {"plan_id", "pro"}, {"status", "active"}}})},
         {"plan_change_api", 2}});
  const SubscriptionsData data = runUntilDone(wired.container.future(subscriptionsProvider));
  EXPECT_EQ(data.currentPlanId(), "pro");
  EXPECT_EQ(data.planChangeApi, 2);
  ASSERT_FALSE(service.requests().empty());
  // `back()` is the latest request of any kind, so this also requires that loading the
  // subscriptions sends nothing else after its own request.
  EXPECT_EQ(service.requests().back().query, (engine::http::QueryParameters{{"platform", "web"}}));
  EXPECT_EQ(wired.container.read(planChangePlatformProvider), PlanChangePlatform::web);

  // Text in place of the number is wrong only inside the nested wallet, yet the whole load has to
  // fail instead of giving subscriptions without a wallet. The invalidation below is needed
  // because the provider would otherwise go on handing out the answer it already holds.
  serve("/me/subscriptions", {{"billing_wallet", {{"available_credits", "many"}}}});
  wired.container.invalidate(subscriptionsProvider);
  EXPECT_THROW(runUntilDone(wired.container.future(subscriptionsProvider)), FormatError)
      << "an invalid wallet snapshot fails the load";
}

TEST_F(BillingProvidersTest, theWalletsAvailabilityNeverFailsAndFollowsTheSubscriptions) {
  serve("/me/subscriptions", json::object());
  serve("/me/billing/wallet", {{"available_credits", 10}, {"service_availability", {{"recording", false}}}});
  // The callback does nothing; the listener is there to keep the availability in use while the
  // providers below it are invalidated. Its handle has to live until the end of the test.
  auto watching = wired.container.listen(serviceAvailabilityProvider, [](const auto&, const auto&) {});
  EXPECT_TRUE(wired.container.read(serviceAvailabilityProvider).isUnknown()) << "empty while it loads";
  // The provider is read as a plain value, with no future to wait for, so the test polls until the
  // wallet's answer has replaced the unknown one.
  ASSERT_TRUE(
      runMainLoopUntil([&] { return !wired.container.read(serviceAvailabilityProvider).isUnknown(); }));
  // The answer reports one service only, `recording` as false. `sms` is not in it, and a service
  // that is not reported counts as available.
  EXPECT_FALSE(wired.container.read(serviceAvailabilityProvider).isAvailable("recording"));
  EXPECT_TRUE(wired.container.read(serviceAvailabilityProvider).isAvailable("sms"));
  EXPECT_EQ(linesWith("Service availability loaded | reported=1; unavailable=recording"), 1);

  // Fetching the subscriptions again fetches the wallet again.
  const std::size_t before = requestsTo("/me/billing/wallet");
  // Only the subscriptions are invalidated here. The additional wallet request can therefore come
  // only from the wallet following them.
  wired.container.invalidate(subscriptionsProvider);
  ASSERT_TRUE(runMainLoopUntil([&] { return requestsTo("/me/billing/wallet") == before + 1; }));

  // A failed load is logged once and offers every service.
  serve("/me/billing/wallet", {{"code", "unavailable"}}, 503);
  // Invalidating the wallet itself leaves the subscriptions alone, so the 503 is the only thing
  // that changes for this load.
  wired.container.invalidate(walletServiceAvailabilityProvider);
  // The future has to complete with a value: the 503 becomes an unknown availability instead of an
  // exception, and `runUntilDone` would throw if the error came through.
  const ServiceAvailability failed = runUntilDone(wired.container.future(walletServiceAvailabilityProvider));
  EXPECT_TRUE(failed.isUnknown());
  // The derived provider still holds the earlier answer, with recording unavailable, until the
  // failed load reaches it; hence another wait instead of a direct check.
  ASSERT_TRUE(
      runMainLoopUntil([&] { return wired.container.read(serviceAvailabilityProvider).isUnknown(); }));
  EXPECT_EQ(linesWith("Service availability unavailable: "), 1);
}

// The plan and the wallet are fetched again when the call's budget takes a new reservation or stops, and not
// for an update that changes neither.
TEST_F(BillingProvidersTest, aCallsNewReservationOrStopFetchesThePlanAndTheWalletAgain) {
  serve("/me/subscriptions", json::object());
  serve("/me/billing/wallet", {{"available_credits", 10}});
  // The test plays the call: whatever it emits here is what the refresh sees as the call's current
  // budget.
  engine::Broadcast<std::optional<CallBudget>> budgets;
  // The handle must stay in scope, since the steps below count on the refresh still following the
  // broadcast.
  engine::Subscription following = refreshBillingOnCallBudgets(wired.container, budgets);
  auto watching = wired.container.listen(serviceAvailabilityProvider, [](const auto&, const auto&) {});
  // The first load has to be counted before the steps start, or its request would be taken for one
  // that a budget caused.
  ASSERT_TRUE(runMainLoopUntil([&] { return requestsTo("/me/billing/wallet") == 1; }));
  // Builds a budget through the same JSON reading that a service answer goes through. The stop
  // reason is left out of the body unless one is given, so a budget without it is one that has not
  // stopped.
  const auto budget = [](const std::string& reservation, int maxSeconds, const char* stop = nullptr) {
    json body{{"call_id", "call-1"},
              {"reservation_id", reservation},
              {"reserved_credits", 10},
              {"max_duration_seconds", maxSeconds},
              {"deadline", "2026-03-01T10:10:00Z"}};
    if (stop) body["stop_reason"] = stop;
    return CallBudget::fromJson(body);
  };
  // The steps are one sequence and cannot be reordered, because each budget is judged against the
  // one before it. `fetches` is how many further requests each of the two paths must see: the
  // change from `res-1` to `res-2` gives 1, while going from 600 to 300 seconds within `res-1`
  // gives 0.
  const struct Step {
    const char* name;
    std::optional<CallBudget> budget;
    std::size_t fetches;
  } steps[] = {
      {"the call's first reservation", budget("res-1", 600), 1},
      {"the same budget again", budget("res-1", 600), 0},
      {"a tightened budget of the same reservation", budget("res-1", 300), 0},
      {"a new reservation", budget("res-2", 300), 1},
      {"the budget stopped", budget("res-2", 300, "insufficient_credits"), 1},
      {"stopped again with another reason", budget("res-2", 300, "connection_closed"), 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::size_t plans = requestsTo("/me/subscriptions");
    const std::size_t wallet = requestsTo("/me/billing/wallet");
    budgets.emit(step.budget);
    // For a step that expects no fetch this is the only chance for an unwanted request to show up
    // before the counts are compared.
    testing::drainMainLoop();
    // The wait ends at the first further wallet request; draining once more lets a surplus one
    // arrive, so that the equality checks below would notice it.
    if (step.fetches > 0) {
      ASSERT_TRUE(runMainLoopUntil([&] { return requestsTo("/me/billing/wallet") == wallet + 1; }));
      testing::drainMainLoop();
    }
    EXPECT_EQ(requestsTo("/me/subscriptions"), plans + step.fetches);
    EXPECT_EQ(requestsTo("/me/billing/wallet"), wallet + step.fetches);
  }
}

TEST_F(BillingProvidersTest, cataloguesComeInTheirOrderWithoutUnreadableEntries) {
  // The entries mix two spellings of the same keys, `BundleId` and `bundle_id`, and both must be
  // read. Their sort orders arrive as 3, 1, none and 2; with the string left out, this sorts to
  // free, plus, pro.
  serve("/me/bundles", {{"bundles", json::array({{{"BundleId", "pro"}, {"SortOrder", 3}},
                                                 {{"bundle_id", "free"}, {"sort_order", 1}},
                                                 "broken",
                                                 {{"BundleId", "plus"}, {"SortOrder", 2}}})}});
  // The packs come as a bare array, without the wrapping object that the bundles and the rates
  // have.
  serve("/me/credit-packs",
        json::array({{{"pack_id", "large"}, {"sort_order", 2}}, {{"pack_id", "small"}, {"sort_order", 1}}}));
  // The rates carry no sort order, so the order of the answer has to survive, with the number 4
  // between them dropped.
  serve("/me/credit-rates",
        {{"rates", json::array({{{"service_type", "sms"}}, 4, {{"service_type", "ai_speaking"}}})}});
  std::vector<std::string> bundles;
  for (const Bundle& b : runUntilDone(wired.container.future(bundlesProvider))) bundles.push_back(b.bundleId);
  EXPECT_EQ(bundles, (std::vector<std::string>{"free", "plus", "pro"}));
  std::vector<std::string> packs;
  for (const CreditPack& p : runUntilDone(wired.container.future(creditPacksProvider)))
    packs.push_back(p.packId);
  EXPECT_EQ(packs, (std::vector<std::string>{"small", "large"}));
  std::vector<std::string> rates;
  for (const CreditRate& r : runUntilDone(wired.container.future(creditRatesProvider)))
    rates.push_back(r.serviceType);
  EXPECT_EQ(rates, (std::vector<std::string>{"sms", "ai_speaking"})) << "the service's order";
  // The position in the log line is the zero-based index in the answer as it was received, before
  // anything is dropped or sorted: the string is the third bundle, hence [2], and the 4 is the
  // second rate, hence [1].
  EXPECT_EQ(linesWith("Plan entry [2] is no object"), 1);
  EXPECT_EQ(linesWith("Credit rate entry [1] is no object"), 1);
  // The log may say where an unreadable entry stood but not what it contained, so the text of the
  // broken bundle must not turn up in any line.
  for (const std::string& line : logLines)
    EXPECT_EQ(line.find("broken"), std::string::npos) << "a value was logged";
}

TEST_F(BillingProvidersTest, aSignInResetsTheAccountsBillingAndKeepsTheCatalogues) {
  serve("/me/subscriptions", json::object());
  serve("/me/billing/wallet", json::object());
  serve("/me/bundles", json::array());
  serve("/me/credit-packs", json::array());
  serve("/me/credit-rates", json::array());
  // Runs once before and once after the reset. A provider that kept its value answers the second
  // round without a request, so the request counts tell which providers were reset.
  const auto loadAll = [&] {
    runUntilDone(wired.container.future(subscriptionsProvider));
    runUntilDone(wired.container.future(walletServiceAvailabilityProvider));
    runUntilDone(wired.container.future(bundlesProvider));
    runUntilDone(wired.container.future(creditPacksProvider));
    runUntilDone(wired.container.future(creditRatesProvider));
  };
  loadAll();
  // Puts a refusal in place first; without it the check for an empty holder at the end would pass
  // even if the reset did not touch it.
  wired.container.read(callStartRefusalProvider.notifier())
      .set(PrepaidRefusal::fromStatusCode(402, "insufficient_credits"));
  UserScopedResets resets;
  registerBillingResets(resets);
  resetUserScopedProviders(wired.container, resets);
  loadAll();
  // One request for each round of `loadAll`, and none more from the reset itself.
  EXPECT_EQ(requestsTo("/me/subscriptions"), 2U);
  // Only a lower bound, because the wallet is also fetched again whenever the subscriptions are,
  // and the reset touches both.
  EXPECT_GE(requestsTo("/me/billing/wallet"), 2U);
  for (const char* path : {"/me/bundles", "/me/credit-packs", "/me/credit-rates"})
    EXPECT_EQ(requestsTo(path), 1U) << path;
  EXPECT_EQ(wired.container.read(callStartRefusalProvider), std::nullopt);
}

TEST_F(BillingProvidersTest, aSubscriptionEventReloadsExactlyTheBillingState) {
  for (const char* path : {"/me/subscriptions", "/me/billing/wallet", "/me/plans"})
    serve(path, json::object());
  for (const char* path : {"/me/bundles", "/me/credit-packs", "/me/credit-rates"}) serve(path, json::array());
  // Takes the place of the object served for the same path above, so the plans load reads an
  // array.
  serve("/me/plans", json::array());
  // The five handles live to the end of the test, so each provider is in use when the event
  // arrives. The plans are listened to as well, otherwise their unchanged count would prove
  // nothing.
  auto s = wired.container.listen(subscriptionsProvider, [](const auto&, const auto&) {});
  auto b = wired.container.listen(bundlesProvider, [](const auto&, const auto&) {});
  auto p = wired.container.listen(creditPacksProvider, [](const auto&, const auto&) {});
  auto r = wired.container.listen(creditRatesProvider, [](const auto&, const auto&) {});
  auto pl = wired.container.listen(billing::plansProvider, [](const auto&, const auto&) {});
  // The wallet is missing from this list because nothing in this test listens to its availability.
  const std::vector<std::string> reloaded{"/me/subscriptions", "/me/bundles", "/me/credit-packs",
                                          "/me/credit-rates"};
  // Each path must have had its first request before the event is published; only then does a
  // count of 2 mean a reload.
  ASSERT_TRUE(runMainLoopUntil([&] {
    for (const std::string& path : reloaded)
      if (requestsTo(path) != 1) return false;
    return requestsTo("/me/plans") == 1;
  }));
  engine::Subscription billing = refreshBillingOnSubscriptionEvents(wired.container);
  live::billingEvents.publish(wired.container, live::SubscriptionUpdated{{{"action", "change_applied"}}});
  ASSERT_TRUE(runMainLoopUntil([&] {
    for (const std::string& path : reloaded)
      if (requestsTo(path) != 2) return false;
    return true;
  }));
  // The wait above ends as soon as the expected reloads have been requested. Draining gives a
  // plans request, or a third request to one of the other paths, the time to be seen.
  testing::drainMainLoop();
  EXPECT_EQ(requestsTo("/me/plans"), 1U) << "the plans answer is not reloaded";
  for (const std::string& path : reloaded) EXPECT_EQ(requestsTo(path), 2U) << path;
}

TEST_F(BillingProvidersTest, aBurstOfSubscriptionEventsCostsTwoReloadsOfEachProvider) {
  // While `holding`, the answers wait (their bodies kept open) until the test lets them go.
  bool holding = false;
  // Each open reply together with the answer it still owes. Sharing ownership of the stream lets
  // the test finish it after the handler has returned.
  std::vector<std::pair<std::shared_ptr<testing::FakeStream>, json>> held;
  const std::vector<std::pair<std::string, json>> answers{
      {"/me/subscriptions", json::object()},
      {"/me/bundles", json::array()},
      {"/me/credit-packs", json::array()},
      {"/me/credit-rates", json::array()},
      {"/me/numbers", {{"registered_numbers", json::array()}}}};
  for (const auto& [path, answer] : answers) {
    // The flag and the list are captured by reference, so that flipping `holding` later affects
    // handlers that are already registered. The answer is copied because the loop variable is gone
    // by the time a request comes.
    service.onGet("/api/v1" + path, [&, answer](const RecordedRequest&, FakeReply& reply) {
      if (!holding) {
        reply.json(answer);
        return;
      }
      // Opens the reply without ending it, so for the provider the load stays under way.
      held.emplace_back(reply.stream("application/json"), answer);
    });
  }
  serve("/me/billing/wallet", json::object());
  auto s = wired.container.listen(subscriptionsProvider, [](const auto&, const auto&) {});
  auto b = wired.container.listen(bundlesProvider, [](const auto&, const auto&) {});
  auto p = wired.container.listen(creditPacksProvider, [](const auto&, const auto&) {});
  auto r = wired.container.listen(creditRatesProvider, [](const auto&, const auto&) {});
  auto n = wired.container.listen(registeredNumbersProvider, [](const auto&, const auto&) {});
  const auto atLeast = [&](std::size_t count) {
    for (const auto& [path, answer] : answers)
      if (requestsTo(path) < count) return false;
    return true;
  };
  ASSERT_TRUE(runMainLoopUntil([&] { return atLeast(1); }));
  // A counted request may still be waiting for its answer. The numbers must have finished loading
  // before the burst, so that the reload it causes is a new one.
  ASSERT_TRUE(runMainLoopUntil([&] { return !wired.container.read(registeredNumbersProvider).isLoading(); }));
  engine::Subscription billing = refreshBillingOnSubscriptionEvents(wired.container);
  // A second, separate follower of the same events; it is the reason why `/me/numbers` is in the
  // table.
  engine::Subscription numbers = refetchNumbersOnBillingEvents(wired.container);
  // 200 events, each in a turn of its own as a stream brings them, while the first reloads are on their way.
  holding = true;
  for (int i = 0; i < 200; ++i) {
    live::billingEvents.publish(wired.container, live::SubscriptionUpdated{{{"action", "change_applied"}}});
    testing::drainMainLoop();
  }
  ASSERT_TRUE(runMainLoopUntil([&] { return held.size() >= answers.size(); }));
  // Has to come before the held replies are finished. Finishing them sets off the reload that the
  // burst left owing, and while `holding` is set that reload would be parked too, with nobody left
  // to answer it.
  holding = false;
  for (auto& [stream, answer] : held) {
    stream->push(answer.dump());
    stream->end();
  }
  ASSERT_TRUE(runMainLoopUntil([&] { return atLeast(3); }))
      << "one reload while the burst came and one after it";
  // The condition is never met, so this simply keeps the main loop running for 200 ms, time in
  // which a surplus reload would be requested.
  runMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
  // Three requests for each path: the first load, the reload that was held during the burst, and
  // the one after it. The 200 events therefore cost two reloads, not 200.
  for (const auto& [path, answer] : answers) EXPECT_EQ(requestsTo(path), 3U) << path;
  EXPECT_FALSE(wired.container.read(subscriptionsProvider).isLoading());
  EXPECT_FALSE(wired.container.read(registeredNumbersProvider).isLoading());
}

TEST_F(BillingProvidersTest, theRefusalAndRecordingHoldersStartEmptyAndKeepTheLatest) {
  EXPECT_EQ(wired.container.read(callStartRefusalProvider), std::nullopt);
  EXPECT_EQ(wired.container.read(recordingUnavailableProvider), std::nullopt);
  const auto notice =
      RecordingUnavailableNotice::fromEvent({{"call_id", "C-1"}, {"reason", "subscription_required"}});
  wired.container.read(recordingUnavailableProvider.notifier()).set(notice);
  wired.container.read(recordingUnavailableProvider.notifier())
      .set(RecordingUnavailableNotice::fromEvent({{"call_id", "C-2"}, {"reason", "insufficient_credits"}}));
  // Stops the test here if the holder is empty, because the next line dereferences it.
  ASSERT_TRUE(wired.container.read(recordingUnavailableProvider));
  EXPECT_EQ(wired.container.read(recordingUnavailableProvider)->callId, "C-2");
}

}  // namespace
}  // namespace velmora
