// The profile screen in a real window on the app's route table against the fake service: its tabs in both
// window sizes and by keyboard, the route's tab, the usage history (rows, filter, detail, full-history
// sheet), the avatar's upload and refusal, the time-zone check, the edit-profile sheet's partial updates and
// refusals, the set-password sheet, and the pictures of each (build/screenshots/profile/): light and dark,
// compact and wide, right to left and in Japanese.

#include "clientcore/features/profile/profile_screen.h"

#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/scrolledwindow.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/platform/local_time_zone_provider.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/sidebar_state_notifier.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/core/widgets/modal_layer.h"
#include "clientcore/core/widgets/page_rows.h"
#include "clientcore/core/widgets/remote_picture.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/features/billing/billing_screens.h"
#include "clientcore/features/numbers/numbers_screens.h"
#include "clientcore/features/profile/profile_screens.h"
#include "clientcore/features/profile/state/profile_edits_notifier.h"
#include "clientcore/features/profile/state/usage_history_notifier.h"
#include "clientcore/features/profile/widgets/edit_profile_sheet.h"
#include "clientcore/features/profile/widgets/set_password_sheet.h"
#include "clientcore/features/profile/widgets/usage_history_views.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/features/security/security_screen_fixture.h"
#include "tests/support/column_edges.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/modal_lifetime.h"
#include "tests/support/platform_fakes/recording_file_selector.h"
#include "tests/support/test_environment.h"
#include "tests/support/test_pictures.h"

namespace velmora::profile {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::reallyVisible;
using testing::RecordedRequest;

// The account that the fake service starts with in each test. Its time zone equals the one
// BerlinTimeZone reports, so opening the screen sends no zone update, and its empty avatar_url
// stands for an account without a picture.
json demoProfile() {
  return {{"user_id", "user-1"},         {"name", "Ada Lovelace"}, {"email", "ada@example.com"},
          {"timezone", "Europe/Berlin"}, {"avatar_url", ""},       {"locale", "en"}};
}

// Puts the current UTC year before the rest of a date, so that a row stays in "this year" whenever
// the test runs. tm_year counts from 1900: a value of 125 with "-01-02T10:00:00Z" gives
// "2025-01-02T10:00:00Z". An empty rest gives the year alone.
std::string thisYear(const char* rest) {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  return std::to_string(parts.tm_year + 1900) + rest;
}

// Three rows that differ in what they leave out. The call has a breakdown whose parts add up to
// its charge (4 + 8 = 12), the text message has no description and a date in 2024, and the last
// has a type the client does not know and no date. The null cursor makes this the only page.
json historyPage() {
  return {
      {"items",
       {{{"conversation_type", "outbound_calls"},
         {"Description", "Call to Dr. Chen's office"},
         {"CreatedAt", thisYear("-01-02T10:00:00Z")},
         {"credits_charged", 12},
         {"breakdown",
          {{"items",
            {{{"category", "call"}, {"amount_seconds", 184}, {"credits_charged", 4}, {"bundle_seconds", 120}},
             {{"category", "ai_speaking"},
              {"amount_seconds", 95},
              {"credits_charged", 8},
              {"monthly_credits", 8},
              {"model_name", "Aria"},
              {"provider_name", "Velmora"}}}}}}},
        {{"conversation_type", "sms_outbound"},
         {"CreatedAt", "2024-11-20T09:30:00Z"},
         {"credits_charged", 1}},
        {{"conversation_type", "fax"}, {"Description", "Data export"}}}},
      {"nextCursor", nullptr}};
}

// Fixes the desktop's time zone, so the zone check gives the same outcome on a machine set to any
// other zone.
class BerlinTimeZone : public engine::platform::LocalTimeZone {
 public:
  std::string ianaName() const override { return "Europe/Berlin"; }
};

// The file dialog of the test that runs now (the fixture's base wires it before the fixture's members exist).
std::shared_ptr<testing::RecordingFileSelector>& currentFiles() {
  // A static inside the function outlives each fixture. It is the bridge between the selector made
  // for the base's constructor and the member that the test bodies use.
  static std::shared_ptr<testing::RecordingFileSelector> files;
  return files;
}
// Makes a new selector for each fixture, so the dialogs recorded by one test do not show up in the
// next.
std::shared_ptr<engine::platform::FileSelector> freshFiles() {
  currentFiles() = std::make_shared<testing::RecordingFileSelector>();
  return currentFiles();
}

// The billing and numbers screens are registered too, because the profile's plan tab and its
// numbers sections are tested here together with the profile itself.
void registerScreens(ScreenRegistry& registry) {
  registerProfileScreens(registry);
  billing::registerBillingScreens(registry);
  numbers::registerNumbersScreens(registry);
}

class ProfileScreenTest : public testing::SecurityScreensTest {
 protected:
  // The overrides go to the base, which needs them before this class's own members exist. The
  // handlers are set in the body, after profile and history are initialized; they read those
  // members at each request, so a test changes the next answer by changing a member.
  explicit ProfileScreenTest(const std::string& locale = "en")
      : SecurityScreensTest(locale, "profile", registerScreens,
                            {engine::overrideWithValue(localTimeZoneProvider,
                                                       std::shared_ptr<engine::platform::LocalTimeZone>(
                                                           std::make_shared<BerlinTimeZone>())),
                             engine::overrideWithValue(fileSelectorProvider, freshFiles())}) {
    profile = demoProfile();
    service.onGet("/api/v1/me/profile",
                  [this](const RecordedRequest&, FakeReply& reply) { reply.json(profile); });
    service.onPost("/api/v1/me/profile", [this](const RecordedRequest& request, FakeReply& reply) {
      // One number is both switch and status: 0 accepts, any other value is sent as the refusal's
      // status. The return comes before the merge, so a refused edit leaves the stored profile as
      // it was.
      if (profileRefusal) return void(reply.json({{"error", "invalid_name"}}, profileRefusal));
      // A merge patch overwrites the fields sent, removes those sent as null and keeps the rest.
      // An update of {"timezone": ...} alone therefore leaves the name and the picture in place.
      profile.merge_patch(request.json());
      // The client writes the name as "full_name" and reads it back as "name". The written field
      // stays in the stored profile, so it is copied again on each later update, also on one that
      // does not carry a name.
      if (profile.contains("full_name")) profile["name"] = profile["full_name"];
      reply.json(profile);
    });
    service.onGet("/api/v1/me/history", [this](const RecordedRequest& request, FakeReply& reply) {
      // Any type filter gets an empty page, whatever its value; that is how the tests reach the
      // list's empty state. Without a filter the whole history is the answer.
      for (const auto& [name, value] : request.query) {
        if (name == "type") return void(reply.json({{"items", json::array()}, {"nextCursor", nullptr}}));
      }
      reply.json(history);
    });
    service.onGet("/api/v1/me/numbers", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"user_id", "user-1"},
                  {"outbound_limit", 5},
                  {"did_limit", 4},
                  {"did_count", 0},
                  {"registered_numbers",
                   {{{"label", "Mobile"},
                     {"number", "+13125550147"},
                     {"phone_e164", "+13125550147"},
                     {"country_code", "US"},
                     {"status", "verified"},
                     {"outbound_status", "verified"},
                     {"is_purchased_did", false},
                     {"is_primary", true}}}}});
    });
    service.onGet("/api/v1/me/ai-numbers", [](const RecordedRequest&, FakeReply& reply) {
      // The digits of these numbers, without the plus, are part of the rows' widget names:
      // "+12125550180" is found as "numbers.ai.row.12125550180".
      reply.json(
          {{"numbers",
            {{{"country", "US"}, {"number", "+12125550180"}, {"type", "SPEAK_WITH_AI"}, {"is_default", true}},
             {{"country", "US"}, {"number", "+12125550181"}, {"type", "RECORDING"}, {"is_default", true}}}}});
    });
    service.onPost("/api/v1/me/profile/avatar", [this](const RecordedRequest&, FakeReply& reply) {
      // Holding a reply does not end the handler. The lines below still fill the answer in, and it
      // leaves when the test calls avatarUpload.answer().
      if (avatarSlow) avatarUpload.hold(reply);
      // Returns before avatar_url is set, so the profile still names the old picture after a
      // refusal.
      if (avatarRefusal) return void(reply.json({{"error", "unsupported_image"}}, 415));
      profile["avatar_url"] = service.baseUrl() + "/pictures/ada.png";
      reply.json({{"avatar_url", profile["avatar_url"]}});
    });
    service.onDelete("/api/v1/me/profile/avatar", [this](const RecordedRequest&, FakeReply& reply) {
      // A removed picture is an empty text, as in demoProfile(), not a missing field.
      profile["avatar_url"] = "";
      reply.json(json::object());
    });
    service.onGet("/pictures/ada.png", [](const RecordedRequest&, FakeReply& reply) {
      reply.body(testing::pngPicture(120, 120, {0xF2994Au, 0xEB5757u}), "image/png");
    });
    service.onGet("/pictures/missing.png", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"error", "not found"}}, 404);
    });
  }

  // Gives null both when no widget has the name and when the widget is not a RemotePicture, so
  // tests check it before they read its state.
  widgets::RemotePicture* picture(const std::string& name) {
    return dynamic_cast<widgets::RemotePicture*>(byName(name));
  }

  // Opens the profile and waits for the header's name and for a first history request. It suits
  // only locations whose tab loads the history, and only while the profile is named "Ada
  // Lovelace". A second call in the same test finds the history request of the first one and does
  // not wait for another.
  void openProfile(const std::string& location = "/profile") {
    router->go(location);
    waitFor([&] { return frame() && frame()->tabs() && showsText("Ada Lovelace"); });
    waitFor([&] { return !requestsTo("GET", "/api/v1/me/history").empty(); });
    settle();
  }
  // Looked up afresh on each call, because the screen can go and be built again; null means that
  // there is no profile screen now.
  ProfileScreen* frame() { return dynamic_cast<ProfileScreen*>(byName("profile.screen")); }
  // A widget that exists but is hidden counts as not shown.
  bool shows(const std::string& name) {
    Gtk::Widget* found = byName(name);
    return found && reallyVisible(*found);
  }
  // Activates the first visible widget of that name, so a name shared by several rows, such as
  // "profile.history.row", means the top one. A failed ASSERT in here leaves only this helper, and
  // the test body goes on after it.
  void tapName(const std::string& name) {
    std::vector<Gtk::Widget*> found =
        testing::findAll(screen(), [&](Gtk::Widget& w) { return w.get_name() == name && reallyVisible(w); });
    ASSERT_FALSE(found.empty()) << name;
    Gtk::Widget* last = found.front();
    if (auto* target = dynamic_cast<widgets::TapTarget*>(last)) {
      target->tap();
    } else if (auto* button = dynamic_cast<Gtk::Button*>(last)) {
      button->clicked();
    } else {
      // The name may belong to a container that takes no taps itself; then the first tap target
      // inside it is used.
      auto targets = testing::findAllOf<widgets::TapTarget>(*last);
      ASSERT_FALSE(targets.empty()) << name;
      targets.front()->tap();
    }
    settle();
  }
  // Replaces the field's whole text instead of adding to it. Where several visible fields share
  // the name, the last one found is used, whereas tapName takes the first.
  void type(const std::string& field, const std::string& text) {
    std::vector<Gtk::Widget*> found =
        testing::findAll(screen(), [&](Gtk::Widget& w) { return w.get_name() == field && reallyVisible(w); });
    ASSERT_FALSE(found.empty()) << field;
    testing::findAllOf<Gtk::Entry>(*found.back()).front()->set_text(text);
    settle();
  }
  // A widget counts as insensitive when it or one of its parents is, and a name that finds nothing
  // gives false as well.
  bool sensitive(const std::string& name) {
    Gtk::Widget* found = byName(name);
    return found && found->is_sensitive();
  }
  // Expects the window in its wide size, takes that picture first, then the compact one, and puts
  // the window back to 1024 x 720 for the steps that follow.
  void pictures(const std::string& name) {
    screenshots(name + "-wide");
    resize(420, 900);
    settle();
    screenshots(name + "-compact");
    resize(1024, 720);
    settle();
  }
  // A small image file to upload.
  std::string imageFile() {
    // The file holds just the eight bytes of the PNG signature, which is enough because the fake
    // service never decodes the upload. The stream is a temporary that closes at the end of its
    // statement, so the bytes are on disk before the path is returned.
    const std::string path = testing::makeTempDir("avatar") + "/avatar.png";
    std::ofstream(path, std::ios::binary) << "\x89PNG\r\n\x1a\n";
    return path;
  }
  widgets::ModalContext modal() { return widgets::ModalContext{router->rootNavigator(), texts, screen()}; }

  // Picks up the selector that freshFiles() made while the base was being constructed, so the test
  // scripts the same object that the provider hands to the screen.
  std::shared_ptr<testing::RecordingFileSelector> files = currentFiles();
  json profile;
  json history = historyPage();
  // The status with which profile updates are refused; 0 accepts them.
  int profileRefusal = 0;
  bool avatarRefusal = false;
  // Uploads wait in avatarUpload for the test.
  bool avatarSlow = false;
  // Used only while avatarSlow is set: arrived() tells that the upload has reached the service,
  // and answer() lets its reply go.
  testing::HeldReply avatarUpload;
};

// A missing, negative, too large or unreadable tab falls back to 0, so a hand-written link still
// opens a page. The wide layout has fewer pages: "2" is a tab in the compact layout but gives 0
// there.
TEST(ProfileRoute, TabQueriesAndHeaderTexts) {
  const std::vector<std::pair<std::optional<std::string>, int>> tabs = {
      {std::nullopt, 0}, {"2", 2}, {"3", 3}, {"7", 0}, {"-1", 0}, {"x", 0}};
  for (const auto& [query, tab] : tabs) EXPECT_EQ(profileTabFromQuery(query), tab) << query.value_or("none");
  EXPECT_EQ(profileWidePageFromQuery(std::string("1")), 1);
  EXPECT_EQ(profileWidePageFromQuery(std::string("2")), 0);

  BasicProfile blank;
  // A name of spaces counts as none. The trimmed e-mail address then moves up to the title, the
  // subtitle is left empty so the address does not show twice, and the initial comes from the
  // address.
  blank.name = "   ";
  blank.email = " ada@example.com ";
  const ProfileHeaderTexts onlyEmail = profileHeaderTexts(blank);
  EXPECT_EQ(onlyEmail.title, "ada@example.com");
  EXPECT_FALSE(onlyEmail.subtitle);
  EXPECT_EQ(onlyEmail.initial, "A");
  // The "é" takes two bytes in UTF-8, so the initial has to be cut by character and raised by
  // Unicode rules; its first byte alone would be no letter.
  blank.name = "élodie";
  EXPECT_EQ(profileHeaderTexts(blank).initial, "É");
  EXPECT_EQ(profileHeaderTexts(blank).subtitle, std::optional<std::string>("ada@example.com"));
}

// Both ends of the range are tried: 8 and 16 digits pass, 7 and 17 do not. The last bad value is
// eight Arabic-Indic digits, which take 16 bytes in UTF-8, so a check of the length alone would
// let it through; only 0 to 9 count.
TEST(CustomPasswordRule, EightToSixteenDigits) {
  for (const char* good : {"12345678", "1234567890123456"}) EXPECT_TRUE(isValidCustomPassword(good)) << good;
  for (const char* bad : {"1234567", "12345678901234567", "1234567a", "", "١٢٣٤٥٦٧٨"})
    EXPECT_FALSE(isValidCustomPassword(bad)) << bad;
}

TEST_F(ProfileScreenTest, WideOverviewShowsNumbersAndHistoryAndSwitchesToThePlan) {
  openProfile();
  ASSERT_FALSE(frame()->compact());
  EXPECT_TRUE(shows("profile.overview"));
  EXPECT_TRUE(showsText("ada@example.com"));
  EXPECT_EQ(frame()->tabs()->size(), 2u);
  waitFor([&] { return showsText("Call to Dr. Chen's office"); });
  // An unknown type reads "Other"; a date of an earlier year shows its year, one of this year none.
  EXPECT_TRUE(showsText("Data export"));
  const AppLocalizations& t = *texts;
  // The subtitles are made directly from the served rows, which tests the wording without looking
  // for it among the widgets.
  EXPECT_EQ(historyRowSubtitle(t, HistoryRow::fromJson(history["items"][2])), "Other");
  EXPECT_NE(historyRowSubtitle(t, HistoryRow::fromJson(history["items"][1])).find("2024"), std::string::npos);
  EXPECT_EQ(historyRowSubtitle(t, HistoryRow::fromJson(history["items"][0])).find(thisYear("").substr(0, 4)),
            std::string::npos);
  // The numbers sections load from requests of their own, so the pictures wait until both have
  // their rows.
  waitFor([&] { return shows("numbers.registered") && shows("numbers.ai.row.12125550180"); });
  pictures("profile-overview");

  frame()->goToTab(2);  // the wide layout has two pages
  EXPECT_EQ(frame()->currentIndex(), 0);
  // Tapping the tab must also write the page to the shared sidebar state, which is what keeps the
  // rail's selected row and the page in step.
  frame()->tabs()->tab(1).tap();
  settle();
  EXPECT_EQ(frame()->currentIndex(), 1);
  EXPECT_EQ(wired.container.read(sidebarStateProvider).profileSubIndex, 1);
}

// The rail's Plan, another tab, then the You tab again: the tab click starts the tab at its overview, and
// the page shows what the rail's row says, also when the page is built afresh before its first layout.
TEST_F(ProfileScreenTest, TheYouTabOpensAtTheRowTheRailSelects) {
  openProfile();
  // Looks for a visible frame only. A hidden page can keep its widgets, and frame() would take
  // such a one too.
  const auto shownFrame = [this]() -> ProfileScreen* {
    for (Gtk::Widget* one : testing::findAll(
             screen(), [](Gtk::Widget& w) { return w.get_name() == "profile.screen" && reallyVisible(w); }))
      return dynamic_cast<ProfileScreen*>(one);
    return nullptr;
  };
  // Three outcomes: selected, not selected, or empty when the row is missing or reports no state.
  // Comparing with optional<bool>(true) lets only the first pass.
  const auto railRow = [this](const std::string& name) {
    auto* row = dynamic_cast<widgets::TapTarget*>(byName(name));
    return row ? row->selectedState() : std::nullopt;
  };
  tapName("nav.profile.plan");
  waitFor([&] { return shownFrame() && shownFrame()->currentIndex() == 1; });
  EXPECT_EQ(railRow("nav.profile.plan"), std::optional<bool>(true));
  tapName("nav.build");
  waitFor([&] { return router->location() == "/build"; });
  // The tab's shell in this test keeps the rail's state of its own; the program's starts the shared one
  // over within the same tap, before the page's first layout, as here.
  {
    // The tap is made by hand because tapName settles afterwards, and the page could then be laid
    // out before the sidebar state is reset. The name may be on the tap target itself or on a
    // container around it, so both are tried.
    std::vector<Gtk::Widget*> you = testing::findAll(
        screen(), [](Gtk::Widget& w) { return w.get_name() == "nav.you" && reallyVisible(w); });
    ASSERT_FALSE(you.empty());
    auto targets = testing::findAllOf<widgets::TapTarget>(*you.front());
    auto* target = dynamic_cast<widgets::TapTarget*>(you.front());
    if (!target && !targets.empty()) target = targets.front();
    ASSERT_NE(target, nullptr);
    target->tap();
    wired.container.read(sidebarStateProvider.notifier()).resetToDefaults();
  }
  waitFor([&] { return shownFrame() != nullptr && router->location() == "/profile"; });
  settle();
  EXPECT_EQ(wired.container.read(sidebarStateProvider).profileSubIndex, 0);
  EXPECT_EQ(railRow("nav.profile.overview"), std::optional<bool>(true));
  // The plan was index 1 before the switch. A page that kept its old index, or read the sidebar
  // state too early, would still show 1 here while the rail already marks the overview.
  EXPECT_EQ(shownFrame()->currentIndex(), 0) << "the page shows the rail's Overview, not the plan";
  EXPECT_TRUE(shows("profile.overview"));
  screenshot("profile-you-after-plan");
}

// A long history on the overview: its rows are built as the page's view comes near them, and each next
// page adds its rows and keeps the ones shown.
TEST_F(ProfileScreenTest, ALongHistoryBuildsTheRowsInViewAndANextPageKeepsTheRows) {
  // Serves 300 rows in pages of 20, where the cursor is simply the index of the next row. The
  // first page gives "20"; the page from 280 ends at 300, which is not below 300, so its cursor is
  // null and the list ends.
  service.onGet("/api/v1/me/history", [](const RecordedRequest& request, FakeReply& reply) {
    std::size_t from = 0;
    for (const auto& [name, value] : request.query)
      if (name == "cursor") from = std::stoul(value);
    json items = json::array();
    for (std::size_t i = from; i < from + 20; ++i)
      items.push_back({{"sk", "HISTORY#" + std::to_string(i)},
                       {"conversation_type", "outbound_calls"},
                       {"Description", "Call number " + std::to_string(i)},
                       {"CreatedAt", thisYear("-01-02T10:00:00Z")},
                       {"credits_charged", 1}});
    reply.json(
        {{"items", items}, {"nextCursor", from + 20 < 300 ? json(std::to_string(from + 20)) : json()}});
  });
  openProfile();
  waitFor([&] { return showsText("Call number 0"); });
  auto* rows = dynamic_cast<widgets::PageRows*>(byName("profile.history.rows"));
  ASSERT_NE(rows, nullptr);
  // This notifier hides the fixture's member of the same name, the served JSON, for the rest of
  // the test.
  HistoryNotifier& history = wired.container.read(historyProvider.notifier());
  for (int page = 0; page < 3; ++page) {
    // The size is taken before the load starts, so the wait below can tell the new page from the
    // rows already there.
    const std::size_t shown = history.state().items().size();
    history.loadMore();
    waitFor([&] { return history.state().items().size() > shown && !history.state().isLoading(); });
  }
  settle();
  // One page at the start and three more make 4 x 20 = 80 rows.
  ASSERT_GE(history.state().items().size(), 80u);
  // Far fewer widgets than rows: the list has at least 80 by now, and building them all would fail
  // the limit of 45.
  EXPECT_LT(rows->builtRows().size(), 45u) << "only the rows in and near view";
  gpointer first = rows->rowWidget(0)->gobj();
  // GObject sets the variable to null when the row's widget goes away. That catches a rebuilt row
  // even if the new widget happened to get the old address, which comparing pointers alone would
  // miss.
  g_object_add_weak_pointer(G_OBJECT(first), &first);
  const std::size_t made = rows->rowsMade();
  const std::size_t shown = history.state().items().size();
  history.loadMore();
  waitFor([&] { return history.state().items().size() > shown && !history.state().isLoading(); });
  settle();
  ASSERT_NE(first, nullptr) << "the next page keeps the rows shown";
  EXPECT_EQ(rows->rowWidget(0)->gobj(), first);
  // Counts the widgets made since the load began. Rebuilding the whole list would add one for each
  // built row and pass the limit at once.
  EXPECT_LE(rows->rowsMade() - made, 2u) << "at most the footer and the last row, whose place changed";
  // The weak pointer is the address of a local variable, so it has to be withdrawn before the
  // function returns; otherwise GObject would write to that address when the row goes later. If
  // the assertion above fails, the widget is already gone and nothing is left to withdraw.
  g_object_remove_weak_pointer(G_OBJECT(first), &first);
}

TEST_F(ProfileScreenTest, CompactTabsAndTheHistoryFilter) {
  resize(420, 900);
  openProfile("/profile?tab=7");
  ASSERT_TRUE(frame()->compact());
  EXPECT_EQ(frame()->currentIndex(), 0) << "a tab outside 0..3 opens the first";
  EXPECT_EQ(frame()->tabs()->size(), 4u);
  // The base for both counts below: opening the history tab must add no request, and the last
  // check adds up the reloads from here.
  const std::size_t before = requestsTo("GET", "/api/v1/me/history").size();
  frame()->tabs()->tab(3).tap();
  settle();
  EXPECT_TRUE(shows("profile.history.page"));
  EXPECT_EQ(requestsTo("GET", "/api/v1/me/history").size(), before) << "the history tab reloads nothing";
  waitFor([&] { return showsText("Call to Dr. Chen's office"); });
  // The filter's funnel starts where the avatar and the tabs start.
  auto* filter = dynamic_cast<Gtk::Button*>(byName("profile.history.filter"));
  ASSERT_NE(filter, nullptr);
  ASSERT_NE(byName("profile.avatar"), nullptr);
  // Compares the icon inside the button and not the button, whose own edge lies outside the icon
  // by its padding.
  EXPECT_EQ(testing::startInColumn(*filter->get_child(), screen()),
            testing::startInColumn(*byName("profile.avatar"), screen()));
  screenshots("profile-history-compact");

  tapName("profile.history.filter");
  EXPECT_TRUE(shows("profile.history.filter.sms_outbound"));
  screenshots("profile-history-filter-compact");
  tapName("profile.history.filter.sms_outbound");
  waitFor([&] { return showsText("No usage matches this filter"); });
  // The filter is applied by the service and not to the rows at hand: choosing it sends a new
  // request for the first page, without a cursor.
  EXPECT_EQ(requestsTo("GET", "/api/v1/me/history").back().rawQuery, "limit=20&type=sms_outbound");
  EXPECT_TRUE(showsText("Text sent")) << "the filter button names the filter";
  screenshots("profile-history-empty-compact");
  ASSERT_NE(testing::findButton(screen(), "Clear filters"), nullptr);
  click(*testing::findButton(screen(), "Clear filters"));
  waitFor([&] { return showsText("Call to Dr. Chen's office"); });

  frame()->goToTab(0);
  settle();
  // Choosing the filter is one request and clearing it a second, so only a third, made by the
  // switch to tab 0, brings the count above before + 2.
  EXPECT_GT(requestsTo("GET", "/api/v1/me/history").size(), before + 2)
      << "the dial-in tab reloads the history";
  resize(1024, 720);
}

// The numbers sections are the numbers feature's, built from the screen registry: the numbers tab shows the
// registered numbers with the route's rented number first (here one no longer on the account), the dial-in
// tab the AI numbers, the wide overview both.
TEST_F(ProfileScreenTest, TheNumbersSectionsComeFromTheNumbersFeature) {
  resize(420, 900);
  // The numbers tab loads no history: the profile is open once its header shows.
  router->go("/profile?tab=2&purchase_id=pur_gone");
  waitFor([&] { return frame() && frame()->tabs() && showsText("Ada Lovelace"); });
  ASSERT_TRUE(frame()->compact());
  EXPECT_EQ(frame()->currentIndex(), 2);
  waitFor([&] { return shows("numbers.registered.unavailable"); });
  EXPECT_TRUE(shows("numbers.registered"));
  EXPECT_FALSE(shows("profile.numbers.unavailable"));
  frame()->goToTab(0);
  settle();
  waitFor([&] { return shows("numbers.ai.row.12125550180"); });
  // Widening the window changes the layout of the open profile without another navigation: the two
  // sections from separate compact tabs must now appear side by side in the overview.
  resize(1024, 720);
  waitFor([&] { return shows("profile.overview"); });
  waitFor([&] { return shows("numbers.registered") && shows("numbers.ai.row.12125550180"); });
}

TEST_F(ProfileScreenTest, TheTabsWorkByKeyboardAlone) {
  resize(420, 900);
  openProfile();
  activate();
  // The number of Tab presses is bounded, so a tab that never gets the focus ends in the failed
  // assertion below and not in an endless loop.
  for (int i = 0; i < 60 && focusName() != "profile.tab.plan"; ++i) key(GDK_KEY_Tab);
  ASSERT_EQ(focusName(), "profile.tab.plan");
  for (int i = 0; i < 10 && focusName() != "profile.tab.history"; ++i) key(GDK_KEY_Tab);
  ASSERT_EQ(focusName(), "profile.tab.history");
  // Space has to act on the focused tab just as a tap does; 3 is the history's index in the
  // compact layout.
  key(GDK_KEY_space);
  settle();
  EXPECT_EQ(frame()->currentIndex(), 3);
  resize(1024, 720);
}

TEST_F(ProfileScreenTest, ARowOpensItsDetail) {
  openProfile();
  waitFor([&] { return showsText("Call to Dr. Chen's office"); });
  // Every history row has this name and tapName takes the first, which is the call, the one row
  // with a breakdown to show.
  tapName("profile.history.row");
  EXPECT_TRUE(shows("profile.history.detail"));
  EXPECT_TRUE(showsText("Charged from"));
  EXPECT_TRUE(showsText("Plan minutes"));
  // The model and the provider of the breakdown's second item, joined into one text.
  EXPECT_TRUE(showsText("Aria · Velmora"));
  screenshots("profile-history-detail-wide");
}

TEST_F(ProfileScreenTest, TheFullHistoryClearsItsFilterWhenItCloses) {
  openProfile();
  waitFor([&] { return showsText("Call to Dr. Chen's office"); });
  tapName("profile.history.all");
  EXPECT_TRUE(shows("profile.history.list"));
  // The filter is set through the notifier, which the sheet and the overview share. That is why
  // closing the sheet has to clear it: the overview would otherwise stay filtered.
  wired.container.read(historyProvider.notifier()).setFilter("sms_outbound");
  settle();
  key(GDK_KEY_Escape);
  // Waits for the reload as well as for the cleared type, so that the last request read below is
  // the one that came after the filter.
  waitFor([&] {
    return !wired.container.read(historyProvider).type && !wired.container.read(historyProvider).isLoading();
  });
  EXPECT_EQ(requestsTo("GET", "/api/v1/me/history").back().rawQuery, "limit=20");
}

TEST_F(ProfileScreenTest, AnAvatarTheServiceRefusesKeepsTheOldOne) {
  openProfile();
  avatarRefusal = true;
  frame()->uploadAvatar(imageFile());
  // The busy state must be set by the time uploadAvatar() returns. The waits below look for its
  // end, and they would pass before the upload began if it were set later.
  EXPECT_TRUE(frame()->avatarBusy());
  waitFor([&] { return !frame()->avatarBusy(); });
  EXPECT_FALSE(notices().empty()) << "the refusal is shown";
  EXPECT_EQ(profile["avatar_url"], "");
  avatarRefusal = false;
  frame()->uploadAvatar(imageFile());
  waitFor([&] { return !frame()->avatarBusy(); });
  // The refused upload and the accepted one. The second shows that a refusal does not block
  // another try.
  ASSERT_EQ(requestsTo("POST", "/api/v1/me/profile/avatar").size(), 2u);
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/profile/avatar").back().parts.at(0).name, "file");
  frame()->removeAvatar();
  waitFor([&] { return !frame()->avatarBusy(); });
  EXPECT_EQ(requestsTo("DELETE", "/api/v1/me/profile/avatar").size(), 1u);
}

// A picture change is the session's: the profile screen that started it goes while the upload is on its
// way, and the profile still reloads with the new picture once the service took it.
TEST_F(ProfileScreenTest, AnAvatarChangeLandsAfterTheScreenWent) {
  openProfile();
  // What shows the profile elsewhere (the shell's account button) keeps listening after the screen went.
  const engine::Subscription shown = wired.container.listen(
      profileProvider, [](const auto&, const auto&) {}, true);
  avatarSlow = true;
  frame()->uploadAvatar(imageFile());
  waitFor([&] { return avatarUpload.arrived(); });
  // Counted while the upload is held at the service, so a read above this number can only have
  // been made after this point.
  const std::size_t reads = requestsTo("GET", "/api/v1/me/profile").size();
  router->go("/settings");
  // The screen must be gone before the answer is let go; otherwise the screen itself could be what
  // reloads the profile.
  waitFor([&] { return frame() == nullptr; });
  avatarUpload.answer();
  waitFor([&] { return requestsTo("GET", "/api/v1/me/profile").size() > reads; });
  // A count of the picture changes under way; 0 shows that this one was closed off although the
  // screen that began it no longer exists.
  EXPECT_EQ(wired.container.read(profileEditsProvider).avatarSaving, 0);
}

TEST_F(ProfileScreenTest, ANewProfileInAnotherTimeZoneSendsTheDesktopsOnce) {
  openProfile();
  EXPECT_TRUE(requestsTo("POST", "/api/v1/me/profile").empty()) << "the zones agree";
  // Changes the account on the service's side only; the invalidation then makes the client read
  // it. The desktop still reports Berlin, so the zones now differ and the client sends its own.
  // The fake service merges that in, and a later read finds the zones equal again.
  profile["timezone"] = "America/New_York";
  wired.container.invalidate(profileProvider);
  waitFor([&] { return !requestsTo("POST", "/api/v1/me/profile").empty(); });
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/profile").front().json(), json({{"timezone", "Europe/Berlin"}}));
}

TEST_F(ProfileScreenTest, TheEditSheetSendsOnlyTheNameAndKeepsARefusedEdit) {
  openProfile();
  tapName("profile.edit");
  ASSERT_TRUE(shows("profile.edit.sheet"));
  EXPECT_FALSE(sensitive("profile.edit.save")) << "nothing changed yet";
  // The focus starts in the name, and the fields stand inset from the sheet's edges.
  Gtk::Widget* nameField = byName("profile.edit.name");
  ASSERT_NE(nameField, nullptr);
  // The keyboard focus sits on a widget within the named field, so the test asks whether the field
  // is an ancestor of the focus, not whether it is the focus.
  waitFor([&] {
    auto* window = dynamic_cast<Gtk::Window*>(nameField->get_toplevel());
    Gtk::Widget* focus = window ? window->get_focus() : nullptr;
    return focus && focus->is_ancestor(*nameField);
  });
  Gtk::Widget* sheet = byName("profile.edit.sheet");
  int x = 0;
  int y = 0;
  // Measures the field within the sheet's parent. The left margin is x; the right one is what
  // remains of the parent's width: with a parent of 480, an x of 24 and a field of 432, that is
  // 480 - 456 = 24.
  nameField->translate_coordinates(*sheet->get_parent(), 0, 0, x, y);
  EXPECT_GE(x, 16) << "the field does not run flush to the sheet's edge";
  EXPECT_GE(sheet->get_parent()->get_allocated_width() - (x + nameField->get_allocated_width()), 16);
  screenshots("profile-edit-wide");
  profileRefusal = 400;
  // The spaces around the name are deliberate: they must still stand in the field after the
  // refusal, while the request carries "Ada King" without them.
  type("profile.edit.name", "  Ada King ");
  ASSERT_TRUE(sensitive("profile.edit.save"));
  tapName("profile.edit.save");
  // Waits for the request and for Save to be usable, the state from which the same edit can be
  // sent again below.
  waitFor(
      [&] { return !requestsTo("POST", "/api/v1/me/profile").empty() && sensitive("profile.edit.save"); });
  EXPECT_TRUE(shows("profile.edit.sheet")) << "a refused name keeps the sheet open";
  EXPECT_EQ(testing::findAllOf<Gtk::Entry>(*byName("profile.edit.name")).front()->get_text(), "  Ada King ");
  screenshots("profile-edit-refused-wide");
  profileRefusal = 0;
  tapName("profile.edit.save");
  waitFor([&] { return !shows("profile.edit.sheet"); });
  // Goes through both tries, the refused and the accepted one. An update without full_name, such
  // as one for the time zone, is passed over; one with it may carry nothing else.
  for (const RecordedRequest& request : requestsTo("POST", "/api/v1/me/profile")) {
    if (request.json().contains("full_name")) {
      EXPECT_EQ(request.json(), json({{"full_name", "Ada King"}}));
    }
  }
  waitFor([&] { return showsText("Ada King"); });
}

// The edits of the You tab's sheets are the session's: a sheet closed while its edit is under way still gets
// the outcome onto the You tab (the new name, the security code status read again), or the refusal told
// there.
TEST_F(ProfileScreenTest, AnEditOutlivesItsClosedSheet) {
  // One row for each edit and outcome. The refused rows leave landed empty, because the loop calls
  // it only when refusal is 0.
  struct Case {
    const char* name;
    const char* sheet;
    const char* path;  // the edit's request
    int refusal;
    std::function<void()> open;
    std::function<void()> fill;
    std::function<void()> landed;  // what the You tab shows after an accepted edit
  };
  std::size_t codeReads = 0;
  const auto openEdit = [this] { tapName("profile.edit"); };
  const auto fillName = [this] { type("profile.edit.name", "Ada King"); };
  const auto nameLanded = [this] {
    waitFor([&] { return showsText("Ada King"); });
    // The name is also kept in the preferences, and that copy must follow the edit although its
    // sheet has closed.
    EXPECT_EQ(wired.preferences->getString(std::string(ApiClient::kUserDisplayNameKey)), "Ada King");
  };
  const auto openPassword = [this] {
    // The sheet's task ends only when the sheet closes, so it is spawned and not awaited. The
    // lambda takes its values as parameters because the coroutine's frame keeps parameters, while
    // captures would live in the lambda object, a temporary that is gone after this statement.
    engine::spawn(
        [](widgets::ModalContext modal, engine::ProviderContainer& container) -> engine::Task<void> {
          engine::Task<bool> sheet = showSetPasswordSheet(modal, container);
          co_await std::move(sheet);
        }(modal(), wired.container),
        "set password");
    settle();
  };
  const auto fillPassword = [this] { type("profile.password.field", "12345678"); };
  // Reads codeReads by reference: the loop sets it just before each save, and the check needs the
  // number of the current case.
  const auto passwordLanded = [&] {
    waitFor([&] { return requestsTo("GET", "/api/v1/me/daily-code").size() > codeReads; });
  };
  const Case cases[] = {
      {"name accepted", "profile.edit.sheet", "/api/v1/me/profile", 0, openEdit, fillName, nameLanded},
      {"name refused", "profile.edit.sheet", "/api/v1/me/profile", 400, openEdit, fillName, nullptr},
      {"custom password accepted", "profile.password.sheet", "/api/v1/me/custom-password", 0, openPassword,
       fillPassword, passwordLanded},
      {"custom password refused", "profile.password.sheet", "/api/v1/me/custom-password", 400, openPassword,
       fillPassword, nullptr},
  };
  // Held until the sheet is closed.
  testing::HeldReply save;
  // Holds the reply and returns true if it has already written a refusal, in which case the
  // handler must add nothing. The lambda keeps a copy of save while the test answers through its
  // own, so this relies on copies of a HeldReply sharing one state.
  const auto slowly = [this, save](FakeReply& reply) {
    save.hold(reply);
    if (profileRefusal) reply.json({{"error", "invalid"}}, profileRefusal);
    return profileRefusal != 0;
  };
  // Takes the place of the fixture's handler for this test. It stores the edit in the same way,
  // but only after the reply has been put on hold.
  service.onPost("/api/v1/me/profile", [this, slowly](const RecordedRequest& request, FakeReply& reply) {
    if (slowly(reply)) return;
    profile.merge_patch(request.json());
    if (profile.contains("full_name")) profile["name"] = profile["full_name"];
    reply.json(profile);
  });
  service.onPost("/api/v1/me/custom-password", [slowly](const RecordedRequest&, FakeReply& reply) {
    if (!slowly(reply)) reply.json({{"ok", true}});
  });
  openProfile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    profile["name"] = "Ada Lovelace";
    // The fake service copies full_name into name on every accepted update, so a value left from
    // the case before could bring the old edit back.
    profile.erase("full_name");
    wired.container.invalidate(profileProvider);
    waitFor([&] { return showsText("Ada Lovelace"); });
    const std::size_t sent = requestsTo("POST", c.path).size();
    const std::size_t noticesBefore = notices().size();
    profileRefusal = c.refusal;
    c.open();
    ASSERT_TRUE(shows(c.sheet));
    c.fill();
    // Counted before the save: on a busy machine the answer, and the read that follows it, may both come
    // before the wait below sees the request.
    codeReads = requestsTo("GET", "/api/v1/me/daily-code").size();
    // Makes the button's name from the sheet's: the six characters of ".sheet" are replaced, so
    // "profile.edit.sheet" gives "profile.edit.save".
    tapName(std::string(c.sheet).replace(std::string(c.sheet).rfind(".sheet"), 6, ".save"));
    // From here the edit is at the service with its reply held, so the sheet is closed while the
    // edit is certainly still under way.
    waitFor([&] { return save.arrived(); });
    EXPECT_EQ(requestsTo("POST", c.path).size(), sent + 1);
    activate();
    key(GDK_KEY_Escape);
    waitFor([&] { return !shows(c.sheet); });
    save.answer();
    // The session's count of edits under way. It falls back to 0 after a refusal too, so one wait
    // serves all the cases.
    waitFor([&] { return wired.container.read(profileEditsProvider).saving == 0; });
    settle();
    if (c.refusal) {
      // The sheet is gone, so the refusal can only be told by a notice of the page behind it, and
      // the refused name must not have reached that page.
      EXPECT_GT(notices().size(), noticesBefore) << "the refusal is told on the You tab";
      EXPECT_FALSE(showsText("Ada King"));
    } else {
      c.landed();
    }
  }
  profileRefusal = 0;
}

// The You tab's sheets, each closed with what it started for itself: nothing of it reaches the service
// after the close, and its content is freed.
TEST_F(ProfileScreenTest, AClosedSheetStartsNoMoreWorkAndIsFreed) {
  // The picture takes 200 ms to arrive, so it can still be loading when a sheet that shows it is
  // opened and closed.
  service.onGet("/pictures/slow.png", [](const RecordedRequest&, FakeReply& reply) {
    reply.delay(std::chrono::milliseconds(200));
    reply.body(testing::pngPicture(120, 120, {0xF2994Au, 0xEB5757u}), "image/png");
  });
  profile["avatar_url"] = service.baseUrl() + "/pictures/slow.png";
  openProfile();
  // Two modals lie on top of each other here. The wait between the keys makes sure that the picker
  // is gone, so the second Escape reaches the edit sheet beneath it.
  const auto escapeTwice = [this] {
    activate();
    key(GDK_KEY_Escape);
    waitFor([&] { return !shows("profile.avatar.picker"); });
    key(GDK_KEY_Escape);
    waitFor([&] { return !shows("profile.edit.sheet"); });
  };
  // Each case gives a label, the name of the content to watch and the steps that open it. The
  // picker's case adds its own way to close, because the edit sheet under it has to go as well.
  const testing::ModalLifetimeCase cases[] = {
      {"edit profile sheet with its picture and the e-mail change check", "profile.edit.sheet",
       [this] {
         tapName("profile.edit");
         waitFor([&] { return shows("profile.edit.sheet"); });
       }},
      {"avatar picker over the edit profile sheet", "profile.avatar.picker",
       [this] {
         tapName("profile.edit");
         tapName("profile.edit.avatar");
         waitFor([&] { return shows("profile.avatar.picker"); });
       },
       escapeTwice},
      {"set password sheet with a typed password", "profile.password.sheet",
       [this] {
         engine::spawn(
             [](widgets::ModalContext modal, engine::ProviderContainer& container) -> engine::Task<void> {
               engine::Task<bool> sheet = showSetPasswordSheet(modal, container);
               co_await std::move(sheet);
             }(modal(), wired.container),
             "set password");
         waitFor([&] { return shows("profile.password.sheet"); });
         type("profile.password.field", "12345678");
       }},
  };
  testing::expectClosedModalsEndTheirWork(*this, service, clock, cases);
}

TEST_F(ProfileScreenTest, TheAvatarPickerChoosesAnImageFromTheFileDialog) {
  openProfile();
  tapName("profile.edit");
  tapName("profile.edit.avatar");
  EXPECT_TRUE(shows("profile.avatar.gallery"));
  EXPECT_FALSE(shows("profile.avatar.remove")) << "no avatar, nothing to remove";
  screenshots("profile-avatar-picker-wide");
  tapName("profile.avatar.camera");
  EXPECT_TRUE(shows("profile.avatar.picker")) << "no camera here: the picker stays";
  // The answer is laid down before the tap, so it is ready when the tap opens the dialog.
  files->answerWith(imageFile());
  tapName("profile.avatar.gallery");
  waitFor([&] { return !requestsTo("POST", "/api/v1/me/profile/avatar").empty(); });
  // Choosing a picture ends both modals: the picker and the edit sheet from which it was opened.
  waitFor([&] { return !shows("profile.edit.sheet") && !shows("profile.avatar.picker"); });
  ASSERT_FALSE(files->openRequests().empty());
  EXPECT_FALSE(files->openRequests().back().filters.empty()) << "images only";
}

TEST_F(ProfileScreenTest, TheAvatarShowsTheAccountsPictureInTheHeaderAndTheEditSheet) {
  profile["avatar_url"] = service.baseUrl() + "/pictures/ada.png";
  openProfile();
  ASSERT_NE(picture("profile.avatar.picture"), nullptr);
  waitFor([&] { return picture("profile.avatar.picture")->showsPicture(); });
  pictures("profile-avatar-picture");
  tapName("profile.edit");
  widgets::RemotePicture* preview = picture("profile.edit.avatar.picture");
  ASSERT_NE(preview, nullptr);
  // Checked right after the tap, with no wait for a download. The single request counted below
  // confirms that the sheet reused the picture the header had loaded.
  EXPECT_TRUE(preview->showsPicture()) << "the sheet's avatar comes from the cache, at once";
  EXPECT_EQ(requestsTo("GET", "/pictures/ada.png").size(), 1u);
  tapName("profile.edit.avatar");
  EXPECT_TRUE(shows("profile.avatar.remove")) << "an avatar to remove";
  screenshots("profile-avatar-picker-with-picture-wide");
}

TEST_F(ProfileScreenTest, AnAvatarPictureThatFailsLeavesTheLetter) {
  profile["avatar_url"] = service.baseUrl() + "/pictures/missing.png";
  openProfile();
  waitFor([&] { return !requestsTo("GET", "/pictures/missing.png").empty(); });
  // The request having reached the service does not mean that its 404 has been handled, so the
  // page gets time to do so before its state is read.
  settle();
  ASSERT_NE(picture("profile.avatar.picture"), nullptr);
  EXPECT_FALSE(picture("profile.avatar.picture")->showsPicture());
  EXPECT_EQ(picture("profile.avatar.picture")->get_visible_child_name(), "fallback");
  tapName("profile.edit");
  ASSERT_NE(picture("profile.edit.avatar.picture"), nullptr);
  EXPECT_FALSE(picture("profile.edit.avatar.picture")->showsPicture());
  // The header and the edit sheet show the same address. The failure is remembered between them,
  // so opening the sheet sends no second request.
  EXPECT_EQ(requestsTo("GET", "/pictures/missing.png").size(), 1u)
      << "a failed picture is not asked for again";
}

// The edit sheet's fields scroll in a window too short for them, and Save stays in view below them.
TEST_F(ProfileScreenTest, TheEditSheetKeepsSaveInViewInAShortWindow) {
  struct Size {
    int width;
    int height;
  };
  // The usual wide window and a small one, in which the sheet has less height for its fields. Both
  // passes make the same checks.
  for (const Size size : {Size{1024, 720}, Size{360, 640}}) {
    SCOPED_TRACE(size.width);
    resize(size.width, size.height);
    settle();
    openProfile();
    tapName("profile.edit");
    ASSERT_TRUE(shows("profile.edit.sheet"));
    Gtk::Widget* save = byName("profile.edit.save");
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(reallyVisible(*save));
    widgets::ModalLayer* layer = widgets::ModalLayer::of(*save);
    ASSERT_NE(layer, nullptr);
    Gtk::Allocation panel = layer->panel().get_allocation();
    // The panel's lower edge must lie within the window; a panel taller than the window would push
    // Save out of sight.
    EXPECT_LE(panel.get_y() + panel.get_height(), size.height);
    int x = 0, y = 0;
    ASSERT_TRUE(save->translate_coordinates(layer->panel(), 0, 0, x, y));
    EXPECT_GE(x, 16);
    // Save's lower edge is measured within the panel and must leave 8 pixels: in a panel 600 high
    // it may reach 592 at most.
    EXPECT_LE(y + save->get_allocated_height(), panel.get_height() - 8) << "Save is not cut off";
    Gtk::Widget* name = byName("profile.edit.name");
    ASSERT_NE(name, nullptr);
    // Climbs from the name field to the nearest scrolling parent and stops there. Save must not be
    // inside that one, or it would move out of view as the fields scroll.
    for (Gtk::Widget* w = name; w; w = w->get_parent()) {
      if (auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(w)) {
        EXPECT_FALSE(save->is_ancestor(*scroller)) << "Save does not scroll away with the fields";
        break;
      }
    }
    screenshots("profile-edit-save-" + std::to_string(size.width) + "x" + std::to_string(size.height));
    // The next pass opens the sheet again, so this one has to be gone first.
    key(GDK_KEY_Escape);
    waitFor([&] { return !shows("profile.edit.sheet"); });
  }
  resize(1024, 720);
}

TEST_F(ProfileScreenTest, TheSetPasswordSheetSavesDigitsWithTheirExpiry) {
  openProfile();
  service.onPost("/api/v1/me/custom-password", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"ok", true}});
  });
  bool saved = false;
  // The result is written through a reference once the sheet has closed, so saved turning true
  // means that the sheet ended by saving. Waiting for it below keeps the local alive until it has
  // been written.
  engine::spawn(
      [](widgets::ModalContext modal, engine::ProviderContainer& container, bool& out) -> engine::Task<void> {
        engine::Task<bool> sheet = showSetPasswordSheet(modal, container);
        out = co_await std::move(sheet);
      }(modal(), wired.container, saved),
      "set password");
  settle();
  ASSERT_TRUE(shows("profile.password.sheet"));
  // Whatever is not a digit is dropped from the field: "12a3456" leaves "123456".
  type("profile.password.field", "12a3456");
  EXPECT_EQ(testing::findAllOf<Gtk::Entry>(*byName("profile.password.field")).front()->get_text(), "123456");
  type("profile.password.field", "1234567");
  // Seven digits are one short of the minimum and keep Save off; the eighth turns it on.
  EXPECT_FALSE(sensitive("profile.password.save"));
  type("profile.password.field", "12345678");
  EXPECT_TRUE(sensitive("profile.password.save"));
  screenshots("profile-set-password-wide");
  tapName("profile.password.save");
  waitFor([&] { return saved; });
  ASSERT_EQ(requestsTo("POST", "/api/v1/me/custom-password").size(), 1u);
  // The test never touches the expiry, so the 30 days are the sheet's own default.
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/custom-password").front().json(),
            json({{"password", "12345678"}, {"expiration_days", 30}}));
}

class ProfileScreenArabic : public ProfileScreenTest {
 protected:
  ProfileScreenArabic()
      : ProfileScreenTest((widgets::applyTextDirection(i18n::parseLocaleTag("ar")), "ar")) {}
  // The direction is a setting of the whole process, not of one window, so it is put back for the
  // tests that run after this one.
  ~ProfileScreenArabic() override { widgets::applyTextDirection(i18n::parseLocaleTag("en")); }
};

TEST_F(ProfileScreenArabic, Pictures) {
  profile["avatar_url"] = service.baseUrl() + "/pictures/ada.png";
  openProfile();
  // The waits go by widget names, as the texts are translated here. openProfile() still works
  // because the account's name is data and reads the same in every language.
  waitFor([&] { return byName("profile.history.row") != nullptr; });
  waitFor([&] { return picture("profile.avatar.picture")->showsPicture(); });
  pictures("profile-overview-ar");
}

class ProfileScreenJapanese : public ProfileScreenTest {
 protected:
  // Only the locale differs from the base: Japanese reads left to right here, so there is no
  // direction to set or restore.
  ProfileScreenJapanese() : ProfileScreenTest("ja") {}
};

TEST_F(ProfileScreenJapanese, Pictures) {
  openProfile();
  // The row must be there before the pictures are taken, or they would show the history still
  // loading.
  waitFor([&] { return byName("profile.history.row") != nullptr; });
  pictures("profile-overview-ja");
}

}  // namespace
}  // namespace velmora::profile
