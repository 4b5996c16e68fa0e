// A plan billed by a store is managed on that store's subscriptions page, opened through the app's URL
// launcher (the recording fake here): the service's link when it names that page on the store's host, the
// default page for anything else (another host, http, another path, user information, another port), and
// "unavailable" when the desktop cannot open it. The plan change runner's manage step opens it the same way.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/billing/state/apple_subscription_manager.h"
#include "clientcore/features/billing/state/google_subscription_manager.h"
#include "clientcore/features/billing/state/plan_change_runner.h"
#include "clientcore/features/billing/state/store_manage_links.h"
#include "tests/support/platform_fakes/recording_url_launcher.h"
#include "tests/support/run_until_done.h"

namespace velmora::billing {
namespace {

using testing::RecordingUrlLauncher;
using testing::runUntilDone;

// Sends manage routes through the two store managers and the plan change runner, then compares
// both the returned result and the addresses the fake launcher recorded. Both are needed, because
// a manager reports success for the default page just as it does for the service's own link.
// Failure is set on the launcher partway through some tests, so calls before that point open pages
// and calls after it do not. These two constants are the addresses expected whenever a link is
// missing or refused.
constexpr const char* kAppleDefault = "https://apps.apple.com/account/subscriptions";
constexpr const char* kGoogleDefault = "https://play.google.com/store/account/subscriptions";

TEST(StoreSubscriptionManagers, TheAppStoresPageOpensWithTheServicesLinkOnlyWhenItIsThatPage) {
  struct Case {
    std::optional<std::string> url;
    std::string opened;
  };
  // An accepted link is opened as given apart from trimmed outer spaces: the upper-case host and
  // the explicit port 443 stay in it. The path must match exactly, so even a trailing slash leads
  // to the default page, and so does a longer host that merely begins with the store's name.
  const std::vector<Case> cases{
      {"https://apps.apple.com/account/subscriptions", "https://apps.apple.com/account/subscriptions"},
      {" https://APPS.apple.com:443/account/subscriptions ",
       "https://APPS.apple.com:443/account/subscriptions"},
      {std::nullopt, kAppleDefault},
      {"http://apps.apple.com/account/subscriptions", kAppleDefault},
      {"https://apps.apple.com.evil.example/account/subscriptions", kAppleDefault},
      {"https://evil.example/account/subscriptions", kAppleDefault},
      {"https://apps.apple.com/account/subscriptions/../../phish", kAppleDefault},
      {"https://apps.apple.com/account/subscriptions/", kAppleDefault},
      {"https://user@apps.apple.com/account/subscriptions", kAppleDefault},
      {"https://apps.apple.com:8443/account/subscriptions", kAppleDefault},
      {"javascript:alert(1)", kAppleDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.value_or("(none)"));
    // Each case gets a new launcher, so the recorded list holds that case's address alone.
    auto launcher = std::make_shared<RecordingUrlLauncher>();
    AppleSubscriptionManager manager(launcher);
    // The result is the same for every row, since some page opens each time. It cannot show which
    // one, so the recorded address below carries the real check.
    EXPECT_EQ(
        runUntilDone(manager.manageRoute(
            {.provider = BillingProvider::apple, .method = ManageMethod::storeManageUrl, .url = c.url})),
        AppleManageResult::url);
    EXPECT_EQ(launcher->launched(), std::vector<std::string>{c.opened});
  }
}

TEST(StoreSubscriptionManagers, TheAppStoreManagerAnswersOnlyForItsOwnRoutes) {
  auto launcher = std::make_shared<RecordingUrlLauncher>();
  AppleSubscriptionManager manager(launcher);
  // The provider decides before the link does: a Google route is refused even though it carries
  // Apple's own page.
  EXPECT_EQ(runUntilDone(manager.manageRoute({.provider = BillingProvider::google,
                                              .method = ManageMethod::storeManageUrl,
                                              .url = kAppleDefault})),
            AppleManageResult::notApple);
  // An Apple route without a method is the manager's own but gives it nothing to open, hence
  // unavailable. A route managed on another platform is not its own, hence notApple.
  EXPECT_EQ(runUntilDone(manager.manageRoute({.provider = BillingProvider::apple})),
            AppleManageResult::unavailable);
  EXPECT_EQ(runUntilDone(manager.manageRoute(
                {.provider = BillingProvider::apple, .method = ManageMethod::managedOnOtherPlatform})),
            AppleManageResult::notApple);
  // This must come before the failure is set: it proves that the three answers above were reached
  // without trying to open a page.
  EXPECT_TRUE(launcher->launched().empty());
  // A desktop without a browser: the page did not open.
  launcher->failLaunchesWith("no browser");
  // With no link the default page would be used, so the failed launch is what makes this
  // unavailable.
  EXPECT_EQ(runUntilDone(manager.manageRoute(
                {.provider = BillingProvider::apple, .method = ManageMethod::storeManageUrl})),
            AppleManageResult::unavailable);
}

TEST(StoreSubscriptionManagers, GooglePlaysPageOpensWithTheServicesLinkOnlyWhenItIsThatPage) {
  // Google's check is looser than Apple's: a trailing slash or a query such as "?sku=bundle_pro"
  // is accepted, and the link comes back unchanged. Scheme, whole host and path must still match.
  EXPECT_EQ(googlePlayManageUrl("https://play.google.com/store/account/subscriptions/"),
            "https://play.google.com/store/account/subscriptions/");
  EXPECT_EQ(googlePlayManageUrl("https://play.google.com/store/account/subscriptions?sku=bundle_pro"),
            "https://play.google.com/store/account/subscriptions?sku=bundle_pro");
  EXPECT_EQ(googlePlayManageUrl("http://play.google.com/store/account/subscriptions"), std::nullopt);
  EXPECT_EQ(googlePlayManageUrl("https://play.google.com/store/account"), std::nullopt);
  EXPECT_EQ(googlePlayManageUrl("https://play.google.com.evil.example/store/account/subscriptions"),
            std::nullopt);
  // No link gives no address here; falling back to the default page is left to the manager, as the
  // calls below show.
  EXPECT_EQ(googlePlayManageUrl(std::nullopt), std::nullopt);
  EXPECT_EQ(googlePlayManageSubscriptionsUri(), kGoogleDefault);

  auto launcher = std::make_shared<RecordingUrlLauncher>();
  GoogleSubscriptionManager manager(launcher);
  // The http link is refused and the default page opens in its place, yet the answer is still
  // opened. The product id passed along does not show up in the recorded address.
  EXPECT_EQ(runUntilDone(manager.manageRoute({.provider = BillingProvider::google,
                                              .method = ManageMethod::playDeepLink,
                                              .url = "http://play.google.com/store/account/subscriptions"},
                                             "bundle_pro")),
            GoogleManageResult::opened);
  // No method is set, and the valid link still opens. The Apple manager answers unavailable to
  // such a route, though the one tested there had no link either.
  EXPECT_EQ(runUntilDone(manager.manageRoute({.provider = BillingProvider::google,
                                              .url = "https://play.google.com/store/account/subscriptions/"},
                                             std::nullopt)),
            GoogleManageResult::opened);
  EXPECT_EQ(
      launcher->launched(),
      (std::vector<std::string>{kGoogleDefault, "https://play.google.com/store/account/subscriptions/"}));
  // Either a foreign provider or a method that points to another platform is enough for notGoogle,
  // even when the other field fits.
  EXPECT_EQ(runUntilDone(manager.manageRoute(
                {.provider = BillingProvider::apple, .method = ManageMethod::playDeepLink}, std::nullopt)),
            GoogleManageResult::notGoogle);
  EXPECT_EQ(runUntilDone(manager.manageRoute(
                {.provider = BillingProvider::google, .method = ManageMethod::managedOnOtherPlatform},
                std::nullopt)),
            GoogleManageResult::notGoogle);
}

TEST(StoreSubscriptionManagers, AGroupsGoogleSubscriptionOpensItsPageAndOthersAreNotGoogles) {
  auto launcher = std::make_shared<RecordingUrlLauncher>();
  GoogleSubscriptionManager manager(launcher);
  // Builds subscriptions holding a single plan in the bundle group. Only the platform and the
  // optional manage route vary, so differing answers come from those two.
  const auto data = [](std::string platform, std::optional<ManageRoute> manage) {
    SubscriptionsData subscriptions;
    ProfileSubscription plan;
    plan.planId = "plus";
    plan.platform = std::move(platform);
    plan.manage = std::move(manage);
    subscriptions.subscriptions.emplace_back(std::string(SubscriptionsData::kBundle), plan);
    return subscriptions;
  };
  // The data is passed by pointer, so it is kept in a named variable that outlives the call. A
  // null pointer is allowed and reads as no Google subscription.
  const SubscriptionsData stripe = data("stripe", std::nullopt);
  EXPECT_EQ(runUntilDone(manager.manageGroup(&stripe, "bundle")), GoogleManageResult::notGoogle);
  EXPECT_EQ(runUntilDone(manager.manageGroup(nullptr, "bundle")), GoogleManageResult::notGoogle);
  // The platform "google" is enough without any manage route; the default page opens.
  const SubscriptionsData google = data("google", std::nullopt);
  EXPECT_EQ(runUntilDone(manager.manageGroup(&google, "bundle")), GoogleManageResult::opened);
  // The platform outweighs the route here: manageRoute answers notGoogle to this very route, while
  // manageGroup still opens the default page.
  const SubscriptionsData elsewhere =
      data("google",
           ManageRoute{.provider = BillingProvider::google, .method = ManageMethod::managedOnOtherPlatform});
  EXPECT_EQ(runUntilDone(manager.manageGroup(&elsewhere, "bundle")), GoogleManageResult::opened);
  // There are two addresses for four calls: the stripe plan and the null data opened nothing.
  EXPECT_EQ(launcher->launched(), (std::vector<std::string>{kGoogleDefault, kGoogleDefault}));
  launcher->failLaunchesWith("no browser");
  EXPECT_EQ(runUntilDone(manager.manageGroup(&google, "bundle")), GoogleManageResult::unavailable);
}

// The plan change runner's manage step: a store's route opens its page; one that cannot open says so.
TEST(StoreSubscriptionManagers, TheRunnersManageStepOpensTheStoresPage) {
  // Both managers share one launcher, so a single list shows which store's page opened and in what
  // order.
  auto launcher = std::make_shared<RecordingUrlLauncher>();
  PlanChangeServices services;
  services.appleManager = std::make_shared<AppleSubscriptionManager>(launcher);
  services.googleManager = std::make_shared<GoogleSubscriptionManager>(launcher);
  const std::shared_ptr<const AppLocalizations> english =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  PlanChangeRunner runner(services, english, "en");
  // No message means the page opened and there is nothing to tell the user.
  EXPECT_EQ(runUntilDone(runner.openManage(
                {.provider = BillingProvider::google, .method = ManageMethod::playDeepLink})),
            std::nullopt);
  // A link on another host is not an error for the runner either: Apple's default page opens
  // instead, and again no message comes back.
  EXPECT_EQ(runUntilDone(runner.openManage({.provider = BillingProvider::apple,
                                            .method = ManageMethod::storeManageUrl,
                                            .url = "https://evil.example/account/subscriptions"})),
            std::nullopt);
  EXPECT_EQ(launcher->launched(), (std::vector<std::string>{kGoogleDefault, kAppleDefault}));
  launcher->failLaunchesWith("no browser");
  // Once launches fail, the manager's unavailable answer reaches the user as a message of the
  // runner.
  const std::optional<OutcomeMessage> failed = runUntilDone(
      runner.openManage({.provider = BillingProvider::google, .method = ManageMethod::playDeepLink}));
  // This stops the test when no message came, because the next line reads through the optional.
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->text, english->planChangeGoogleManageUnavailable());
}

}  // namespace
}  // namespace velmora::billing
