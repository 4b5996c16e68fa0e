// The number search and order page and the requirements page in a real window on the app's route table,
// against the fake service through the real REST client and real journal files: a search and an order by
// keyboard alone, an order whose first attempt gets no answer recovered from its panel and completed once,
// a journaled order shown again after a restart, and the requirements form (the pattern check, the upload
// that keeps the previous document, a list it cannot trust, the submission that locks the form). Pictures
// in build/screenshots/numbers/, light and dark, compact and wide, and in Arabic and Japanese.

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/features/numbers/numbers_screens.h"
#include "clientcore/features/numbers/records/countries.h"
#include "clientcore/features/numbers/state/number_order_store.h"
#include "clientcore/features/numbers/widgets/select_number_country_sheet.h"
#include "engine/async/fake_clock.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/gtk_input.h"
#include "tests/support/platform_fakes/recording_file_selector.h"
#include "tests/support/run_until_done.h"
#include "tests/support/signed_in_screens.h"
#include "tests/support/test_environment.h"
#include "tests/support/themed_window.h"

namespace velmora::numbers {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// Goes on each reply built by answerOrder, the 200 and the 404 alike. The 504 of an unanswered
// first order is sent without it.
constexpr const char* kProtocol = "X-Number-Order-Protocol";

// Takes the first value under the name. A parameter that is absent and one sent empty both come
// back as "", so a check against "" can't tell them apart.
std::string queried(const RecordedRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.query) {
    if (key == name) return value;
  }
  return "";
}

// Keeps only letters and digits of the running test's name, so "searchAndRecoveryPictures/ar"
// gives "u_searchAndRecoveryPicturesar". The suite's name is not part of it: two tests share a
// user if their own names come out alike. It needs a running test, which gtest guarantees while a
// fixture is being constructed.
std::string testUser() {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // The cast matters because isalnum is undefined for a negative char.
  name.erase(std::remove_if(name.begin(), name.end(),
                            [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }),
             name.end());
  return "u_" + name.substr(0, 100);
}

// The signed-in user (one per test) and the file selector the screens are wired with, made before them.
struct NumberScreensFakes {
  std::string user = testUser();
  std::shared_ptr<testing::RecordingFileSelector> files = std::make_shared<testing::RecordingFileSelector>();
};

// The screens' timers (toasts) stand still until a test advances them.
class NumberScreensTest : public ::testing::Test,
                          protected NumberScreensFakes,
                          public testing::SignedInScreens {
 protected:
  // Bases are constructed in the order they are listed, so `user` and `files` from
  // NumberScreensFakes already exist when they are handed to SignedInScreens. Listing
  // SignedInScreens first would pass it members that are not yet constructed.
  explicit NumberScreensTest(const std::string& locale = "en")
      : SignedInScreens({.locale = locale,
                         .screens = registerNumbersScreens,
                         .overrides = {engine::overrideWithValue(
                             fileSelectorProvider, std::shared_ptr<engine::platform::FileSelector>(files))},
                         .stillClock = true,
                         .textDirection = false,
                         .userId = user}) {
    // The routes are registered before the window is shown, so a read made as soon as it appears
    // finds its handler.
    serveShop();
    show(1024, 760);
  }
  // Called here and not left to the base: once this body ends, the counters and JSON that the
  // handlers reach through `this` are destroyed, while the SignedInScreens base lives on a little
  // longer.
  ~NumberScreensTest() override { takeDown(); }

  // The handlers that capture `this` read the fixture's fields at the time of each request, so a
  // test can set registeredNumbers or firstOrderUnanswered any time before the page asks. A test
  // that registers one of these paths again relies on its own handler taking over.
  void serveShop() {
    service.onGet("/api/v1/me/numbers", [this](const RecordedRequest&, FakeReply& reply) {
      ++numberReads;
      reply.json(
          {{"user_id", user}, {"registered_numbers", registeredNumbers}, {"did_limit", 3}, {"did_count", 0}});
    });
    // One country for each branch of the page: US can be searched at once, GB first needs
    // documents and has no status for them yet.
    service.onGet("/api/v1/me/numbers/countries", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"countries",
                   {{{"code", "US"}, {"requires_documents", false}},
                    {{"code", "GB"}, {"requires_documents", true}, {"documents_status", ""}}}}});
    });
    // Only US has stock. The total is fixed at 12 whatever the filters, which is what makes the
    // page say "Showing 2 of 12". The filters are not applied here; a test checks them in the
    // recorded request.
    service.onGet("/api/v1/me/numbers/available", [](const RecordedRequest& request, FakeReply& reply) {
      json numbers = json::array();
      if (queried(request, "country") == "US") {
        numbers.push_back({{"phone_number", "+14155550123"},
                           {"country", "US"},
                           {"region", "CA"},
                           {"city", "San Francisco"},
                           {"features", {{"sms", true}}}});
        // No city and no features: this entry yields the "CA · Voice only" line, where the first
        // one reads "San Francisco, CA".
        numbers.push_back({{"phone_number", "+14155550188"}, {"country", "US"}, {"region", "CA"}});
      }
      reply.json({{"numbers", numbers}, {"total", 12}});
    });
    // An order is known only once its id is in `acquired`, put there by the POST handler or by a
    // test directly. Any other id gets a 404 that still carries the protocol and key headers, so
    // it is a proper answer about that order and not a bare failure.
    service.onGet("/api/v1/me/numbers/orders/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      const std::string id = request.params.at("id");
      if (acquired.count(id)) {
        answerOrder(reply, request, orderResult(id), 200);
      } else {
        answerOrder(reply, request, {{"code", "number_order_not_found"}}, 404);
      }
    });
    // Counts the attempt before choosing the answer. With firstOrderUnanswered set, attempt 1 gets
    // a 504 and its id is not stored, so a status read after it finds no order; attempt 2 stores
    // its id and gets 200. With the flag cleared the first attempt succeeds.
    service.onPost("/api/v1/me/numbers/order", [this](const RecordedRequest& request, FakeReply& reply) {
      const std::string id = request.headers.get("Idempotency-Key").value_or("");
      ++posts;
      if (posts == 1 && firstOrderUnanswered) {
        reply.json({{"code", "carrier_timeout"}}, 504);
        return;
      }
      acquired.insert(id);
      answerOrder(reply, request, orderResult(id), 200);
    });
  }
  // The result names +14155550123 whatever number was asked for, so tests that complete an order
  // have to order that one.
  static json orderResult(const std::string& id) {
    return {{"request_id", id},
            {"phone_number", "+14155550123"},
            {"purchase_id", "0190a0b2-7c3d-7e4f-9a5b-6c7d8e9f0a1c"},
            {"status", "acquired"},
            {"code", ""},
            {"start_before", "2030-03-01T10:00:00Z"},
            {"replayed", false}};
  }
  // Echoes the request's Idempotency-Key so that the answer can be matched to the order it belongs
  // to. A request without the header gets an empty one back.
  static void answerOrder(FakeReply& reply, const RecordedRequest& request, const json& body, int status) {
    reply.json(body, status);
    reply.header(kProtocol, "prepaid-v1");
    reply.header("Idempotency-Key", request.headers.get("Idempotency-Key").value_or(""));
  }

  // Goes to the profile first and pushes the page on top of it, so there is always a page beneath
  // to return to. Each step is settled before the next.
  void open(const std::string& location) {
    router->go("/profile");
    settle();
    router->push(location);
    settle();
  }
  // False also when no such widget exists, so an EXPECT_FALSE on it does not prove that the
  // control is on screen. GTK counts the parents as well: a control inside a disabled container is
  // not sensitive.
  bool sensitive(const std::string& name) {
    Gtk::Widget* found = byName(name);
    return found && found->is_sensitive();
  }
  // A key press as the focused window takes it; another test's window on the same display may have taken
  // the focus meanwhile, so the window is given it back first.
  void key(guint keyval, GdkModifierType state = static_cast<GdkModifierType>(0)) {
    if (!frame_.window().has_toplevel_focus()) activate();
    frame_.key(keyval, state);
  }
  // Sends one key press for each byte, so the text has to be ASCII; a character of several bytes
  // would arrive as several wrong keys.
  void type(const std::string& text) {
    for (char c : text) key(gdk_unicode_to_keyval(static_cast<guint32>(c)));
  }
  // Tabs until the control named `name` has the focus; false when a whole round never reaches it.
  bool tabTo(const std::string& name) {
    // The focus is looked at before each Tab, so a control that already has it is found without a
    // key press. The check after the loop covers the place reached by the last Tab. GTK passes
    // over insensitive controls, so a disabled one is never reached.
    for (int i = 0; i < 60; ++i) {
      if (focusName() == name) return true;
      key(GDK_KEY_Tab);
    }
    return focusName() == name;
  }
  // Tabs until a button labelled `label` has the focus (the dialog's, when one is open above the page).
  bool tabToButton(const std::string& label) {
    // Goes by the visible text, which dialog buttons have even where the tests know no widget name
    // for them. The text may be the button's own label or sit in a child widget, so both are
    // tried. Focus on anything other than a button is passed over.
    for (int i = 0; i < 60; ++i) {
      if (auto* button = dynamic_cast<Gtk::Button*>(frame_.window().get_focus())) {
        if (testing::findByText(*button, label) != nullptr || button->get_label() == label) return true;
      }
      key(GDK_KEY_Tab);
    }
    return false;
  }
  std::vector<std::string> frame_toasts() { return frame_.toasts(); }
  Gtk::Widget& frame_window() { return frame_.window(); }
  // Light and dark, wide and compact, of what is on screen now.
  void screenshots(const std::string& name) {
    // Four pictures for each call: "search-results" gives search-results-wide-light, -wide-dark,
    // -compact-light and -compact-dark.
    for (const auto& [width, size] : {std::pair{1024, "wide"}, std::pair{400, "compact"}}) {
      frame_.resize(width, 760);
      for (const auto& [mode, palette] :
           {std::pair{theme::ThemeMode::light, "light"}, std::pair{theme::ThemeMode::dark, "dark"}}) {
        frame_.setPalette(mode);
        frame_.screenshot("numbers", name + "-" + size + "-" + palette);
      }
    }
    // Back to the light palette and the size the fixture opened with, so the steps after a picture
    // run on the same layout as those before it.
    frame_.setPalette(theme::ThemeMode::light);
    frame_.resize(1024, 760);
  }
  // Opens the journal under the store's own name, which is how a test reaches the records the page
  // works on, to plant one beforehand or to look at what is left.
  std::shared_ptr<TransactionalRecordStorage> orderJournal() {
    return createRecordStorage(kNumberOrderStoreName);
  }

  // The held numbers as the service lists them; empty unless a test fills it before opening the
  // page.
  json registeredNumbers = json::array();
  // Request ids of the orders the service has placed. Inserting one by hand makes an order count
  // as placed without any POST.
  std::set<std::string> acquired;
  // Every order POST counts, the unanswered one included.
  int posts = 0;
  int numberReads = 0;
  // On by default, so a test that wants its first order to succeed has to clear it.
  bool firstOrderUnanswered = true;
};

// Runs search, order, a 504, the resend and the acknowledgement in one go, since each step needs
// the state left by the one before. The central rule is that the resend carries the request id of
// the first attempt, so that the service can't take it for a second order.
TEST_F(NumberScreensTest, anOrderByKeyboardIsRecoveredFromItsPanelAndCompletesOnce) {
  open("/profile/select-number");
  ASSERT_NE(byName("numbers.selectNumber"), nullptr);
  activate();
  // The digit filters are the first fields; Enter in one of them searches with what was typed.
  ASSERT_TRUE(tabTo("numbers.search.startsWith"));
  type("415");
  key(GDK_KEY_Return);
  waitFor([&] { return showsText("Showing 2 of 12"); });
  // Exactly one search in the log shows that typing the three digits sent nothing by itself and
  // that only Enter did.
  std::vector<RecordedRequest> searches;
  for (const RecordedRequest& r : service.requests()) {
    if (r.path == "/api/v1/me/numbers/available") searches.push_back(r);
  }
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(queried(searches[0], "starts_with"), "415");
  EXPECT_EQ(queried(searches[0], "country"), "US");
  // The page wraps numbers in direction marks so that they keep their order in right-to-left text;
  // the expected text has to be wrapped the same way to match.
  EXPECT_TRUE(showsText(PhoneNumberService::ltrIsolate("+1 415-555-0123")));
  EXPECT_TRUE(showsText("San Francisco, CA"));
  EXPECT_TRUE(showsText("CA · Voice only"));
  // Results can be on screen before their buttons can be used, and Tab passes over a disabled
  // button, so this wait has to come before tabTo.
  waitFor([&] { return sensitive("numbers.search.get.+14155550123"); });
  screenshots("search-results");

  // Get, confirmed from the keyboard; the first attempt gets no answer.
  ASSERT_TRUE(tabTo("numbers.search.get.+14155550123"));
  key(GDK_KEY_Return);
  waitFor([&] { return showsText("Get this number?"); });
  screenshots("order-confirm");
  ASSERT_TRUE(tabToButton("Get number"));
  key(GDK_KEY_Return);
  waitFor([&] {
    return showsText("Couldn’t confirm the result. Keep this order and check again before placing another.");
  });
  // The 504 was not followed by a resend of the page's own accord: the second attempt is left to
  // the user.
  EXPECT_EQ(posts, 1);
  EXPECT_TRUE(showsText("Your number order"));
  EXPECT_TRUE(showsText("Order pending. The number isn’t ready yet."));
  // No new order while this one is unresolved.
  EXPECT_FALSE(sensitive("numbers.search.get.+14155550188"));
  screenshots("order-recovery-unknown");

  // The panel's resend is the same order: the service places it now.
  ASSERT_TRUE(tabTo("numbers.orderRecovery.retry"));
  key(GDK_KEY_Return);
  waitFor([&] { return showsText("Number added to your account."); });
  // Two POSTs in all: the first got the 504, the second placed the order.
  EXPECT_EQ(posts, 2);
  std::set<std::string> keys;
  for (const RecordedRequest& r : service.requests()) {
    // The prefix takes in both the POST to /order and the status reads under /orders/, so all
    // requests about the order have to carry one key. A request without the header would add "" to
    // the set and fail the check too.
    if (r.path.rfind("/api/v1/me/numbers/order", 0) == 0)
      keys.insert(r.headers.get("Idempotency-Key").value_or(""));
  }
  EXPECT_EQ(keys.size(), 1u) << "the order went out under two request ids";
  screenshots("order-recovery-acquired");
  // Taken before the acknowledgement, so that only a read of the number list made after it can
  // satisfy the wait below.
  const int readsBefore = numberReads;
  ASSERT_TRUE(tabTo("numbers.orderRecovery.acknowledge"));
  key(GDK_KEY_Return);
  waitFor([&] { return byName("numbers.orderRecovery.status") == nullptr; });
  const std::vector<std::string> toasts = frame_toasts();
  EXPECT_TRUE(std::any_of(toasts.begin(), toasts.end(), [](const std::string& t) {
    return t.find("added to your account") != std::string::npos;
  }));
  waitFor([&] { return numberReads > readsBefore; });
  // Acknowledging has cleared the journal as well as the panel; a record left behind would bring
  // the panel back the next time the page opens.
  EXPECT_EQ(runUntilDone(numberOrdersPending(orderJournal(), service.baseUrl() + "/api/v1", user)), false);
  // With nothing left unresolved, the other number can be ordered again.
  waitFor([&] { return sensitive("numbers.search.get.+14155550188"); });
}

// Stands in for a restart by preparing and starting an order directly in the store, with no page
// open and no request sent. The page then has only the journal to learn of it from.
TEST_F(NumberScreensTest, aJournaledOrderIsShownAgainAfterARestart) {
  // Lets any POST succeed, so if the check did place an order it would go through and show up in
  // `posts`.
  firstOrderUnanswered = false;
  auto store = std::make_shared<NumberOrderStore>(orderJournal(), service.baseUrl() + "/api/v1");
  const NumberOrderRequest order =
      runUntilDone(store->start(runUntilDone(store->prepare(user, "+14155550123"))));
  // The service knows the order as placed although the client never heard so; the status check has
  // to find that out.
  acquired.insert(order.requestId());
  open("/profile/select-number");
  waitFor([&] { return showsText("Order pending. The number isn’t ready yet."); });
  EXPECT_TRUE(
      showsText("Checking status won’t buy another number, and adding credits won’t retry this order."));
  EXPECT_NE(byName("numbers.orderRecovery.retry"), nullptr);
  activate();
  ASSERT_TRUE(tabTo("numbers.orderRecovery.check"));
  key(GDK_KEY_Return);
  waitFor([&] { return showsText("Number added to your account."); });
  EXPECT_EQ(posts, 0) << "checking placed the order";
  // An acquired order can't be sent again, only acknowledged, so the resend button gives way to
  // the other one.
  EXPECT_EQ(byName("numbers.orderRecovery.retry"), nullptr);
  ASSERT_NE(byName("numbers.orderRecovery.acknowledge"), nullptr);
}

// A record that can't be read might still stand for a real order, so the page neither drops it nor
// starts another over it. It goes only after the user has chosen to discard it and confirmed that
// in the dialog.
TEST_F(NumberScreensTest, anUnreadableJournalRecordStaysUntilTheUserDiscardsIt) {
  auto storage = orderJournal();
  NumberOrderStore store(storage, service.baseUrl() + "/api/v1");
  // Writes the raw text under the key the store uses for this user, going round the store's own
  // writing. The text is valid JSON but lacks everything an order is made of. The current value
  // passed to the callback is ignored.
  runUntilDone(storage->transaction(
      store.key(user),
      [](const std::optional<std::string>&, RecordWrite& write) { write(std::string("{\"version\":2}")); }));
  open("/profile/select-number");
  waitFor([&] { return byName("numbers.orderRecovery.discard") != nullptr; });
  EXPECT_TRUE(
      showsText("Couldn’t safely read or update the saved request. Recover it before starting another, and "
                "don’t clear app data to retry."));
  screenshots("order-recovery-unreadable");
  activate();
  ASSERT_TRUE(tabTo("numbers.orderRecovery.discard"));
  key(GDK_KEY_Return);
  waitFor([&] { return showsText("Discard this saved order?"); });
  ASSERT_TRUE(tabToButton("Discard saved order"));
  key(GDK_KEY_Return);
  waitFor([&] { return byName("numbers.orderRecovery.discard") == nullptr; });
  // The unreadable record is gone from storage and no longer counts as a pending order.
  EXPECT_EQ(runUntilDone(numberOrdersPending(storage, service.baseUrl() + "/api/v1", user)), false);
}

// Picks GB by keyboard and follows it to the notice, which names the required documents from the
// requirements read and offers to add them.
TEST_F(NumberScreensTest, theCountrySheetFiltersAndTheChosenCountryShowsItsDocumentsNotice) {
  service.onGet("/api/v1/me/numbers/requirements", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"requirements",
                 {{{"id", "rq_identity"}, {"name", "Proof of identity"}, {"field_type", "document"}}}}});
  });
  service.onGet("/api/v1/me/numbers/requirement-groups", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"status", ""}});
  });
  open("/profile/select-number");
  waitFor([&] { return byName("numbers.selectNumber.country") != nullptr; });
  activate();
  ASSERT_TRUE(tabTo("numbers.selectNumber.country"));
  key(GDK_KEY_Return);
  waitFor([&] { return byName("numbers.countrySheet") != nullptr; });
  EXPECT_NE(byName("numbers.countrySheet.row.US"), nullptr);
  EXPECT_TRUE(showsText("Documents required"));
  screenshots("country-sheet");
  // A code finds its country; accents and case do not matter for names.
  type("gb");
  // Enter must act on the filtered list, so the test waits until the US row has gone. The typing
  // needs no tabTo first: the sheet takes the keys as soon as it is open.
  waitFor([&] { return byName("numbers.countrySheet.row.US") == nullptr; });
  ASSERT_NE(byName("numbers.countrySheet.row.GB"), nullptr);
  key(GDK_KEY_Return);
  waitFor([&] { return byName("numbers.countrySheet") == nullptr; });
  // Accepts one space or two after the bullet, so the check is on the document's name and not on
  // the spacing.
  waitFor([&] { return showsText("• Proof of identity") || showsText("•  Proof of identity"); });
  EXPECT_NE(byName("numbers.selectNumber.addDocuments"), nullptr);
  EXPECT_TRUE(showsText("United Kingdom"));
  screenshots("documents-required");
}

// Four purchased numbers cover the choice: two are listed, with a label to keep or to restore, and
// two are left out, one because it is being released and one because it has no retention data.
TEST_F(NumberScreensTest, heldNumbersThatCanBeKeptOrRestoredLeadToTheirRowOnTheProfile) {
  // Starts from a verified, purchased number and lays `extra` over it. Keys in `extra` win, so
  // {"status", "releasing"} replaces "verified" instead of adding a second status.
  const auto held = [](const std::string& purchase, const std::string& number, json extra) {
    json made{{"label", "Line"},
              {"number", number},
              {"phone_e164", number},
              {"status", "verified"},
              {"outbound_status", "verified"},
              {"is_purchased_did", true},
              {"purchase_id", purchase}};
    made.update(extra);
    return made;
  };
  const json restorable{{"state", "restoring"}, {"generation", "g1"}, {"can_restore", true}};
  // Apart from id and number, pur_keep and pur_restore differ only in prepaid_caller_eligible.
  // pur_releasing still has can_restore set to true, which shows that its status outweighs that
  // flag.
  registeredNumbers = {
      held("pur_keep", "+13125550190", {{"rental_retention", restorable}}),
      held("pur_restore", "+13125550191",
           {{"rental_retention", restorable}, {"prepaid_caller_eligible", false}}),
      held("pur_releasing", "+13125550192", {{"rental_retention", restorable}, {"status", "releasing"}}),
      held("pur_plain", "+13125550193", json::object())};
  open("/profile/select-number");
  waitFor([&] { return byName("numbers.selectNumber.restorable") != nullptr; });
  EXPECT_TRUE(showsText("Your numbers"));
  EXPECT_TRUE(showsText(PhoneNumberService::ltrIsolate("+1 312-555-0190")));
  EXPECT_TRUE(showsText("Keep this number"));
  EXPECT_TRUE(showsText("Restore this number"));
  EXPECT_NE(byName("numbers.selectNumber.restorable.pur_restore"), nullptr);
  EXPECT_EQ(byName("numbers.selectNumber.restorable.pur_releasing"), nullptr);
  EXPECT_EQ(byName("numbers.selectNumber.restorable.pur_plain"), nullptr);
  screenshots("restorable-numbers");
  activate();
  ASSERT_TRUE(tabTo("numbers.selectNumber.restorable.pur_restore"));
  key(GDK_KEY_Return);
  // The purchase id travels in the location, which is how the profile knows which row is meant.
  waitFor([&] { return router->location() == "/profile?tab=2&purchase_id=pur_restore"; });
  // In place of the search page: going back from the numbers does not return to it.
  waitFor([&] { return byName("numbers.selectNumber") == nullptr; });
}

// Holds both status reads open by hand, so the test can look at the page in the moment between
// request and answer, which an immediate reply would never show.
TEST_F(NumberScreensTest, theDocumentsNoticeWaitsForTheCountrysReadsAndReadsAgainAfterTheRequirementsPage) {
  std::vector<std::shared_ptr<testing::FakeStream>> statuses;
  service.onGet("/api/v1/me/numbers/requirements", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"requirements",
                 {{{"id", "rq_identity"}, {"name", "Proof of identity"}, {"field_type", "document"}}}}});
  });
  service.onGet("/api/v1/me/numbers/requirement-groups",
                [&statuses](const RecordedRequest&, FakeReply& reply) {
                  // Keeps the stream without writing to it, so the reply stays pending until the
                  // test pushes a body and ends it. The vector's size doubles as the count of
                  // status reads.
                  statuses.push_back(reply.stream("application/json"));
                });
  open("/profile/select-number");
  waitFor([&] { return byName("numbers.selectNumber.country") != nullptr; });
  activate();
  ASSERT_TRUE(tabTo("numbers.selectNumber.country"));
  key(GDK_KEY_Return);
  waitFor([&] { return byName("numbers.countrySheet.row.GB") != nullptr; });
  type("gb");
  waitFor([&] { return byName("numbers.countrySheet.row.US") == nullptr; });
  key(GDK_KEY_Return);
  // The status read is held: the notice is its placeholder, which offers nothing yet.
  waitFor([&] { return statuses.size() == 1; });
  // Without an answer the page can't say which documents step applies, so it shows a named
  // placeholder and no button to add any.
  waitFor([&] { return byName("numbers.selectNumber.docsChecking") != nullptr; });
  EXPECT_EQ(testing::accessibleName(*byName("numbers.selectNumber.docsChecking")), "Checking setup…");
  EXPECT_EQ(byName("numbers.selectNumber.addDocuments"), nullptr);
  screenshots("documents-checking");
  statuses[0]->push(json{{"status", "declined"}}.dump());
  statuses[0]->end();
  waitFor([&] { return showsText("Documents declined"); });
  EXPECT_EQ(byName("numbers.selectNumber.docsChecking"), nullptr);

  // Back from the requirements page the status is read again, without the placeholder.
  ASSERT_TRUE(tabTo("numbers.selectNumber.addDocuments"));
  key(GDK_KEY_Return);
  waitFor([&] { return byName("numbers.requirements") != nullptr; });
  router->pop();
  // The second read is under way but unanswered here, so the checks that follow see the earlier
  // status still standing: a repeated read keeps the old notice up until its own answer arrives.
  waitFor([&] { return statuses.size() == 2; });
  EXPECT_TRUE(showsText("Documents declined"));
  EXPECT_EQ(byName("numbers.selectNumber.docsChecking"), nullptr);
  statuses[1]->push(json{{"status", "pending-approval"}}.dump());
  statuses[1]->end();
  waitFor([&] { return showsText("Documents in review"); });
}

// Takes the sheet through its three states while it stays open: the skeleton while the list is
// pending, the error with its Retry, and the rows.
TEST_F(NumberScreensTest, theCountrySheetFollowsTheListThroughItsLoadAndFailure) {
  const struct {
    double height;
    int rows;
  } counts[] = {{0, 1}, {56, 1}, {57, 2}, {760, 14}, {1080, 20}};
  // The counts fit the height divided by 56 and rounded up, with at least one row: 760 / 56 is
  // about 13.6 and gives 14, 57 just passes one row and gives 2, and 0 still gives 1.
  for (const auto& c : counts)
    EXPECT_EQ(SelectNumberCountrySheet::skeletonRowCount(c.height), c.rows) << c.height;

  std::shared_ptr<testing::FakeStream> held;
  int reads = 0;
  // Takes over from the list in serveShop with one answer for each read: the first is held open,
  // the second fails with a 500 and any later one succeeds with US alone.
  service.onGet("/api/v1/me/numbers/countries", [&](const RecordedRequest&, FakeReply& reply) {
    ++reads;
    if (reads == 1) {
      held = reply.stream("application/json");
    } else if (reads == 2) {
      reply.json({{"error", "down"}}, 500);
    } else {
      reply.json({{"countries", {{{"code", "US"}, {"requires_documents", false}}}}});
    }
  });
  open("/profile/select-number");
  waitFor([&] { return held != nullptr; });
  activate();
  ASSERT_TRUE(tabTo("numbers.selectNumber.country"));
  key(GDK_KEY_Return);
  // The list is on its way: the sheet opens on its skeleton.
  waitFor([&] { return byName("numbers.countrySheet.skeleton") != nullptr; });
  auto* skeleton = dynamic_cast<widgets::ListRowSkeleton*>(byName("numbers.countrySheet.skeleton"));
  ASSERT_NE(skeleton, nullptr);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
  // A display need not name a primary monitor, so the first one is used instead. With none at all,
  // the height of 800 set below stands.
  if (!monitor) monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
  GdkRectangle area{0, 0, 0, 800};
  if (monitor) gdk_monitor_get_geometry(monitor, &area);
  EXPECT_EQ(skeleton->rowCount(), SelectNumberCountrySheet::skeletonRowCount(area.height));
  screenshots("country-sheet-loading");
  // The first failure is a body that doesn't parse, the second a 500 status; both have to lead to
  // the same message.
  held->push("not json");
  held->end();
  waitFor([&] { return showsText("Couldn’t load countries"); });
  wired.container.invalidate(rentalCountriesProvider);
  // The message is already on screen from the first failure, so waiting for the text alone would
  // pass at once. The count makes sure the second read has been made.
  waitFor([&] { return reads == 2 && showsText("Couldn’t load countries"); });
  ASSERT_TRUE(tabToButton("Retry"));
  key(GDK_KEY_Return);
  waitFor([&] { return byName("numbers.countrySheet.row.US") != nullptr; });
  // One read each for the opening, the invalidation and Retry: a failure is not followed by
  // further reads of its own.
  EXPECT_EQ(reads, 3);
  EXPECT_FALSE(showsText("Couldn’t load countries"));
}

// Adds the requirements form's routes to the shop's. They are registered after the base has shown
// its window, which is early enough because the form is opened later, by each test.
class NumberRequirementsTest : public NumberScreensTest {
 protected:
  NumberRequirementsTest() { serveRequirements(); }
  void serveRequirements() {
    // Sends requirementsBody as it is at the time of the request, so a test can change it before
    // opening the form, or between a failed load and its retry.
    service.onGet("/api/v1/me/numbers/requirements",
                  [this](const RecordedRequest&, FakeReply& reply) { reply.json(requirementsBody); });
    // Failed uploads count too, and the count makes the document id: the first upload gets doc_1,
    // and if the second fails, a third would get doc_3.
    service.onPost("/api/v1/me/numbers/documents", [this](const RecordedRequest&, FakeReply& reply) {
      ++uploads;
      if (failUploads) {
        reply.json({{"error", "too large"}}, 413);
      } else {
        reply.json({{"document_id", "doc_" + std::to_string(uploads)}}, 201);
      }
    });
    // The service never knows of an earlier submission, and says so with the headers of a proper
    // answer.
    service.onGet("/api/v1/me/numbers/requirement-groups",
                  [](const RecordedRequest& request, FakeReply& reply) {
                    reply.json({{"code", "regulatory_submission_not_found"}}, 404);
                    reply.header("X-Regulatory-Submission-Protocol", "journal-v1");
                    reply.header("Idempotency-Key", request.headers.get("Idempotency-Key").value_or(""));
                  });
    // Accepts the submission with a 202 but leaves its status "unknown", so it stays unresolved
    // and the form stays locked behind its panel. The request id comes back in both the body and
    // the header.
    service.onPost("/api/v1/me/numbers/requirement-groups",
                   [](const RecordedRequest& request, FakeReply& reply) {
                     const std::string id = request.headers.get("Idempotency-Key").value_or("");
                     reply.json({{"request_id", id},
                                 {"country", "GB"},
                                 {"phone_number_type", "local"},
                                 {"operation", "accepted"},
                                 {"status", "unknown"}},
                                202);
                     reply.header("X-Regulatory-Submission-Protocol", "journal-v1");
                     reply.header("Idempotency-Key", id);
                   });
  }
  // Makes a small file in a temporary directory for the selector to hand over. The stream is a
  // temporary that closes at the end of its statement, so the content is on disk before the path
  // is returned.
  std::string document(const std::string& name) {
    const std::string path = testing::makeTempDir("docs") + "/" + name;
    std::ofstream(path) << "%PDF-1.4 demo";
    return path;
  }
  // One requirement of each kind that the form test fills in: a document, and a text with a
  // pattern. The example "01234567" is also what the page's format hint quotes.
  json requirementsBody = json::parse(R"({"requirements": [
      {"id": "rq_identity", "name": "Proof of identity", "description": "A passport or identity card.",
       "field_type": "document"},
      {"id": "rq_company", "name": "Company number", "example": "01234567", "field_type": "text",
       "acceptance_criteria": {"regex": "^[0-9]{8}$"}}]})");
  int uploads = 0;
  bool failUploads = false;
};

// Follows the form from its first keystroke to the lock. The order matters: the submit without a
// document has to come before the upload, and the failed upload after a good one, or there would
// be nothing to keep.
TEST_F(NumberRequirementsTest, theFormChecksUploadsAndSendsOnceThenLocks) {
  open("/profile/select-number/requirements/GB");
  waitFor([&] { return showsText("Proof of identity"); });
  // The form opens for editing once the journal has been read as well.
  waitFor([&] { return sensitive("numbers.requirements.field.rq_company"); });
  activate();
  // The pattern runs on every keystroke: a letter is refused, eight digits pass.
  ASSERT_TRUE(tabTo("numbers.requirements.field.rq_company"));
  // Seven digits and a letter break the eight-digit pattern. Replacing the "a" by a 7 leaves
  // "01234567", which passes and is also the value expected in the submission below.
  type("0123456a");
  EXPECT_TRUE(showsText("Use the same format as 01234567."));
  EXPECT_EQ(focusName(), "numbers.requirements.field.rq_company") << "typing lost the focus";
  key(GDK_KEY_BackSpace);
  type("7");
  EXPECT_FALSE(showsText("Use the same format as 01234567."));

  // Sending without the document marks it.
  ASSERT_TRUE(tabTo("numbers.requirements.submit"));
  key(GDK_KEY_Return);
  EXPECT_TRUE(showsText("Required"));
  // No submission in the log: the missing document stopped the form before it sent anything.
  EXPECT_TRUE(
      service.requests().end() ==
      std::find_if(service.requests().begin(), service.requests().end(), [](const RecordedRequest& r) {
        return r.method == "POST" && r.path == "/api/v1/me/numbers/requirement-groups";
      }));
  screenshots("requirements-missing");

  // An upload, then a failed one that keeps the first document.
  files->answerWith(document("passport.pdf"));
  ASSERT_TRUE(tabTo("numbers.requirements.upload.rq_identity"));
  key(GDK_KEY_Return);
  waitFor([&] { return showsText("Uploaded: passport.pdf"); });
  ASSERT_EQ(files->openRequests().size(), 1u);
  failUploads = true;
  files->answerWith(document("second.pdf"));
  ASSERT_TRUE(tabTo("numbers.requirements.upload.rq_identity"));
  key(GDK_KEY_Return);
  // The count alone only says that the service was asked; the button being usable again says that
  // the page has dealt with the refusal. Checking the kept document any earlier could pass before
  // the failure had any effect.
  waitFor([&] { return uploads == 2 && sensitive("numbers.requirements.upload.rq_identity"); });
  EXPECT_TRUE(showsText("Uploaded: passport.pdf")) << "a failed upload dropped the previous document";

  ASSERT_TRUE(tabTo("numbers.requirements.submit"));
  key(GDK_KEY_Return);
  waitFor([&] { return byName("numbers.regulatoryRecovery.status") != nullptr; });
  EXPECT_TRUE(showsText("Your document submission"));
  EXPECT_FALSE(sensitive("numbers.requirements.submit")) << "the form stays editable while journaled";
  EXPECT_FALSE(sensitive("numbers.requirements.field.rq_company"));
  // Goes through the whole log, so `values` is that of the last submission, and the count then
  // proves that there was just one.
  int groups = 0;
  json values;
  for (const RecordedRequest& r : service.requests()) {
    if (r.method == "POST" && r.path == "/api/v1/me/numbers/requirement-groups") {
      ++groups;
      values = r.json()["values"];
    }
  }
  EXPECT_EQ(groups, 1);
  // The document is doc_1, from the upload that succeeded, and the values follow the order of the
  // requirements list.
  EXPECT_EQ(values, json::parse(R"([{"requirement_id":"rq_identity","field_value":"doc_1"},
                                    {"requirement_id":"rq_company","field_value":"01234567"}])"));
  screenshots("requirements-journaled");
}

// Leaves one document missing in a long form and sends it from the top, so the page has to scroll
// to the card and move the focus there by itself.
TEST_F(NumberRequirementsTest, aSendWithAMissingItemBringsItsCardIntoViewAndFocusesIt) {
  // Enough filled text cards above the missing document that it starts below the fold, and after it that the
  // page can scroll it up to its place.
  json list = json::array();
  for (int i = 0; i < 12; ++i) {
    list.push_back({{"id", "rq_t" + std::to_string(i)},
                    {"name", "Reference " + std::to_string(i)},
                    {"description", "Any text the carrier can match to your account."},
                    {"field_type", "text"}});
  }
  const json missing{{"id", "rq_doc"}, {"name", "Proof of address"}, {"field_type", "document"}};
  // Index 7 puts seven text cards above the document and five below it.
  list.insert(list.begin() + 7, missing);
  requirementsBody = {{"requirements", list}};
  open("/profile/select-number/requirements/GB");
  waitFor([&] { return sensitive("numbers.requirements.upload.rq_doc"); });
  // Fills every text field so that the document is the only item missing. The text is set directly
  // because typing with Tab would move the focus and could scroll the page before the test starts.
  for (int i = 0; i < 12; ++i) {
    auto* field = dynamic_cast<Gtk::Entry*>(byName("numbers.requirements.field.rq_t" + std::to_string(i)));
    ASSERT_NE(field, nullptr);
    field->set_text("ref-" + std::to_string(i));
  }
  // Positions are read next, so the layout has to be finished first.
  settle();
  auto* scrolled = dynamic_cast<Gtk::ScrolledWindow*>(
      byName("numbers.requirements.upload.rq_doc")->get_ancestor(GTK_TYPE_SCROLLED_WINDOW));
  ASSERT_NE(scrolled, nullptr);
  Glib::RefPtr<Gtk::Adjustment> adjustment = scrolled->get_vadjustment();
  EXPECT_EQ(adjustment->get_value(), 0);
  // Where the card's top stands in the viewport; the viewport is the scrolled window's child.
  const auto cardTop = [&] {
    int x = 0, y = 0;
    byName("numbers.requirements.card.rq_doc")->translate_coordinates(*scrolled->get_child(), 0, 0, x, y);
    return y;
  };
  // Guards the test itself: if the card were in view from the start, the later checks could pass
  // without any scrolling.
  ASSERT_GT(cardTop(), adjustment->get_page_size()) << "the document card is not below the fold";

  activate();
  ASSERT_TRUE(tabTo("numbers.requirements.field.rq_t0"));
  key(GDK_KEY_Return);  // Enter in a field sends the form
  waitFor([&] { return focusName() == "numbers.requirements.upload.rq_doc"; });
  Gtk::Widget* card = byName("numbers.requirements.card.rq_doc");
  const double height = card->get_allocated_height();
  // With a viewport 600 high and a card of 200 the free room is 400, so the card's top should
  // stand at 40. A card taller than the viewport leaves no room, and the max then puts it at the
  // very top.
  const double expected = 0.1 * std::max(0.0, adjustment->get_page_size() - height);
  // The scroll ends with the card a tenth of the free room below the viewport's top.
  waitFor([&] { return std::abs(cardTop() - expected) <= 1; });
  EXPECT_TRUE(showsText("Required"));
  EXPECT_EQ(std::count_if(service.requests().begin(), service.requests().end(),
                          [](const RecordedRequest& r) {
                            return r.method == "POST" && r.path == "/api/v1/me/numbers/requirement-groups";
                          }),
            0);
  screenshots("requirements-missing-scrolled");
}

// Holds the requirements read open to look at the placeholder, then answers it and checks that the
// real form takes its place.
TEST_F(NumberRequirementsTest, theFormLoadsBehindASkeletonOfItsOwnShape) {
  std::shared_ptr<testing::FakeStream> held;
  service.onGet("/api/v1/me/numbers/requirements", [&held](const RecordedRequest&, FakeReply& reply) {
    held = reply.stream("application/json");
  });
  open("/profile/select-number/requirements/GB");
  waitFor([&] { return held != nullptr; });
  ASSERT_NE(byName("numbers.requirements.skeleton"), nullptr);
  EXPECT_TRUE(showsText(flagForCountryCode("GB") + "  United Kingdom")) << "the real header stands above it";
  EXPECT_EQ(testing::accessibleName(*byName("numbers.requirements.skeleton")), "Checking setup…");
  // The placeholder's shape is fixed, as the list is not known yet: it has two document cards
  // although the reply sent below has only one. Their buttons are looks only, so neither a click
  // nor Tab may land on them.
  const std::vector<Gtk::Widget*> uploads = testing::findAll(
      frame_window(), [](Gtk::Widget& w) { return w.get_name() == "numbers.requirements.skeleton.upload"; });
  ASSERT_EQ(uploads.size(), 2u) << "two document cards";
  for (Gtk::Widget* upload : uploads) {
    EXPECT_FALSE(upload->is_sensitive());
    EXPECT_FALSE(upload->get_can_focus());
  }
  screenshots("requirements-loading");
  held->push(requirementsBody.dump());
  held->end();
  waitFor([&] { return byName("numbers.requirements.upload.rq_identity") != nullptr; });
  EXPECT_EQ(byName("numbers.requirements.skeleton"), nullptr);
}

// Takes an address requirement through its sheet: a save refused for empty fields, a save that is
// sent, and the form's button changing its text once an address is set.
TEST_F(NumberRequirementsTest, anAddressIsSavedFromItsSheetByKeyboard) {
  requirementsBody = json::parse(
      R"({"requirements": [{"id": "rq_address", "name": "Business address", "field_type": "address_id"}]})");
  // Stays null until the service gets an address, which is how the test sees that the refused save
  // sent nothing.
  json sent;
  service.onPost("/api/v1/me/numbers/addresses", [&sent](const RecordedRequest& request, FakeReply& reply) {
    sent = request.json();
    reply.json({{"address_id", "addr_9"}}, 201);
  });
  open("/profile/select-number/requirements/GB");
  waitFor([&] { return byName("numbers.requirements.address.rq_address") != nullptr; });
  activate();
  ASSERT_TRUE(tabTo("numbers.requirements.address.rq_address"));
  key(GDK_KEY_Return);
  waitFor([&] { return byName("numbers.addressSheet") != nullptr; });
  // Saving with the required fields empty marks them and sends nothing.
  ASSERT_TRUE(tabTo("numbers.addressSheet.save"));
  key(GDK_KEY_Return);
  EXPECT_TRUE(showsText("Required"));
  EXPECT_TRUE(sent.is_null());
  screenshots("address-sheet");
  // Only the required fields are filled in. The business name is left out on purpose, for the
  // check on what is sent for it.
  for (const auto& [name, text] :
       std::vector<std::pair<std::string, std::string>>{{"numbers.addressSheet.first_name", "Ada"},
                                                        {"numbers.addressSheet.last_name", "Lovelace"},
                                                        {"numbers.addressSheet.street_address", "1 Main St"},
                                                        {"numbers.addressSheet.locality", "London"}}) {
    ASSERT_TRUE(tabTo(name)) << name;
    type(text);
  }
  ASSERT_TRUE(tabTo("numbers.addressSheet.save"));
  key(GDK_KEY_Return);
  waitFor([&] { return byName("numbers.addressSheet") == nullptr; });
  EXPECT_EQ(sent.value("first_name", ""), "Ada");
  EXPECT_EQ(sent.value("locality", ""), "London");
  // The fallback "missing" tells an empty value from an absent key: the sheet has to send the
  // field, as "".
  EXPECT_EQ(sent.value("business_name", "missing"), "");
  // The test typed no country; it comes from the page's own route, requirements/GB.
  EXPECT_EQ(sent.value("country_code", ""), "GB");
  waitFor([&] { return showsText("Change address"); });
}

// The name is a number and not a string. The page refuses the whole list instead of skipping that
// member, since a form with a requirement left out could be sent incomplete.
TEST_F(NumberRequirementsTest, aListWithAMemberOfTheWrongTypeShowsItsRetryView) {
  requirementsBody = json::parse(R"({"requirements": [{"id": "rq_identity", "name": 7}]})");
  open("/profile/select-number/requirements/GB");
  waitFor([&] { return showsText("Couldn’t load the requirements"); });
  screenshots("requirements-load-failed");
  // The retry gets a valid list with nothing in it, which the page shows as "Done" and not as
  // another failure.
  requirementsBody = json::parse(R"({"requirements": []})");
  ASSERT_NE(testing::findButton(frame_window(), "Retry"), nullptr);
  dynamic_cast<Gtk::Button*>(testing::findButton(frame_window(), "Retry"))->clicked();
  waitFor([&] { return showsText("Done"); });
}

// Right to left and a CJK catalog, once each.
struct Localized {
  // The locale tag, which also ends the names of the test and its pictures.
  const char* locale;
};

class NumberScreensLocalized : public NumberScreensTest, public ::testing::WithParamInterface<Localized> {
 protected:
  // The direction is set while the base's argument is being worked out, so it is in force before
  // the base constructor builds and shows the window. The helper is static because no part of the
  // object exists at that point.
  NumberScreensLocalized() : NumberScreensTest(direction(GetParam().locale)) {}
  // Puts the direction back to that of English, so a test run after the Arabic one in the same
  // process doesn't start mirrored.
  ~NumberScreensLocalized() override { widgets::applyTextDirection(i18n::parseLocaleTag("en")); }
  static std::string direction(const char* locale) {
    widgets::applyTextDirection(i18n::parseLocaleTag(locale));
    return locale;
  }
};

// Finds everything by widget name, because the texts differ in each locale. The held number is set
// before the page opens, so the pictures show that section together with the search results.
TEST_P(NumberScreensLocalized, searchAndRecoveryPictures) {
  registeredNumbers = {
      {{"label", "Line"},
       {"number", "+13125550190"},
       {"phone_e164", "+13125550190"},
       {"status", "verified"},
       {"is_purchased_did", true},
       {"purchase_id", "pur_keep"},
       {"rental_retention", {{"state", "restoring"}, {"generation", "g1"}, {"can_restore", true}}}}};
  open("/profile/select-number");
  waitFor([&] { return byName("numbers.selectNumber.restorable.pur_keep") != nullptr; });
  activate();
  ASSERT_TRUE(tabTo("numbers.search.button"));
  key(GDK_KEY_Return);
  waitFor([&] { return byName("numbers.search.get.+14155550123") != nullptr; });
  screenshots(std::string("search-results-") + GetParam().locale);
}

// gtest allows only letters, digits and underscores in these names, so a tag with a hyphen would
// need converting first. The name also goes into testUser, which gives each locale its own user.
INSTANTIATE_TEST_SUITE_P(Locales, NumberScreensLocalized, ::testing::Values(Localized{"ar"}, Localized{"ja"}),
                         [](const auto& info) { return std::string(info.param.locale); });

}  // namespace
}  // namespace velmora::numbers
