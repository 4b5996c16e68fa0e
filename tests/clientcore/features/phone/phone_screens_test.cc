// The phone tab in a real window on the app's route table against the fake service: keypad entry by pointer
// and by keyboard, recents paging, the contacts and messages pages, and a text thread driven by the keyboard
// alone. Pictures (light and dark, compact and wide, Arabic and Japanese) go to build/screenshots/phone/.

#include "clientcore/features/phone/phone_screens.h"

#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/scrolledwindow.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/models/capabilities/workflow_readiness.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/sidebar_state_notifier.h"
#include "clientcore/core/providers/workflow_readiness_provider.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/contrast.h"
#include "clientcore/core/views/contact_avatar.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/grouped_card_row.h"
#include "clientcore/core/widgets/lazy_rows.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/core/widgets/page_rows.h"
#include "clientcore/core/widgets/paginated_list_view.h"
#include "clientcore/features/phone/phone_screen.h"
#include "clientcore/features/phone/state/messages_notifier.h"
#include "clientcore/features/phone/state/phone_tab_signals.h"
#include "clientcore/features/phone/state/phone_texts.h"
#include "clientcore/features/phone/state/recents_notifier.h"
#include "clientcore/features/phone/widgets/keypad_view.h"
#include "clientcore/features/phone/widgets/paste_area.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"
#include "tests/support/signed_in_screens.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Builds call i from i alone. Parity picks the direction: odd calls come in, even ones go out.
// Every third call, starting with 0, is missed and lasts 0 seconds. Twelve calls share a day and
// the date stops at the 21st: i = 13 gives 13 / 12 = 1, so 2026-12-26T13:00:00Z, and from i = 72
// on all calls fall on 2026-12-21. Hours follow i % 10, so within a day they are not in falling
// order; the tests rely on the order served.
json historyItem(int i) {
  return {{"call_session_id", "s-" + std::to_string(i)},
          {"from_phone", i % 2 ? "+14155550134" : "+14155550100"},
          {"to_phone", i % 2 ? "+14155550100" : "+14155550177"},
          {"direction", i % 2 ? "inbound" : "outbound"},
          {"conversation_type", i % 2 ? "inbound_call" : "outbound_call"},
          {"duration_seconds", i % 3 ? 65 : 0},
          {"status", i % 3 ? "completed" : "missed"},
          {"created_at", "2026-12-2" + std::to_string(7 - std::min(i / 12, 6)) + "T1" +
                             std::to_string(i % 10) + ":00:00Z"}};
}

// The readiness JSON that the constructor's provider override parses. All seven services are both
// available and eligible, and the one number is purchased and ready, so nothing in this answer
// holds back calling or texting.
json readinessAnswer() {
  json availability = json::object();
  json eligibility = json::object();
  // Availability is a plain boolean per service while eligibility is an object holding one; the
  // two maps get the same keys so that they can't disagree about a service.
  for (const char* service :
       {"receptionist", "ai_live", "recording", "job_call", "pstn_outbound", "sms", "number_provision"}) {
    availability[service] = true;
    eligibility[service] = {{"eligible", true}};
  }
  return {{"user_id", "user-1"},
          {"checked_at", "2031-01-05T10:00:00Z"},
          {"available_credits", 5},
          {"reserved_credits", 0},
          {"did_capacity", 1},
          {"numbers", json::array({{{"phone", "+14155550100"},
                                    {"label", "Main"},
                                    {"purchased", true},
                                    {"caller_ready", true},
                                    {"did_ready", true}}})},
          {"service_availability", availability},
          {"service_eligibility", eligibility},
          {"number_countries", json::array({"US"})}};
}

// The fixture signs a user in, registers the phone routes and answers their requests from the fake
// service. Its fields shape the answers and are read when a request comes in, not when the
// handlers are registered. A test can therefore set them at the start of its body, but must do so
// before show() brings up the page that loads the data.
class PhoneScreensTest : public ::testing::Test, public SignedInScreens {
 protected:
  // Delegates to the constructor below, which the language tests use with a locale of their own.
  PhoneScreensTest() : PhoneScreensTest("en") {}
  explicit PhoneScreensTest(const std::string& locale)
      : SignedInScreens({.locale = locale,
                         .screens = phone::registerPhoneScreens,
                         .overrides = {engine::override(
                             onboarding::workflowReadinessProvider,
                             [](engine::Ref&) -> engine::Task<onboarding::WorkflowReadiness> {
                               // The override finishes at once from local JSON, so readiness needs
                               // no route in serve() and no wait in the tests.
                               co_return onboarding::WorkflowReadiness::fromJson(readinessAnswer(), false);
                             })}}) {
    // Called from the body, after the base and the fields below are initialized: the handlers keep
    // `this` and read those fields.
    serve();
  }
  // A destructor's body runs before the fields and the base are destroyed, so the handlers that
  // read `this` still find their fields during takeDown().
  ~PhoneScreensTest() override { takeDown(); }

  // Registers the default answers of the tests. A test that needs other data changes a field, or
  // registers the path again as the test with 300 conversations does.
  void serve() {
    service.onGet("/api/v1/me/numbers", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"registered_numbers",
                   {{{"number", "+14155550100"},
                     {"phone_e164", "+14155550100"},
                     {"label", "Mobile"},
                     {"status", "verified"},
                     {"outbound_status", "verified"}}}}});
    });
    // Pages of 30 calls, where the cursor is the index of the next call as text. With 45 calls the
    // first answer holds 0 to 29 and the cursor "30"; the second holds 30 to 44.
    service.onGet("/api/v1/me/call-history", [this](const RecordedRequest& request, FakeReply& reply) {
      std::string cursor;
      for (const auto& [key, value] : request.query)
        if (key == "cursor") cursor = value;
      // A request without a cursor, or with an empty one, starts at the newest page. Other values
      // must be numbers, as they are when they come from the cursor set below, because std::stoi
      // throws on anything else.
      const int from = cursor.empty() ? 0 : std::stoi(cursor);
      json items = json::array();
      for (int i = from; i < from + 30 && i < historySize; ++i) items.push_back(servedCall(i));
      json page = {{"items", items}};
      // The cursor is left out when nothing follows, which also holds when the history ends
      // exactly on a page: with 60 calls the page from 30 gives 30 + 30 < 60, false, so no empty
      // third page is offered.
      if (from + 30 < historySize) page["nextCursor"] = std::to_string(from + 30);
      reply.json(page);
    });
    service.onGet("/api/v1/me/contacts", [this](const RecordedRequest&, FakeReply& reply) {
      // Ana's number has the digits of the odd calls' caller and of the first text conversation,
      // though it is written with spaces. Bo has two numbers, which the recipient field test needs
      // to make the user choose, and the two are written differently so that searching a number as
      // stored can be told apart from searching its digits.
      json contacts = {{{"contact_id", "c-1"},
                        {"display_name", "Ana María López"},
                        {"phone_numbers", {{{"number", "+1 415 555 0134"}, {"label", "mobile"}}}},
                        {"emails", {{{"address", "ana@example.com"}, {"label", "personal"}}}},
                        {"source", "manual"}},
                       {{"contact_id", "c-2"},
                        {"display_name", "Bo Chen"},
                        {"phone_numbers",
                         {{{"number", "+1 (650) 555-0199"}, {"label", "work"}},
                          {{"number", "+1 650 555 0100"}, {"label", "home"}}}},
                        {"source", "device_sync"}}};
      // Contact i has the digits that callerOf(i) gives call i. The three-digit padding makes the
      // alphabetical order of the names the numeric one up to 999, which the tests that walk or
      // scroll the list count on.
      for (int i = 0; i < moreContacts; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Contact %03d", i);
        contacts.push_back({{"contact_id", "g-" + std::to_string(i)},
                            {"display_name", name},
                            {"phone_numbers", {{{"number", "+1 312 555 " + std::to_string(1000 + i)}}}},
                            {"source", "manual"}});
      }
      reply.json({{"contacts", contacts}, {"version", 3}});
    });
    // Two conversations, the newer one first and with an unread message. The first has the same
    // number as the thread the tests open directly.
    service.onGet("/api/v1/me/sms", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"conversations",
                   {{{"phone", "+14155550134"},
                     {"last_message", "See you then."},
                     {"last_message_at", "2026-12-27T09:00:00Z"},
                     {"unread_count", 1}},
                    {{"phone", "+16505550111"},
                     {"last_message", "Thanks!"},
                     {"last_message_at", "2026-12-20T09:00:00Z"}}}}});
    });
    // The thread comes newest first and covers the states the bubbles differ by: m-3 failed, m-2
    // still pending with its billing, m-1 received. The thread tests look for "not sent" and
    // "check status" on the strength of the first two, so changing a status here changes what they
    // can find.
    service.onGet("/api/v1/me/sms/:phone", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"messages",
                   {{{"message_id", "m-3"},
                     {"direction", "outbound"},
                     {"body", "On my way."},
                     {"status", "failed"},
                     {"to_phone", "+14155550134"},
                     {"created_at", "2026-12-27T09:30:00Z"}},
                    {{"message_id", "m-2"},
                     {"direction", "outbound"},
                     {"body", "Bringing the drafts."},
                     {"status", "pending"},
                     {"request_id", "r-2"},
                     {"billing_status", "pending"},
                     {"to_phone", "+14155550134"},
                     {"created_at", "2026-12-27T09:10:00Z"}},
                    {{"message_id", "m-1"},
                     {"direction", "inbound"},
                     {"body", "Are we still on for Thursday?"},
                     {"status", "received"},
                     {"created_at", "2026-12-26T18:00:00Z"}}}},
                  {"next_cursor", nullptr}});
    });
    // The expiry lies decades ahead, so the quoted price doesn't run out because of the date a
    // test runs on.
    service.onPost("/api/v1/me/billing/quote", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"service", "sms"},
                  {"estimated_credits", 1},
                  {"minimum_required_credits", 1},
                  {"price_version", "v1"},
                  {"expires_at", "2099-01-01T00:00:00Z"}});
    });
    // Gives the request's Idempotency-Key back as the request_id, so the answer belongs to the
    // send that asked for it. The fixed id m-9 differs from those of the thread above, and the
    // keyboard test waits for its bubble.
    service.onPost("/api/v1/me/sms", [](const RecordedRequest& request, FakeReply& reply) {
      reply.json({{"request_id", request.headers.get("Idempotency-Key").value_or("")},
                  {"message_id", "m-9"},
                  {"status", "sent"},
                  {"to", "+14155550134"}});
    });
    service.onGet("/api/v1/me/subscriptions",
                  [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
    // The keypad test counts the requests to this path; the answer's value isn't checked.
    service.onGet("/api/v1/rate", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"credits", 2}});
    });
  }

  // Opens the window 720 high, then goes to the page and lets it settle. This show hides the
  // base's one of the same name, hence the qualified call. Data still loading may arrive after the
  // settle, so tests go on to wait for a row or control they need.
  void show(int width, const std::string& location = "/phone") {
    SignedInScreens::show(width, 720);
    router->go(location);
    settle();
  }
  // Sends one key press per byte, which is right for ASCII text only: a letter such as "é" takes
  // two bytes in UTF-8 and would become two wrong keys. The cast keeps a char above 127 from
  // turning negative before it widens to the code point.
  void typeKeys(const std::string& text) {
    for (char c : text) key(gdk_unicode_to_keyval(static_cast<unsigned char>(c)));
  }
  // Null both when no widget has the name and when the widget is of another type, so the tests
  // check it before relying on it.
  phone::PhoneScreen* screen() { return dynamic_cast<phone::PhoneScreen*>(byName("phone.screen")); }
  // Counts the requests recorded so far whose path is exactly this one. The query is kept apart
  // from the path, so the pages of the call history count together whatever their cursor.
  std::size_t requests(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& request : service.requests()) n += request.path == path;
    return n;
  }
  // Takes four pictures, wide before compact and light before dark within each: "keypad" gives
  // keypad-wide-light, keypad-wide-dark, keypad-compact-light and keypad-compact-dark. The window
  // is left 420 wide and in the light palette.
  void pictures(const std::string& name, const std::function<void()>& prepare = nullptr) {
    for (const int width : {1024, 420}) {
      frame_.resize(width, 720);
      settle();
      // Runs once per width, after the new layout has settled and before either palette, because a
      // page may have to be chosen through other controls in the wide layout than in the compact
      // one.
      if (prepare) prepare();
      for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
        frame_.setPalette(mode);
        settle();
        // The 600 here decides the file name alone; whether the screen is compact is its own
        // answer, through compactLayout().
        frame_.screenshot("phone", name + (width < 600 ? "-compact" : "-wide") +
                                       (mode == theme::ThemeMode::light ? "-light" : "-dark"));
      }
    }
    frame_.setPalette(theme::ThemeMode::light);
  }

  // Call i of the history; with distinct callers, each call's other party has a number of its own.
  json servedCall(int i) const {
    // The other party is the caller of an inbound (odd) call and the callee of an outbound (even)
    // one, so the field to replace depends on parity. Call 5 gets from_phone +13125551005, call 4
    // gets to_phone +13125551004; the user's own number stays in the other field.
    json call = historyItem(i);
    if (distinctCallers) call[i % 2 ? "from_phone" : "to_phone"] = callerOf(i);
    return call;
  }
  // Starting at 1000 keeps the last group at four digits for i from 0 to 8999, so the numbers all
  // have the same length and differ from one another.
  static std::string callerOf(int i) { return "+1312555" + std::to_string(1000 + i); }

  // More than one page of 30 and less than two, so the default history ends on its second page.
  int historySize = 45;
  // When false, the history has just two other parties, one for the odd calls and one for the
  // even. Tests that must tell from a row's number which call it shows turn this on.
  bool distinctCallers = false;
  // Contacts served after the first two ("Contact 000", "Contact 001" ...).
  int moreContacts = 0;
};

// The number grows through both inputs in turn: three clicks give 415, then seven keys complete
// it. This shows that pointer and keyboard edit the same number instead of keeping one each.
TEST_F(PhoneScreensTest, KeypadTakesThePointerAndTheKeyboard) {
  show(420);
  ASSERT_NE(screen(), nullptr);
  // The pages are numbered recents 0 and keypad 1, so the plain /phone route opens on the keypad.
  EXPECT_EQ(screen()->currentPage(), 1);
  waitFor([&] { return byName("keypad.callerId") != nullptr; });
  for (const char* digit : {"4", "1", "5"}) clickName(std::string("keypad.key.") + digit);
  phone::KeypadView* keypad = screen()->keypad();
  ASSERT_NE(keypad, nullptr);
  EXPECT_EQ(keypad->number(), "415");
  // Keys go to the focused widget, so the keypad takes the focus before any typing.
  keypad->focusKeypad();
  settle();
  typeKeys("5550134");
  EXPECT_EQ(keypad->number(), "4155550134");
  EXPECT_TRUE(showsText("(415) 555-0134"));
  EXPECT_TRUE(keypad->canCall());
  key(GDK_KEY_BackSpace);
  EXPECT_EQ(keypad->number(), "415555013");
  typeKeys("a,");  // neither letters nor separators type
  EXPECT_EQ(keypad->number(), "415555013");
  // A plus typed last still ends up in front: 415555013 becomes +415555013, not 415555013+.
  key(GDK_KEY_plus);
  EXPECT_EQ(keypad->number(), "+415555013");
  // The wait ends at the first request and the count is checked right after it. A request per
  // digit would already have raised the count above one by then, as more than ten keys and clicks
  // came before.
  waitFor([&] { return requests("/api/v1/rate") > 0; });
  EXPECT_EQ(requests("/api/v1/rate"), 1u) << "one request after the typing stopped";
  // Starts over with a short number, so the pictures show the keypad partly filled.
  keypad->clear();
  keypad->type("415");
  settle();
  pictures("keypad");
}

// The same paste is reached by the menu of the secondary button, by the accessible action and by a
// direct call, with one rule for what is kept of the clipboard's text.
TEST_F(PhoneScreensTest, TheNumbersMenuPastesWhatTheDialRulesKeep) {
  show(420);
  waitFor([&] { return byName("keypad.callerId") != nullptr; });
  phone::KeypadView* keypad = screen()->keypad();
  ASSERT_NE(keypad, nullptr);
  phone::PasteArea& area = keypad->pasteArea();
  // Clears the number first, because the clipboard's text is delivered through the main loop: a
  // number that is no longer empty is the sign that the paste has arrived. A text with nothing to
  // keep would leave this wait without its sign, so the clips passed in all contain digits.
  const auto pasted = [&](const std::string& clip, const std::function<void()>& paste) {
    keypad->clear();
    Gtk::Clipboard::get()->set_text(clip);
    settle();
    paste();
    waitFor([&] { return !keypad->number().empty(); });
    return keypad->number();
  };
  // Calling fromMenu() gives the step to pass to pasted(). The inner lambda returns nothing
  // because the ASSERT macros need a void function; a failed one ends that step, not the whole
  // test.
  const auto fromMenu = [&] {
    return [&] {
      clickAt(area, 20, 10, GDK_BUTTON_SECONDARY);
      // The press goes through the display server: on a busy machine it comes after a settle.
      waitFor([&] { return area.openMenu() != nullptr; });
      Gtk::Menu* menu = area.openMenu();
      ASSERT_NE(menu, nullptr);
      std::vector<Gtk::Widget*> items = menu->get_children();
      ASSERT_EQ(items.size(), 1u);
      auto* item = dynamic_cast<Gtk::MenuItem*>(items.front());
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->get_label(), phone::PasteArea::pasteLabel());
      EXPECT_GE(item->get_allocated_height(), 48);
      // Activating the item in code runs its handler but doesn't close the menu, as a real click
      // would. The popdown after it does that, so the next paste starts without an open menu.
      item->activate();
      menu->popdown();
    };
  };
  // Goes through ATK as a screen reader does. The action's name is the fixed word "paste", while
  // the localized name is the text for the user and follows the language.
  const auto fromAccessibleAction = [&] {
    AtkObject* node = gtk_widget_get_accessible(GTK_WIDGET(area.gobj()));
    ASSERT_TRUE(ATK_IS_ACTION(node));
    ASSERT_EQ(atk_action_get_n_actions(ATK_ACTION(node)), 1);
    EXPECT_STREQ(atk_action_get_name(ATK_ACTION(node), 0), "paste");
    EXPECT_EQ(atk_action_get_localized_name(ATK_ACTION(node), 0), phone::PasteArea::pasteName());
    EXPECT_TRUE(atk_action_do_action(ATK_ACTION(node), 0));
  };
  // Letters, spaces, brackets, dashes, dots and bidirectional controls go; each "+" only starts the number.
  EXPECT_EQ(pasted("call me: +44 (20) 7946-0958 ext. 12", fromMenu()), "+44207946095812");
  // The escapes are a bidirectional isolate around the number and a non-breaking hyphen within it,
  // as copied text may carry them. They go along with the spaces and brackets, leaving + and
  // eleven digits.
  EXPECT_EQ(pasted("\u2066+1 (415) 555\u20110134\u2069", fromMenu()), "+14155550134");
  // A plus in the middle moves to the front instead of being dropped or splitting the number:
  // 415+555 gives +415555.
  EXPECT_EQ(pasted("415+555", fromAccessibleAction), "+415555");
  // Pasting appends to what was typed.
  keypad->clear();
  // The number isn't empty before this paste, so pasted() can't be used: it clears first. The wait
  // below looks for a change from "1" instead.
  keypad->type("1");
  // Pasting keeps the comma, semicolon and hash that belong to a dial string, although the
  // keyboard test shows that a typed comma is ignored. The leading right-to-left mark goes, so "1"
  // followed by 800,12;3# gives 1800,12;3#.
  Gtk::Clipboard::get()->set_text("\u200f800,12;3#");
  settle();
  area.paste();
  waitFor([&] { return keypad->number() != "1"; });
  EXPECT_EQ(keypad->number(), "1800,12;3#");
}

// With 45 calls the first page carries a cursor and the second doesn't, so one scroll to the end
// must lead to exactly two requests.
TEST_F(PhoneScreensTest, RecentsPageOnAndShowTheirDays) {
  historySize = 45;
  show(420);
  clickName("phone.tab.recents");
  EXPECT_EQ(screen()->currentPage(), 0);
  waitFor([&] { return byName("phone.recents.row.s-0") != nullptr; });
  // Scrolling to the end asks for the second page.
  for (auto* scroller : findAllOf<Gtk::ScrolledWindow>(*byName("phone.recents"))) {
    Glib::RefPtr<Gtk::Adjustment> adjustment = scroller->get_vadjustment();
    // The adjustment limits the value to its upper end less one page, so passing the upper end
    // itself lands at the bottom whatever the window's height.
    adjustment->set_value(adjustment->get_upper());
  }
  waitFor([&] { return requests("/api/v1/me/call-history") >= 2; });
  EXPECT_EQ(requests("/api/v1/me/call-history"), 2u) << "the end of the history asks nothing more";
  for (auto* scroller : findAllOf<Gtk::ScrolledWindow>(*byName("phone.recents")))
    scroller->get_vadjustment()->set_value(0);
  // The wide layout is pictured as it stands. The compact one has the tab strip, where recents is
  // chosen again after the change of width.
  pictures("recents", [&] {
    if (!screen()->compactLayout()) return;
    clickName("phone.tab.recents");
  });
}

// Adds a call above the rows being read and checks both the position and the identity of those
// rows. Then it adds another with the list at its top, where the opposite is wanted and the new
// call should be seen.
TEST_F(PhoneScreensTest, ACallLandingAboveAScrolledHistoryLeavesTheRowsInView) {
  historySize = 60;
  show(420);
  clickName("phone.tab.recents");
  waitFor([&] { return byName("phone.recents.row.s-0") != nullptr; });
  auto* list = findAllOf<widgets::PaginatedListView>(*byName("phone.recents")).front();
  // The topmost call row in view, and where it stands.
  const auto firstInView = [&] {
    std::pair<std::string, int> first{"", 1 << 20};
    for (Gtk::Widget* row : findAll(*list, [](Gtk::Widget& w) {
           return accessibleId(w).starts_with("phone.recents.row.") && w.get_mapped();
         })) {
      int x = 0, y = 0;
      row->translate_coordinates(*list, 0, 0, x, y);
      if (y >= 0 && y < first.second) first = {accessibleId(*row), y};
    }
    return first;
  };
  // Far enough down that call s-0 is no longer the first row in view, which the assertions below
  // confirm before anything is added.
  list->scroller().get_vadjustment()->set_value(1400);
  settle();
  const auto before = firstInView();
  ASSERT_FALSE(before.first.empty());
  ASSERT_NE(before.first, "phone.recents.row.s-0");
  // The day being read is not the new call's: its rows stay as they were built.
  gpointer read = byName(before.first)->gobj();
  // GObject sets `read` to null when the row is destroyed. Comparing addresses alone wouldn't do,
  // as a new row could be given the memory of the old one.
  g_object_add_weak_pointer(G_OBJECT(read), &read);

  wired.container.read(phone::recentsProvider.notifier())
      .prependItem(phone::CallHistoryItem::fromJson(
          {{"call_session_id", "s-new"},
           {"from_phone", "+14155550100"},
           {"to_phone", "+14155550123"},
           {"direction", "outbound"},
           {"conversation_type", "outbound_call"},
           {"duration_seconds", 30},
           {"status", "completed"},
           {"created_at", "2026-12-27T19:30:00Z"}},
          std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now())));
  settle();
  EXPECT_EQ(wired.container.read(phone::recentsProvider).items.front().callSessionId, "s-new");
  // Compares the name together with the offset, so a list that keeps the same row on top but moves
  // it by a single pixel fails as well.
  EXPECT_EQ(firstInView(), before);
  ASSERT_NE(read, nullptr) << "the rows of the day in view are kept";
  EXPECT_EQ(byName(before.first)->gobj(), read);
  // The weak pointer holds the address of a local variable. It has to be taken off before the test
  // returns, or the row's destruction would write to a stack frame that is gone.
  g_object_remove_weak_pointer(G_OBJECT(read), &read);

  // At the top of the list the new call comes into view.
  list->scroller().get_vadjustment()->set_value(0);
  settle();
  wired.container.read(phone::recentsProvider.notifier())
      .prependItem(phone::CallHistoryItem::fromJson(
          {{"call_session_id", "s-newer"},
           {"from_phone", "+14155550100"},
           {"to_phone", "+14155550124"},
           {"direction", "outbound"},
           {"conversation_type", "outbound_call"},
           {"duration_seconds", 30},
           {"status", "completed"},
           {"created_at", "2026-12-27T19:40:00Z"}},
          std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now())));
  settle();
  EXPECT_EQ(firstInView().first, "phone.recents.row.s-newer");
}

// The contacts change under the history: a contact no call names leaves every row as it was built; one that
// names a caller shows anew only the row of that caller's call (built, or handed on), which then shows the
// contact's name. A call that lands in a day builds its own row and the one whose place in the day's card it
// takes.
TEST_F(PhoneScreensTest, AContactOrANewCallBuildsAgainOnlyTheRowsItChanges) {
  // Rows are followed in two ways, since a row can change without a new widget: rebuilt() compares
  // widgets, while shownAnew() counts how often a row was made or handed on. A row filled again in
  // place shows up in the second alone.
  show(420);
  clickName("phone.tab.recents");
  waitFor([&] { return byName("phone.recents.row.s-0") != nullptr; });
  const auto call = [](const std::string& id, const std::string& from, const std::string& at) {
    return phone::CallHistoryItem::fromJson(
        {{"call_session_id", id},
         {"from_phone", from},
         {"to_phone", "+14155550100"},
         {"direction", "inbound"},
         {"conversation_type", "inbound_call"},
         {"duration_seconds", 30},
         {"status", "completed"},
         {"created_at", at}},
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()));
  };
  // This call is a day later than the newest of the history, so it stands alone in a day of its
  // own, and its number belongs to no other call.
  wired.container.read(phone::recentsProvider.notifier())
      .prependItem(call("s-new", "+14155550188", "2026-12-28T10:00:00Z"));
  waitFor([&] { return byName("phone.recents.row.s-new") != nullptr; });
  auto* list = findAllOf<widgets::PaginatedListView>(*byName("phone.recents")).front();
  // The rows built (the first `upTo`, in view), by the call each shows or the day it heads.
  const auto rowsBuilt = [&](std::size_t upTo) {
    std::map<std::string, gpointer> rows;
    for (const auto& [index, row] : list->rows().builtRows()) {
      if (index >= upTo) continue;
      std::string name;
      for (Gtk::Widget* tile :
           findAll(*row, [](Gtk::Widget& w) { return accessibleId(w).starts_with("phone.recents.row."); }))
        name = accessibleId(*tile);
      if (name.empty()) name = "day " + findAllOf<Gtk::Label>(*row).front()->get_text();
      rows[name] = row->gobj();
    }
    return rows;
  };
  std::map<std::string, gpointer> built = rowsBuilt(9);
  // The map keeps one entry per name, so nine entries mean that the first nine rows are built and
  // no two share a name.
  ASSERT_EQ(built.size(), 9u);
  // Two copies of the same addresses with different duties. `built` keeps them as they were for
  // comparison; the values in `alive` are registered as weak pointers and turn null when their row
  // is destroyed. A map doesn't move its nodes, so the registered addresses stay valid.
  std::map<std::string, gpointer> alive = built;
  for (auto& [name, row] : alive) g_object_add_weak_pointer(G_OBJECT(row), &row);
  // The rows that are no longer the ones built.
  const auto rebuilt = [&] {
    std::set<std::string> changed;
    // Looks through all rows and not just the first nine, because a row that is pushed down by a
    // new call is still the same row and must be found at its new index.
    const std::map<std::string, gpointer> now = rowsBuilt(list->rows().count());
    for (const auto& [name, row] : built) {
      const auto found = now.find(name);
      // A row counts as changed when its widget was destroyed, when its name is gone or when
      // another widget has the name. The first test also catches a new widget that happens to get
      // the old one's address.
      if (!alive.at(name) || found == now.end() || found->second != row) changed.insert(name);
    }
    return changed;
  };
  const auto contact = [](const std::string& id, const std::string& name, const std::string& number) {
    return ServerContact::fromJson({{"contact_id", id},
                                    {"display_name", name},
                                    {"phone_numbers", json::array({{{"number", number}}})},
                                    {"source", "manual"}});
  };

  // How many rows were shown anew since `mark`: built, or shown by a row handed on (which may be the very
  // row that showed the call before).
  const std::size_t mark = list->rows().rowsMade() + list->rows().rowsRebound();
  const auto shownAnew = [&] { return list->rows().rowsMade() + list->rows().rowsRebound() - mark; };

  // The number ends in 9999, which no call in this history has.
  wired.container.read(contactsCacheProvider.notifier())
      .addServerContact(contact("a-none", "Nobody Called", "+13125559999"));
  // Nothing is expected to appear, so there is no condition to wait for; settling gives an
  // unwanted rebuild the chance to happen before the counts are read.
  settle();
  EXPECT_EQ(rebuilt(), std::set<std::string>{}) << "a contact no call names";
  EXPECT_EQ(shownAnew(), 0u) << "a contact no call names";

  wired.container.read(contactsCacheProvider.notifier())
      .addServerContact(contact("a-new", "Dee Dee Ramos", "+14155550188"));
  waitFor([&] { return showsText("Dee Dee Ramos"); });
  const std::set<std::string> changed = rebuilt();
  // Both outcomes are right: the row may be a new widget, or the same widget filled again, in
  // which case no widget differs and the set is empty. The count of exactly one after it holds in
  // both cases.
  EXPECT_TRUE(changed.empty() || changed == std::set<std::string>{"phone.recents.row.s-new"})
      << "the named caller's call";
  EXPECT_EQ(shownAnew(), 1u) << "the named caller's call";
  ASSERT_NE(byName("phone.recents.row.s-new"), nullptr);
  EXPECT_NE(findByText(*byName("phone.recents.row.s-new"), "Dee Dee Ramos"), nullptr);

  built = rowsBuilt(9);
  // The weak pointers lead into the nodes of `alive`, which the assignment below may free or
  // reuse, so they are taken off first. Those already null belong to destroyed rows and have
  // nothing left to take off.
  for (auto& [name, row] : alive)
    if (row) g_object_remove_weak_pointer(G_OBJECT(row), &row);
  alive = built;
  for (auto& [name, row] : alive) g_object_add_weak_pointer(G_OBJECT(row), &row);
  // Later on the same day: the new call opens the day's card, the call that opened it moves down a place.
  wired.container.read(phone::recentsProvider.notifier())
      .prependItem(call("s-later", "+14155550199", "2026-12-28T11:00:00Z"));
  waitFor([&] { return byName("phone.recents.row.s-later") != nullptr; });
  EXPECT_EQ(rebuilt(), std::set<std::string>{"phone.recents.row.s-new"}) << "a new call in the day";
  for (auto& [name, row] : alive)
    if (row) g_object_remove_weak_pointer(G_OBJECT(row), &row);
}

// Visits both pages in one window and takes their pictures. The checks for a screen reader are
// made on the contacts page while it is still in its first, compact layout.
TEST_F(PhoneScreensTest, ContactsAndMessagesPages) {
  show(420);
  clickName("phone.tab.contacts");
  waitFor([&] { return byName("phone.contacts.row.c-1") != nullptr; });
  EXPECT_TRUE(showsText("Ana María López"));
  // For a screen reader: the search field is named by its hint, and no heading of the page is empty.
  Gtk::Widget* search = byName("phone.contacts.search");
  ASSERT_NE(search, nullptr);
  auto entries = findAllOf<Gtk::Entry>(*search);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(accessibleName(*entries.front()), texts->phoneContactsviewSearchContacts());
  // Collects the visible widgets with the heading role by what ATK reports, not by widget type, so
  // a heading made of any widget is covered. The name may be null as well as empty, and both count
  // as missing.
  for (Gtk::Widget* one : findAll(*byName("phone.contacts"), [](Gtk::Widget& w) {
         return reallyVisible(w) && atk_object_get_role(w.get_accessible()->gobj()) == ATK_ROLE_HEADING;
       })) {
    const char* name = atk_object_get_name(one->get_accessible()->gobj());
    EXPECT_TRUE(name && *name) << "an empty heading: " << one->get_name();
  }
  pictures("contacts", [&] {
    if (screen()->compactLayout()) {
      clickName("phone.tab.contacts");
    } else {
      // The scaffold of this router keeps its own sub-choice (it has no container): the rail's row marks
      // it, the provider switches the screen, as the app's scaffold does both.
      clickName("nav.phone.contacts");
      wired.container.read(sidebarStateProvider.notifier()).setPhoneSubIndex(1);
      settle();
    }
  });
  frame_.resize(420, 720);
  settle();
  clickName("phone.tab.messages");
  // The row's id has the ten national digits: the conversation with +14155550134 is the row
  // 4155550134.
  waitFor([&] { return byName("phone.messages.row.4155550134") != nullptr; });
  pictures("messages", [&] {
    if (screen()->compactLayout()) {
      clickName("phone.tab.messages");
    } else {
      // The scaffold of this router keeps its own sub-choice (it has no container): the rail's row marks
      // it, the provider switches the screen, as the app's scaffold does both.
      clickName("nav.phone.messages");
      wired.container.read(sidebarStateProvider.notifier()).setPhoneSubIndex(2);
      settle();
    }
  });
}

// The digits of a text, without its marks and spaces.
std::string digitsOf(const std::string& text) {
  std::string digits;
  for (const char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

// The number of the call or contact a row's automation id names after `prefix`, or -1.
int numberAfter(const std::string& id, const std::string& prefix) {
  return id.starts_with(prefix) ? std::stoi(id.substr(prefix.size())) : -1;
}

// A long history scrolled to its end and back: every row shows its own call (name, detail, the danger colour
// of a missed call), in the history's order, also the rows handed on from calls that scrolled away; and a
// handed-on row offers to text its own caller.
TEST_F(PhoneScreensTest, RecentRowsHandedOnWhileScrollingShowTheirOwnCall) {
  // Five pages of 30, far more than fit in the window, so rows have to be reused on the way down.
  // Distinct callers make a row that kept its former call's number stand out.
  historySize = 150;
  distinctCallers = true;
  show(420);
  clickName("phone.tab.recents");
  waitFor([&] { return byName("phone.recents.row.s-0") != nullptr; });
  settle();
  auto* list = findAllOf<widgets::PaginatedListView>(*byName("phone.recents")).front();
  const auto now = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
  // The call each row widget showed when first seen.
  std::map<gpointer, int> firstShown;
  // Checks all rows built at the moment against the call their automation id names. The expected
  // texts come from servedCall(), the same source the service answers from, so a row that mixes
  // the data of two calls fails on at least one of them.
  const auto expectOwnRows = [&](const std::string& when) {
    ASSERT_FALSE(list->rows().builtRows().empty()) << when;
    int previous = -1;
    std::size_t previousIndex = 0;
    for (const auto& [index, row] : list->rows().builtRows()) {
      const auto tiles = findAllOf<widgets::AppListTile>(*row);
      if (tiles.empty()) continue;  // a day's heading
      widgets::AppListTile& tile = *tiles.front();
      const int call = numberAfter(accessibleId(tile.target()), "phone.recents.row.s-");
      ASSERT_GE(call, 0) << when << ": row " << index;
      // emplace leaves an existing entry alone, so the map keeps the first call a widget was seen
      // with, however often the row is handed on later.
      firstShown.emplace(row->gobj(), call);
      EXPECT_EQ(digitsOf(accessibleName(tile.target())), digitsOf(callerOf(call))) << when << ": s-" << call;
      ASSERT_NE(tile.subtitleView(), nullptr);
      EXPECT_EQ(tile.subtitleView()->get_text(),
                phone::callRowDetail(*texts, phone::CallHistoryItem::fromJson(servedCall(call), now)))
          << when << ": s-" << call;
      // Calls divisible by three are the missed ones. Checking for equality covers both
      // directions: a reused row must take on the danger colour and must lose it again.
      EXPECT_EQ(tile.titleView().get_style_context()->has_class(std::string(theme::css::kDangerText)),
                call % 3 == 0)
          << when << ": s-" << call << " is missed or not";
      // The missed call's line in the danger colour by the stylesheet's class: a row of its own rules would
      // parse a stylesheet of its own for each row built.
      EXPECT_EQ(tile.subtitleView()->get_style_context()->has_class("role-danger"), call % 3 == 0)
          << when << ": s-" << call;
      EXPECT_EQ(g_object_get_data(G_OBJECT(tile.subtitleView()->gobj()), "velmora-widget-css"), nullptr)
          << when << ": s-" << call << " has no rules of its own";
      if (previous >= 0) {
        EXPECT_GT(call, previous) << when << ": row " << index;
        // Headings take an index but are no call, so the calls may advance by less than the rows,
        // never by more. Calls 11 and 12 with a day's heading between them are 1 apart while their
        // indexes are 2 apart; a larger step in the calls would mean that one was skipped.
        EXPECT_LE(static_cast<std::size_t>(call - previous), index - previousIndex) << when;
      }
      previous = call;
      previousIndex = index;
    }
  };
  expectOwnRows("first shown");
  Glib::RefPtr<Gtk::Adjustment> adjustment = list->rows().adjustment();
  const std::string last = "phone.recents.row.s-" + std::to_string(historySize - 1);
  // Scrolls until the last call is built. The history grows page by page, so its end isn't known
  // at the start; the limit of 400 steps makes a list that stops loading fail at the assertion
  // below instead of looping on.
  for (int step = 0; step < 400 && !byName(last); ++step) {
    // Moves by nine tenths of a page so that neighbouring views overlap. At the end of what is
    // loaded it stays put, and the settle gives the next page time to arrive and raise the upper
    // end.
    if (adjustment->get_value() < adjustment->get_upper() - adjustment->get_page_size())
      adjustment->set_value(adjustment->get_value() + adjustment->get_page_size() * 0.9);
    settle();
    expectOwnRows("scrolling down");
  }
  ASSERT_NE(byName(last), nullptr) << "the history's last call is shown";
  adjustment->set_value(0);
  settle();
  expectOwnRows("back at the start");
  // Without this the checks above could pass with no row having been reused at all, and so prove
  // nothing about reuse.
  EXPECT_GT(list->rows().rowsRebound(), 0u);

  // A row first built for another call texts its own caller.
  int handedOn = -1;
  for (const auto& [index, row] : list->rows().builtRows()) {
    const auto tiles = findAllOf<widgets::AppListTile>(*row);
    if (tiles.empty()) continue;
    const int call = numberAfter(accessibleId(tiles.front()->target()), "phone.recents.row.s-");
    // Differs when the widget first showed another call. The lookup can use at() because the last
    // expectOwnRows() has just recorded all the rows that are built.
    if (firstShown.at(row->gobj()) != call) {
      handedOn = call;
      tiles.front()->target().tap();
      break;
    }
  }
  ASSERT_GE(handedOn, 0) << "a row in view was handed on";
  waitFor([&] { return byName("phone.recents.dialog.message") != nullptr; });
  clickName("phone.recents.dialog.message");
  // The route must hold the number of the call shown now. A tap handler still bound to the row's
  // first call would lead to another thread, as no two callers are alike.
  waitFor([&] { return router->location() == routes::sms(callerOf(handedOn)); });
}

// The automation id of the contact row that holds the keyboard focus, "" when none does.
std::string focusedContactRow(Gtk::Window& window) {
  // The focus may sit on a widget inside the row, so the search climbs through the parents until
  // one has a row's name. With no focus in the window the loop doesn't start.
  for (Gtk::Widget* at = window.get_focus(); at; at = at->get_parent()) {
    if (at->get_name().rfind("phone.contacts.row.", 0) == 0) return at->get_name();
  }
  return {};
}

// Works through 602 contacts of which a few dozen at most are built: first the shape of the card,
// then a walk by keyboard, then the search, all on the same list widget.
TEST_F(PhoneScreensTest, TheContactsPageBuildsTheRowsInViewOnlyAndSearchesAndWalksThemAll) {
  moreContacts = 600;
  show(420);
  clickName("phone.tab.contacts");
  waitFor([&] { return byName("phone.contacts.row.c-1") != nullptr; });
  auto* list = dynamic_cast<widgets::LazyRows*>(byName("phone.contacts.list"));
  ASSERT_NE(list, nullptr);
  const std::size_t all = 2 + static_cast<std::size_t>(moreContacts);
  EXPECT_EQ(list->count(), all);
  EXPECT_LT(list->builtRows().size(), 60u) << "rows far out of view are not built";
  // One card: rounded above the first row and below the last, a divider above every row in between.
  auto place = [&](std::size_t index) {
    auto* row = dynamic_cast<widgets::GroupedCardRow*>(list->rowWidget(index));
    return row ? std::optional(row->place()) : std::nullopt;
  };
  EXPECT_EQ(place(0), widgets::GroupedPlace::first);
  EXPECT_EQ(place(1), widgets::GroupedPlace::middle);

  // The keyboard walks down through rows that were not built when it started; a row is named for a screen
  // reader by its contact.
  Gtk::Widget* first = byName("phone.contacts.row.c-1");
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->child_focus(Gtk::DIR_TAB_FORWARD));
  settle();
  EXPECT_EQ(focusedContactRow(frame_.window()), "phone.contacts.row.c-1");
  EXPECT_STREQ(atk_object_get_name(frame_.window().get_focus()->get_accessible()->gobj()), "Ana María López");
  // The start is row 0 (c-1), and contact g-k stands at row k + 2 behind the two named ones.
  // Eighty steps lead to row 80, which is g-78, and one step up to g-77.
  for (int i = 0; i < 80; ++i) key(GDK_KEY_Down);
  settle();
  EXPECT_EQ(focusedContactRow(frame_.window()), "phone.contacts.row.g-78");
  EXPECT_GT(list->adjustment()->get_value(), 0.0);
  // Fewer rows than the walk passed through, so the ones left behind aren't all kept.
  EXPECT_LT(list->builtRows().size(), 80u);
  key(GDK_KEY_Up);
  settle();
  EXPECT_EQ(focusedContactRow(frame_.window()), "phone.contacts.row.g-77");
  // The last row's place can be asked for once the row is built, which takes scrolling to it.
  list->scrollToRow(all - 1);
  settle();
  EXPECT_EQ(place(all - 1), widgets::GroupedPlace::last);

  // The search keeps what matches a name, an e-mail address or a number as stored, in the same list.
  auto* search = dynamic_cast<widgets::AppTextField*>(byName("phone.contacts.search"));
  ASSERT_NE(search, nullptr);
  Gtk::Entry* entry = nullptr;
  for (Gtk::Widget* w : findAll(*search, [](Gtk::Widget& w) { return dynamic_cast<Gtk::Entry*>(&w); }))
    entry = dynamic_cast<Gtk::Entry*>(w);
  ASSERT_NE(entry, nullptr);
  // "Contact 12" finds 120 to 129 and not 012, whose name reads "Contact 012". The e-mail matches
  // regardless of case. The two numbers match with the very brackets and spaces they are stored
  // with, and 1599 is 1000 + 599. The empty query brings back all rows.
  const struct {
    const char* query;
    std::size_t rows;
    const char* firstRow;
  } searches[] = {
      {"Contact 12", 10, "phone.contacts.row.g-120"},
      {"ANA@EXAMPLE", 1, "phone.contacts.row.c-1"},
      {"(650) 555-0199", 1, "phone.contacts.row.c-2"},
      {"555 1599", 1, "phone.contacts.row.g-599"},
      {"", all, "phone.contacts.row.c-1"},
  };
  for (const auto& c : searches) {
    SCOPED_TRACE(c.query);
    entry->set_text(c.query);
    // The count alone wouldn't tell that the new result has arrived: three searches in a row give
    // one row each, so the expected first row has to be there too.
    waitFor([&] { return list->count() == c.rows && byName(c.firstRow) != nullptr; });
    // A single result is both the first and the last row of the card and so gets a place of its
    // own, rounded at both ends.
    EXPECT_EQ(place(0), c.rows == 1 ? widgets::GroupedPlace::only : widgets::GroupedPlace::first);
  }
  // Nothing left: the no-results view, whose Clear brings every contact back.
  entry->set_text("zzz");
  waitFor([&] { return byName("phone.contacts.noResults") != nullptr; });
  // The list stays in place with no rows, so the pointer taken at the start is still good when
  // Clear fills it again.
  EXPECT_EQ(list->count(), 0u);
  EXPECT_TRUE(showsText(texts->phoneContactsviewNoContactsFoundFor("zzz")));
  Gtk::Widget* clear = findButton(frame_.window(), texts->commonClear());
  ASSERT_NE(clear, nullptr);
  clear->activate();
  waitFor([&] { return list->count() == all; });
  EXPECT_EQ(search->text(), "");
}

// A contact that arrives builds its own row and the one whose place in the card it changes; every other row
// of the page stays as it was.
TEST_F(PhoneScreensTest, AChangeToTheContactsBuildsOnlyTheRowsItTouches) {
  moreContacts = 600;
  show(420);
  clickName("phone.tab.contacts");
  waitFor([&] { return byName("phone.contacts.row.g-5") != nullptr; });
  auto* list = dynamic_cast<widgets::LazyRows*>(byName("phone.contacts.list"));
  ASSERT_NE(list, nullptr);
  // The row of c-1 is left out on purpose: the new contact takes its first place in the card, so
  // that row does have to change.
  std::vector<std::pair<std::string, gpointer>> kept;
  for (const char* name : {"phone.contacts.row.c-2", "phone.contacts.row.g-0", "phone.contacts.row.g-5"})
    kept.emplace_back(name, byName(name)->gobj());
  // A loop of its own, after the vector is complete: adding an element may move the earlier ones,
  // and the weak pointers registered to them would then write to freed memory.
  for (auto& [name, alive] : kept) g_object_add_weak_pointer(G_OBJECT(alive), &alive);
  const std::size_t built = list->builtRows().size();
  const std::size_t made = list->rowsMade();

  // "Aaron Abbott" sorts before "Ana María López", so the contact lands at row 0 and pushes the
  // whole list down by one.
  wired.container.read(contactsCacheProvider.notifier())
      .addServerContact(
          ServerContact::fromJson({{"contact_id", "a-new"},
                                   {"display_name", "Aaron Abbott"},
                                   {"phone_numbers", json::array({{{"number", "+14155550188"}}})},
                                   {"source", "manual"}}));
  waitFor([&] { return byName("phone.contacts.row.a-new") != nullptr; });
  EXPECT_EQ(list->count(), 3u + static_cast<std::size_t>(moreContacts));
  for (auto& [name, alive] : kept) {
    ASSERT_NE(alive, nullptr) << name << " keeps its row";
    EXPECT_EQ(byName(name)->gobj(), alive) << name;
    // Taken off inside the loop while `kept` still exists, since the registered address is that of
    // its element.
    g_object_remove_weak_pointer(G_OBJECT(alive), &alive);
  }
  auto* first = dynamic_cast<widgets::GroupedCardRow*>(list->rowWidget(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->place(), widgets::GroupedPlace::first);
  auto* former = dynamic_cast<widgets::GroupedCardRow*>(list->rowWidget(1));
  ASSERT_NE(former, nullptr);
  EXPECT_EQ(former->place(), widgets::GroupedPlace::middle)
      << "the former first row is built as a middle row";
  // Measured against the rows built before instead of a fixed number, so the check doesn't depend
  // on how many rows the window and its margin hold.
  EXPECT_LT(list->rowsMade() - made, built / 2) << "the new row and the one it moved, not the page";
}

// A long address book scrolled to its end and back: every contact's row shows its own contact (name,
// number, the avatar's name), in order, also the rows handed on from contacts that scrolled away; and a
// handed-on row opens its own contact's card.
TEST_F(PhoneScreensTest, ContactRowsHandedOnWhileScrollingShowTheirOwnContact) {
  // All the contacts come in one answer, unlike the call history, so the scroll below can run to
  // the end of the adjustment without waiting for more pages.
  moreContacts = 400;
  show(420);
  clickName("phone.tab.contacts");
  waitFor([&] { return byName("phone.contacts.row.g-0") != nullptr; });
  settle();
  auto* list = dynamic_cast<widgets::LazyRows*>(byName("phone.contacts.list"));
  ASSERT_NE(list, nullptr);
  std::map<gpointer, std::string> firstShown;
  const auto expectOwnRows = [&](const std::string& when) {
    ASSERT_FALSE(list->builtRows().empty()) << when;
    int previous = -1;
    for (const auto& [index, row] : list->builtRows()) {
      const auto tiles = findAllOf<widgets::AppListTile>(*row);
      if (tiles.empty()) continue;  // a section's heading
      widgets::AppListTile& tile = *tiles.front();
      const std::string id = accessibleId(tile.target());
      firstShown.emplace(row->gobj(), id);
      const int contact = numberAfter(id, "phone.contacts.row.g-");
      // numberAfter() gives -1 for c-1 and c-2, whose ids lack the "g-". They are recorded in
      // firstShown but not checked against the numbered pattern.
      if (contact < 0) continue;  // the two named contacts above the numbered ones
      char name[32];
      std::snprintf(name, sizeof name, "Contact %03d", contact);
      EXPECT_EQ(accessibleName(tile.target()), name) << when << ": " << id;
      ASSERT_NE(tile.subtitleView(), nullptr);
      EXPECT_EQ(digitsOf(tile.subtitleView()->get_text()), "1312555" + std::to_string(1000 + contact))
          << when;
      const auto avatars = findAllOf<widgets::ContactAvatar>(tile);
      ASSERT_EQ(avatars.size(), 1u);
      EXPECT_EQ(avatars.front()->label(), name) << when;
      if (previous >= 0) {
        // Stricter than for the calls: no headings are expected between the numbered contacts, so
        // neighbouring built rows must be exactly one contact apart.
        EXPECT_EQ(contact - previous, 1) << when << ": rows " << index - 1 << ", " << index;
      }
      previous = contact;
    }
  };
  expectOwnRows("first shown");
  Glib::RefPtr<Gtk::Adjustment> adjustment = list->adjustment();
  for (int step = 0;
       step < 400 && adjustment->get_value() < adjustment->get_upper() - adjustment->get_page_size();
       ++step) {
    adjustment->set_value(adjustment->get_value() + adjustment->get_page_size() * 0.9);
    settle();
    expectOwnRows("scrolling down");
  }
  EXPECT_NE(byName("phone.contacts.row.g-" + std::to_string(moreContacts - 1)), nullptr);
  adjustment->set_value(0);
  settle();
  expectOwnRows("back at the start");
  EXPECT_GT(list->rowsRebound(), 0u);
  // The whole list has 402 rows, so fewer than 120 made on the way down and back means that most
  // were shown by reused widgets.
  EXPECT_LT(list->rowsMade(), 120u) << "most rows shown were handed on";

  // A row first built for another contact opens its own contact's card.
  std::string handedOn;
  for (const auto& [index, row] : list->builtRows()) {
    const auto tiles = findAllOf<widgets::AppListTile>(*row);
    if (tiles.empty()) continue;
    widgets::AppListTile& tile = *tiles.front();
    const std::string id = accessibleId(tile.target());
    if (id.starts_with("phone.contacts.row.g-") && firstShown.at(row->gobj()) != id) {
      // The title is read before the tap, while the row still shows the contact whose card should
      // open.
      handedOn = tile.titleView().get_text();
      tile.target().tap();
      break;
    }
  }
  ASSERT_FALSE(handedOn.empty()) << "a row in view was handed on";
  waitFor([&] { return byName("phone.contactCard.edit") != nullptr; });
  // Climbs from the card's edit button to the nearest ancestor that contains the name. The list
  // behind also shows that name, so climbing too far would find it there; the last check rules
  // this out by requiring that the ancestor found doesn't contain the list.
  Gtk::Widget* card = byName("phone.contactCard.edit");
  while (card && !findByText(*card, handedOn)) card = card->get_parent();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(findByName(*card, "phone.contacts.list"), nullptr) << "the card names " << handedOn;
}

// Many text conversations: the rows the view comes near are built; a new message in one of them builds
// that row again and leaves the others as they were.
TEST_F(PhoneScreensTest, ManyTextConversationsBuildTheRowsInViewAndANewMessageOnlyItsRow) {
  // Thirty times the rows that fit in view or more, all with the same time, so that a changed
  // message doesn't alter the order by date.
  json conversations = json::array();
  for (int i = 0; i < 300; ++i)
    conversations.push_back({{"phone", "+1312555" + std::to_string(1000 + i)},
                             {"last_message", "Message " + std::to_string(i)},
                             {"last_message_at", "2026-12-20T09:00:00Z"},
                             {"unread_count", 0}});
  // Takes the place of the answer from serve(). The conversations are captured by reference, so
  // the change made further down is what the next request gets.
  service.onGet("/api/v1/me/sms", [&conversations](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"conversations", conversations}});
  });
  show(420);
  clickName("phone.tab.messages");
  waitFor([&] { return byName("phone.messages.row.3125551000") != nullptr; });
  auto* rows = dynamic_cast<widgets::PageRows*>(byName("phone.messages.rows"));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->count(), 300u);
  EXPECT_LT(rows->builtRows().size(), 40u) << "only the rows in and near view";
  // The last conversation is known to the list, as the count shows, but has no widget yet.
  EXPECT_EQ(byName("phone.messages.row.3125551299"), nullptr);
  gpointer first = byName("phone.messages.row.3125551000")->gobj();
  gpointer changed = byName("phone.messages.row.3125551001")->gobj();
  g_object_add_weak_pointer(G_OBJECT(first), &first);
  g_object_add_weak_pointer(G_OBJECT(changed), &changed);

  // Changes the text of one conversation and nothing else, then loads again. The refresh is run to
  // its end so that the new answer is in the state before the test looks for it on the screen.
  conversations[1]["last_message"] = "See you at ten";
  runUntilDone(wired.container.read(phone::messagesProvider.notifier()).refresh());
  waitFor([&] { return showsText("See you at ten"); });
  // The weak pointer turned null when the old row was destroyed, which is what is expected here;
  // it has thereby been used up and needn't be taken off, unlike the one on the first row.
  EXPECT_EQ(changed, nullptr) << "the conversation's row is built again";
  ASSERT_NE(first, nullptr) << "the others stay";
  EXPECT_EQ(byName("phone.messages.row.3125551000")->gobj(), first);
  g_object_remove_weak_pointer(G_OBJECT(first), &first);
}

// Goes from the open field through typing and choosing to the thread. The provider is checked at
// both ends, because the header and the field both depend on its being reset.
TEST_F(PhoneScreensTest, TheRecipientFieldTakesTheCompactHeaderAndAsksWhichOfAContactsNumbers) {
  show(420);
  clickName("phone.tab.messages");
  waitFor([&] { return byName("phone.messages.row.4155550134") != nullptr; });
  clickName("phone.newMessage");
  EXPECT_TRUE(wired.container.read(phone::phoneRecipientFieldOpenProvider));
  waitFor([&] { return byName("phone.recipient.suggestion.4155550134") != nullptr; });
  EXPECT_FALSE(reallyVisible(*byName("phone.tabs"))) << "the field stands in place of the tabs";
  auto* entry = dynamic_cast<Gtk::Entry*>(byName("phone.recipient.entry"));
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->is_focus()) << "the field takes the keyboard focus";
  // The field already has the focus, so the keys are sent without a click. "Bo" leads to Bo Chen,
  // whose two numbers make the suggestion show a count.
  typeKeys("Bo");
  waitFor([&] { return showsText(texts->phoneRecipientsearchfieldPhoneNumberCount(2)); });
  // Pictures are taken by hand, as pictures() would resize the window to the wide layout while the
  // field stands in the compact header.
  for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
    frame_.setPalette(mode);
    settle();
    frame_.screenshot(
        "phone", std::string("recipient-compact-") + (mode == theme::ThemeMode::light ? "light" : "dark"));
  }
  frame_.setPalette(theme::ThemeMode::light);
  // The suggestion has the id of the contact's first number. Choosing it doesn't open a thread yet
  // but lists the numbers, counted from 0, so number.1 is the second one.
  clickName("phone.recipient.suggestion.6505550199");
  waitFor([&] { return byName("phone.recipient.number.1") != nullptr; });
  clickName("phone.recipient.number.1");
  // The route is built from the number as the contact stores it, spaces included.
  waitFor([&] { return router->location() == routes::sms("+1 650 555 0100"); });
  EXPECT_FALSE(wired.container.read(phone::phoneRecipientFieldOpenProvider))
      << "picking a recipient closes the field";
}

// The texts and controls of a message bubble read against the bubble's own fill in both palettes, the
// "Check status" button of an outgoing bubble (on the tint) among them: measured as GTK draws them.
TEST_F(PhoneScreensTest, TheTextsAndButtonsOfTheBubblesReachTheirContrastInBothPalettes) {
  // %2B is the plus of the number, escaped for the path.
  show(1024, "/sms/%2B14155550134");
  waitFor([&] { return byName("sms.checkStatus.m-2") != nullptr && byName("sms.bubble.m-1") != nullptr; });
  // Turns GDK's channels, from 0 to 1, into one 32-bit value with alpha on top: 0.5 becomes 127.5
  // and rounds to 128. The bytes are unsigned before they are shifted, as an alpha of 255 shifted
  // by 24 wouldn't fit a signed int.
  const auto argbOf = [](const GdkRGBA& c) {
    auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
    return theme::argb(byte(c.alpha) << 24 | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue));
  };
  // Asks GTK for the colour in the widget's present state, so a disabled or hovered control is
  // measured as it looks. GTK hands out a copy, which has to be freed after it is converted, and
  // the list of properties must end with a null.
  const auto colourOf = [&](Gtk::Widget& widget, const char* property) {
    auto style = widget.get_style_context();
    GdkRGBA* color = nullptr;
    gtk_style_context_get(style->gobj(), static_cast<GtkStateFlags>(style->get_state()), property, &color,
                          nullptr);
    const theme::Argb value = argbOf(*color);
    gdk_rgba_free(color);
    return value;
  };
  for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
    SCOPED_TRACE(mode == theme::ThemeMode::dark ? "dark" : "light");
    frame_.setPalette(mode);
    settle();
    const theme::Argb page =
        mode == theme::ThemeMode::dark ? theme::argb(0xFF000000) : theme::argb(0xFFFFFFFF);
    for (const char* id : {"m-1", "m-2", "m-3"}) {
      Gtk::Widget* bubble = byName(std::string("sms.bubble.") + id);
      ASSERT_NE(bubble, nullptr);
      // A bubble's background may be translucent. Laying it over the opaque page colour gives the
      // fill that is really behind the text; contrast with the raw value would ignore its alpha.
      const theme::Argb fill = theme::over(colourOf(*bubble, "background-color"), page);
      // The label inside a button is a Gtk::Label below the bubble too, so the buttons' texts are
      // measured along with the message. Hidden and empty labels draw no text and are passed over.
      for (Gtk::Label* label : findAllOf<Gtk::Label>(*bubble)) {
        if (!reallyVisible(*label) || label->get_text().empty()) continue;
        const double ratio = theme::contrastRatio(colourOf(*label, "color"), fill);
        EXPECT_GE(ratio, theme::kTextContrast) << id << " \"" << std::string(label->get_text()) << "\"";
      }
    }
  }
  frame_.setPalette(theme::ThemeMode::light);
  pictures("thread-contrast");
}

// Opens the thread, writes, asks to send and confirms without the pointer, and follows the message
// to its bubble and into the state.
TEST_F(PhoneScreensTest, AThreadByTheKeyboardAlone) {
  show(420, "/sms/%2B14155550134");
  waitFor([&] { return byName("sms.bubble.m-1") != nullptr; });
  EXPECT_TRUE(showsText(texts->phoneSmsNotSent()));
  EXPECT_TRUE(showsText(texts->prepaidSMSCheckStatus()));
  pictures("thread");
  frame_.resize(420, 720);
  settle();
  auto* composer = byName("sms.composer");
  ASSERT_NE(composer, nullptr);
  Gtk::Widget* editable = nullptr;
  // Takes the first widget in the composer that accepts the focus and relies on its being the text
  // input, not on a name or a type.
  for (Gtk::Widget* w : findAll(*composer, [](Gtk::Widget& w) { return w.get_can_focus(); })) {
    editable = w;
    break;
  }
  ASSERT_NE(editable, nullptr);
  editable->grab_focus();
  settle();
  typeKeys("Hello");
  // Control and Return ask to send. The message doesn't go out yet: a dialog with "Send text" has
  // to be confirmed first.
  key(GDK_KEY_Return, GDK_CONTROL_MASK);
  waitFor([&] { return showsText(texts->phoneSmsSendText()); });
  // The dialog's "Send text", pressed as the keyboard presses a focused button.
  Gtk::Widget* confirm = findButton(frame_.window(), texts->phoneSmsSendText());
  ASSERT_NE(confirm, nullptr);
  confirm->activate();
  settle();
  // The id m-9 comes from the service's answer to the send, so this bubble shows that the request
  // was made and its answer taken in.
  waitFor([&] { return byName("sms.bubble.m-9") != nullptr; });
  // The service lists a thread newest first, while the state has the message just sent at its end.
  EXPECT_EQ(wired.container.read(phone::messagesProvider).messages.back().body, "Hello");
}

}  // namespace
}  // namespace velmora::testing

namespace velmora::testing {
namespace {

// The tab in a right-to-left language and in Japanese: the keypad's grid and numbers stay left to right.
class PhoneScreensInLanguage : public PhoneScreensTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can already be
  // used here to choose the locale.
  PhoneScreensInLanguage() : PhoneScreensTest(GetParam()) {}
};

// Runs once per language and takes the pictures of three pages under names with the language's
// tag, such as keypad-ar-wide-light, so that the runs don't overwrite each other's.
TEST_P(PhoneScreensInLanguage, KeypadAndRecents) {
  show(420);
  waitFor([&] { return byName("keypad.callerId") != nullptr; });
  screen()->keypad()->type("4155550134");
  settle();
  // Checked on the grid itself: in Arabic the page around it runs from right to left, and the keys
  // would be mirrored if the grid took over that direction.
  EXPECT_EQ(byName("keypad.grid")->get_direction(), Gtk::TEXT_DIR_LTR);
  const std::string tag = GetParam();
  pictures("keypad-" + tag);
  frame_.resize(420, 720);
  settle();
  clickName("phone.tab.recents");
  waitFor([&] { return byName("phone.recents.row.s-0") != nullptr; });
  pictures("recents-" + tag, [&] {
    if (screen()->compactLayout()) clickName("phone.tab.recents");
  });
  frame_.resize(420, 720);
  settle();
  clickName("phone.tab.contacts");
  waitFor([&] { return byName("phone.contacts.row.c-1") != nullptr; });
  pictures("contacts-" + tag, [&] {
    if (screen()->compactLayout()) {
      clickName("phone.tab.contacts");
    } else {
      // In the wide layout the page is chosen in the rail and through the provider, just as in the
      // English test of the contacts page.
      clickName("nav.phone.contacts");
      wired.container.read(sidebarStateProvider.notifier()).setPhoneSubIndex(1);
      settle();
    }
  });
}

// Arabic covers the right-to-left layout and Japanese another script with the usual direction. The
// values are passed on to the fixture as its locale.
INSTANTIATE_TEST_SUITE_P(Languages, PhoneScreensInLanguage, ::testing::Values("ar", "ja"));

}  // namespace
}  // namespace velmora::testing
