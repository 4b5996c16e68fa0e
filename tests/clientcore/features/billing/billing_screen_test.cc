// The billing screen in a real window against the fake service: its two sections, each loading and failing
// on its own, the card actions and their refusals, the card setup and invoice links through the Stripe-link
// check, the overlapping plans announcement, and the pictures in both palettes and directions.

#include "clientcore/features/billing/billing_screen.h"

#include <gtest/gtest.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/menuitem.h>

#include <nlohmann/json.hpp>

#include "clientcore/core/i18n/text_direction.h"
#include "clientcore/features/billing/widgets/overlapping_plans_notice.h"
#include "tests/clientcore/features/billing/billing_screen_fixture.h"

namespace velmora::billing {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;

// Drives the billing screen like a user and checks the visible text, the requests the fake service
// recorded and the links handed to the launcher. The service's replies come from fixture members
// read at request time, so a test changes a status or a list and then reloads with F5 or Retry.
// Replies must be registered before the screen opens, because opening it starts the loads. Loading
// is asynchronous, so the steps wait for a text, a notice or a request before they check anything.
// The last two fixtures repeat the screen in Arabic and Japanese for pictures.
constexpr const char* kMethods = "/api/v1/me/purchases/stripe/payment-methods";
// Written with the /api/v1 prefix, since both the service's routes and the lookup of recorded
// requests take the full path.
constexpr const char* kInvoices = "/api/v1/me/purchases/stripe/invoices";

// The two cards differ on purpose. AMEX in capitals must show as American Express, and 3 and 2031
// as 03/31. The brand maestro must fall back to the plain word Card, and its missing is_default
// must count as not default.
json cards() {
  return {
      {"methods",
       {{{"id", "pm_1"},
         {"brand", "AMEX"},
         {"last4", "0005"},
         {"exp_month", 3},
         {"exp_year", 2031},
         {"is_default", true}},
        {{"id", "pm_2"}, {"brand", "maestro"}, {"last4", "4242"}, {"exp_month", 11}, {"exp_year", 2029}}}}};
}

// Each invoice takes another way to its link: a hosted page, an empty hosted link with a PDF to
// fall back on, and a hosted link on a foreign host without a PDF. The amounts are in the
// currency's smallest unit, so 1999 shows as $19.99 in usd but as ¥1,999 in jpy, which has no
// decimals.
json invoices() {
  return {{"invoices",
           {{{"number", "INV-0012"},
             {"status", "OPEN"},
             {"currency", "usd"},
             {"amount_paid", 1999},
             {"created", 1735689600},
             {"hosted_invoice_url", "https://invoice.stripe.com/i/in_12"}},
            {{"number", "INV-0011"},
             {"status", "paid"},
             {"currency", "jpy"},
             {"amount_paid", 1999},
             {"created", 1733011200},
             {"hosted_invoice_url", ""},
             {"invoice_pdf", "https://pay.stripe.com/invoice/in_11/pdf"}},
            {{"number", ""},
             {"status", "weird"},
             {"currency", "usd"},
             {"amount_paid", 500},
             {"created", 1730419200},
             {"hosted_invoice_url", "https://evil.example/in_10"}}}}};
}

class BillingScreenTest : public testing::BillingScreensTest {
 protected:
  using BillingScreensTest::BillingScreensTest;

  // The handlers capture the fixture and look at its members on every request, so later changes
  // take effect without registering again. A status other than 200 sends an error body in place of
  // the list.
  void serve() {
    service.onGet(kMethods, [this](const RecordedRequest&, FakeReply& reply) {
      if (methodsStatus != 200) {
        reply.json({{"error", "down"}}, methodsStatus);
        return;
      }
      reply.json(methods);
    });
    service.onGet(kInvoices, [this](const RecordedRequest&, FakeReply& reply) {
      if (invoicesStatus != 200) {
        reply.json({{"error", "down"}}, invoicesStatus);
        return;
      }
      reply.json(invoiceList);
    });
  }

  // Gives null when the card has no menu button, the button has no menu or the menu has no such
  // entry, which lets a test assert that an entry is absent. The search starts from the popup
  // because a GTK menu is not among the button's child widgets.
  Gtk::MenuItem* menuEntry(const std::string& card, const std::string& entry) {
    auto* more = dynamic_cast<Gtk::MenuButton*>(byName("billing.payment_method." + card + ".more"));
    if (!more || !more->get_popup()) return nullptr;
    return dynamic_cast<Gtk::MenuItem*>(
        testing::findByName(*more->get_popup(), "billing.payment_method." + card + "." + entry));
  }

  // The plan change sheet over the screen, with a priced preview.
  void sheetPicture(const std::string& name) {
    // The preview reply has to be in place before the sheet opens. It asks for 2000 minor units,
    // $20.00, which differs from the $49.00 list price below, so the two amounts can be told apart
    // in the picture.
    service.onPost(
        "/api/v1/me/subscription/bundle/change/preview", [](const RecordedRequest&, FakeReply& reply) {
          reply.json({{"quote_id", "q1"},
                      {"timing", "immediate"},
                      {"money", {{"exact", true}, {"currency", "usd"}, {"amount_due_minor", 2000}}},
                      {"credits", {{"available_after", 500}, {"deducted", 120}}},
                      {"warnings", {"overuse_deduction"}}});
        });
    ChangeOption option;
    option.target = PlanTarget{.planId = "pro", .cadence = BillingCadence::monthly};
    billing::PlanChangeSheetInput input;
    // The decision is handed in ready-made, so the picture does not depend on loading plans or
    // working out an upgrade.
    input.decision = billing::PlanTileDecision{.kind = billing::PlanTileKind::upgradeNow, .option = option};
    input.currentPlanName = "Plus";
    input.targetPlanName = "Pro";
    input.listPrice = "$49.00";
    openSheet(input);
    // The picture is taken only once the confirm button can be used, not while the sheet is still
    // waiting for its preview.
    waitFor([&] { return sensitive("billing.change_sheet.confirm"); });
    screenshot(name);
  }

  // GoogleTest builds a new fixture for every test, so lists and statuses changed in one test
  // start from these values again in the next.
  json methods = cards();
  json invoiceList = invoices();
  int methodsStatus = 200;
  int invoicesStatus = 200;
};

TEST_F(BillingScreenTest, ShowsCardsAndInvoicesAndKeepsOneSectionWhenTheOtherFails) {
  serve();
  open("/settings/billing");
  waitFor([&] { return showsText("American Express ····0005"); });
  EXPECT_TRUE(showsText("Expires 03/31 · Default"));
  EXPECT_TRUE(showsText("Card ····4242"));
  EXPECT_TRUE(showsText("Expires 11/29"));
  // The card that is already the default offers no entry to make it so, but it can still be
  // removed.
  EXPECT_EQ(menuEntry("pm_1", "default"), nullptr);
  EXPECT_NE(menuEntry("pm_1", "remove"), nullptr);
  EXPECT_NE(menuEntry("pm_2", "default"), nullptr);
  EXPECT_TRUE(showsText("Unpaid · INV-0012"));
  EXPECT_TRUE(showsText("$19.99"));
  EXPECT_TRUE(showsText("Paid · INV-0011"));
  EXPECT_TRUE(showsText("¥1,999"));
  screenshots("billing-screen");

  // The invoices fail to load again: their error and retry, while the cards stay.
  invoicesStatus = 500;
  // The status is changed before the key press, because the reload reads it when its request
  // arrives. The earlier cards have to survive this reload.
  key(GDK_KEY_F5);
  waitFor([&] { return showsText("Couldn’t load invoices"); });
  EXPECT_TRUE(showsText("American Express ····0005"));
  EXPECT_FALSE(showsText("Couldn’t load payment methods"));
  invoicesStatus = 200;
  invoiceList = {{"invoices", json::array()}};
  // Only one section has failed at this point, so the button's label is enough to find the right
  // Retry. The empty list set just before proves that the retry really asked again.
  click(*testing::findButton(screen(), "Retry"));
  waitFor([&] { return showsText("No invoices yet."); });

  // The cards fail: their own error; the invoices section is unaffected.
  methodsStatus = 503;
  key(GDK_KEY_F5);
  waitFor([&] { return showsText("Couldn’t load payment methods"); });
  EXPECT_TRUE(showsText("No invoices yet."));
  methodsStatus = 200;
  // An empty list has a text of its own, different from the error, so both states of the section
  // are seen in turn.
  methods = {{"methods", json::array()}};
  click(*testing::findButton(screen(), "Retry"));
  waitFor([&] { return showsText("No saved cards. Add one so your plan can renew."); });
  screenshot("billing-screen-empty");
}

TEST_F(BillingScreenTest, CardActionsReloadTheListAndReportFailures) {
  serve();
  service.onPatch("/api/v1/me/purchases/stripe/default-payment-method",
                  [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
  // The handler holds a reference to this status and answers every removal with it; 500 makes the
  // confirmed removal fail.
  int detachStatus = 500;
  service.onDelete("/api/v1/me/purchases/stripe/payment-methods/:id",
                   [&detachStatus](const RecordedRequest&, FakeReply& reply) {
                     reply.json(json::object(), detachStatus);
                   });
  open("/settings/billing");
  waitFor([&] { return showsText("Card ····4242"); });
  // Counted before the action, so that a higher count later can only come from a new load of the
  // list.
  const std::size_t loads = requestsTo("GET", kMethods).size();
  menuEntry("pm_2", "default")->activate();
  waitFor([&] { return requestsTo("GET", kMethods).size() > loads; });
  // Asserted rather than expected, because the next line indexes the first recorded request.
  ASSERT_EQ(requestsTo("PATCH", "/api/v1/me/purchases/stripe/default-payment-method").size(), 1u);
  EXPECT_EQ(json::parse(requestsTo("PATCH", "/api/v1/me/purchases/stripe/default-payment-method")[0].body),
            (json{{"payment_method_id", "pm_2"}}));

  // Removing asks first; a refused removal is reported and the card stays.
  menuEntry("pm_2", "remove")->activate();
  waitFor([&] { return showsText("Remove card?"); });
  EXPECT_TRUE(showsText("The card ending in 4242 will be removed from your account."));
  // Cancelling the question must leave no DELETE behind; the same entry is then chosen again and
  // confirmed.
  click(*testing::findButton(screen(), "Cancel"));
  EXPECT_TRUE(requestsTo("DELETE", "/api/v1/me/purchases/stripe/payment-methods/pm_2").empty());
  menuEntry("pm_2", "remove")->activate();
  waitFor([&] { return showsText("Remove card?"); });
  click(*testing::findButton(screen(), "Remove card"));
  waitFor([&] { return !requestsTo("DELETE", "/api/v1/me/purchases/stripe/payment-methods/pm_2").empty(); });
  // The request is recorded before the screen has handled its answer, so the notice needs a wait
  // of its own before the card is looked for.
  waitFor([&] { return !told().empty(); });
  EXPECT_TRUE(showsText("Card ····4242"));
}

// A refused default card and a refused card setup reach the user with the service's text; the list is not
// read again and the controls are usable again.
TEST_F(BillingScreenTest, ARefusedDefaultCardOrCardSetupIsReported) {
  serve();
  service.onPatch("/api/v1/me/purchases/stripe/default-payment-method",
                  [](const RecordedRequest&, FakeReply& reply) {
                    reply.json({{"error", "Card declined"}}, 402);
                  });
  service.onPost("/api/v1/me/purchases/stripe/payment-methods/setup-session",
                 [](const RecordedRequest&, FakeReply& reply) {
                   reply.json({{"error", "Setup is down"}}, 503);
                 });
  open("/settings/billing");
  waitFor([&] { return showsText("Card ····4242"); });
  const std::size_t loads = requestsTo("GET", kMethods).size();

  menuEntry("pm_2", "default")->activate();
  waitFor([&] { return noticed("Card declined"); });
  // Compared only after the notice has appeared, when the refusal has been handled; the unchanged
  // count shows that no reload followed.
  EXPECT_EQ(requestsTo("GET", kMethods).size(), loads);
  EXPECT_NE(menuEntry("pm_2", "default"), nullptr);

  clickName("billing.payment_methods.add");
  waitFor([&] { return noticed("Setup is down"); });
  // The notice may come before the button is released, so its return to use is awaited separately.
  waitFor([&] { return sensitive("billing.payment_methods.add"); });
  EXPECT_TRUE(launcher->launched().empty());
  EXPECT_EQ(requestsTo("GET", kMethods).size(), loads);
}

TEST_F(BillingScreenTest, OpensOnlyStripePagesForCardSetupAndInvoices) {
  serve();
  // Captured by reference in the handler, so giving it a new value later changes the next reply.
  std::string setupPage = "https://checkout.stripe.com/c/setup_1";
  service.onPost("/api/v1/me/purchases/stripe/payment-methods/setup-session",
                 [&setupPage](const RecordedRequest&, FakeReply& reply) {
                   reply.json({{"checkout_url", setupPage}});
                 });
  open("/settings/billing");
  waitFor([&] { return showsText("Unpaid · INV-0012"); });

  clickName("billing.payment_methods.add");
  waitFor([&] { return !launcher->launched().empty(); });
  EXPECT_EQ(launcher->launched().back(), "https://checkout.stripe.com/c/setup_1");
  const json setup =
      json::parse(requestsTo("POST", "/api/v1/me/purchases/stripe/payment-methods/setup-session")[0].body);
  // Finishing and cancelling lead back to the same place. The route is percent-encoded inside the
  // return link: %2Fprofile%3Ftab%3D1 stands for /profile?tab=1.
  EXPECT_EQ(setup["success_url"], setup["cancel_url"]);
  EXPECT_NE(setup["success_url"].get<std::string>().find("route=%2Fprofile%3Ftab%3D1"), std::string::npos);

  // A setup page outside Stripe is refused and never opened.
  setupPage = "https://stripe.com.evil.example/setup";
  // The button has to be usable again after the first setup, or the second click would do nothing.
  waitFor([&] { return sensitive("billing.payment_methods.add"); });
  clickName("billing.payment_methods.add");
  waitFor([&] { return noticed("Couldn’t open the card setup page. Try again."); });
  // The count is still 1 from the first setup page, which shows that the refused link never
  // reached the launcher.
  EXPECT_EQ(launcher->launched().size(), 1u);

  // The invoice rows: the hosted page, else the PDF; a link outside Stripe is refused.
  std::vector<Gtk::Widget*> rows =
      testing::findAll(screen(), [](Gtk::Widget& w) { return w.get_name() == "billing.invoice"; });
  // The checks below rely on the rows standing in the order of the served list, with all three
  // present.
  ASSERT_EQ(rows.size(), 3u);
  for (Gtk::Widget* row : rows) {
    // Clicks the first widget in the row that can take focus and then leaves the inner loop, so
    // each row is activated once.
    for (Gtk::Widget* target : testing::findAll(*row, [](Gtk::Widget& w) { return w.get_can_focus(); })) {
      click(*target);
      break;
    }
  }
  // One setup page and two invoices make three launches; the third row's foreign link adds none
  // and gives a notice instead.
  waitFor([&] { return launcher->launched().size() == 3u; });
  EXPECT_EQ(launcher->launched()[1], "https://invoice.stripe.com/i/in_12");
  EXPECT_EQ(launcher->launched()[2], "https://pay.stripe.com/invoice/in_11/pdf");
  waitFor([&] { return noticed("Couldn’t open this invoice. Try again."); });
}

TEST_F(BillingScreenTest, OneDialogForTwoDoubleBillingWarnings) {
  serve();
  open("/settings/billing");
  std::vector<std::string> went;
  const json warning = {{"action", "double_billing_warning"}};
  // As the start-up does for a subscription event: only a double-billing warning is announced.
  auto announce = [&](const json& payload) {
    // Any other event ends here without opening a dialog, as the change_applied payload below
    // shows.
    if (!billing::reportsOverlappingPlans(payload)) return;
    widgets::ModalContext modal{router->rootNavigator(), texts, screen()};
    // The announcement runs as its own task, since it lasts as long as the dialog is open. Places
    // the user chooses to go are collected in a list instead of being opened.
    engine::spawn(billing::announceOverlappingPlans(modal, [&went](std::string to) { went.push_back(to); }),
                  "announce");
    settle();
  };
  announce({{"action", "change_applied"}});
  EXPECT_FALSE(billing::overlappingPlansAnnounced());
  announce(warning);
  announce(warning);
  // Counts the titles on screen, because a plain search for the text would also succeed with two
  // dialogs on top of each other.
  EXPECT_EQ(testing::findAll(screen(),
                             [](Gtk::Widget& w) {
                               auto* label = dynamic_cast<Gtk::Label*>(&w);
                               return label && label->get_text() == "You’re paying for multiple plans";
                             })
                .size(),
            1u);
  EXPECT_TRUE(showsText("Open the Plan tab to cancel the one you don’t need."));
  screenshot("overlapping-plans-dialog");
  click(*testing::findButton(screen(), "Close"));
  // Closing must clear the announced state; otherwise the warning sent next would be swallowed.
  // Closing also navigates nowhere, as the empty list shows.
  EXPECT_FALSE(billing::overlappingPlansAnnounced());
  EXPECT_TRUE(went.empty());
  // After it closed, the next warning opens it again; "View plans" goes to the plan tab.
  announce(warning);
  click(*testing::findButton(screen(), "View plans"));
  EXPECT_EQ(went, std::vector<std::string>{"/profile?tab=1"});
}

class BillingScreenArabic : public BillingScreenTest {
 protected:
  // The locale goes through the inherited constructor to the screens, which are built before SetUp
  // runs.
  BillingScreenArabic() : BillingScreenTest("ar") {}
  // GTK's default direction applies to the whole process, so TearDown has to set it back, or later
  // tests would be laid out from right to left as well.
  void SetUp() override { Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_RTL); }
  void TearDown() override { Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_LTR); }
};

TEST_F(BillingScreenArabic, PictureRightToLeft) {
  serve();
  open("/settings/billing");
  waitFor([&] {
    // Either sign of loaded content ends the wait. The invoice rows are found by widget name,
    // which does not depend on the translation as the card's text does.
    return showsText("Card ····4242") || !testing::findAll(screen(), [](Gtk::Widget& w) {
                                            return w.get_name() == "billing.invoice";
                                          }).empty();
  });
  settle();
  expectRightToLeft("billing.screen");
  screenshot("billing-screen-ar");
  // Comes after the screen's own picture, because the sheet covers the screen.
  sheetPicture("plan-change-sheet-ar");
}

class BillingScreenJapanese : public BillingScreenTest {
 protected:
  // Only the locale changes; the text direction stays left to right, so no SetUp is needed.
  BillingScreenJapanese() : BillingScreenTest("ja") {}
};

TEST_F(BillingScreenJapanese, Picture) {
  serve();
  open("/settings/billing");
  waitFor([&] {
    return testing::findAll(screen(), [](Gtk::Widget& w) {
             // Counting the three named rows tells that the invoices have loaded without relying
             // on any Japanese text.
             return w.get_name() == "billing.invoice";
           }).size() == 3u;
  });
  screenshot("billing-screen-ja");
  sheetPicture("plan-change-sheet-ja");
}

}  // namespace
}  // namespace velmora::billing
