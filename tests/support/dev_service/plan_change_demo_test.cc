// The demo account's Stripe pages and plan changes through the app's own parts: a credit-pack checkout
// through the journal whose page's buttons lead back into the app, and a plan change from the options to an
// attempt the runner follows from pending to applied on a fake clock.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/features/billing/api/billing_requests.h"
#include "clientcore/features/billing/records/plan_change_records.h"
#include "clientcore/features/billing/state/pack_checkout_journal.h"
#include "clientcore/features/billing/state/plan_change_policy.h"
#include "clientcore/features/billing/state/plan_change_runner.h"
#include "clientcore/features/billing/state/stripe_return.h"
#include "engine/async/fake_clock.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/dev_service/dev_account.h"
#include "tests/support/dev_service/stripe_checkout_demo.h"
#include "tests/support/fake_time.h"
#include "tests/support/platform_fakes/recording_url_launcher.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using testing::runUntilDone;

// Given to the demo account and used by the sign-in, which have to match.
constexpr const char* kPassword = "correct horse battery";

// Signs in to the demo account before each test. The constructor's body runs after the members are
// built, so the account is already set up on the service when the sign-in request goes out.
class DemoBillingTest : public testing::ApiClientTest {
 protected:
  DemoBillingTest() {
    runUntilDone(wired.container.read(authServiceProvider)->signIn("demo@velmora.test", kPassword));
  }

  // The local origin is the fake service's own address, which is also where the demo's checkout
  // pages are served.
  billing::StripeLinkSettings links() const {
    return {.webAppOrigin = "https://app.velmora.example", .localServiceOrigin = service.baseUrl()};
  }

  // Stands in for real time; the plan change test advances it by hand to get through the waits
  // between polls.
  velmora::testing::FakeTime clock;
  testing::DevAccount account{service, {.password = kPassword, .announce = [](const std::string&) {}}};
  testing::RecordingUrlLauncher launcher;
};

TEST_F(DemoBillingTest, aPackCheckoutPageLeadsBackIntoTheApp) {
  // A temporary directory keeps this journal's database apart from files left by other runs.
  auto storage = std::make_shared<SQLiteRecordStorage>(
      "packs.db", SQLiteRecordStorage::Options{.directory = testing::makeTempDir("demo")});
  billing::StripeCreditPackCheckoutStore journal(storage, api->baseUrl());
  const std::string back = billing::stripeReturnUrl("/profile", links());
  // The two outside effects of a checkout are passed in as steps: the purchase goes to the demo
  // service through the real API client, and opening the page only reaches the recording launcher,
  // so no browser starts.
  const billing::PackCheckoutSteps steps{
      .purchase =
          [this](std::string pack, std::string success, std::string cancel, std::string key) {
            return billing::purchaseStripeCreditPack(api, std::move(pack), std::move(success),
                                                     std::move(cancel), std::move(key));
          },
      .open = [this](std::string url) { return billing::launchHostedBillingLink(launcher, std::move(url)); },
      .links = links()};
  ASSERT_TRUE(runUntilDone(billing::runPackCheckout(journal, account.userId(), "credits_2000", back, steps)));
  // Asserted rather than expected, because the next line reads the first element.
  ASSERT_EQ(launcher.launched().size(), 1u);
  const std::string page = launcher.launched()[0];
  // Also a precondition for the fetch below, which cuts the base URL off this address by its
  // length.
  ASSERT_TRUE(page.starts_with(service.baseUrl() + "/dev/stripe/checkout/")) << page;

  engine::http::HttpClient browser({.baseUrl = service.baseUrl()});
  // The client puts its base URL in front, so it is given only the path that remains.
  const std::string html = runUntilDone(browser.get(page.substr(service.baseUrl().size()))).text();
  // Matching the address together with the button's label ties each link to its button. Both lead
  // to the same route, the one the purchase started from.
  EXPECT_NE(html.find("href=\"velmora://app/profile\">Pay<"), std::string::npos) << html;
  EXPECT_NE(html.find("href=\"velmora://app/profile\">Cancel<"), std::string::npos) << html;
  // The round trip: a route wrapped into a return address and then turned into an app link must
  // resolve to the same route again.
  EXPECT_EQ(billing::stripeReturnRoute(testing::stripeReturnAppLink(back), true), "/profile");
  // A route with a query of its own has to survive whole; stripeReturnAppLink splits the address
  // only at its first question mark.
  EXPECT_EQ(testing::stripeReturnAppLink(billing::stripeReturnUrl("/profile?tab=1", links())),
            "velmora://app/profile?tab=1");
}

TEST_F(DemoBillingTest, theNumberPlanGrowsAtOnce) {
  // This group has its own answer in the demo, with phone_rental as the current plan and two
  // larger plans on offer.
  const billing::ChangeOptionsRecord options =
      billing::ChangeOptionsRecord::of(runUntilDone(billing::getChangeOptions(api, "phone_rental")));
  const billing::PlanTileCurrent current = billing::PlanTileCurrent::of(options, nullptr);
  for (const char* plan : {"phone_rental_3", "phone_rental_5"}) {
    EXPECT_EQ(billing::PlanTiles::fromOptions(options, BillingCadence::monthly, current, plan,
                                              PlanChangePlatform::web)
                  .kind,
              billing::PlanTileKind::upgradeNow)
        << plan;
  }
  // The current plan is not among the options, only in the "current" part of the answer, so this
  // tile has to be decided from there.
  EXPECT_EQ(billing::PlanTiles::fromOptions(options, BillingCadence::monthly, current, "phone_rental",
                                            PlanChangePlatform::web)
                .kind,
            billing::PlanTileKind::current);
}

TEST_F(DemoBillingTest, aPlanChangePassesThroughPendingToApplied) {
  // The demo has no special case for "bundle", so it gets the general answer: Pro, monthly, with
  // Business, Free and yearly Pro as options.
  const billing::ChangeOptionsRecord options =
      billing::ChangeOptionsRecord::of(runUntilDone(billing::getChangeOptions(api, "bundle")));
  const billing::PlanTileCurrent current = billing::PlanTileCurrent::of(options, nullptr);
  const auto tileOf = [&](const char* plan, BillingCadence cadence) {
    return billing::PlanTiles::fromOptions(options, cadence, current, plan, PlanChangePlatform::web);
  };
  const billing::PlanTileDecision tile = tileOf("business", BillingCadence::monthly);
  // Asserted because the preview below reads the target through tile.option.
  ASSERT_EQ(tile.kind, billing::PlanTileKind::upgradeNow) << tile.toString();
  // Pro shows up twice, as the current monthly plan and as a yearly option, so the cadence is what
  // tells this tile from the last one.
  EXPECT_EQ(tileOf("pro", BillingCadence::monthly).kind, billing::PlanTileKind::current);
  EXPECT_EQ(tileOf("free", BillingCadence::monthly).kind, billing::PlanTileKind::cancel);
  // The demo marks this option unavailable now but gives period_end as an alternative, which
  // becomes a switch at renewal rather than a dead tile.
  EXPECT_EQ(tileOf("pro", BillingCadence::yearly).kind, billing::PlanTileKind::switchAtRenewal);

  // Sends back the target taken from the options; mode "now" is what makes the demo quote 1000
  // minor units instead of 0.
  const ChangePreview preview = runUntilDone(billing::previewSubscriptionChange(
      api, "bundle", {.target = tile.option->target, .mode = PreviewMode::now}));
  EXPECT_EQ(billing::ChangePreviewRecord::of(preview).money->amountDueMinor, 1000);
  // Confirms with the id from the preview, which uses the quote up, so this step cannot be
  // repeated without a new preview.
  const ChangeResult result =
      runUntilDone(billing::confirmSubscriptionChange(api, "bundle", {.quoteId = preview.quoteId()}));
  // Asserted because the attempt id is read from this alternative below.
  ASSERT_TRUE(result.is<ChangePendingConfirmation>());

  // The launch step opens nothing and answers false, so an applied result cannot come from a page
  // having been opened.
  billing::PlanChangeRunner runner(
      {.api = api, .launch = [](std::string) -> engine::Task<bool> { co_return false; }, .links = links()},
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en")), "en");
  EXPECT_EQ(runUntilDone(runner.follow(result)), std::nullopt) << "the attempt is still open";
  std::optional<billing::PlanChangeFinished> outcome;
  // The coroutine takes what it needs as parameters and captures nothing: the lambda object is
  // gone once this statement ends, while the coroutine is still suspended. The attempt id is
  // copied into its frame; runner and outcome are references to locals that stay alive until the
  // test ends.
  engine::spawn(
      [](billing::PlanChangeRunner& runner, std::string attempt,
         std::optional<billing::PlanChangeFinished>& outcome) -> engine::Task<void> {
        // Made first: GCC 12 destroys the temporaries of a co_await expression twice.
        engine::Task<billing::PlanChangeFinished> waiting =
            runner.waitForAttempt("bundle", std::move(attempt), {.planName = "Business"});
        outcome = co_await std::move(waiting);
      }(runner, *result.as<ChangePendingConfirmation>()->attemptId, outcome),
      "demo attempt");
  // Follows the runner's own schedule of delays. Each round waits until the runner is either
  // finished or sleeping before it moves the clock; an advance made earlier would pass before the
  // runner had set its timer.
  for (const engine::Clock::Duration delay : billing::planChangePollDelays()) {
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return outcome || runner.waiting(); }));
    if (outcome) break;
    clock.advance(delay);
  }
  // Lets the poll released by the last advance finish, and guards the dereferences that follow.
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return outcome.has_value(); }));
  EXPECT_TRUE(outcome->applied);
  EXPECT_EQ(outcome->message->text, "Plan changed");
  const std::string attemptPath =
      "/api/v1/me/subscription/bundle/change/" + *result.as<ChangePendingConfirmation>()->attemptId;
  // Counts the requests on the attempt's exact path. Fewer than two would mean that pending was
  // never seen, and more would mean that polling went on after the attempt was applied.
  EXPECT_EQ(std::count_if(service.requests().begin(), service.requests().end(),
                          [&](const testing::RecordedRequest& r) { return r.path == attemptPath; }),
            2)
      << "pending once, then applied";
}

}  // namespace
}  // namespace velmora
