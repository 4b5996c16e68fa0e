// The plan tab in a real window on the app's route table ("/profile?tab=1") against the fake service: the
// plans a user can choose and the checkout each opens in the browser (the URL launcher's fake sees the
// checked link), a refused checkout told once with its next step and nothing opened, a credit pack bought
// through the journal, a number rented from the rental sheet, and pictures of the tab, its grid and the
// credits sheet in both palettes, compact and wide, and in Arabic and Japanese (build/screenshots/billing/).

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/models/numbers/number_purchase_ids.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/views/state/billing_ids.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/features/billing/billing_screens.h"
#include "clientcore/features/billing/plan_tab_page.h"
#include "clientcore/features/billing/state/credit_pack_rules.h"
#include "clientcore/features/billing/state/pack_checkout_journal.h"
#include "clientcore/features/billing/state/plan_card_rules.h"
#include "clientcore/features/billing/widgets/plan_card_view.h"
#include "engine/async/fake_clock.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/gtk_input.h"
#include "tests/support/platform_fakes/recording_url_launcher.h"
#include "tests/support/run_until_done.h"
#include "tests/support/signed_in_screens.h"
#include "tests/support/themed_window.h"
#include "tests/support/widget_widths.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Two different paths, so that a test comparing launched() can tell a plan's checkout from a
// pack's. Both are on checkout.stripe.com, a host the app agrees to open; the refusal test answers
// with another host.
constexpr const char* kCheckout = "https://checkout.stripe.com/c/pay/cs_test_plan";
constexpr const char* kPackCheckout = "https://checkout.stripe.com/c/pay/cs_test_pack";

// The default user: Pro monthly with 1500 - 410 = 1,090 credits left, plus 250 purchased, so 1,340
// in all, and a one-number rental. The order of the entries is part of the contract: tests edit
// [0] as the plan and [1] as the rental. plan_change_api is 1 here; tests that serve change
// options raise it to 2.
json subscriptionsAnswer() {
  return {{"model", "prepaid"},
          {"topup_credits_balance", 250},
          {"plan_change_api", 1},
          {"subscriptions", json::array({{{"group", "bundle"},
                                          {"plan_id", "pro"},
                                          {"status", "active"},
                                          {"platform", "stripe"},
                                          {"billing_period", "monthly"},
                                          {"monthly_credits_limit", 1500},
                                          {"monthly_credits_used", 410},
                                          {"did_line_limit", 1}},
                                         {{"group", "phone_rental"},
                                          {"plan_id", "phone_rental"},
                                          {"status", "active"},
                                          {"platform", "stripe"}}})}};
}

// The catalogue comes in an order other than SortOrder (business 3, free 1, pro 2, ultra 4).
// DisplayName is the bare id, which is why a sheet title is expected to say "business" in lower
// case.
json bundlesAnswer() {
  // The other figures follow from the arguments. Pro with 1500 credits gets 1500 + 300 = 1800 a
  // month on the yearly term and 9000 AI minutes, and its yearly price is ten months, 199.90,
  // which is 17 % under twelve. A price of 0 turns off the AI chat and the yearly discount.
  const auto bundle = [](const char* id, int order, double monthly, int credits, int numbers) {
    return json{{"BundleId", id},
                {"DisplayName", id},
                {"MonthlyCreditsLimit", credits},
                {"YearlyMonthlyCreditsLimit", credits + credits / 5},
                {"AIMinutesLimit", credits * 6},
                {"DIDLineLimit", numbers},
                {"PhoneLimit", numbers + 1},
                {"DeviceLimit", numbers + 2},
                {"AIChatEnabled", monthly > 0},
                {"MonthlyPrice", monthly},
                {"YearlyPrice", monthly * 10},
                {"YearlyDiscountPercent", monthly > 0 ? 17 : 0},
                {"SortOrder", order}};
  };
  return {{"bundles",
           {bundle("business", 3, 49.99, 5000, 3), bundle("free", 1, 0, 100, 0),
            bundle("pro", 2, 19.99, 1500, 1), bundle("ultra", 4, 99.99, 12000, 5)}}};
}

// The larger plan is listed first, yet the rental tile is expected to say "from $4.99", so the
// lowest price counts and not the first row. The one-number plan carries no phone_limit; the
// recovery tests still expect it to count as smaller than phone_rental_3.
json plansAnswer() {
  return {{"plans",
           {{{"plan_id", "phone_rental_3"}, {"monthly_price", 12.99}, {"phone_limit", 3}},
            {{"plan_id", "phone_rental"}, {"monthly_price", 4.99}}}}};
}

// The packs differ in what a credit costs: 500 for 5 is 100 credits per unit of price, 2000 for 18
// is about 111. The pack sheet is expected to mark a best value.
json packsAnswer() {
  return {{"packs",
           {{{"PackId", "credits_500"}, {"Price", 5}, {"CreditAmount", 500}, {"SortOrder", 1}},
            {{"PackId", "credits_2000"}, {"Price", 18}, {"CreditAmount", 2000}, {"SortOrder", 2}}}}};
}

// The service's change options of the "bundle" group, where it offers them: Business now, Free at renewal.
json bundleOptions() {
  // Builds a change target on Stripe, the provider the current plan of these options has too.
  const auto target = [](const char* plan, const char* cadence) {
    return json{{"provider", "stripe"}, {"plan_id", plan}, {"cadence", cadence}};
  };
  // Both targets are monthly. The options test relies on that: with no yearly change on offer, the
  // yearly tab must not advertise a saving. The list is spelled json::array so that it stays an
  // array however few entries it is given.
  return {{"group", "bundle"},
          {"options_version", 4},
          {"current",
           {{"provider", "stripe"},
            {"plan_id", "pro"},
            {"cadence", "monthly"},
            {"status", "active"},
            {"auto_renewing", true},
            {"manageable_here", true}}},
          {"options", json::array({{{"target", target("business", "monthly")},
                                    {"action", "upgrade_now"},
                                    {"timing", "immediate"},
                                    {"route", "api"},
                                    {"available", true}},
                                   {{"target", target("free", "monthly")},
                                    {"action", "cancel"},
                                    {"timing", "period_end"},
                                    {"route", "api"},
                                    {"available", true}}})}};
}

// The URL launcher and the pack checkout journal the screens are wired with, made before them.
struct PlanTabFakes {
  // Kept as the recording type so that tests can read launched(), while the app gets the same
  // object through the UrlLauncher interface.
  std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();
  // A real SQLite store in a temporary directory made for this fixture object, so no saved
  // checkout passes from one test to the next. Tests open their own journal on this same storage
  // to look at or plant what the app keeps.
  std::shared_ptr<TransactionalRecordStorage> journalStorage = std::make_shared<SQLiteRecordStorage>(
      std::string(billing::kPackCheckoutStoreName) + ".db",
      SQLiteRecordStorage::Options{.directory = makeTempDir("pack-journal")});
};

// The order of the bases matters. They are constructed as listed, so PlanTabFakes has its launcher
// and storage ready when SignedInScreens receives them as overrides; the other way round the
// overrides would be built from pointers not yet constructed. googletest makes a new fixture
// object for each test, so a change to the answers below stays within its test.
class PlanTabScreenTest : public ::testing::Test, protected PlanTabFakes, public SignedInScreens {
 protected:
  // The default locale lets TEST_F construct the fixture without arguments, while the Arabic and
  // Japanese fixtures pass their own. The body runs after the answer fields below are initialised,
  // which the handlers need, and serve() comes before show() so that the routes are there for
  // whatever the window asks first.
  explicit PlanTabScreenTest(const std::string& locale = "en")
      : SignedInScreens(
            {.locale = locale,
             .screens = billing::registerBillingScreens,
             .overrides = {engine::overrideWithValue(
                               urlLauncherProvider, std::shared_ptr<engine::platform::UrlLauncher>(launcher)),
                           engine::overrideWithValue(billing::packCheckoutStorageProvider, journalStorage)},
             .stillClock = true,
             .textDirection = false,
             .userId = "user-1"}) {
    serve();
    show(1024, 760);
  }

  // Runs in this destructor's body, while the answer fields the handlers reach through this still
  // exist. Left to the base class's destructor, it would run after those fields were destroyed.
  ~PlanTabScreenTest() override { takeDown(); }

  // Registers the default service. Handlers that read a fixture field do so on each request, so a
  // test can change the field and the next request gets the new answer. Tests also register a path
  // a second time, for example the numbers or the bundles, and count on the later handler
  // answering.
  void serve() {
    const std::string api = "/api/v1";
    // The GET answers that depend on no fixture field, each built anew for its request. A test
    // that needs another answer registers the path again.
    const std::pair<std::string, std::function<json()>> answers[] = {

        {"/me/bundles", [] { return bundlesAnswer(); }},
        {"/me/plans", [] { return plansAnswer(); }},
        {"/me/credit-packs", [] { return packsAnswer(); }},
        {"/me/credit-rates",
         [] {
           // The rates sheet test looks for these two numbers, 10 per minute and 5 per event.
           return json{{"rates",
                        {{{"ServiceType", "ai_speaking"}, {"CreditsPerMinute", 10}},
                         {{"ServiceType", "voice_mail"}, {"CreditsPerEvent", 5}}}}};
         }},
        {"/me/billing/wallet",
         [] {
           // Agrees with subscriptionsAnswer(): 1500 - 410 + 250 = 1340. If the balances there
           // change, this has to change with them.
           return json{{"available_credits", 1340},
                       {"reserved_credits", 0},
                       {"revision", 3},
                       {"service_availability", {{"number_provision", true}}}};
         }},
        {"/me/numbers",
         [] {
           // No numbers by default; serveReservedNumber() replaces this answer. The empty array is
           // written out because bare braces would become null in the JSON.
           return json{{"registered_numbers", json::array()}};
         }},
    };
    // Any status but 200 answers with an error body, so one field switches the plan tab between
    // its error view and its content.
    service.onGet(api + "/me/subscriptions", [this](const RecordedRequest&, FakeReply& reply) {
      if (subscriptionsStatus != 200) {
        reply.json({{"error", "down"}}, subscriptionsStatus);
      } else {
        reply.json(subscriptions);
      }
    });
    // Both requests only need to succeed here; the tests check which of them was sent by counting
    // the recorded posts.
    for (const char* action : {"/me/purchases/stripe/cancel-downgrade", "/me/purchases/stripe/resume"}) {
      service.onPost(api + action, [](const RecordedRequest&, FakeReply& reply) {
        reply.json({{"ok", true}});
      });
    }
    // The handler keeps its own copy of the body function, since the local table is gone when the
    // requests arrive.
    for (const auto& [path, body] : answers) {
      service.onGet(api + path, [body](const RecordedRequest&, FakeReply& reply) { reply.json(body()); });
    }
    // Used for plans and number rentals alike; what was being bought is read from the recorded
    // request's product_id. Body and status are read per request, so a test can turn a working
    // checkout into a refused one halfway through.
    service.onPost(api + "/me/purchases/stripe/checkout", [this](const RecordedRequest&, FakeReply& reply) {
      reply.json(checkoutReply, checkoutStatus);
    });
    // Needs no status switch: the tests with a blocked pack purchase expect that no request
    // arrives at all.
    service.onPost(api + "/me/purchases/stripe/credit-pack", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"checkout_url", kPackCheckout}});
    });
  }

  // A user without a paid plan, offered Pro at 12 % off for three months.
  void offerIntroPrice() {
    // Tests call this before openPlanTab(), so that the tab's first load already finds no
    // subscription and the offer in place.
    subscriptions["subscriptions"] = json::array();
    service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"user_id", "user-1"}, {"email", "ana@example.com"}, {"name", "Ana"}});
    });
    // The amounts are in cents: 12 % of 2900 is 348, which leaves 2552. A test that checks out has
    // to set checkoutReply to the same amounts, because a total other than the offered one is
    // refused.
    service.onGet("/api/v1/me/subscriptions/stripe-first-offer",
                  [](const RecordedRequest&, FakeReply& reply) {
                    reply.json({{"eligible", true},
                                {"offers",
                                 {{{"target_plan_id", "pro"},
                                   {"target_cadence", "monthly"},
                                   {"list_amount_minor", 2900},
                                   {"offer_amount_minor", 2552},
                                   {"currency", "usd"}}}}});
                  });
  }
  // A released number in retention, which the service restores (restoreAnswer) only into a free number slot,
  // and the number plans that make room for it.
  void openRentalRecovery() {
    // The number has to be served before the router goes to its recovery location. The purchase id
    // and the generation in that location are those of the served number. The second wait is for
    // the larger plan's row, so this helper fits only a user for whom a larger plan is listed.
    serveReservedNumber();
    router->go(numberRentalRecoveryLocation("pur_reserved", "g3"));
    waitFor([&] { return byName("billing.number_rental.sheet") != nullptr; });
    waitFor([&] { return byName("billing.number_rental.phone_rental_3") != nullptr; });
  }
  // Takes the place of the empty numbers list and adds the restore endpoint. It is separate from
  // openRentalRecovery() for the test whose sheet lists no larger plan.
  void serveReservedNumber() {
    service.onGet("/api/v1/me/numbers", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"user_id", "user-1"},
                  {"registered_numbers",
                   {{{"label", "Support line"},
                     {"number", "+13125550192"},
                     {"phone_e164", "+13125550192"},
                     {"status", "verified"},
                     {"is_purchased_did", true},
                     {"purchase_id", "pur_reserved"},
                     {"rental_retention",
                      {{"state", "reserved"},
                       {"generation", "g3"},
                       {"restore_by", "2031-02-20T10:00:00Z"},
                       {"can_restore", true}}}}}}});
    });
    // The path parameter goes back in the answer, and the whole request is kept, so a test can
    // check which purchase was restored and how often.
    service.onPost("/api/v1/me/numbers/:purchase/restore",
                   [this](const RecordedRequest& request, FakeReply& reply) {
                     restores.push_back(request);
                     // restoreAnswer is read at this moment, so a test can let the first attempt
                     // need a slot and the second succeed.
                     reply.json({{"purchase_id", request.params.at("purchase")}, {"status", restoreAnswer}});
                   });
  }

  // Gives the window the keyboard focus as the window manager would (Xvfb has none, and other test windows
  // may share the display).
  void openPlanTab(const std::string& location = "/profile?tab=1") {
    // Returns once the plans grid exists, so a test can look up tiles at once. It can't serve a
    // test whose subscriptions fail, since the error view takes the grid's place and the wait
    // would not end well.
    router->go(location);
    waitFor([&] { return byName("billing.plans.grid") != nullptr; });
  }
  // For real Gtk::Button widgets; cadence tabs and list tiles are tapped through their own target
  // instead. A failed ASSERT leaves only this helper and the calling test runs on, so its next
  // wait or check fails too.
  void press(const std::string& name) {
    auto* button = dynamic_cast<Gtk::Button*>(byName(name));
    ASSERT_NE(button, nullptr) << name;
    // clicked() emits the signal whether or not the button is sensitive, so without this check a
    // disabled button would seem to work.
    ASSERT_TRUE(button->get_sensitive()) << name;
    button->clicked();
    settle();
  }
  // Takes the path without "/api/v1" and returns the matching requests in the order they are
  // recorded, so front() is the first and back() the latest. These are copies: a list taken
  // earlier doesn't grow with later requests.
  std::vector<RecordedRequest> posts(const std::string& path) const {
    std::vector<RecordedRequest> found;
    for (const auto& request : service.requests()) {
      if (request.method == "POST" && request.path == "/api/v1" + path) found.push_back(request);
    }
    return found;
  }
  // A running total since the service started. To prove a reload, a test takes the count first,
  // acts, and waits for a larger one; a fixed number would depend on how often the screens had
  // loaded before.
  int gets(const std::string& path) const {
    int count = 0;
    for (const auto& request : service.requests())
      count += request.method == "GET" && request.path == "/api/v1" + path;
    return count;
  }
  // Counts exact matches, so a comparison with 1 fails both when the message is missing and when
  // it is told twice.
  int toastsSaying(const std::string& text) {
    int count = 0;
    for (const std::string& one : frame_.toasts()) count += one == text;
    return count;
  }
  // Takes one picture per palette, with "-light" or "-dark" added to the name, and returns to
  // light so that later steps and single "-light" pictures start from a known palette.
  void screenshots(const std::string& name) {
    for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
      frame_.setPalette(mode);
      settle();
      frame_.screenshot("billing", name + (mode == theme::ThemeMode::light ? "-light" : "-dark"));
    }
    frame_.setPalette(theme::ThemeMode::light);
  }
  void resize(int width, int height) {
    frame_.resize(width, height);
    settle();
    settle();
  }

  // The live answer for the subscriptions. Changing it before the tab opens is enough; a change
  // after that shows only when the app asks again, through a refresh, a retry or an invalidated
  // provider.
  json subscriptions = subscriptionsAnswer();
  int subscriptionsStatus = 200;
  // The default is a bare link without amounts, which does for a plain checkout. Tests with an
  // offer add the currency and amounts the app compares with the offer.
  json checkoutReply = {{"checkout_url", kCheckout}};
  int checkoutStatus = 200;
  // "slot_required" leaves the number unrestored, so the chosen plan action goes ahead; "restored"
  // makes that action needless.
  std::string restoreAnswer = "slot_required";
  // Restore attempts in order of arrival, recorded by the handler in serveReservedNumber().
  std::vector<RecordedRequest> restores;

  ThemedWindow& frame() { return frame_; }
};

// Follows a purchase from the tile to the browser in both cadences. The tile names carry plan,
// cadence and action, so finding a name already proves which action the tab decided on.
TEST_F(PlanTabScreenTest, choosingAPlanOpensItsCheckedCheckout) {
  openPlanTab();
  // No wallet reported: the monthly credits left (1,090) and the purchased ones (250).
  EXPECT_TRUE(showsText("1,340 credits"));
  // 1500 - 410 = 1,090 monthly and 250 purchased, from subscriptionsAnswer().
  EXPECT_TRUE(showsText("1,090 monthly · 250 purchased"));
  // Pro is the current plan; business is an upgrade and carries the plain checkout.
  EXPECT_NE(byName("billing.plan.pro.monthly.action.current"), nullptr);
  press("billing.plan.business.monthly.action.upgrade");
  // The launcher is called last, after the checkout has been answered and its link checked, so
  // once it has a link the request is recorded too.
  waitFor([&] { return !launcher->launched().empty(); });
  const std::vector<RecordedRequest> checkouts = posts("/me/purchases/stripe/checkout");
  ASSERT_EQ(checkouts.size(), 1u);
  const json body = checkouts.front().json();
  EXPECT_EQ(body.at("product_id"), "business");
  EXPECT_EQ(body.at("billing_period"), "monthly");
  // Paid or abandoned, the user returns to the same place.
  EXPECT_EQ(body.at("success_url"), body.at("cancel_url"));
  // The encoded form of "/profile?tab=1": %2F is the slash, %3F the question mark and %3D the
  // equals sign. The return link thus leads back to this tab.
  EXPECT_NE(body.at("success_url").get<std::string>().find("route=%2Fprofile%3Ftab%3D1"), std::string::npos);
  EXPECT_EQ(launcher->launched(), (std::vector<std::string>{kCheckout}));

  // The yearly view asks for the yearly checkout; the cards are the yearly ones.
  auto* yearly = dynamic_cast<widgets::TapTarget*>(byName("billing.cadence.yearly"));
  ASSERT_NE(yearly, nullptr);
  yearly->tap();
  // The cadence is part of the name, so this waits until the yearly cards have replaced the
  // monthly ones.
  waitFor([&] { return byName("billing.plan.business.yearly.action.upgrade") != nullptr; });
  press("billing.plan.business.yearly.action.upgrade");
  waitFor([&] { return launcher->launched().size() == 2; });
  // The yearly request is the second one, so it is read from the back of the list.
  EXPECT_EQ(posts("/me/purchases/stripe/checkout").back().json().at("billing_period"), "yearly");
}

// Three ways a checkout can fail, one after the other on the same open tab. After each one the
// launcher must still have nothing, so the checks build on one another and the order of the steps
// can't be changed freely.
TEST_F(PlanTabScreenTest, aLinkOutsideStripeAndARefusalOpenNothing) {
  openPlanTab();
  // A checkout answer whose page is not Stripe's is never opened: the user is told it did not open.
  checkoutReply = {{"checkout_url", "https://stripe.example.net/pay"}};
  // The host has "stripe" in its name but isn't Stripe's, so a check that merely searched the link
  // for the word would let it through.
  press("billing.plan.business.monthly.action.upgrade");
  waitFor([&] { return toastsSaying(texts->profileOpenLinkFailed()) == 1; });
  EXPECT_TRUE(launcher->launched().empty());

  // An already paid checkout says so once, with its next step, opens nothing and reloads the plans.
  checkoutStatus = 409;
  checkoutReply = {{"code", "checkout_already_paid"}, {"error", "already paid"}};
  // Taken before the press, since the reload this refusal causes is recognised by the count going
  // up.
  const int before = gets("/me/subscriptions");
  press("billing.plan.ultra.monthly.action.upgrade");
  waitFor([&] { return gets("/me/subscriptions") > before; });
  waitFor([&] { return toastsSaying(texts->planChangeCheckoutAlreadyPaid()) == 1; });
  // The wait above ends at the first toast. Settling and counting again catches a second one that
  // arrives a little later.
  settle();
  EXPECT_EQ(toastsSaying(texts->planChangeCheckoutAlreadyPaid()), 1);
  EXPECT_TRUE(launcher->launched().empty());

  // A refusal the app has no words for shows the service's failure after the plan change prefix.
  checkoutStatus = 500;
  checkoutReply = {{"error", "boom"}};
  press("billing.plan.ultra.monthly.action.upgrade");
  waitFor([&] {
    for (const std::string& toast : frame().toasts()) {
      // rfind with position 0 tests whether the toast starts with the prefix. What follows is the
      // service's failure text, which this test leaves open.
      if (toast.rfind(texts->profileScreenBundleChangeErrorPrefix(), 0) == 0) return true;
    }
    return false;
  });
  EXPECT_TRUE(launcher->launched().empty());
}

// Takes one offer through its stages on the same card: waiting, where the button only refreshes;
// ready, where it checks out; and a price that no longer matches, where it reports the failure in
// the card.
TEST_F(PlanTabScreenTest, theSwitchOfferCardActsByItsStage) {
  // The amounts have to agree with the checkout reply below: 2900 - 348 = 2552. The state decides
  // what the card's button does.
  json offer = {{"eligible", true},
                {"source_provider", "apple"},
                {"state", "waiting_for_expiry"},
                {"reserved", true},
                {"target_plan_id", "pro"},
                {"target_cadence", "monthly"},
                {"currency", "usd"},
                {"list_amount_minor", 2900},
                {"offer_amount_minor", 2552},
                {"paid_through", "2027-01-20T10:00:00Z"}};
  service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"user_id", "user-1"}, {"email", "ana@example.com"}, {"name", "Ana"}});
  });
  // The offer is captured by reference, so the later change of its state is what the next fetch
  // returns.
  service.onGet("/api/v1/me/subscriptions/stripe-switch-offer",
                [&offer](const RecordedRequest&, FakeReply& reply) { reply.json(offer); });
  // The offered price confirmed by the checkout: subtotal 2900, discount 348, total 2552. The link
  // is opened only while these agree with the offer.
  checkoutReply = {{"currency", "usd"},
                   {"amount_subtotal", 2900},
                   {"discount_minor", 348},
                   {"amount_total", 2552},
                   {"checkout_url", kCheckout}};
  openPlanTab();
  // Looks the button up on each call instead of keeping a pointer, because a refresh may build the
  // card anew.
  const auto action = [&] { return dynamic_cast<Gtk::Button*>(byName("billing.stripe_campaign.action")); };
  waitFor([&] { return action() != nullptr; });
  EXPECT_EQ(action()->get_label(), texts->deviceNotificationsRefresh())
      << "a reserved offer waiting for its term";
  auto* stage = dynamic_cast<Gtk::Label*>(byName("billing.stripe_switch.stage"));
  ASSERT_NE(stage, nullptr);
  // Compares only the beginning of the label, as more text may follow the stage's words.
  EXPECT_EQ(stage->get_text().substr(0, texts->stripeSwitchReserved().size()), texts->stripeSwitchReserved());
  EXPECT_EQ(byName("billing.stripe_campaign.close"), nullptr) << "the plan tab's card stays";
  screenshots("stripe-switch-waiting");

  // The store term ended: a refresh reads the offer ready, and checking out opens the checked page.
  offer["state"] = "ready";
  // This press only fetches the offer again. The label changing to the checkout text shows that
  // the new state has arrived, and only then does the second press buy.
  press("billing.stripe_campaign.action");
  waitFor([&] { return action() && action()->get_label() == texts->planChangeSwitchCheckout(); });
  EXPECT_TRUE(posts("/me/purchases/stripe/checkout").empty()) << "refreshing asks nothing of the checkout";
  press("billing.stripe_campaign.action");
  waitFor([&] { return !launcher->launched().empty(); });
  EXPECT_EQ(launcher->launched(), (std::vector<std::string>{kCheckout}));
  EXPECT_EQ(posts("/me/purchases/stripe/checkout").back().json()["switch_offer"], true);

  // A changed price opens nothing and says so in the card.
  checkoutReply["amount_total"] = 2000;
  // The button can be insensitive while the last checkout is finishing, and press() fails on an
  // insensitive button.
  waitFor([&] { return action() && action()->get_sensitive(); });
  press("billing.stripe_campaign.action");
  waitFor([&] { return byName("billing.stripe_switch.error") != nullptr; });
  // Still the one link from the successful checkout before.
  EXPECT_EQ(launcher->launched().size(), 1u);
  EXPECT_TRUE(showsText(texts->stripeSwitchFailed()));
}

// Buys the larger pack and then looks in the journal: a purchase is saved there under user and
// pack, and the record must be gone once its page has opened, or it would stand in the way of the
// next purchase of that pack.
TEST_F(PlanTabScreenTest, aCreditPackIsBoughtThroughTheJournal) {
  openPlanTab();
  press(std::string(billing_ids::kCreditsBuy));
  waitFor([&] { return byName("billing.credit_pack.credits_2000.buy") != nullptr; });
  EXPECT_NE(byName("billing.credit_pack.best_value"), nullptr);
  screenshots("credit-pack-sheet-wide");
  // The sheet stays open through the resize, so the purchase below is made from the compact
  // layout.
  resize(420, 800);
  screenshots("credit-pack-sheet-compact");
  press("billing.credit_pack.credits_2000.buy");
  waitFor([&] { return !launcher->launched().empty(); });
  EXPECT_EQ(launcher->launched(), (std::vector<std::string>{kPackCheckout}));
  const std::vector<RecordedRequest> purchases = posts("/me/purchases/stripe/credit-pack");
  ASSERT_EQ(purchases.size(), 1u);
  EXPECT_EQ(purchases.front().json().at("pack_id"), "credits_2000");
  // The key lets the service recognise a repeated request as the same purchase. Its value is free;
  // it only must not be empty.
  EXPECT_FALSE(purchases.front().json().at("idempotency_key").get<std::string>().empty());
  // The opened checkout is retired from the journal.
  billing::StripeCreditPackCheckoutStore journal(journalStorage, service.baseUrl() + "/api/v1");
  EXPECT_EQ(runUntilDone(journal.read("user-1", "credits_2000")), std::nullopt);
  EXPECT_EQ(byName("billing.credits.sheet"), nullptr);
}

// A saved checkout of the pack that can never be continued (unreadable, or kept with other return addresses)
// stopped every later purchase of it without a request. The purchase now says what is unknown and, once the
// user agrees, discards it, so that the next purchase goes out.
TEST_F(PlanTabScreenTest, aSavedCheckoutThatCannotGoOnIsDiscardedAfterTheWarning) {
  billing::StripeCreditPackCheckoutStore journal(journalStorage, service.baseUrl() + "/api/v1");
  // Records are kept per user and pack; this is the one the purchase of credits_2000 runs into.
  const std::string key = journal.key("user-1", "credits_2000");
  // Each case puts a record in place in its own way: record() either returns raw text for the loop
  // to store, or writes through the journal itself and returns an empty string.
  const struct {
    const char* name;
    std::function<std::string()> record;
  } cases[] = {
      {"unreadable", [] { return std::string(R"({"version":9})"); }},
      {"other return addresses",
       [&] {
         // Written by the journal itself, as an earlier version of the app did.
         (void)runUntilDone(journal.prepare("user-1", "credits_2000", "https://elsewhere.example/ok",
                                            "https://elsewhere.example/cancel"));
         return std::string();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Raw text goes straight into the storage under the journal's key, because the journal itself
    // would not write a record it can't read.
    if (const std::string text = c.record(); !text.empty()) {
      runUntilDone(journalStorage->transaction(
          key, [text](const std::optional<std::string>&, RecordWrite& write) { write(text); }));
    }
    // Both cases run on one fixture, so the counts carry over from the first. Comparing with the
    // count at the start of the pass keeps the checks right in either case.
    const std::size_t before = posts("/me/purchases/stripe/credit-pack").size();
    const std::size_t opened = launcher->launched().size();
    openPlanTab();
    press(std::string(billing_ids::kCreditsBuy));
    waitFor([&] { return byName("billing.credit_pack.credits_2000.buy") != nullptr; });
    press("billing.credit_pack.credits_2000.buy");
    // The warning takes the place of the purchase: the saved record is found before a request is
    // sent.
    waitFor([&] { return showsText(texts->creditPackRecoveryTitle()); });
    EXPECT_TRUE(showsText(texts->creditPackRecoveryBody()));
    EXPECT_EQ(posts("/me/purchases/stripe/credit-pack").size(), before) << "nothing sent over the saved one";
    if (std::string(c.name) == "unreadable") screenshots("credit-pack-recovery");
    // The warning's button is found by its label, searching from the window that holds the plans
    // grid, since a dialog in that window isn't inside the grid.
    auto* discard = dynamic_cast<Gtk::Button*>(
        findButton(*byName("billing.plans.grid")->get_toplevel(), texts->creditPackRecoveryDiscard()));
    ASSERT_NE(discard, nullptr);
    discard->clicked();
    waitFor([&] { return !showsText(texts->creditPackRecoveryTitle()); });
    settle();
    // A transaction that writes nothing just hands back the current record, so this reads the
    // storage directly. An empty result means the record was discarded.
    EXPECT_FALSE(runUntilDone(journalStorage->transaction(
        key, [](const std::optional<std::string>& current, RecordWrite&) { return current; })));
    // The next purchase goes out.
    press(std::string(billing_ids::kCreditsBuy));
    waitFor([&] { return byName("billing.credit_pack.credits_2000.buy") != nullptr; });
    press("billing.credit_pack.credits_2000.buy");
    // One more link than at the start of this pass: the purchase goes through without a second
    // warning.
    waitFor([&] { return launcher->launched().size() == opened + 1; });
    EXPECT_EQ(posts("/me/purchases/stripe/credit-pack").size(), before + 1);
  }
}

// The location itself asks for the sheet. Going to the same location again while the sheet is open
// must not put a second one on top.
TEST_F(PlanTabScreenTest, theCreditsLocationOpensOneSheet) {
  openPlanTab("/profile?tab=1&buy=credits");
  waitFor([&] { return byName("billing.credits.sheet") != nullptr; });
  router->go("/profile?tab=1&buy=credits");
  waitFor([&] { return byName("billing.plans.grid") != nullptr; });
  int sheets = 0;
  // Counts only the dialog entries that have content.
  for (const engine::DialogEntry& entry : router->rootNavigator().dialogs())
    sheets += entry.content != nullptr;
  EXPECT_EQ(sheets, 1);
}

// Rents a larger plan and then meets a refusal from the same open sheet. The first checkout leaves
// the sheet open, which is why the second press needs no new tap on the tile.
TEST_F(PlanTabScreenTest, aNumberIsRentedFromTheRentalSheet) {
  openPlanTab();
  auto* rental = dynamic_cast<widgets::AppListTile*>(byName("billing.number_rental"));
  ASSERT_NE(rental, nullptr);
  // The lower of the two served prices, 4.99 and 12.99.
  EXPECT_TRUE(showsText(texts->profileNumberRentalFromPrice("$4.99")));
  rental->target().tap();
  settle();
  waitFor([&] { return byName("billing.number_rental.phone_rental_3") != nullptr; });
  // The user already has this plan, so its row is shown but can't be pressed.
  auto* current = dynamic_cast<Gtk::Button*>(byName("billing.number_rental.phone_rental"));
  ASSERT_NE(current, nullptr);
  EXPECT_FALSE(current->get_sensitive());
  frame().screenshot("billing", "number-rental-sheet-light");
  press("billing.number_rental.phone_rental_3");
  waitFor([&] { return !launcher->launched().empty(); });
  const json body = posts("/me/purchases/stripe/checkout").back().json();
  EXPECT_EQ(body.at("product_id"), "phone_rental_3");
  EXPECT_EQ(body.at("billing_period"), "monthly");
  EXPECT_EQ(launcher->launched(), (std::vector<std::string>{kCheckout}));

  // The service refuses rental as unavailable: told once, the sheet closes, the card goes.
  checkoutStatus = 409;
  // The code, not the status alone, tells the app that rental is unavailable: the same 409 with
  // another code has its own message in the plan test above.
  checkoutReply = {{"code", "phone_rental_unavailable"}};
  press("billing.number_rental.phone_rental_3");
  waitFor([&] { return toastsSaying(texts->prepaidPhoneRentalUnavailable()) == 1; });
  waitFor([&] { return byName("billing.number_rental.sheet") == nullptr; });
  // The count stays at the one link opened before the refusal.
  EXPECT_EQ(launcher->launched().size(), 1u);
}

// When the service decides the changes, the row of a number plan shows the option's action and
// leads to the change sheet instead of a checkout.
TEST_F(PlanTabScreenTest, theNumberPlanOptionsDecideTheRentalRows) {
  // Both groups get their options below, since the plan and the number rental each have an
  // endpoint of their own.
  subscriptions["plan_change_api"] = 2;
  service.onGet("/api/v1/me/subscription/bundle/change-options",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(bundleOptions()); });
  service.onGet("/api/v1/me/subscription/phone_rental/change-options", [](const RecordedRequest&,
                                                                          FakeReply& reply) {
    reply.json(
        {{"group", "phone_rental"},
         {"options_version", 2},
         {"current",
          {{"provider", "stripe"},
           {"plan_id", "phone_rental"},
           {"cadence", "monthly"},
           {"status", "active"},
           {"auto_renewing", true},
           {"manageable_here", true}}},
         {"options",
          json::array(
              {{{"target", {{"provider", "stripe"}, {"plan_id", "phone_rental_3"}, {"cadence", "monthly"}}},
                {"action", "upgrade_now"},
                {"timing", "immediate"},
                {"route", "api"},
                {"available", true}}})}});
  });
  // The preview fails on purpose. The test only needs to see that the sheet asks for it, so no
  // priced answer is required.
  service.onPost("/api/v1/me/subscription/phone_rental/change/preview",
                 [](const RecordedRequest&, FakeReply& reply) {
                   reply.json({{"error", "later"}}, 503);
                 });
  openPlanTab();
  auto* rental = dynamic_cast<widgets::AppListTile*>(byName("billing.number_rental"));
  ASSERT_NE(rental, nullptr);
  rental->target().tap();
  settle();
  waitFor([&] { return byName("billing.number_rental.phone_rental_3") != nullptr; });
  // Opening the tab and the sheet shares one fetch of the options.
  EXPECT_EQ(gets("/me/subscription/phone_rental/change-options"), 1);
  auto* three = dynamic_cast<Gtk::Button*>(byName("billing.number_rental.phone_rental_3"));
  ASSERT_NE(three, nullptr);
  EXPECT_NE(three->get_label(), texts->profilePhoneRentalChooseAction())
      << "the option's action, not a purchase";
  // The option goes through the change sheet of the number plan; no checkout starts.
  press("billing.number_rental.phone_rental_3");
  waitFor([&] { return byName("billing.change_sheet") != nullptr; });
  waitFor([&] { return !posts("/me/subscription/phone_rental/change/preview").empty(); });
  EXPECT_TRUE(posts("/me/purchases/stripe/checkout").empty());
}

TEST_F(PlanTabScreenTest, anInterruptedProviderSwitchIsTakenUpAgain) {
  // The App Store plan waits to stop renewing before its move to Business on Stripe.
  json& bundle = subscriptions["subscriptions"][0];
  bundle["platform"] = "apple";
  bundle["auto_renewing"] = true;
  // The two fields belong together: the attempt says that a switch is waiting for a step of the
  // user, and pending_change names the plan it leads to.
  bundle["change_in_progress"] = {{"attempt_id", "att_9"}, {"state", "awaiting_precondition"}};
  bundle["pending_change"] = {
      {"kind", "plan"},
      {"target", {{"provider", "stripe"}, {"plan_id", "business"}, {"cadence", "monthly"}}}};
  openPlanTab();
  EXPECT_TRUE(showsText(texts->planChangeSwitchWaitingNotice()));
  press(std::string(billing_ids::kSwitchResume));
  waitFor([&] { return byName("billing.provider_switch") != nullptr; });
  // The lower-case name is the DisplayName the fake catalogue gives Business.
  EXPECT_TRUE(showsText(texts->changePlanSwitchToTitle("business")));
  // Its first step is turning off renewal in the App Store.
  EXPECT_NE(byName("billing.provider_switch.step.1"), nullptr);
  frame().screenshot("billing", "provider-switch-resumed-light");
  // Closing the sheet reloads the plan data; nothing was bought.
  const int before = gets("/me/subscriptions");
  // Closes the top dialog through the navigator, so the reload has to follow from the sheet's
  // closing and not from one of its buttons.
  router->rootNavigator().close(router->rootNavigator().dialogs().back().id);
  waitFor([&] { return gets("/me/subscriptions") > before; });
  EXPECT_EQ(byName("billing.provider_switch"), nullptr);
  EXPECT_TRUE(posts("/me/purchases/stripe/checkout").empty());
}

TEST_F(PlanTabScreenTest, aProviderSwitchToAPlanWithoutAKnownNameIsTitledAsAPlanChange) {
  // The catalogue names "team" itself; "legacy_2019" is in no catalogue at all.
  const struct {
    const char* planId;
    std::string title;
  } cases[] = {{"team", texts->changePlanSwitchToTitle("Team")}, {"legacy_2019", texts->billingChangePlan()}};
  json catalogue = bundlesAnswer();
  // The spaces around the name are deliberate: the title is expected to read "Team", without them.
  catalogue["bundles"].push_back({{"BundleId", "team"}, {"DisplayName", " Team "}, {"SortOrder", 5}});
  service.onGet("/api/v1/me/bundles",
                [catalogue](const RecordedRequest&, FakeReply& reply) { reply.json(catalogue); });
  json& bundle = subscriptions["subscriptions"][0];
  bundle["platform"] = "apple";
  bundle["auto_renewing"] = true;
  bundle["change_in_progress"] = {{"attempt_id", "att_9"}, {"state", "awaiting_precondition"}};
  for (const auto& c : cases) {
    // Assigned anew in each pass, through the reference into the served answer.
    bundle["pending_change"] = {
        {"kind", "plan"},
        {"target", {{"provider", "stripe"}, {"plan_id", c.planId}, {"cadence", "monthly"}}}};
    // On the second pass the app already holds the first plan's data. Invalidating the provider
    // makes it fetch again, and the wait for a higher count keeps the test from opening the sheet
    // with the plan of the pass before.
    const int before = gets("/me/subscriptions");
    wired.container.invalidate(subscriptionsProvider);
    openPlanTab();
    waitFor([&] { return gets("/me/subscriptions") > before; });
    settle();
    press(std::string(billing_ids::kSwitchResume));
    waitFor([&] { return byName("billing.provider_switch") != nullptr; });
    EXPECT_TRUE(showsText(c.title)) << c.planId;
    // The general word for the subscription must not be put where the plan's name belongs.
    EXPECT_FALSE(showsText(texts->changePlanSwitchToTitle(texts->profileBundleSubscription()))) << c.planId;
    if (std::string(c.planId) == "legacy_2019") {
      screenshots("provider-switch-unnamed");
      resize(420, 800);
      screenshots("provider-switch-unnamed-compact");
      // Back to the size the fixture starts with, so the rest of the test runs in the wide layout.
      resize(1024, 760);
    }
    // The next pass must start without a sheet, or its wait would be met by this one.
    router->rootNavigator().closeAll();
    waitFor([&] { return byName("billing.provider_switch") == nullptr; });
  }
}

// Covers both outcomes of a restore. Choosing a plan tries the restore first each time; only when
// a slot is still needed does the purchase follow, so nobody pays for room that is no longer
// needed.
TEST_F(PlanTabScreenTest, aRestoreThatNeedsASlotOffersTheLargerNumberPlans) {
  openRentalRecovery();
  // The sheet names the number as the numbers list shows it, one left-to-right run also in right-to-left
  // text; only plans with more numbers than the current one make room.
  EXPECT_TRUE(showsText("\u2066+1 312-555-0192\u2069"));
  EXPECT_FALSE(showsText("+13125550192")) << "never the number as stored";
  // The current plan holds one number and makes no room, so it isn't offered here, unlike in the
  // ordinary rental sheet.
  EXPECT_EQ(byName("billing.number_rental.phone_rental"), nullptr);
  EXPECT_NE(byName("billing.number_rental.view_plans"), nullptr);
  EXPECT_FALSE(showsText(texts->profilePhoneRentalSheetFooter()));
  screenshots("number-rental-recovery");
  resize(420, 800);
  screenshots("number-rental-recovery-compact");
  resize(1024, 760);

  // Choosing a plan restores the number again first; it still needs the slot, so the checkout opens.
  press("billing.number_rental.phone_rental_3");
  waitFor([&] { return !launcher->launched().empty(); });
  // One restore attempt came before the checkout that just opened.
  ASSERT_EQ(restores.size(), 1u);
  EXPECT_EQ(restores.front().path, "/api/v1/me/numbers/pur_reserved/restore");
  EXPECT_EQ(posts("/me/purchases/stripe/checkout").back().json().at("product_id"), "phone_rental_3");

  // Restored meanwhile: said so, the sheet closes and nothing is bought.
  restoreAnswer = "restored";
  press("billing.number_rental.phone_rental_3");
  waitFor([&] { return toastsSaying(texts->rentalNumberRestored()) == 1; });
  waitFor([&] { return byName("billing.number_rental.sheet") == nullptr; });
  // The second press asked for a restore too, while the checkout and link counts below stay at 1.
  EXPECT_EQ(restores.size(), 2u);
  EXPECT_EQ(posts("/me/purchases/stripe/checkout").size(), 1u);
  EXPECT_EQ(launcher->launched().size(), 1u);
}

// Data that changes while the window is hidden must be on the sheet when the window returns,
// without the user reopening it.
TEST_F(PlanTabScreenTest, theRecoverySheetShowsWhatChangedWhileItsWindowWasHidden) {
  openRentalRecovery();
  // Nothing is scheduled yet, so there is no row for keeping the current plan. This makes its
  // later appearance meaningful.
  EXPECT_EQ(byName("billing.number_rental.keep.phone_rental"), nullptr);
  // Hidden (to the tray), the sheet builds nothing; the number plan meanwhile gets a smaller one scheduled.
  frame().window().hide();
  settle();
  // Entry 1 is the number rental. It moves to three numbers now, with one number from the next
  // period.
  json& rental = subscriptions["subscriptions"][1];
  rental["plan_id"] = "phone_rental_3";
  rental["pending_change"] = {
      {"kind", "plan"},
      {"target", {{"provider", "stripe"}, {"plan_id", "phone_rental"}, {"cadence", "monthly"}}},
      {"effective_at", "2030-02-01T00:00:00Z"}};
  const int before = gets("/me/subscriptions");
  // The fetch goes on while the window is hidden; only the building of the sheet waits. The count
  // shows that the new data has arrived before the window is shown.
  wired.container.invalidate(subscriptionsProvider);
  waitFor([&] { return gets("/me/subscriptions") > before; });
  settle();
  frame().window().show();
  waitFor([&] { return byName("billing.number_rental.keep.phone_rental") != nullptr; });
  EXPECT_TRUE(showsText(texts->planChangeKeepCurrentPlan()));
}

TEST_F(PlanTabScreenTest, aRestoreBlockedByAScheduledSmallerNumberPlanOffersToKeepTheCurrentOne) {
  // Three numbers now, one from the next period: no larger plan is listed, keeping the current plan is.
  json& rental = subscriptions["subscriptions"][1];
  // With phone_rental_3 as the current plan there is nothing larger in plansAnswer(), and the
  // scheduled phone_rental is the smaller plan that blocks the slot.
  rental["plan_id"] = "phone_rental_3";
  rental["pending_change"] = {
      {"kind", "plan"},
      {"target", {{"provider", "stripe"}, {"plan_id", "phone_rental"}, {"cadence", "monthly"}}},
      {"effective_at", "2030-02-01T00:00:00Z"}};
  // Opened by hand rather than with openRentalRecovery(), which waits for a phone_rental_3 row;
  // here that is the current plan and its row doesn't appear.
  serveReservedNumber();
  router->go(numberRentalRecoveryLocation("pur_reserved", "g3"));
  waitFor([&] { return byName("billing.number_rental.keep.phone_rental") != nullptr; });
  EXPECT_TRUE(showsText(texts->planChangeKeepCurrentPlan()));
  EXPECT_EQ(byName("billing.number_rental.phone_rental_3"), nullptr);
  // The row for keeping the plan counts as something to choose, so the empty-list message must not
  // stand beside it.
  EXPECT_FALSE(showsText(texts->profileChangeplanscreenNoPlansAvailable()));
  screenshots("number-rental-recovery-keep");

  // Keeping the plan restores the number again first; it still needs the slot, so the scheduled change of
  // the number plan is undone, said so, and the sheet has closed.
  service.onPost("/api/v1/me/subscription/phone_rental/change/undo",
                 [](const RecordedRequest&, FakeReply& reply) {
                   reply.json({{"state", "released"}});
                 });
  auto* keep = dynamic_cast<widgets::AppListTile*>(byName("billing.number_rental.keep.phone_rental"));
  ASSERT_NE(keep, nullptr);
  // This row is a list tile and not a Gtk::Button, so press() can't be used on it.
  keep->target().tap();
  settle();
  waitFor([&] { return posts("/me/subscription/phone_rental/change/undo").size() == 1u; });
  waitFor([&] { return toastsSaying(texts->billingScheduledChangeCancelled()) == 1; });
  waitFor([&] { return byName("billing.number_rental.sheet") == nullptr; });
  ASSERT_EQ(restores.size(), 1u);
  EXPECT_EQ(restores.front().path, "/api/v1/me/numbers/pur_reserved/restore");
  // The scheduled change is undone through the change endpoint alone: neither a resume request nor
  // a checkout may go with it.
  EXPECT_TRUE(posts("/me/subscription/phone_rental/resume").empty());
  EXPECT_TRUE(posts("/me/purchases/stripe/checkout").empty());
  EXPECT_TRUE(launcher->launched().empty());
}

// Uses real key events where the other tests emit clicked() directly, so it also proves that the
// focus and the key handling work.
TEST_F(PlanTabScreenTest, keyboardReachesAndPressesAPlanButton) {
  openPlanTab();
  auto* upgrade = dynamic_cast<Gtk::Button*>(byName("billing.plan.business.monthly.action.upgrade"));
  ASSERT_NE(upgrade, nullptr);
  EXPECT_TRUE(upgrade->get_can_focus());
  // has_focus() is true only if the window has the keyboard focus as well, so activate() has to
  // come before grab_focus() and the check.
  activate();
  upgrade->grab_focus();
  settle();
  EXPECT_TRUE(upgrade->has_focus());
  // F5 is the desktop's pull to refresh: the plan data is fetched again.
  const int before = gets("/me/subscriptions");
  frame().key(GDK_KEY_F5);
  waitFor([&] { return gets("/me/subscriptions") > before; });
  // The reload may have built the cards again, so the pointer from before F5 must not be used any
  // more.
  upgrade = dynamic_cast<Gtk::Button*>(byName("billing.plan.business.monthly.action.upgrade"));
  ASSERT_NE(upgrade, nullptr);
  // Window and button are given the focus once more, because the Return key goes to whichever
  // widget holds it.
  activate();
  upgrade->grab_focus();
  settle();
  frame().key(GDK_KEY_Return);
  waitFor([&] { return !launcher->launched().empty(); });
  EXPECT_EQ(posts("/me/purchases/stripe/checkout").size(), 1u);
}

// The tab's header stays above its scrolling content; once the content scrolls up under it a hairline marks
// the edge where it is cut, and at the top there is none.
TEST_F(PlanTabScreenTest, aHairlineMarksTheHeadersEdgeOnceTheContentScrollsUnderIt) {
  // A low window, so that the content is taller than its view and can be scrolled by the 120 used
  // below.
  resize(1024, 600);
  openPlanTab();
  auto* upgrade = byName("billing.plan.business.monthly.action.upgrade");
  ASSERT_NE(upgrade, nullptr);
  std::vector<widgets::AppPageHeader*> headers;
  // Climbs from a tile of the tab to the nearest ancestor that holds a visible header, so that a
  // header elsewhere in the window isn't taken for the tab's own.
  for (Gtk::Widget* w = upgrade; w; w = w->get_parent()) {
    for (widgets::AppPageHeader* header : findAllOf<widgets::AppPageHeader>(*w))
      if (reallyVisible(*header)) headers.push_back(header);
    if (!headers.empty()) break;
  }
  ASSERT_EQ(headers.size(), 1u);
  Gtk::Widget* line = headers.front()->scrollDivider();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(reallyVisible(*line));
  // The line is transparent rather than hidden: it keeps its place in the layout, so the header
  // doesn't change height when the line appears.
  EXPECT_EQ(line->get_opacity(), 0) << "nothing is cut at the top";
  Gtk::ScrolledWindow* scroller = nullptr;
  // The nearest scrolling ancestor of the tile is the one that moves the tab's content.
  for (Gtk::Widget* w = upgrade; w && !scroller; w = w->get_parent())
    scroller = dynamic_cast<Gtk::ScrolledWindow*>(w);
  ASSERT_NE(scroller, nullptr);
  const int height = headers.front()->get_allocated_height();
  // GTK limits the value to the scrollable range, so in a window tall enough for all the content
  // this would stay at 0 and the line would not show.
  scroller->get_vadjustment()->set_value(120);
  settle();
  EXPECT_EQ(line->get_opacity(), 1);
  EXPECT_EQ(headers.front()->get_allocated_height(), height) << "the line keeps its place";
  screenshots("plan-tab-scrolled");
  scroller->get_vadjustment()->set_value(0);
  settle();
  EXPECT_EQ(line->get_opacity(), 0);
}

TEST_F(PlanTabScreenTest, theFreePlanAsksBeforeCancellingAndTheRatesSheetLists) {
  openPlanTab();
  // For a user on Pro, moving to Free means cancelling, so the Free card carries a cancel action.
  press("billing.plan.free.monthly.action.cancel");
  waitFor([&] { return showsText(texts->billingCancelDialogTitle()); });
  // subscriptionsAnswer() gives no end date, hence the text without one.
  EXPECT_TRUE(showsText(texts->billingCancelDialogBodyNoDate()));
  auto* keep = dynamic_cast<Gtk::Button*>(findButton(frame().window(), texts->billingKeepSubscription()));
  ASSERT_NE(keep, nullptr);
  keep->clicked();
  settle();
  EXPECT_FALSE(showsText(texts->billingCancelDialogTitle()));
  // Keeping the subscription closes the question and starts no checkout.
  EXPECT_TRUE(posts("/me/purchases/stripe/checkout").empty());

  press("billing.credits.rates");
  // The 10 per minute served for ai_speaking; the 5 per event below is voice_mail's.
  waitFor([&] { return showsText(texts->profileScreenCreditCostPerMin(10)); });
  EXPECT_TRUE(showsText(texts->profileScreenCreditRateAiSpeakingAgent()));
  EXPECT_TRUE(showsText(texts->profileScreenCreditCostPerEvent(5)));
  EXPECT_TRUE(showsText(texts->profileCreditAiSpeakingExplainerTitle()));
  frame().screenshot("billing", "credit-rates-sheet-light");
}

TEST_F(PlanTabScreenTest, aScheduledStripeChangeIsCancelledFromItsBanner) {
  // A pending_plan_id without a pending_change brings up the Stripe banner. With a pending_change
  // the card takes over, as the next test shows.
  subscriptions["subscriptions"][0]["pending_plan_id"] = "free";
  openPlanTab();
  EXPECT_TRUE(showsText(texts->billingSwitchingToEndOfPeriod(texts->profileBundleNameFree())));
  frame().screenshot("billing", "plan-tab-stripe-banner-light");
  press("billing.stripe.cancel_scheduled_change");
  waitFor([&] { return toastsSaying(texts->billingScheduledChangeCancelled()) == 1; });
  EXPECT_EQ(posts("/me/purchases/stripe/cancel-downgrade").size(), 1u);
  // The banner's button is pressable again once the request has ended.
  waitFor([&] {
    // Looked up on each try, since the cancelled change reloads the tab's data and the banner may
    // be built again. The service still reports the pending plan here, so the banner stays.
    auto* again = dynamic_cast<Gtk::Button*>(byName("billing.stripe.cancel_scheduled_change"));
    return again && again->get_sensitive();
  });

  // Manage billing leads to the billing settings.
  auto* billing = dynamic_cast<widgets::AppListTile*>(byName("billing.manage_billing"));
  ASSERT_NE(billing, nullptr);
  billing->target().tap();
  settle();
  EXPECT_EQ(router->location(), "/settings/billing");
}

TEST_F(PlanTabScreenTest, aScheduledPlanChangeIsUndoneFromItsCard) {
  // pending_change names the target and the date, and the card that shows it brings its own undo
  // button.
  subscriptions["subscriptions"][0]["pending_change"] = {
      {"kind", "plan"},
      {"target", {{"provider", "stripe"}, {"plan_id", "business"}, {"cadence", "monthly"}}},
      {"effective_at", "2030-02-01T00:00:00Z"}};
  // Undoing goes to the change endpoint of the "bundle" group, not to the cancel-downgrade request
  // that the Stripe banner sends.
  service.onPost("/api/v1/me/subscription/bundle/change/undo", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"state", "released"}});
  });
  openPlanTab();
  frame().screenshot("billing", "plan-tab-pending-change-light");
  press(std::string(billing_ids::kPendingChangeUndo));
  waitFor([&] { return toastsSaying(texts->billingScheduledChangeCancelled()) == 1; });
  EXPECT_EQ(posts("/me/subscription/bundle/change/undo").size(), 1u);
  // While a change is scheduled the plan's own banner leaves it to the card.
  EXPECT_EQ(byName("billing.stripe.cancel_scheduled_change"), nullptr);
}

// The action in a tile's name shows who decided it: "upgrade" is the tab's own choice,
// "upgrade_now" comes from the service's options. The test follows the switch from one to the
// other.
TEST_F(PlanTabScreenTest, theChangeOptionsDecideTheTilesAndAFailureHasItsRetry) {
  subscriptions["plan_change_api"] = 2;
  // Captured by reference in the handler, so setting it to 200 before the retry is all it takes to
  // make the options load.
  int optionsStatus = 500;
  service.onGet("/api/v1/me/subscription/bundle/change-options",
                [&optionsStatus](const RecordedRequest&, FakeReply& reply) {
                  if (optionsStatus == 200) {
                    reply.json(bundleOptions());
                  } else {
                    reply.json({{"error", "down"}}, optionsStatus);
                  }
                });
  // An error is enough here, as the test only checks that the sheet asks for its preview.
  service.onPost("/api/v1/me/subscription/bundle/change/preview",
                 [](const RecordedRequest&, FakeReply& reply) {
                   reply.json({{"error", "later"}}, 503);
                 });
  // Options that fail leave the tab's own tiles under their retry.
  openPlanTab();
  waitFor([&] { return byName("billing.plans.options_error") != nullptr; });
  EXPECT_TRUE(showsText(texts->planChangeOptionsLoadFailed()));
  EXPECT_NE(byName("billing.plan.business.monthly.action.upgrade"), nullptr);
  optionsStatus = 200;
  auto* view = dynamic_cast<widgets::RecoveryErrorView*>(byName("billing.plans.options_error"));
  ASSERT_NE(view, nullptr);
  view->retryButton().clicked();
  waitFor([&] { return byName("billing.plan.business.monthly.action.upgrade_now") != nullptr; });
  EXPECT_EQ(byName("billing.plans.options_error"), nullptr);
  EXPECT_EQ(byName("billing.plan.business.monthly.action.upgrade"), nullptr)
      << "the options decide, not the tab";
  // The options offer no yearly change: the yearly tab carries no saving.
  EXPECT_FALSE(showsText(texts->profileBillingYearlyWithSavings(17)));

  // Reloading the plan data reloads the options with it.
  const int before = gets("/me/subscription/bundle/change-options");
  // The tab's own refresh button, pressed after the count was taken, so the higher count can only
  // come from a new fetch of the options.
  press("billing.plan_tab.refresh");
  waitFor([&] { return gets("/me/subscription/bundle/change-options") > before; });

  // A decided tile opens the change sheet, which asks for its priced preview; nothing goes to checkout.
  waitFor([&] { return byName("billing.plan.business.monthly.action.upgrade_now") != nullptr; });
  press("billing.plan.business.monthly.action.upgrade_now");
  waitFor([&] { return byName("billing.change_sheet") != nullptr; });
  waitFor([&] { return !posts("/me/subscription/bundle/change/preview").empty(); });
  EXPECT_TRUE(posts("/me/purchases/stripe/checkout").empty());
}

// The change sheet goes while its confirmation is on its way (its layers closed from outside, as a sign-out
// does): the service's answer still reaches the plan tab, which says so and reloads the plans.
TEST_F(PlanTabScreenTest, aConfirmationAnsweredAfterItsSheetWentReachesThePlanTab) {
  subscriptions["plan_change_api"] = 2;
  service.onGet("/api/v1/me/subscription/bundle/change-options",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(bundleOptions()); });
  // A complete preview this time: the sheet's confirm button has to become sensitive, which needs
  // a quote with its amount, here 2000 cents or $20.00.
  service.onPost("/api/v1/me/subscription/bundle/change/preview",
                 [](const RecordedRequest&, FakeReply& reply) {
                   reply.json({{"quote_id", "q1"},
                               {"timing", "immediate"},
                               {"money", {{"exact", true}, {"currency", "usd"}, {"amount_due_minor", 2000}}},
                               {"entitlement", {{"did_line_limit", 3}, {"effective", "now"}}}});
                 });
  // Holds the reply to the confirmation until answer() is called. The handler has a copy, and this
  // object still controls the same reply.
  testing::HeldReply change;
  service.onPost("/api/v1/me/subscription/bundle/change", [change](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"state", "applied"}});
    change.hold(reply);
  });
  openPlanTab();
  waitFor([&] { return byName("billing.plan.business.monthly.action.upgrade_now") != nullptr; });
  press("billing.plan.business.monthly.action.upgrade_now");
  // Waits for the button to be sensitive and not just present, since press() fails on one that
  // can't be pressed yet.
  waitFor([&] {
    auto* confirm = byName("billing.change_sheet.confirm");
    return confirm && confirm->is_sensitive();
  });
  press("billing.change_sheet.confirm");
  // The request has to be under way before the sheet is closed; closed any earlier, the
  // confirmation might not be sent at all.
  waitFor([&] { return change.arrived(); });
  const int before = gets("/me/subscriptions");
  // Closes the layers from outside, not through the sheet's own buttons.
  router->rootNavigator().closeAll();
  waitFor([&] { return byName("billing.change_sheet") == nullptr; });
  change.answer();
  // Written out in English, the fixture's default locale. The toast can only come from the plan
  // tab, as the sheet is gone.
  waitFor([&] { return toastsSaying("Plan changed") == 1; });
  waitFor([&] { return gets("/me/subscriptions") > before; });
}

// Follows the introductory price from the card to the checkout: what is shown, what is sent as the
// expected amount, and what happens when the checkout comes back with another total.
TEST_F(PlanTabScreenTest, anIntroductoryPriceHeadsItsCardAndChecksOutAtThatPrice) {
  offerIntroPrice();
  // The same amounts as the offer in offerIntroPrice(): 2900 - 348 = 2552, so the checkout is
  // accepted.
  checkoutReply = {{"currency", "usd"},
                   {"amount_subtotal", 2900},
                   {"discount_minor", 348},
                   {"amount_total", 2552},
                   {"checkout_url", kCheckout}};
  openPlanTab();
  waitFor([&] { return byName("billing.plan.pro.monthly.intro") != nullptr; });
  EXPECT_TRUE(showsText(texts->stripeFirstMonthSaving()));
  // 2552 cents, with the regular 2900 below as "$29.00".
  EXPECT_TRUE(showsText(texts->stripeFirstMonthRate("$25.52")));
  EXPECT_TRUE(showsText(texts->stripeFirstThenAmount(texts->stripeFirstMonthRate("$29.00"))));
  EXPECT_TRUE(showsText(texts->stripeFirstTaxNote()));
  // Only Pro carries the price: Business keeps its plain header and label.
  EXPECT_EQ(byName("billing.plan.business.monthly.intro"), nullptr);
  // Without a paid plan the tile's action is "buy", where a subscriber would see an upgrade.
  auto* subscribe = dynamic_cast<Gtk::Button*>(byName("billing.plan.pro.monthly.action.buy"));
  ASSERT_NE(subscribe, nullptr);
  EXPECT_EQ(subscribe->get_label(), texts->commonSubscribe());
  screenshots("plan-tab-intro-price");
  resize(420, 900);
  screenshots("plan-tab-intro-price-compact");
  resize(1024, 760);

  press("billing.plan.pro.monthly.action.buy");
  waitFor([&] { return !launcher->launched().empty(); });
  json body = posts("/me/purchases/stripe/checkout").back().json();
  EXPECT_EQ(body.at("product_id"), "pro");
  EXPECT_EQ(body.at("require_first_offer"), true);
  // The price the user saw goes along with the order, in cents.
  EXPECT_EQ(body.at("expected_offer_amount_minor"), 2552);
  EXPECT_EQ(launcher->launched(), (std::vector<std::string>{kCheckout}));

  // A checkout at another price opens nothing: told once, and the offer is fetched again.
  checkoutReply["amount_total"] = 2000;
  const int offers = gets("/me/subscriptions/stripe-first-offer");
  press("billing.plan.pro.monthly.action.buy");
  waitFor([&] { return toastsSaying(texts->stripeSwitchFailed()) == 1; });
  waitFor([&] { return gets("/me/subscriptions/stripe-first-offer") > offers; });
  EXPECT_EQ(launcher->launched().size(), 1u);

  // The yearly view has no introductory price: its cards are the plain ones.
  auto* yearly = dynamic_cast<widgets::TapTarget*>(byName("billing.cadence.yearly"));
  ASSERT_NE(yearly, nullptr);
  yearly->tap();
  waitFor([&] { return byName("billing.plan.pro.yearly.action.buy") != nullptr; });
  EXPECT_EQ(byName("billing.plan.pro.yearly.intro"), nullptr);
  EXPECT_FALSE(showsText(texts->stripeFirstTaxNote()));
}

TEST_F(PlanTabScreenTest, aYearlySubscriberSeesTheYearlyPlansFirst) {
  // The subscription's own period picks the cadence the tab opens with, so the yearly tiles are
  // there without a tap.
  subscriptions["subscriptions"][0]["billing_period"] = "yearly";
  openPlanTab();
  EXPECT_NE(byName("billing.plan.pro.yearly.action.current"), nullptr);
  // The 17 is the YearlyDiscountPercent of the paid plans in bundlesAnswer().
  EXPECT_TRUE(showsText(texts->profileScreenBundleYearlyDiscount(17)));
  EXPECT_TRUE(showsText(texts->planRenewalNotice("yearly")));
}

TEST_F(PlanTabScreenTest, failedSubscriptionsShowTheirRetry) {
  subscriptionsStatus = 503;
  // Goes there directly because openPlanTab() waits for the grid, which doesn't appear while the
  // subscriptions fail.
  router->go("/profile?tab=1");
  waitFor([&] { return byName("billing.plan_tab.error") != nullptr; });
  EXPECT_EQ(byName("billing.plans.grid"), nullptr);
  // Set before the retry is pressed, as the handler reads the status when the request arrives.
  subscriptionsStatus = 200;
  auto* view = dynamic_cast<widgets::RecoveryErrorView*>(byName("billing.plan_tab.error"));
  ASSERT_NE(view, nullptr);
  view->retryButton().clicked();
  waitFor([&] { return byName("billing.plans.grid") != nullptr; });
}

// Besides taking the pictures this checks the layout at each width: two columns at 1024, the
// computed number at 1280, one at 420 and two again at 700.
TEST_F(PlanTabScreenTest, pictures) {
  openPlanTab();
  auto* grid = dynamic_cast<billing::PlansGrid*>(byName("billing.plans.grid"));
  ASSERT_NE(grid, nullptr);
  // Four plans in a list under 996 px stand two by two, and in one row from there.
  EXPECT_EQ(grid->columns(), 2);
  resize(1280, 900);
  // The expected number comes from the app's own rules for the width the grid really got, because
  // that is less certain than the window's width. The wait also covers a grid that is still being
  // laid out.
  waitFor([&] {
    return grid->columns() ==
           billing::bundleGridRows(4, billing::plansPerRow(grid->get_allocated_width())).columns;
  });
  screenshots("plan-tab-wide");
  frame().screenshot("billing", "plans-grid-wide-light");
  // The page never holds a compact window wider than it is.
  EXPECT_LE(minimumWidth(frame().window()), 360) << describeHolders(holdersOfWidth(frame().window(), 360));
  resize(420, 900);
  waitFor([&] { return grid->columns() == 1; });
  // Narrower than 480, the credits hero's buy button takes its own line.
  auto* buy = byName(std::string(billing_ids::kCreditsBuy));
  auto* total = byName("billing.credits.total");
  ASSERT_NE(buy, nullptr);
  ASSERT_NE(total, nullptr);
  // The button's top has to lie below the bottom of the total, which proves it is on a line of its
  // own and not merely a few pixels lower.
  waitFor([&] {
    return buy->get_allocation().get_y() > total->get_allocation().get_y() + total->get_allocated_height();
  });
  screenshots("plan-tab-compact");
  // Widening the same window again shows that the grid also goes back from one column to two.
  resize(700, 900);
  waitFor([&] { return grid->columns() == 2; });
  screenshots("plans-grid-two-columns");
}

// The default direction is global to the process, so it is set once before the suite and put back
// afterwards; otherwise later suites would run right to left. The suite's setup runs before its
// first fixture is constructed, so the window is already built in that direction.
class PlanTabArabicTest : public PlanTabScreenTest {
 protected:
  PlanTabArabicTest() : PlanTabScreenTest("ar") {}
  static void SetUpTestSuite() { Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_RTL); }
  static void TearDownTestSuite() { Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_LTR); }
};

// The recovery sheet is opened from the plan tab in the same window, so the second set of pictures
// shows it in right-to-left layout too.
TEST_F(PlanTabArabicTest, pictures) {
  openPlanTab();
  screenshots("plan-tab-ar");
  openRentalRecovery();
  screenshots("number-rental-recovery-ar");
}

// A suite of its own because its test is called "pictures" as well, and a test name can be used
// only once per suite. It inherits the direction's setup and teardown, which run for this suite
// separately.
class PlanTabArabicIntroTest : public PlanTabArabicTest {};

TEST_F(PlanTabArabicIntroTest, pictures) {
  // Before openPlanTab(), so the first load already brings the offer.
  offerIntroPrice();
  openPlanTab();
  waitFor([&] { return byName("billing.plan.pro.monthly.intro") != nullptr; });
  screenshots("plan-tab-intro-price-ar");
}

// Japanese runs left to right, so only the locale changes and the suite needs no setup of its own.
class PlanTabJapaneseTest : public PlanTabScreenTest {
 protected:
  PlanTabJapaneseTest() : PlanTabScreenTest("ja") {}
};

TEST_F(PlanTabJapaneseTest, pictures) {
  openPlanTab();
  screenshots("plan-tab-ja");
  openRentalRecovery();
  screenshots("number-rental-recovery-ja");
}

// Separate from PlanTabJapaneseTest for the same reason as the Arabic pair: a second test named
// "pictures" needs its own suite.
class PlanTabJapaneseIntroTest : public PlanTabJapaneseTest {};

TEST_F(PlanTabJapaneseIntroTest, pictures) {
  offerIntroPrice();
  openPlanTab();
  waitFor([&] { return byName("billing.plan.pro.monthly.intro") != nullptr; });
  screenshots("plan-tab-intro-price-ja");
}

}  // namespace
}  // namespace velmora::testing
