// The bordered notice box of billing and prepaid notices in a real window: its texts, identifiers and button,
// the keyboard, and pictures in both palettes, compact and wide, in Arabic (right to left) and Japanese
// (build/screenshots/billing/); and the gate of the number rental card.
#include "clientcore/core/views/prepaid_notice.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/models/billing/billing_json.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/features/billing/widgets/phone_rental_offer_gate.h"
#include "tests/support/gtk_input.h"
#include "tests/support/themed_window.h"

namespace velmora {
namespace {

using nlohmann::json;

std::shared_ptr<const AppLocalizations> catalog(const char* tag) {
  return i18n::lookupAppLocalizations(i18n::parseLocaleTag(tag));
}

// Every billing notice the plan tab shows, one under the other.
Gtk::Box* allNotices(const AppLocalizations& t, widgets::BillingNoticeHandler onAction) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  column->set_border_width(16);
  // The notice functions may return nothing, and such a notice is left out without an error. The
  // tests notice a gap only where they look up a text and assert that it was found.
  const auto add = [&](const std::optional<BillingNoticeContent>& content) {
    if (content) column->pack_start(*widgets::makeBillingNotice(*content, onAction), Gtk::PACK_SHRINK);
  };
  add(accountReviewNotice(true, t));
  add(paymentIssueNotice(t));
  // A pending payment with an invoice address: this is the notice whose button must hand that very
  // address to the handler.
  add(changeInProgressNotice(
      ChangeInProgress::fromJson(
          {{"state", "pending_payment"}, {"hosted_invoice_url", "https://invoice.stripe.com/i/1"}}),
      PlanChangePlatform::web, t));
  // This change has no address, only an attempt id.
  add(changeInProgressNotice(
      ChangeInProgress::fromJson({{"state", "awaiting_precondition"}, {"attempt_id", "a1"}}),
      PlanChangePlatform::web, t));
  // A plan billed through another provider, still renewing, and seen from the web. Its plan id is
  // the only "pro" in the data, so the sentence about turning off renewal of Pro comes from here.
  add(continuingPlanNotice(ContinuingPlan::fromJson({{"plan_id", "pro"},
                                                     {"provider", "apple"},
                                                     {"auto_renewing", true},
                                                     {"ends_at", "2025-04-01T12:00:00Z"}}),
                           PlanChangePlatform::web, t, t.localeName()));
  // Built straight from its options with a message alone, to have a notice without an action in
  // the column.
  column->pack_start(*Gtk::make_managed<widgets::PrepaidNotice>(
                         widgets::PrepaidNoticeOptions{.message = t.prepaidCallRefusedBusy()}),
                     Gtk::PACK_SHRINK);
  column->show_all();
  return column;
}

TEST(PrepaidNotice, theMessageCarriesItsIdentifierAndTheButtonItsAction) {
  testing::ThemedWindow frame;
  auto t = catalog("en");
  // Keeps a copy of each press in order, so the mouse and the keyboard part can each check that
  // exactly one entry was added.
  std::vector<std::pair<BillingNoticeAction, std::optional<std::string>>> pressed;
  Gtk::Box* column = allNotices(*t, [&](BillingNoticeAction action, const std::optional<std::string>& link) {
    pressed.emplace_back(action, link);
  });
  frame.window().add(*column);
  frame.window().set_default_size(720, 900);
  frame.window().show_all();
  // Lets the layout finish first: the click below needs a button that already has its place and
  // size.
  frame.settle();

  Gtk::Widget* review = testing::findByText(*column, t->planChangeReasonAccountReview());
  ASSERT_NE(review, nullptr);
  // Widget names serve as identifiers that do not change with the language, unlike the texts used
  // here to find the widgets.
  EXPECT_EQ(review->get_name(), "billing.account_review");
  Gtk::Widget* finish = testing::findByText(*column, t->planChangeFinishPayment());
  ASSERT_NE(finish, nullptr);
  EXPECT_EQ(finish->get_name(), "billing.change.finish_payment");
  // Checked before the click, since a press on a button nobody can see would prove nothing.
  ASSERT_TRUE(testing::reallyVisible(*finish));
  testing::clickAt(*finish, 5, 5);
  frame.settle();
  // Asserted, not just expected, because the next lines index into the vector.
  ASSERT_EQ(pressed.size(), 1U);
  EXPECT_EQ(pressed[0].first, BillingNoticeAction::openInvoice);
  EXPECT_EQ(pressed[0].second, "https://invoice.stripe.com/i/1");

  // From the keyboard alone: the button takes the focus and Return presses it.
  auto* resume = dynamic_cast<Gtk::Button*>(testing::findByText(*column, t->planChangeSwitchResume()));
  ASSERT_NE(resume, nullptr);
  resume->grab_focus();
  // The key goes to the window, which passes it to the focused button, so this covers focus and
  // activation together.
  frame.key(GDK_KEY_Return);
  frame.settle();
  ASSERT_EQ(pressed.size(), 2U);
  EXPECT_EQ(pressed[1].first, BillingNoticeAction::resumeSwitch);
  // The sentence is spelled out with the typographic apostrophe U+2019; a straight one would not
  // be found.
  EXPECT_TRUE(testing::reallyVisible(
      *testing::findByText(*column, "Turn off renewal of Pro so you aren\u2019t charged twice.")));
}

// Draws three languages in two palettes and two widths, twelve pictures in all. Besides the
// pictures, the only check is the column's direction.
TEST(PrepaidNotice, PicturesInBothPalettesWidthsAndScripts) {
  for (const char* tag : {"en", "ar", "ja"}) {
    // Set before any widget of this language is built, so the whole column is created in the right
    // direction.
    widgets::applyTextDirection(i18n::parseLocaleTag(tag));
    auto t = catalog(tag);
    for (const auto mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
      for (const int width : {360, 900}) {
        testing::ThemedWindow frame(mode);
        // An empty handler is enough, as no button is pressed here.
        Gtk::Box* column = allNotices(*t, {});
        frame.window().add(*column);
        frame.window().set_default_size(width, 200);
        frame.window().show_all();
        frame.settle();
        EXPECT_EQ(column->get_direction(), std::string(tag) == "ar" ? Gtk::TEXT_DIR_RTL : Gtk::TEXT_DIR_LTR);
        // Gives names such as "notices-ar-compact-dark": 360 is below 600 and so compact, 900 is
        // wide.
        frame.screenshot("billing", std::string("notices-") + tag + "-" + (width < 600 ? "compact" : "wide") +
                                        "-" + (mode == theme::ThemeMode::light ? "light" : "dark"));
      }
    }
  }
  // The direction is shared by the whole process, so it is set back for the tests that follow,
  // whichever language the loop ended with.
  widgets::applyTextDirection(i18n::parseLocaleTag("en"));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The rental card behind its gate, with the wallet's report and the registered numbers given.
struct Gated {
  // The answers are fixed in the container before the gate is built, and the constructor returns
  // only once both have been delivered and laid out. A test can therefore check the card right
  // away.
  Gated(std::optional<bool> provisioning, std::optional<int> rentedNumbers, bool refused)
      : container(overrides(provisioning, rentedNumbers)) {
    card = Gtk::make_managed<Gtk::Label>("Rent a number");
    gate = Gtk::make_managed<billing::PhoneRentalOfferGate>(engine::Ref(container), *card, refused);
    frame.window().add(*gate);
    frame.window().show_all();
    // Reading the providers in the condition also starts them. Checking earlier could catch the
    // gate while it still knows neither answer.
    testing::runMainLoopUntil([&] {
      return !container.read(walletServiceAvailabilityProvider).isLoading() &&
             !container.read(registeredNumbersProvider).isLoading();
    });
    frame.settle();
  }
  // Takes the gate out of the window before the members go. The container is destroyed before the
  // frame, so a gate left inside would outlive the container its Ref points to.
  ~Gated() { frame.window().remove(); }

  // Static because it runs in the initialiser list, before the object is complete.
  static std::vector<engine::Override> overrides(std::optional<bool> provisioning,
                                                 std::optional<int> rented) {
    json report = json::object();
    // Without a value the key is left out altogether, which is the "nothing reported" case and not
    // the same as false.
    if (provisioning) report["number_provision"] = *provisioning;
    json numbers = json::array();
    // No value and 0 both give an empty list. The index completes the number, so the first is
    // +13125550100; a single digit keeps the length right, which holds up to ten numbers.
    for (int i = 0; i < rented.value_or(0); ++i)
      numbers.push_back({{"id", "n" + std::to_string(i)},
                         {"number", "+1312555010" + std::to_string(i)},
                         {"is_purchased_did", true}});
    return {
        engine::overrideWithValue(walletServiceAvailabilityProvider, ServiceAvailability::fromJson(report)),
        engine::overrideWithValue(registeredNumbersProvider,
                                  RegisteredNumbersData::fromJson({{"registered_numbers", numbers}}))};
  }

  testing::ThemedWindow frame;
  engine::ProviderContainer container;
  Gtk::Label* card = nullptr;
  billing::PhoneRentalOfferGate* gate = nullptr;
};

TEST(PhoneRentalOfferGate, theCardShowsOnlyWhileRentalIsOffered) {
  struct Case {
    const char* name;
    std::optional<bool> provisioning;
    std::optional<int> rented;
    bool refused;
    bool shown;
  };
  // Without a refusal, only an explicit "unavailable" hides the card, and one rented number brings
  // it back. After a refusal only an explicit "available" shows it: neither a missing report nor a
  // rented number is enough.
  const std::vector<Case> cases{
      {"provisioning available", true, 0, false, true},
      {"nothing reported", std::nullopt, 0, false, true},
      {"unavailable without numbers", false, 0, false, false},
      {"unavailable with a rented number", false, 1, false, true},
      {"refused, reported available", true, 0, true, true},
      {"refused, not reported", std::nullopt, 1, true, false},
      {"refused, unavailable with a number", false, 1, true, false},
  };
  for (const Case& c : cases) {
    Gated gated(c.provisioning, c.rented, c.refused);
    EXPECT_EQ(gated.gate->offered(), c.shown) << c.name;
    EXPECT_EQ(testing::reallyVisible(*gated.card), c.shown) << c.name;
  }
  // Unavailable, but shown thanks to the one rented number. That makes it a card a refusal can
  // take away while it is on screen, not only at construction.
  Gated later(false, 1, false);
  EXPECT_TRUE(testing::reallyVisible(*later.card));
  later.gate->setRentalRefused(true);
  later.frame.settle();
  EXPECT_FALSE(testing::reallyVisible(*later.card)) << "a refusal hides the card until provisioning returns";
}

}  // namespace
}  // namespace velmora
