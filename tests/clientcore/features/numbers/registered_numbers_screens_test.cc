// The numbers pages on the "/profile" tab in a real window on the app's route table, against the fake
// service through the real REST client: the sections' states, each verification state of a number, a
// caller-id verification with a wrong and then the right code, removal, the release dialogs, the AI numbers
// in both window sizes, the keyboard alone, and pictures of the page (build/screenshots/numbers/).
#include "clientcore/features/numbers/registered_numbers_screens.h"

#include <gtest/gtest.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/entry.h>
#include <gtkmm/expander.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/models/numbers/number_purchase_ids.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/views/number_receptionist_line.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/core/widgets/page_rows.h"
#include "clientcore/core/widgets/phone_number_text.h"
#include "clientcore/core/widgets/skeletons/layout_ghost.h"
#include "clientcore/core/widgets/skeletons/skeleton_shapes.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/features/numbers/numbers_screens.h"
#include "clientcore/features/receptionist/state/inbound_agent_providers.h"
#include "clientcore/features/receptionist/widgets/number_receptionist_line.h"
#include "engine/async/fake_clock.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/column_edges.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/gtk_input.h"
#include "tests/support/modal_lifetime.h"
#include "tests/support/run_until_done.h"
#include "tests/support/signed_in_screens.h"
#include "tests/support/themed_window.h"

namespace velmora::numbers {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;

// Drives the numbers sections in a window and checks both what they show and what they send. The
// fixture's replies read its fields when a request comes in, so a test sets up a state by changing
// a field and then causing a fetch: it opens the page, invalidates a provider or presses Retry.
// The two caller-id posts write into the same list that the next fetch returns, so a test can
// follow a number from unverified to verified. The code below is the one the replies accept; it
// must stay decimal digits, because the keyboard test turns each character into a digit key.
constexpr const char* kRightCode = "424242";

// The number goes under both "number" and "phone_e164". The two states are independent: "status"
// is about the number itself and "outbound_status" about its use as caller id, so a "verified"
// number can still be "none" or "pending" for outbound.
json callerId(const char* label, const char* number, const char* status, const char* outbound) {
  return {{"label", label},           {"number", number}, {"phone_e164", number},
          {"country_code", "US"},     {"status", status}, {"outbound_status", outbound},
          {"is_purchased_did", false}};
}

// Starts out verified in both respects; a caller that needs another state overwrites or adds keys
// on the result, as demoNumbers() does. The purchase id also ends up in the row's widget name
// without its underscore: "pur_active" is found as "numbers.row.puractive".
json rented(const char* label, const char* number, const char* purchase) {
  return {{"label", label},
          {"number", number},
          {"phone_e164", number},
          {"status", "verified"},
          {"outbound_status", "verified"},
          {"is_purchased_did", true},
          {"purchase_id", purchase}};
}

// The generation decides the whole state. Without one the release is only "available" and cannot
// be kept back; with one, such as "g9", it is "scheduled" and "can_keep" is true. The dates are
// the same in both cases.
json preview(const char* number, const char* purchase, std::optional<std::string> generation = std::nullopt) {
  json made{{"purchase_id", purchase},
            {"phone_e164", number},
            {"status", generation ? "scheduled" : "available"},
            {"can_keep", generation.has_value()},
            {"preview_version", "v1"},
            {"release_at", "2031-02-01T10:00:00Z"},
            {"slot_reusable_at", "2031-03-03T10:00:00Z"}};
  // The key is left out when there is no generation, rather than sent as null.
  if (generation) made["generation"] = *generation;
  return made;
}

// The demo's numbers: one caller-id number in each verification state and rented numbers in each state.
json demoNumbers() {
  // The schedule built without a generation is what makes this row offer its schedule action,
  // while nothing is scheduled yet.
  json active = rented("Velmora line", "+13125550190", "pur_active");
  active["release_schedule"] = preview("+13125550190", "pur_active");
  // Its status stays "verified"; only the retention block marks it as reserved. The generation
  // "g3" comes back in the location that the restore test expects.
  json reserved = rented("Support line", "+13125550192", "pur_reserved");
  reserved["rental_retention"] = {{"state", "reserved"},
                                  {"generation", "g3"},
                                  {"restore_by", "2031-02-20T10:00:00Z"},
                                  {"can_restore", true}};
  // Only "status" is overwritten. The outbound status still says "verified", so the missing
  // caller-id line that the state test expects for this row must come from the release and not
  // from the outbound state.
  json releasing = rented("Old line", "+13125550195", "pur_releasing");
  releasing["status"] = "releasing";
  json primary = callerId("Mobile", "+13125550147", "verified", "verified");
  primary["is_primary"] = true;
  // The limits are chosen to leave exactly one free place of each kind. Four caller-id numbers
  // against a limit of 5 leave 1, and a "did_count" of 3 against a "did_limit" of 4 leaves 1,
  // which gives the two "1 more" phrases of the status line. The order matters too: Pictures picks
  // the Office number by its index 1.
  return {{"user_id", "user-1"},
          {"outbound_limit", 5},
          {"did_limit", 4},
          {"did_count", 3},
          {"registered_numbers",
           {primary, callerId("Office", "+13125550162", "verified", "none"),
            callerId("Home", "+13125550175", "verified", "pending"),
            callerId("Studio", "+13125550188", "pending", "none"), active, reserved, releasing}}};
}

// Each country has one number of each type. The US pair is the default and shows on the page
// itself; the GB pair is not, so it is reached through the other-countries button or expander.
json demoAINumbers() {
  auto one = [](const char* country, const char* number, const char* type, bool isDefault) {
    return json{{"country", country}, {"number", number}, {"type", type}, {"is_default", isDefault}};
  };
  return {
      {"numbers",
       {one("US", "+12125550180", "SPEAK_WITH_AI", true), one("US", "+12125550181", "RECORDING", true),
        one("GB", "+442079460958", "SPEAK_WITH_AI", false), one("GB", "+442079460959", "RECORDING", false)}}};
}

// Shared fixture: it installs the replies, shows the window and offers helpers that find, press
// and type by widget name. The public fields further down are the controls of the fake service.
// Changing one has no effect on what is already on screen; it counts from the next request.
class NumbersScreensTest : public ::testing::Test, public testing::SignedInScreens {
 protected:
  // The lambdas capture the fixture while its base is still being built, before the fields of this
  // class exist. They therefore use only what the base holds, such as the texts and the container,
  // and the replies that read this class's fields are installed in the constructor body.
  explicit NumbersScreensTest(const std::string& locale = "en")
      : SignedInScreens(
            {.locale = locale,
             .screens =
                 [this](ScreenRegistry& screens) {
                   // The feature's own routes come from the same registration function the feature
                   // exports, so a test that navigates uses them and not copies made here.
                   registerNumbersScreens(screens);
                   // The sections standing alone on "/profile", where no profile screen hosts them.
                   screens.add(screens::profile,
                               [this](engine::Router& router, const engine::RouterState& state) {
                                 // Managed, so the GTK container it is placed in owns and frees
                                 // it. The page is created when the route is built, with the texts
                                 // and container the fixture has at that moment.
                                 return Gtk::make_managed<RegisteredNumbersProfilePage>(
                                     texts, RouteContext(router, state), wired.container);
                               });
                 },
             .overrides = {engine::overrideWithValue(widgets::numberReceptionistLineProvider,
                                                     receptionist::numberReceptionistLineFactory())},
             .stillClock = true,
             .textDirection = false}) {
    // The replies are in place before the window is shown, and the fields they read already have
    // their initial values, since this is the constructor body.
    serve();
    show(1024, 760);
  }

  ~NumbersScreensTest() override {
    // The clock is moved and the loop settled while the window and its widgets still stand, so
    // that what falls due in those 30 seconds runs against live objects; only then is everything
    // taken down.
    clock.advance(std::chrono::seconds(30));
    settle();
    takeDown();
  }

  // Handlers look at the fields on every request instead of copying them here, so one installation
  // serves a whole test. Posts that just one test needs are added by that test.
  void serve() {
    // The active rented number has a receptionist that answers; the reserved one has none.
    service.onGet(
        "/api/v1/me/inbound-agents/by-did/:number", [this](const RecordedRequest& request, FakeReply& reply) {
          // Answers regardless of receptionistStatus, so a test can fail the reserved number's
          // line while this one keeps its receptionist.
          if (request.params.at("number") == "+13125550190")
            return void(
                reply.json({{"agent_id", "agent-1"}, {"business_name", "Velmora line"}, {"enabled", true}}));
          // With the default status of 200 this branch is skipped and the reserved number falls
          // through to the 404 below, which the page shows as having no receptionist. With 500 it
          // is a failure instead, and the page says that it couldn't load.
          if (request.params.at("number") == "+13125550192" && receptionistStatus != 200)
            return void(reply.json({{"detail", "down"}}, receptionistStatus));
          reply.json({{"detail", "not found"}}, 404);
        });
    service.onGet("/api/v1/me/numbers", [this](const RecordedRequest&, FakeReply& reply) {
      // Counted before anything else, so delayed and failed fetches count as well. Tests compare
      // the count with an earlier value to know that a reload reached the service.
      ++numberFetches;
      // Set before the status is looked at, so a delay and a failure can be combined.
      if (numbersDelay) reply.delay(std::chrono::seconds(60));
      if (numbersStatus != 200) {
        reply.json({{"error", "down"}}, numbersStatus);
        return;
      }
      reply.json(numbers);
    });
    service.onGet("/api/v1/me/ai-numbers", [this](const RecordedRequest&, FakeReply& reply) {
      if (aiDelay) reply.delay(std::chrono::seconds(60));
      reply.json(aiNumbers);
    });
    service.onPost("/api/v1/me/numbers/verify-outbound",
                   [this](const RecordedRequest& request, FakeReply& reply) {
                     // Changes the stored list and not just the reply, so that the next fetch
                     // shows the number as pending. A phone that is not in the list changes
                     // nothing and still gets the same answer.
                     for (json& entry : numbers["registered_numbers"]) {
                       if (entry["number"] == request.json().value("phone", ""))
                         entry["outbound_status"] = "pending";
                     }
                     reply.json({{"status", "pending"}});
                   });
    service.onPost("/api/v1/me/numbers/verify-outbound-complete",
                   [this](const RecordedRequest& request, FakeReply& reply) {
                     // A wrong or missing code returns before the list is touched, so the number
                     // keeps its earlier state and a second try with the right code can succeed.
                     if (request.json().value("code", "") != kRightCode) {
                       reply.json({{"code", "invalid_code"}, {"error", "Invalid verification code"}}, 400);
                       return;
                     }
                     for (json& entry : numbers["registered_numbers"]) {
                       if (entry["number"] == request.json().value("phone", ""))
                         entry["outbound_status"] = "verified";
                     }
                     reply.json({{"status", "verified"}});
                   });
    // The stored list is left as it is, so a fetch after a removal returns the number again. The
    // removal tests therefore look at the request and the notice, not at the row disappearing.
    service.onDelete("/api/v1/me/numbers/:number", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"deleted", true}});
    });
    service.onGet("/api/v1/me/numbers/:phone/release-schedule", [this](const RecordedRequest& request,
                                                                       FakeReply& reply) {
      if (releaseHeld) release.hold(reply);
      if (releaseDelay) reply.delay(std::chrono::milliseconds(2000));
      // The reply depends on the query naming the purchase. A request with purchase_id=pur_active
      // gets its own preview; one without it gets a preview for the purchase "none", which is not
      // the one the dialog was opened for.
      const bool named = std::any_of(request.query.begin(), request.query.end(), [](const auto& pair) {
        return pair == std::pair<std::string, std::string>("purchase_id", "pur_active");
      });
      reply.json(preview("+13125550190", named ? "pur_active" : "none"));
    });
    // Answers as scheduled under generation "g9" but leaves the list alone, so the row looks the
    // same after the reload that follows. A test can see the schedule only in the dialog.
    service.onPost("/api/v1/me/numbers/:phone/release-schedule",
                   [](const RecordedRequest&, FakeReply& reply) {
                     reply.json(preview("+13125550190", "pur_active", "g9"));
                   });
    // The same answer for whichever number is asked about. "dispatched" is the state the dialog
    // words as still checking with the carrier.
    service.onGet("/api/v1/me/numbers/:phone/releases", [this](const RecordedRequest&, FakeReply& reply) {
      if (releaseHeld) release.hold(reply);
      if (releaseDelay) reply.delay(std::chrono::milliseconds(2000));
      reply.json({{"purchase_id", "pur_releasing"},
                  {"release_id", "0190a3c4-5e6f-7a8b-9c0d-1e2f3a4b5c6d"},
                  {"status", "dispatched"}});
    });
  }

  // Settling does not promise that the numbers have arrived. Tests that need a row wait for its
  // name after this.
  void open(const std::string& location = "/profile") {
    router->go(location);
    settle();
  }
  Gtk::Widget& screen() { return frame_.window(); }
  // Whether a widget of that name is on screen: a row waiting unmapped to be handed on to another number may
  // still hold the names of the one it showed.
  bool shows(const std::string& name) {
    // Several widgets can carry the same name at once, so the search goes through them all and one
    // that is both visible and mapped is enough. Taking just the first match could hit a waiting
    // row and report a shown one as missing.
    for (Gtk::Widget* one :
         testing::findAll(frame_.window(), [&](Gtk::Widget& w) { return w.get_name() == name; }))
      if (testing::reallyVisible(*one) && one->get_mapped()) return true;
    return false;
  }
  // Presses the widget in the way that fits its type, and falls back to a pointer click for other
  // widgets. A failed assertion in here leaves only this helper; the calling test runs on.
  void click(const std::string& name) {
    Gtk::Widget* found = byName(name);
    ASSERT_NE(found, nullptr) << name;
    if (auto* button = dynamic_cast<Gtk::Button*>(found)) {
      // Emits the signal directly, without a pointer event, so the button's sensitivity is not
      // waited for. Callers that depend on it, such as those closing the release dialogs, wait for
      // is_sensitive() first.
      button->clicked();
    } else if (auto* target = dynamic_cast<widgets::TapTarget*>(found)) {
      target->tap();
    } else {
      testing::clickAt(*found, 10, 10);
    }
    settle();
  }
  // The name belongs to the field as a whole, so the entry is looked up inside it. The text
  // replaces what was there, which is why a second code can be typed after a refused one without
  // clearing the field.
  void type(const std::string& field, const std::string& text) {
    Gtk::Widget* found = byName(field);
    ASSERT_NE(found, nullptr) << field;
    auto* entry = testing::findAllOf<Gtk::Entry>(*found).front();
    entry->set_text(text);
    settle();
  }
  // Compares the whole text of each notice, so a longer message that merely contains the words
  // does not count.
  bool noticed(const std::string& text) {
    for (const std::string& one : frame_.toasts()) {
      if (one == text) return true;
    }
    return false;
  }
  // The path must match exactly: a count for ".../verify-outbound" leaves out
  // ".../verify-outbound-complete". Numbers appear in recorded paths with a plain plus sign, so
  // callers pass "/+1312..." unencoded.
  std::size_t requestsTo(const std::string& method, const std::string& path) const {
    std::size_t count = 0;
    // The comparison is a bool and adds 1 or 0.
    for (const auto& request : service.requests()) count += request.method == method && request.path == path;
    return count;
  }
  // Gives the window a focus-in event; the keyboard test does this before its first Tab.
  void activate() {
    testing::sendFocusIn(frame_.window());
    settle();
  }
  // Tabs until the focus is on `name`; false when a full round never gets there.
  bool tabTo(const std::string& name) {
    // Looks before each key press, so nothing is pressed when the focus is there already. The
    // limit of 80 keeps a missing target from looping forever, and the check after the loop covers
    // the last press.
    for (int i = 0; i < 80; ++i) {
      if (focusName() == name) return true;
      key(GDK_KEY_Tab);
    }
    return focusName() == name;
  }
  // Takes four pictures per name, two widths in two palettes. "page-en" gives page-en-wide-light,
  // page-en-wide-dark, page-en-compact-light and page-en-compact-dark.
  void pictures(const std::string& name) {
    for (const int width : {1024, 420}) {
      resize(width, 900);
      settle();
      for (const auto mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
        frame_.setPalette(mode);
        frame_.screenshot("numbers", name + (width < 600 ? "-compact" : "-wide") +
                                         (mode == theme::ThemeMode::light ? "-light" : "-dark"));
      }
      // Back to light before the next width, and back to the fixture's starting size after both,
      // so that a test can go on after its pictures as if none had been taken.
      frame_.setPalette(theme::ThemeMode::light);
    }
    resize(1024, 760);
  }
  void shot(const std::string& name) { frame_.screenshot("numbers", name); }

  // The list the fake service holds. Tests replace it or parts of it, and the verification replies
  // edit it in place.
  json numbers = demoNumbers();
  json aiNumbers = demoAINumbers();
  int numbersStatus = 200;
  // Used for the reserved number alone; the other numbers' receptionist replies ignore it.
  int receptionistStatus = 200;
  // Holds the numbers reply for 60 seconds, so that the skeleton stays on screen for as long as a
  // test looks at it.
  bool numbersDelay = false;
  bool aiDelay = false;
  // The release dialogs' reads answer only after a while.
  bool releaseDelay = false;
  // The release reads wait in `release` for the test.
  bool releaseHeld = false;
  // Catches the reply while releaseHeld is set; the test asks whether it has arrived and then
  // answers it at a moment of its choosing.
  testing::HeldReply release;
  int numberFetches = 0;
};

// Walks one page through loading, failure, empty with a free slot and empty without one. Every
// step changes a field first and causes the fetch second; the other way round the request could
// still get the old answer.
TEST_F(NumbersScreensTest, TheSectionsLoadFailWithRetryAndShowTheEmptyState) {
  numbersDelay = true;
  open();
  EXPECT_TRUE(shows("numbers.registered.skeleton"));
  EXPECT_TRUE(shows("numbers.page"));
  numbersDelay = false;
  numbersStatus = 500;
  // The first reply is still delayed, so a fresh fetch is started to get the failure instead of
  // waiting for it.
  wired.container.invalidate(registeredNumbersProvider);
  waitFor([&] { return showsText("Retry"); });
  EXPECT_FALSE(shows("numbers.registered.status"));
  numbersStatus = 200;
  // There is no "registered_numbers" key at all, which must show as an empty list and not as an
  // error. With a limit of 1 and nothing registered, one slot is free.
  numbers = {{"user_id", "user-1"}, {"outbound_limit", 1}};
  testing::findButton(screen(), "Retry")->activate();
  waitFor([&] { return shows("numbers.registered.empty"); });
  EXPECT_TRUE(showsText("No numbers yet"));
  EXPECT_TRUE(showsText("Add number")) << "a free caller-id slot offers the add action";
  EXPECT_TRUE(showsText("You can add 1 more number"));
  shot("empty-wide-light");
  // The list is as empty as before, so the limit of 0 alone accounts for the missing add action
  // and the upgrade text.
  numbers = {{"user_id", "user-1"}, {"outbound_limit", 0}};
  wired.container.invalidate(registeredNumbersProvider);
  waitFor([&] { return showsText("Upgrade your plan to add more numbers."); });
  EXPECT_TRUE(shows("numbers.registered.empty"));
  EXPECT_FALSE(showsText("Add number")) << "no slot, no action";
  // The AI numbers section loaded beside it.
  EXPECT_TRUE(shows("numbers.ai.row.12125550180"));
}

// Holds both replies so that the skeletons can be measured, then releases only the numbers and
// compares the real status line with its ghost. A difference in height would make the page jump
// when the answer comes.
TEST_F(NumbersScreensTest, TheSkeletonsKeepTheGeometryOfWhatReplacesThem) {
  numbersDelay = true;
  aiDelay = true;
  open();
  waitFor([&] { return shows("numbers.registered.skeleton") && shows("numbers.ai.skeleton"); });
  // Returns every widget of the name, since each skeleton row repeats the names of its parts.
  const auto all = [&](const std::string& name) {
    return testing::findAll(screen(), [&](Gtk::Widget& w) { return w.get_name() == name; });
  };
  const auto size = [](Gtk::Widget* w) {
    return std::pair{w->get_allocated_width(), w->get_allocated_height()};
  };

  // Your numbers: two 60 px rows with 24 px round avatars.
  const std::vector<Gtk::Widget*> rows = all("numbers.registered.skeleton.row");
  ASSERT_EQ(rows.size(), 2u);
  for (Gtk::Widget* row : rows) EXPECT_EQ(row->get_allocated_height(), 60);
  for (Gtk::Widget* avatar : all("numbers.registered.skeleton.avatar"))
    EXPECT_EQ(size(avatar), std::pair(24, 24));
  // The status line's ghost: a bar 9 high over 0.6 of its width, in the room the real line will take.
  auto* ghost = dynamic_cast<widgets::LayoutGhost*>(byName("numbers.registered.skeleton.status"));
  ASSERT_NE(ghost, nullptr);
  const std::vector<widgets::SkeletonShape> shapes = ghost->shapes();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_DOUBLE_EQ(shapes[0].height, 9);
  // Worked out from the allocated width and not fixed in pixels, so it holds for whatever width
  // the column gets: a ghost 400 wide draws a bar of 240.
  EXPECT_DOUBLE_EQ(shapes[0].width, 0.6 * ghost->get_allocated_width());
  EXPECT_DOUBLE_EQ(shapes[0].radius, 4);
  // Kept as a number because the ghost goes away when the real line replaces it, and the
  // comparison comes after that.
  const int ghostHeight = ghost->get_allocated_height();

  // The AI number rows: the icon's 24 px circle in its 28 px slot, the lines 12 and 9 high at half and 0.3
  // of their width, the copy button's 48 px square.
  EXPECT_EQ(all("numbers.ai.skeleton.row").size(), 2u);
  for (Gtk::Widget* icon : all("numbers.ai.skeleton.icon")) {
    EXPECT_EQ(size(icon), std::pair(24, 24));
    EXPECT_EQ(icon->get_parent()->get_allocated_width(), 28);
  }
  // Both lines of a row are checked by the same steps; only the name, the height and the share of
  // the width differ.
  for (const auto& [name, height, fraction] : {std::tuple{"numbers.ai.skeleton.number", 12.0, 0.5},
                                               std::tuple{"numbers.ai.skeleton.country", 9.0, 0.3}}) {
    for (Gtk::Widget* found : all(name)) {
      auto* line = dynamic_cast<widgets::SkeletonTextLine*>(found);
      ASSERT_NE(line, nullptr) << name;
      EXPECT_DOUBLE_EQ(line->bar().height, height) << name;
      EXPECT_DOUBLE_EQ(line->bar().width, fraction * line->get_allocated_width()) << name;
    }
  }
  for (Gtk::Widget* copy : all("numbers.ai.skeleton.copy")) EXPECT_EQ(size(copy), std::pair(48, 48));
  shot("skeletons-wide-light");

  // The real status line, of the text the ghost was laid out with, takes the ghost's height.
  numbersDelay = false;
  // One number against a limit of 1 uses up the only slot, which gives the "Number limit reached"
  // text that the height is compared for.
  numbers = {
      {"user_id", "user-1"},
      {"outbound_limit", 1},
      {"registered_numbers", {{{"label", "Mobile"}, {"number", "+13125550147"}, {"status", "verified"}}}}};
  wired.container.invalidate(registeredNumbersProvider);
  waitFor([&] { return shows("numbers.registered.status"); });
  ASSERT_TRUE(showsText("Number limit reached"));
  EXPECT_EQ(byName("numbers.registered.status")->get_allocated_height(), ghostHeight);
}

// Many numbers: the rows the page's view comes near are built; the numbers loaded again, unchanged, build
// none of them again.
TEST_F(NumbersScreensTest, ManyNumbersBuildTheRowsInViewAndAReloadKeepsThem) {
  json many = json::array();
  for (int i = 0; i < 300; ++i) {
    // Counting from 1000 keeps each number at the same length: the first ends in 1000 and the
    // last, for i = 299, in 1299.
    const std::string number = "+1312555" + std::to_string(1000 + i);
    many.push_back(callerId("Line", number.c_str(), "verified", "verified"));
  }
  numbers["registered_numbers"] = many;
  numbers["phone_limit"] = 400;
  open();
  waitFor([&] { return byName("numbers.row.13125551000") != nullptr; });
  auto* rows = dynamic_cast<widgets::PageRows*>(byName("numbers.registered.rows"));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->count(), 300u) << "a row per number";
  EXPECT_TRUE(shows("numbers.registered.add")) << "the card's add row is always there";
  EXPECT_LT(rows->builtRows().size(), 40u) << "only the rows in and near view";
  EXPECT_EQ(byName("numbers.row.13125551299"), nullptr);
  // GLib sets this pointer to null when the row is destroyed. Comparing addresses would not be
  // enough, because a new row could be placed at the address of the old one.
  gpointer first = byName("numbers.row.13125551000")->gobj();
  g_object_add_weak_pointer(G_OBJECT(first), &first);
  const std::size_t made = rows->rowsMade();
  // Taken before the invalidation, so that the wait below proves a new answer was asked for.
  // Without it the checks could pass simply because nothing had been reloaded yet.
  const int fetches = numberFetches;
  wired.container.invalidate(registeredNumbersProvider);
  waitFor([&] { return numberFetches > fetches; });
  settle();
  ASSERT_NE(first, nullptr) << "the row stays";
  EXPECT_EQ(rows->rowsMade(), made);
  // The weak pointer refers to a local variable, so it must be withdrawn before the test returns;
  // otherwise GLib would write to that address when the row is destroyed later. If the assertion
  // above fails, the pointer has been cleared already and there is nothing to withdraw.
  g_object_remove_weak_pointer(G_OBJECT(first), &first);
}

// A number's row that scrolls away is handed to the next number's row of its kind (its place in the card,
// its caller-id line and action): each row shows its own number (its label, the number, the names of its
// actions), and its remove action removes that number.
TEST_F(NumbersScreensTest, RowsHandedOnWhileScrollingShowAndRemoveTheirOwnNumber) {
  // Gives neighbouring rows different kinds in turn. A row is handed on only within its kind, so
  // rows that scroll away have to find their match among the numbers three places apart.
  static const char* const kOutbound[] = {"verified", "none", "pending"};
  json many = json::array();
  const auto numberOf = [](int i) { return "+1312555" + std::to_string(1000 + i); };
  for (int i = 0; i < 240; ++i)
    many.push_back(
        callerId(("Line " + std::to_string(i)).c_str(), numberOf(i).c_str(), "verified", kOutbound[i % 3]));
  numbers["registered_numbers"] = many;
  numbers["phone_limit"] = 400;
  open();
  waitFor([&] { return byName("numbers.row.13125551000") != nullptr; });
  auto* rows = dynamic_cast<widgets::PageRows*>(byName("numbers.registered.rows"));
  ASSERT_NE(rows, nullptr);
  // Reduces both the shown, formatted number and the raw one to digits, so that spaces, dashes and
  // the plus sign do not matter when they are compared.
  const auto digitsOf = [](const std::string& text) {
    std::string digits;
    for (char c : text)
      if (std::isdigit(static_cast<unsigned char>(c))) digits.push_back(c);
    return digits;
  };
  // Checks each built row against the number its index calls for, by name, label, shown number and
  // actions. A part left over from the row's former number would fail here. An assertion that
  // fails ends this lambda only, not the scrolling loop.
  const auto expectOwnNumbers = [&] {
    for (const auto& [index, row] : rows->builtRows()) {
      const std::string name = "numbers.row." + digitsOf(numberOf(static_cast<int>(index)));
      Gtk::Widget* own = testing::findByName(*row, name);
      ASSERT_NE(own, nullptr) << "row " << index << " is named after its own number";
      EXPECT_NE(testing::findByText(*own, "Line " + std::to_string(index)), nullptr) << index;
      const std::vector<widgets::PhoneNumberText*> shown = testing::findAllOf<widgets::PhoneNumberText>(*own);
      ASSERT_EQ(shown.size(), 1u) << index;
      EXPECT_EQ(digitsOf(shown.front()->get_text()), digitsOf(numberOf(static_cast<int>(index)))) << index;
      EXPECT_NE(testing::findByName(*own, name + ".remove"), nullptr) << index;
      EXPECT_NE(testing::findByName(*own, name + ".callerid"), nullptr) << index;
      // Follows the order of kOutbound: 0 is verified and has no further action, 1 is unverified
      // and offers to verify, 2 is pending and asks for the code. Row 236 leaves a remainder of 2,
      // so it must have ".entercode".
      const char* action = index % 3 == 1 ? ".verify" : index % 3 == 2 ? ".entercode" : nullptr;
      if (action) {
        EXPECT_NE(testing::findByName(*own, name + action), nullptr) << index << action;
      }
    }
  };
  Gtk::ScrolledWindow* scroller = nullptr;
  // Climbs to the nearest scrolled window around the rows, which is the one whose position decides
  // which rows are in view.
  for (Gtk::Widget* at = rows->get_parent(); at && !scroller; at = at->get_parent())
    scroller = dynamic_cast<Gtk::ScrolledWindow*>(at);
  ASSERT_NE(scroller, nullptr);
  const auto adjustment = scroller->get_vadjustment();
  // Scrolls half a page at a time so that rows leave and enter in small groups, as they do for a
  // user, and checks them after each move. It stops once the last row, 239, is built; 400 steps is
  // just a bound.
  for (int step = 0; step < 400 && !rows->rowWidget(239); ++step) {
    // The furthest position is the upper end less one page. Both are read anew at each step, since
    // the height of the content may change as rows are built.
    adjustment->set_value(std::min(adjustment->get_value() + adjustment->get_page_size() / 2,
                                   adjustment->get_upper() - adjustment->get_page_size()));
    settle();
    expectOwnNumbers();
  }
  ASSERT_NE(rows->rowWidget(239), nullptr);
  EXPECT_GT(rows->rowsRebound(), 0u);
  EXPECT_LT(rows->rowsMade(), rows->count()) << "rows were handed on rather than all built";
  // A row at the end, handed on: its remove action asks about and removes its own number.
  auto* remove = dynamic_cast<Gtk::Button*>(
      testing::findByName(*rows->rowWidget(236), "numbers.row.13125551236.remove"));
  ASSERT_NE(remove, nullptr);
  remove->clicked();
  waitFor([&] { return showsText("Remove number?"); });
  // The dialog's title ends in a question mark and the button's label does not, so the exact
  // comparison separates the two.
  auto buttons = testing::findAll(screen(), [](Gtk::Widget& w) {
    auto* b = dynamic_cast<Gtk::Button*>(&w);
    return b && b->get_label() == "Remove number" && testing::reallyVisible(w);
  });
  ASSERT_FALSE(buttons.empty());
  dynamic_cast<Gtk::Button*>(buttons.back())->clicked();
  waitFor([&] { return requestsTo("DELETE", "/api/v1/me/numbers/+13125551236") == 1; });
  // Counts deletions of whatever number, so that a second one, sent for the number the row showed
  // before, would be noticed as well.
  EXPECT_EQ(std::count_if(service.requests().begin(), service.requests().end(),
                          [](const RecordedRequest& r) { return r.method == "DELETE"; }),
            1);
}

TEST_F(NumbersScreensTest, EachVerificationStateShowsItsLineAndAction) {
  open();
  waitFor([&] { return shows("numbers.registered.status"); });
  // Row names are relative: "present" and "absent" hold suffixes that are added to the row's own
  // name. A "line" without a value skips the text check; rows that must have no caller-id line
  // list ".callerid" under "absent".
  struct Case {
    std::string row;
    std::optional<std::string> line;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {"13125550147", "Verified for caller ID", {".remove"}, {".verify", ".entercode"}},
      {"13125550162", "Not verified for caller ID", {".remove", ".verify"}, {".entercode"}},
      {"13125550175", "Caller ID verification pending", {".remove", ".entercode"}, {".verify"}},
      {"13125550188", std::nullopt, {".remove"}, {".callerid", ".verify"}},
      {"puractive", "Verified for caller ID", {".schedule"}, {".remove", ".status"}},
      {"purreserved", "Verified for caller ID", {".restore"}, {".remove"}},
      {"purreleasing", std::nullopt, {".status"}, {".callerid", ".remove", ".restore"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // Caller-id rows are named by the digits of the number, rented rows by the purchase id without
    // its underscore.
    const std::string row = "numbers.row." + c.row;
    ASSERT_TRUE(shows(row));
    if (c.line) {
      ASSERT_TRUE(shows(row + ".callerid"));
      EXPECT_NE(testing::findByText(*byName(row + ".callerid"), *c.line), nullptr);
    }
    for (const std::string& part : c.present) EXPECT_TRUE(shows(row + part)) << part;
    for (const std::string& part : c.absent) EXPECT_FALSE(shows(row + part)) << part;
    // A text action alone on its line starts where the row's texts do.
    for (const char* part : {".schedule", ".restore"}) {
      auto* action = dynamic_cast<Gtk::Button*>(byName(row + part));
      // Most cases have neither action, and these are passed over.
      if (!action) continue;
      auto* lines = dynamic_cast<Gtk::Box*>(byName(row));
      ASSERT_NE(lines, nullptr);
      ASSERT_NE(testing::firstOtherPart(*lines, *action), nullptr);
      // Measures the button's child and not the button, so the button's own padding is part of the
      // calculation. Both positions are taken within the same box and can be compared directly.
      EXPECT_EQ(testing::startInColumn(*action->get_child(), *lines),
                testing::startInColumn(*testing::firstOtherPart(*lines, *action), *lines))
          << part;
    }
  }
  EXPECT_TRUE(showsText("Pending"));
  EXPECT_TRUE(showsText("Primary"));
  EXPECT_TRUE(showsText("This number is reserved for you."));
  EXPECT_TRUE(showsText("Release in progress. Calling is off for this number."));
  EXPECT_TRUE(showsText(
      texts->profileNumbersStatusPair("You can add 1 more number", "You can get 1 more Velmora number")));
}

// A rented, verified number says whether an AI receptionist answers it and leads to it or to setting one
// up; the number being released shows no line.
TEST_F(NumbersScreensTest, TheReceptionistLineSaysWhetherAnAIAnswersTheNumber) {
  open();
  // Each line loads by its own request, so both must be there before either is checked.
  waitFor([&] {
    return shows("numbers.receptionist.+13125550190.action") &&
           shows("numbers.receptionist.+13125550192.action");
  });
  EXPECT_NE(testing::findByText(*byName("numbers.receptionist.+13125550190"), "AI receptionist on"), nullptr);
  EXPECT_NE(testing::findByText(*byName("numbers.receptionist.+13125550192"), "No AI receptionist"), nullptr);
  EXPECT_FALSE(shows("numbers.receptionist.+13125550195")) << "a number being released";
  EXPECT_FALSE(shows("numbers.receptionist.+13125550147")) << "a caller-id number of the user's own";
  pictures("page-receptionist");

  receptionistStatus = 500;
  // Reloads the line of this one number; the other lines and the list of numbers are not asked for
  // again.
  wired.container.invalidate(receptionist::inboundAgentByDIDProvider(std::string("+13125550192")));
  waitFor([&] {
    return byName("numbers.receptionist.+13125550192") &&
           testing::findByText(*byName("numbers.receptionist.+13125550192"),
                               "Couldn’t load AI receptionist") != nullptr;
  });
  receptionistStatus = 200;
  // The same action means different things by state. After a failure it loads the line again,
  // which now gets the 404 and shows that there is no receptionist; pressed once more in that
  // state, it leads to the templates.
  click("numbers.receptionist.+13125550192.action");
  waitFor([&] {
    return testing::findByText(*byName("numbers.receptionist.+13125550192"), "No AI receptionist");
  });
  click("numbers.receptionist.+13125550192.action");
  waitFor([&] { return router->state().location().rfind("/inbound-agent-templates?did=", 0) == 0; });
  // The plus must be written as %2B, since a plain plus in a query is commonly read as a space and
  // the number would arrive without it.
  EXPECT_EQ(router->state().location(), "/inbound-agent-templates?did=%2B13125550192");
}

// Goes through an empty, a wrong and the right code in one dialog. The demo list already holds a
// verified caller id, which is why success stays on the page;
// TheFirstEligibleCallerIdOpensTheVoiceOnboarding covers the other outcome.
TEST_F(NumbersScreensTest, VerificationRefusesAWrongCodeAndTakesTheRightOne) {
  open();
  waitFor([&] { return shows("numbers.row.13125550162.verify"); });
  click("numbers.row.13125550162.verify");
  waitFor([&] { return shows("numbers.verify.dialog"); });
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/numbers/verify-outbound"), 1u);
  // An empty code is refused here and sends nothing.
  click("numbers.verify.submit");
  EXPECT_TRUE(showsText("Enter the code."));
  type("numbers.verify.code", "111111");
  click("numbers.verify.submit");
  // The service records a request before the dialog has dealt with the reply. The second wait
  // therefore looks for the earlier message to go before the new one is checked.
  waitFor([&] { return requestsTo("POST", "/api/v1/me/numbers/verify-outbound-complete") == 1u; });
  waitFor([&] { return !showsText("Enter the code.") && shows("numbers.verify.dialog"); });
  EXPECT_TRUE(showsText("Check your information and try again.")) << "the service's refusal, in public words";
  shot("verify-wrong-code-light");
  EXPECT_TRUE(shows("numbers.verify.dialog")) << "a wrong code keeps the dialog for another try";
  // Read before the right code is sent, so that a reload caused by the success is counted however
  // soon it comes.
  const int fetchesBefore = numberFetches;
  type("numbers.verify.code", kRightCode);
  click("numbers.verify.submit");
  waitFor([&] { return !shows("numbers.verify.dialog"); });
  EXPECT_TRUE(noticed("Number verified for caller ID"));
  waitFor([&] { return numberFetches > fetchesBefore; });
  // Another number was eligible already: no onboarding.
  EXPECT_EQ(router->state().uri.path(), "/profile");
  // The action goes away because the reply changed the stored list and the page loaded it again.
  waitFor([&] { return !shows("numbers.row.13125550162.verify"); });
}

// Keeps the bodies of both posts to check what was sent at each step: the phone alone for the text
// message, then everything together with the code.
TEST_F(NumbersScreensTest, TheAddSheetTextsACodeThenAddsTheNumberWithIt) {
  std::vector<json> sent, added;
  service.onPost("/api/v1/me/numbers/verify", [&](const RecordedRequest& request, FakeReply& reply) {
    sent.push_back(request.json());
    reply.json({{"sent", true}});
  });
  service.onPost("/api/v1/me/numbers/add", [&](const RecordedRequest& request, FakeReply& reply) {
    added.push_back(request.json());
    if (request.json().value("code", "") != kRightCode) {
      reply.json({{"code", "invalid_code"}, {"error", "Invalid verification code"}}, 400);
      return;
    }
    reply.json({{"number", request.json().value("phone", "")}});
  });
  open();
  waitFor([&] { return shows("numbers.registered.add"); });
  click("numbers.registered.add");
  waitFor([&] { return shows("numbers.add.sheet"); });
  ASSERT_TRUE(shows("numbers.add.label"));
  EXPECT_EQ(testing::findAllOf<Gtk::Entry>(*byName("numbers.add.label")).front()->get_text(), "Mobile");
  shot("add-entry-step-light");
  // Typed with a leading 1 and with punctuation. The sheet must send +13125550199 and not
  // +113125550199.
  type("numbers.add.phone", "1 (312) 555-0199");
  click("numbers.add.submit");
  waitFor([&] { return shows("numbers.add.code"); });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], json({{"phone", "+13125550199"}})) << "the country code is not added twice";
  // The number stands between Unicode isolate marks, left-to-right at the start and a pop at the
  // end, which keep its digits and plus sign in order inside right-to-left text.
  EXPECT_TRUE(showsText("We texted a code to \u2066+1 312-555-0199\u2069."));
  shot("add-code-step-light");
  type("numbers.add.code", "000000");
  click("numbers.add.submit");
  waitFor([&] { return showsText("Check your information and try again."); });
  EXPECT_TRUE(shows("numbers.add.sheet")) << "a refused code keeps the sheet and its texts";
  type("numbers.add.code", kRightCode);
  click("numbers.add.submit");
  waitFor([&] { return !shows("numbers.add.sheet"); });
  EXPECT_TRUE(noticed("Number added"));
  ASSERT_EQ(added.size(), 2u);
  // The second entry is the accepted try; the first carried the refused code. Comparing whole
  // objects also fails on a field that should not be there.
  EXPECT_EQ(added[1],
            json({{"label", "Mobile"}, {"phone", "+13125550199"}, {"country", "US"}, {"code", kRightCode}}));
}

TEST_F(NumbersScreensTest, TheFirstEligibleCallerIdOpensTheVoiceOnboarding) {
  // This is the only number and it is not verified for outbound yet, so verifying it gives the
  // user a first caller id. That is what leads on to the onboarding.
  numbers["registered_numbers"] = {callerId("Office", "+13125550162", "verified", "pending")};
  open();
  waitFor([&] { return shows("numbers.row.13125550162.entercode"); });
  click("numbers.row.13125550162.entercode");
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/numbers/verify-outbound"), 0u) << "the code was sent already";
  type("numbers.verify.code", kRightCode);
  click("numbers.verify.submit");
  waitFor([&] { return router->state().uri.path() == "/onboarding/voice-recognition"; });
}

TEST_F(NumbersScreensTest, RemovingACallerIdNumberAsksFirstAndEncodesThePlus) {
  open();
  waitFor([&] { return shows("numbers.row.13125550162.remove"); });
  click("numbers.row.13125550162.remove");
  waitFor([&] { return showsText("Remove number?"); });
  testing::findButton(screen(), "Cancel")->activate();
  settle();
  // Cancelling must send nothing, and this is checked before the second round, whose confirmation
  // does send a deletion.
  EXPECT_EQ(service.requests().end(),
            std::find_if(service.requests().begin(), service.requests().end(),
                         [](const RecordedRequest& r) { return r.method == "DELETE"; }));
  click("numbers.row.13125550162.remove");
  waitFor([&] { return showsText("Remove number?"); });
  auto buttons = testing::findAll(screen(), [](Gtk::Widget& w) {
    auto* b = dynamic_cast<Gtk::Button*>(&w);
    return b && b->get_label() == "Remove number" && testing::reallyVisible(w);
  });
  ASSERT_FALSE(buttons.empty());
  dynamic_cast<Gtk::Button*>(buttons.back())->clicked();
  waitFor([&] { return noticed("Number removed"); });
  // Stays false when no deletion was sent, so a missing request fails the check just as a wrong
  // path does.
  bool encoded = false;
  for (const auto& request : service.requests()) {
    if (request.method == "DELETE") encoded = request.path == "/api/v1/me/numbers/+13125550162";
  }
  EXPECT_TRUE(encoded) << "the service decodes the one segment back to the number";
}

TEST_F(NumbersScreensTest, TheReleaseDialogsScheduleAndFollowARelease) {
  open();
  waitFor([&] { return shows("numbers.row.puractive.schedule"); });
  click("numbers.row.puractive.schedule");
  waitFor([&] { return shows("numbers.release.schedule.confirm"); });
  EXPECT_TRUE(showsText("You can cancel the release from Numbers before it starts."));
  shot("release-schedule-preview-light");
  // Taken before confirming, so a reload at the confirmation or at the closing of the dialog
  // satisfies the wait further down.
  const int fetchesBefore = numberFetches;
  click("numbers.release.schedule.confirm");
  waitFor([&] { return showsText("Release scheduled"); });
  EXPECT_FALSE(shows("numbers.release.schedule.confirm"));
  EXPECT_FALSE(showsText("You can cancel the release from Numbers before it starts."));
  // The key lets a service recognise a repeated post as the same one. Only its presence is
  // checked, since its value differs from run to run.
  bool keyed = false;
  for (const auto& request : service.requests()) {
    if (request.method == "POST" && request.path.ends_with("/release-schedule"))
      keyed = request.headers.get("Idempotency-Key").has_value();
  }
  EXPECT_TRUE(keyed);
  shot("release-scheduled-light");
  click("numbers.release.schedule.close");
  waitFor([&] { return !shows("numbers.release.schedule") && numberFetches > fetchesBefore; });

  // A second dialog on another row: it reads a release that has already begun and offers no
  // schedule to confirm.
  click("numbers.row.purreleasing.status");
  waitFor([&] {
    return showsText("Checking the result with the carrier. The number isn’t confirmed released yet.");
  });
  EXPECT_TRUE(showsText("You can close this dialog. The release continues on our servers."));
  shot("release-status-light");
  click("numbers.release.status.close");
  waitFor([&] { return !shows("numbers.release.status"); });
}

// The numbers' dialogs and sheets, each closed while its own work is under way (a release read on its way,
// a code sent and waited for): nothing of it reaches the service after the close, and its content is freed.
// The release dialogs' bar pulses on the engine clock while a read is under way, and nothing ticks once the
// answer is shown and the bar hidden.
TEST_F(NumbersScreensTest, TheReleaseDialogsPulseOnlyWhileTheirBarShows) {
  struct Case {
    const char* name;
    const char* row;
    const char* suffix;  // the read the dialog starts
    const char* dialog;
    const char* close;
  };
  const Case cases[] = {
      {"schedule", "numbers.row.puractive.schedule", "/release-schedule", "numbers.release.schedule",
       "numbers.release.schedule.close"},
      {"status", "numbers.row.purreleasing.status", "/releases", "numbers.release.status",
       "numbers.release.status.close"},
  };
  open();
  waitFor([&] { return shows("numbers.row.puractive.schedule"); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must be set before the click, because opening the dialog sends the read at once. It is
    // cleared as soon as the reply is caught, so that later reads are answered normally.
    releaseHeld = true;  // the dialog's first read
    // Counts reads only. Scheduling posts to a path with the same ending, and those must not be
    // mixed in.
    const auto reads = [&] {
      std::size_t count = 0;
      for (const auto& request : service.requests())
        count += request.method == "GET" && request.path.ends_with(c.suffix);
      return count;
    };
    const auto barShows = [&] {
      Gtk::Widget* dialog = byName(c.dialog);
      if (!dialog) return false;
      for (Gtk::ProgressBar* bar : testing::findAllOf<Gtk::ProgressBar>(*dialog)) {
        if (bar->get_visible()) return true;
      }
      return false;
    };
    const std::size_t before = reads();
    // A baseline taken just before the dialog opens, so that timers the page already has do not
    // matter. Two more are expected while the read waits, and none once it has been answered.
    const std::size_t timers = clock.pendingTimers();
    click(c.row);
    waitFor([&] { return release.arrived(); });
    releaseHeld = false;
    EXPECT_GT(reads(), before);
    // The service may record the read before the dialog has drawn its bar on a busy machine.
    waitFor(barShows);
    ASSERT_TRUE(barShows());
    EXPECT_EQ(clock.pendingTimers(), timers + 2) << "the request's deadline and the bar's pulse";
    release.answer();
    waitFor([&] { return byName(c.dialog) && !barShows(); });
    EXPECT_EQ(clock.pendingTimers(), timers) << "no pulse behind the hidden bar";
    // The bar can be hidden before the close button is ready, and click() does not wait for that
    // itself.
    waitFor([&] { return byName(c.close) && byName(c.close)->is_sensitive(); });
    click(c.close);
    waitFor([&] { return !byName(c.dialog); });
  }
}

TEST_F(NumbersScreensTest, AClosedDialogStartsNoMoreWorkAndIsFreed) {
  // The third case must reach the step where the code is waited for, and the sheet gets there only
  // after this post succeeds.
  service.onPost("/api/v1/me/numbers/verify", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"sent", true}});
  });
  open();
  waitFor([&] { return shows("numbers.row.puractive.schedule") && shows("numbers.registered.add"); });
  // Two seconds keep the release read under way while the dialog is being closed, which is the
  // moment this test is about.
  releaseDelay = true;
  const auto reads = [this](const std::string& suffix) {
    std::size_t count = 0;
    for (const auto& request : service.requests())
      count += request.method == "GET" && request.path.ends_with(suffix);
    return count;
  };
  // Builds the opening step of a case. The inner function takes its captures by value because it
  // runs after this call has returned. It waits for the read to be recorded, so the dialog is
  // closed after its work has begun and not before.
  const auto reading = [this, reads](const char* row, const char* suffix) {
    return [this, reads, row, suffix] {
      const std::size_t before = reads(suffix);
      click(row);
      waitFor([&] { return reads(suffix) > before; });
    };
  };
  // Closes by the dialog's own button. The sheet's case gives no such step.
  const auto closeWith = [this](const char* button) {
    return [this, button] {
      waitFor([&] { return byName(button) && byName(button)->is_sensitive(); });
      click(button);
    };
  };
  const testing::ModalLifetimeCase cases[] = {
      {"release schedule dialog reading its preview", "numbers.release.schedule",
       reading("numbers.row.puractive.schedule", "/release-schedule"),
       closeWith("numbers.release.schedule.close")},
      {"release status dialog reading the release", "numbers.release.status",
       reading("numbers.row.purreleasing.status", "/releases"), closeWith("numbers.release.status.close")},
      {"add number sheet waiting for the code", "numbers.add.sheet",
       [this] {
         click("numbers.registered.add");
         waitFor([&] { return shows("numbers.add.sheet"); });
         type("numbers.add.phone", "1 (312) 555-0199");
         click("numbers.add.submit");
         waitFor([&] { return shows("numbers.add.code"); });
       }},
  };
  testing::expectClosedModalsEndTheirWork(*this, service, clock, cases);
}

TEST_F(NumbersScreensTest, ARestoreThatNeedsASlotGoesToTheNumberPlans) {
  std::vector<std::string> restored;
  // Answers that no slot is free instead of restoring. It keeps each purchase id, so the test can
  // tell that exactly one request was sent and that it named the purchase as the service knows it,
  // with the underscore.
  service.onPost("/api/v1/me/numbers/:purchase/restore",
                 [&restored](const RecordedRequest& request, FakeReply& reply) {
                   restored.push_back(request.params.at("purchase"));
                   reply.json({{"purchase_id", request.params.at("purchase")}, {"status", "slot_required"}});
                 });
  open();
  waitFor([&] { return shows("numbers.row.purreserved.restore"); });
  click("numbers.row.purreserved.restore");
  waitFor([&] { return router->location().find("rent=numbers") != std::string::npos; });
  EXPECT_EQ(restored, (std::vector<std::string>{"pur_reserved"}));
  // The location carries both the purchase and the generation "g3" from the demo's retention
  // block, so the plans page knows which reserved number it is opened for.
  EXPECT_EQ(router->location(), numberRentalRecoveryLocation("pur_reserved", "g3"));
}

TEST_F(NumbersScreensTest, AINumbersShowOtherCountriesByWindowSizeAndCopyTheRawNumber) {
  open();
  waitFor([&] { return shows("numbers.ai.row.12125550180"); });
  // A wide window offers the other countries as a button that opens a sheet; the narrow one
  // further down puts an expander in its place. Each size must show its own control and not the
  // other.
  EXPECT_TRUE(shows("numbers.ai.others"));
  EXPECT_FALSE(shows("numbers.ai.assistant.others"));
  // Its globe starts where the section's headers and cards start.
  auto* others = dynamic_cast<Gtk::Button*>(byName("numbers.ai.others"));
  ASSERT_NE(others, nullptr);
  Gtk::Box* column = testing::columnOf(*others);
  ASSERT_NE(column, nullptr);
  ASSERT_NE(testing::firstOtherPart(*column, *others), nullptr);
  EXPECT_EQ(testing::startInColumn(*others->get_child(), *column),
            testing::startInColumn(*testing::firstOtherPart(*column, *others), *column));
  click("numbers.ai.others");
  waitFor([&] { return shows("numbers.ai.others.sheet"); });
  EXPECT_TRUE(shows("numbers.ai.row.442079460958"));
  shot("ai-other-countries-light");
  key(GDK_KEY_Escape);
  waitFor([&] { return !shows("numbers.ai.others.sheet"); });
  click("numbers.ai.copy.12125550180");
  EXPECT_TRUE(noticed("Number copied"));
  // Copied with its plus sign and without spaces or dashes, so that it can be pasted into a dialer
  // as it is.
  EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), "+12125550180") << "the number as the service sent it";
  resize(420, 900);
  waitFor([&] { return shows("numbers.ai.assistant.others"); });
  EXPECT_FALSE(shows("numbers.ai.others"));
  auto* expander = dynamic_cast<Gtk::Expander*>(byName("numbers.ai.assistant.others"));
  ASSERT_NE(expander, nullptr);
  EXPECT_FALSE(expander->get_expanded()) << "collapsed at first";
}

TEST_F(NumbersScreensTest, KeyboardAloneVerifiesANumber) {
  open();
  waitFor([&] { return shows("numbers.row.13125550162.verify"); });
  activate();
  ASSERT_TRUE(tabTo("numbers.row.13125550162.verify"));
  key(GDK_KEY_Return);
  waitFor([&] { return shows("numbers.verify.dialog"); });
  EXPECT_EQ(focusName(), "numbers.verify.code") << "the dialog focuses its field";
  // The key codes of the digits follow one another in GDK, so the distance from '0' gives the key:
  // '4' becomes GDK_KEY_4.
  for (const char c : std::string(kRightCode)) key(GDK_KEY_0 + (c - '0'));
  shot("verify-keyboard-light");
  key(GDK_KEY_Return);
  waitFor([&] { return !shows("numbers.verify.dialog"); });
  EXPECT_TRUE(noticed("Number verified for caller ID"));
  // The release dialog by keyboard, closed with its own button, once the list shows the verified number.
  waitFor([&] { return !shows("numbers.row.13125550162.verify"); });
  ASSERT_TRUE(tabTo("numbers.row.puractive.schedule"));
  key(GDK_KEY_Return);
  waitFor([&] { return shows("numbers.release.schedule.confirm"); });
  // The focus is already on the button to press, so Return is enough. After the confirmation it
  // must move to the close button, since the one that held it is gone.
  EXPECT_EQ(focusName(), "numbers.release.schedule.confirm");
  key(GDK_KEY_Return);
  waitFor([&] { return showsText("Release scheduled"); });
  EXPECT_EQ(focusName(), "numbers.release.schedule.close");
  key(GDK_KEY_Return);
  waitFor([&] { return !shows("numbers.release.schedule"); });
}

TEST_F(NumbersScreensTest, Pictures) {
  open();
  waitFor([&] { return shows("numbers.row.purreleasing") && shows("numbers.ai.row.12125550180"); });
  pictures("page-en");
  // A short list, so that the AI numbers show below it.
  numbers["registered_numbers"] = {numbers["registered_numbers"][1]};
  // Only the Office number is left in the stored list by now; the reload brings that to the page,
  // and the wait below sees the releasing row disappear.
  wired.container.invalidate(registeredNumbersProvider);
  waitFor([&] { return !shows("numbers.row.purreleasing"); });
  pictures("page-short-en");
}

// Runs the same fixture under another locale, with the default text direction of that locale. Rows
// are found by widget name here, because the texts are translated.
class LocalizedNumbersPictures : public NumbersScreensTest,
                                 public ::testing::WithParamInterface<const char*> {
 protected:
  // The direction is set while the argument for the base is worked out, so it applies before the
  // base constructor creates the window. GoogleTest sets the parameter before it creates the
  // fixture, so it can be read this early.
  LocalizedNumbersPictures() : NumbersScreensTest(setDirection(GetParam())) {}
  // Puts the direction back for the tests that run afterwards in the same process. This runs
  // before the base destructor takes the window down.
  ~LocalizedNumbersPictures() override { widgets::applyTextDirection(i18n::parseLocaleTag("en")); }
  // Passes the locale through unchanged, so that setting the direction fits into the constructor's
  // argument.
  static std::string setDirection(const char* locale) {
    widgets::applyTextDirection(i18n::parseLocaleTag(locale));
    return locale;
  }
};

TEST_P(LocalizedNumbersPictures, ThePage) {
  open();
  waitFor([&] { return shows("numbers.row.purreleasing") && shows("numbers.ai.row.12125550180"); });
  pictures(std::string("page-") + GetParam());
  click("numbers.row.13125550162.verify");
  waitFor([&] { return shows("numbers.verify.dialog"); });
  shot(std::string("verify-") + GetParam() + "-light");
}

// One right-to-left and one left-to-right locale, both in scripts other than Latin.
INSTANTIATE_TEST_SUITE_P(Locales, LocalizedNumbersPictures, ::testing::Values("ar", "ja"));

}  // namespace
}  // namespace velmora::numbers
