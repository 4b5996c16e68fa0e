// The calendar view of the Activity tab in a real window on the app's route table, against the fake
// service: the month grid with the day's agenda, the week, day and schedule grids, the search, the calendars
// panel and the event sheet (saving cleared fields, a failed save that keeps the edits), one week walked by
// the keyboard alone across a daylight-saving change, and pictures in both palettes, compact and wide,
// right to left and in Japanese (build/screenshots/calendar/).

#include "clientcore/features/calendar/calendar_screen.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/textview.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/app/app_screens.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_sheet_panels.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/core/widgets/modal_layer.h"
#include "clientcore/core/widgets/page_rows.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/features/actions/state/selected_action.h"
#include "clientcore/features/calendar/calendar_event_sheet.h"
#include "clientcore/features/calendar/calendar_hooks.h"
#include "clientcore/features/calendar/calendar_screens.h"
#include "clientcore/features/calendar/calendar_selection_screen.h"
#include "clientcore/features/calendar/reminders_screen.h"
#include "clientcore/features/calendar/state/calendar_notifier.h"
#include "clientcore/features/calendar/state/calendars_notifier.h"
#include "clientcore/features/calendar/state/selected_calendar_item.h"
#include "clientcore/features/calendar/widgets/add_reminder_dialog.h"
#include "clientcore/features/calendar/widgets/recurrence_picker.h"
#include "engine/async/alive_token.h"
#include "engine/async/fake_clock.h"
#include "engine/async/spawn.h"
#include "engine/json/json_reader.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/clientcore/l10n/icu_test_support.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/fake_time.h"
#include "tests/support/gtk_input.h"
#include "tests/support/modal_lifetime.h"
#include "tests/support/run_until_done.h"
#include "tests/support/signed_in_screens.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {
namespace {

using calendar::CalendarNotifier;
using calendar::calendarProvider;
using calendar::CalendarViewMode;
using nlohmann::json;

// Gives the first value stored under a name in a request's query, found by a plain scan. A
// parameter that is absent and one sent empty both come back as an empty string, so callers can't
// tell them apart. In the event search a missing end date therefore matches nothing, since no day
// sorts at or before an empty string.
std::string query(const RecordedRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.query) {
    if (key == name) return value;
  }
  return {};
}

// Builds the record the fake service hands out for one event. The start is a local date and time
// without an offset, or a bare date for an all-day event. Its first ten characters must be the
// day, because the event search in serve() picks events by them. Fields that not every event has
// are added by the caller on the returned object.
json event(const std::string& id, const std::string& title, const std::string& start, int minutes,
           const std::string& category) {
  return {{"event_id", id},
          {"title", title},
          {"start_time", start},
          {"duration_minutes", minutes},
          {"category", category}};
}

// March 2025 in Berlin: a busy 12 March, and the week of 24 to 30 March, whose Sunday has 23 hours.
json marchEvents() {
  // The standup carries what the event sheet tests take away again: a link, a description and one
  // attendee. It also leaves the sync flag out on purpose, as one test needs an event whose record
  // says nothing about syncing.
  json standup = event("standup", "Team standup", "2025-03-12T09:30:00", 30, "Work");
  standup["conference_link"] = "https://meet.example.com/standup";
  standup["description"] = "Daily check-in";
  // The extra pair of braces makes one object with a name and an email inside the array. With one
  // pair fewer, the library would read two arrays of two strings instead.
  standup["attendees"] = json::array({{{"name", "Maya"}, {"email", "maya@example.com"}}});
  // This event has a location and a contact number but no meeting link, which is what the tests on
  // the hidden link button and on the contact field open it for.
  json review = event("review", "Quarterly review", "2025-03-12T14:00:00", 90, "Work");
  review["location"] = "Room 4B";
  review["description"] = "Numbers for the quarter";
  review["actor"] = "+442079460321";
  // One occurrence of a series, marked by the recurring flag and the id of its master. Saving or
  // deleting it is what brings up the question about which events are meant, a question the plain
  // events here don't ask.
  json yoga = event("yoga-2", "Yoga class", "2025-03-12T18:00:00", 60, "Personal");
  yoga["recurring"] = true;
  yoga["recurrence_master_id"] = "yoga";
  yoga["recurrence_type"] = "materialized";
  // An all-day event has a bare date and no length. In the day view it stands with the invoice due
  // the same day among the all-day items, which makes the two that the day test counts.
  json trip = event("trip", "Family trip", "2025-03-12", 0, "Family");
  trip["all_day"] = true;
  return json::array({standup, review,
                      event("dentist", "Call the dentist", "2025-03-12T14:30:00", 30, "Personal"), yoga, trip,
                      event("planning", "Planning", "2025-03-27T10:00:00", 60, "Work"),
                      event("brunch", "Brunch", "2025-03-30T11:00:00", 90, "Family"),
                      event("flight", "Early flight", "2025-03-31T07:00:00", 60, "Work"),
                      event("hidden", "Someone's birthday", "2025-03-12T00:00:00", 30, "Birthdays")});
}

// The time zone the screens lay the days out in, set before they are made.
struct CalendarZone {
  // Berlin puts its clocks forward from 02:00 to 03:00 on 30 March 2025. Up to then local time is
  // UTC+1 and after it UTC+2, so 09:30 on 12 March is 08:30 UTC. The expected clock times in the
  // tests rest on this zone.
  i18n::test::ScopedTimeZone zone{"Europe/Berlin"};
};

// Base classes are built in the order written and destroyed in reverse. The zone must stay ahead
// of the signed-in screens in this list: it is then set before they exist and put back after they
// are gone. Each test starts from a wide window on the month view with 12 March 2025 selected and
// its month loaded, and changes the members below to steer what the service answers.
class CalendarScreenTest : public ::testing::Test, protected CalendarZone, public testing::SignedInScreens {
 protected:
  // The locale is a constructor argument because the base takes it while it is being built, so the
  // right-to-left and Japanese fixtures pass theirs through here. The override gets a callback for
  // the container rather than its address, as the container belongs to the base that this same
  // call is still constructing.
  explicit CalendarScreenTest(const std::string& locale = "en")
      : SignedInScreens({.locale = locale,
                         .screens = calendar::registerCalendarScreens,
                         // The action items open in the actions feature's sheet and form, as in the app.
                         .overrides = {engine::overrideWithValue(
                             widgets::actionItemViewsProvider,
                             featureActionItemViews([this] { return &wired.container; }))}}) {
    // The handlers go in first, since selecting a date or opening the page may already ask the
    // service for a month. They can't be set earlier, in the base's part, because they read
    // members of this class that do not exist until the base is built.
    serve();
    // Selected before the window is shown, so the page opens on the month the test events lie in
    // and not on the month of the real clock.
    calendar().selectDate(i18n::localInstant(2025, 3, 12, 10));
    show(1024, 760);
    router->go("/calendar");
    // Both parts are needed: the route may take a few turns of the main loop to build the screen,
    // and the month arrives later still. The tests can then rely on screen() being set at their
    // first line.
    waitFor([&] { return screen() != nullptr && !calendar().state().isLoading; });
  }

  // Taken down here and not in the base's destructor: the handlers hold this object and read its
  // events, profile and reminders, and those members are still alive while this body runs.
  ~CalendarScreenTest() override { takeDown(); }

  // Registers the service's answers. The handlers that capture this object read its members when a
  // request arrives, not when they are registered, so a test can change events, saveStatus or
  // remindersStatus halfway and the next request sees it. A test that needs another answer
  // registers the same path again and counts on its own handler taking over.
  void serve() {
    service.onGet("/api/v1/me/events/search", [this](const RecordedRequest& request, FakeReply& reply) {
      json items = json::array();
      for (const json& one : events) {
        // Cuts the start to its day, so "2025-03-12T09:30:00" becomes "2025-03-12". Dates written
        // this way sort as text in calendar order, which lets the plain string comparison below
        // keep the events from date_from to date_to, both ends included.
        const std::string day = one.value("start_time", "").substr(0, 10);
        if (day >= query(request, "date_from") && day <= query(request, "date_to")) items.push_back(one);
      }
      // A null cursor tells the client that this page is the last, so a month comes in one answer
      // however many events a test adds.
      reply.json({{"items", items}, {"next_cursor", nullptr}});
    });
    service.onGet("/api/v1/me/actions/search", [](const RecordedRequest& request, FakeReply& reply) {
      json items = json::array();
      // The two actions belong to March, and a query for another month gets an empty list. Without
      // this check the same invoice would be served again for each month the calendar loads. The
      // invoice falls on the selected 12 March; the forms, due on the 10th, stay out of that day's
      // agenda.
      if (query(request, "due_date_from") == "2025-03-01") {
        items.push_back({{"action_item_id", "invoice"},
                         {"title", "Send the invoice"},
                         {"due_date", "2025-03-12"},
                         {"status", "open"},
                         {"category", "Work"}});
        items.push_back({{"action_item_id", "forms"},
                         {"title", "Sign the forms"},
                         {"due_date", "2025-03-10"},
                         {"status", "open"},
                         {"category", "Family"}});
      }
      reply.json({{"items", items}});
    });
    // The names match the categories of the events, which is how an event finds its calendar.
    // Birthdays is the one sent as not visible, so the birthday on 12 March must stay off the
    // screen and the schedule has three columns, not four.
    service.onGet("/api/v1/me/calendars", [](const RecordedRequest&, FakeReply& reply) {
      reply.json(json::array(
          {{{"name", "Work"}, {"color", "#1E88E5"}, {"sort_order", 0}, {"is_default", true}},
           {{"name", "Personal"}, {"color", "#43A047"}, {"sort_order", 1}},
           {{"name", "Family"}, {"color", "#FB8C00"}, {"sort_order", 2}},
           {{"name", "Birthdays"}, {"color", "#8E24AA"}, {"visible", false}, {"sort_order", 3}}}));
    });
    // Acknowledges a change without keeping it: the list above would still call Birthdays hidden
    // if it were asked for again. Tests therefore check the request that was sent.
    service.onPatch("/api/v1/me/calendars/:name",
                    [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
    // Answers with whatever status the test has set and leaves the events as they were. A month
    // loaded again after an accepted save would show the old title, which is why the test on a
    // save that outlives its sheet brings a handler of its own.
    service.onPut("/api/v1/me/events/:id", [this](const RecordedRequest&, FakeReply& reply) {
      reply.json(json::object(), saveStatus);
    });
    service.onGet("/api/v1/me/profile",
                  [this](const RecordedRequest&, FakeReply& reply) { reply.json(profile); });
    service.onPost("/api/v1/me/profile", [this](const RecordedRequest& request, FakeReply& reply) {
      // A merge patch replaces the keys that are sent and keeps the rest. Posting
      // {"reminder_minutes_before": [15, 30, 45]} swaps that whole list and leaves
      // call_reminder_enabled alone.
      profile.merge_patch(request.json());
      reply.json(profile);
    });
    service.onGet("/api/v1/me/reminders", [this](const RecordedRequest& request, FakeReply& reply) {
      // Casting the reply call to void lets the handler answer and leave in one statement. With a
      // failing status no list is sent at all.
      if (remindersStatus != 200) return void(reply.json({{"detail", "down"}}, remindersStatus));
      json list = json::array();
      for (const json& one : reminders) {
        // The reminders page asks without an event id and gets the whole list; the event sheet
        // names its event and gets that event's reminders. Reading the id with a default keeps a
        // reminder that has no event id from breaking the filter.
        if (query(request, "event_id").empty() || one.value("event_id", "") == query(request, "event_id"))
          list.push_back(one);
      }
      reply.json({{"reminders", list}});
    });
    service.onPost("/api/v1/me/reminders", [this](const RecordedRequest& request, FakeReply& reply) {
      json one = request.json();
      // The id is made from the number of reminders before this one is added, so the first one
      // added to the four starting ones becomes "new-4".
      one["reminder_id"] = "new-" + std::to_string(reminders.size());
      one["status"] = "scheduled";
      reminders.push_back(one);
      reply.json(one, 201);
    });
    service.onDelete("/api/v1/me/reminders/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      // Each reminder a test adds must carry a reminder_id, because reading a missing key of a
      // constant JSON object is undefined. An id that is not in the list removes nothing and gets
      // the same answer.
      std::erase_if(reminders,
                    [&](const json& one) { return one["reminder_id"] == request.params.at("id"); });
      reply.json(json::object());
    });
  }

  CalendarNotifier& calendar() { return wired.container.read(calendarProvider.notifier()); }
  calendar::CalendarScreen* screen() {
    // Null while another page is up, and tests use that to wait until the calendar has gone. Once
    // the route has changed, a pointer kept from an earlier call may point at a destroyed screen,
    // so ask again.
    return dynamic_cast<calendar::CalendarScreen*>(findByName(frame_.window(), "calendar.screen"));
  }
  // On screen: visible and mapped (a page of a stack that is not shown is visible, but not mapped).
  bool shown(const std::string& name) {
    // A widget that does not exist counts as not shown, so a check that this is false passes both
    // for a hidden widget and for one that was never built. Where the difference matters, use
    // byName() and compare with null.
    Gtk::Widget* found = byName(name);
    return found && reallyVisible(*found) && found->get_mapped();
  }
  // The close buttons a reader sees in the detail pane.
  int closeButtonsInThePane() {
    // Recognises the buttons by their tooltip in the current language, so it works for the Arabic
    // screens too. The search covers the whole window and not just the pane, hence an open dialog
    // with a close button of its own would be counted as well.
    return static_cast<int>(findAll(frame_.window(), [&](Gtk::Widget& w) {
                              auto* button = dynamic_cast<Gtk::Button*>(&w);
                              return button && reallyVisible(w) &&
                                     button->get_tooltip_text() == texts->commonClose();
                            }).size());
  }
  // Gives 0 when the time grid is missing or hidden, so waiting for a width above 0 means waiting
  // until the week has been laid out.
  int gridWidth() {
    Gtk::Widget* grid = byName("calendar.grid");
    return grid && reallyVisible(*grid) ? grid->get_allocated_width() : 0;
  }
  void screenshot(const std::string& name) { frame_.screenshot("calendar", name); }
  // Takes four pictures of the current state, wide before compact and light before dark, named
  // like "month-compact-dark". It ends with the light palette at 1024 by 760 whatever was set
  // before, so a test that uses another size must set it again afterwards.
  void pictures(const std::string& name) {
    for (const bool compact : {false, true}) {
      // The new size is settled before the palettes are gone through, so both pictures of a width
      // show the finished layout.
      frame_.resize(compact ? 420 : 1024, 760);
      settle();
      for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
        frame_.setPalette(mode);
        settle();
        screenshot(name + (compact ? "-compact" : "-wide") +
                   (mode == theme::ThemeMode::light ? "-light" : "-dark"));
      }
    }
    frame_.setPalette(theme::ThemeMode::light);
    frame_.resize(1024, 760);
    settle();
  }
  std::vector<std::string> toasts() { return frame_.toasts(); }

  // The test framework builds a new fixture for each test, so changes to these members don't leak
  // into the next one. Events added after the constructor reach a month that is already loaded
  // only when the test refreshes the calendar.
  json events = marchEvents();
  int saveStatus = 200;
  // The 45 minutes are a default for which the reminders page has no chip. The test there checks
  // that choosing another time does not drop it.
  json profile{{"user_id", "u1"}, {"call_reminder_enabled", true}, {"reminder_minutes_before", {15, 45}}};
  // Four shapes of reminder. The first two belong to the standup at 09:30 in Berlin: 08:15 UTC is
  // 09:15 there, 15 minutes before, and 07:00 UTC is 08:00, 90 minutes before. The third has no
  // minutes_before, so it is told by its clock time, 12:05. The fourth has no meeting time and
  // names an event that is not in the list; its 2880 minutes are two days.
  std::vector<json> reminders{{{"reminder_id", "r1"},
                               {"event_id", "standup"},
                               {"meeting_name", "Team standup"},
                               {"meeting_time", "2025-03-12T09:30:00"},
                               {"reminder_time", "2025-03-12T08:15:00Z"},
                               {"minutes_before", 15},
                               {"status", "scheduled"}},
                              {{"reminder_id", "r2"},
                               {"event_id", "standup"},
                               {"meeting_name", "Team standup"},
                               {"meeting_time", "2025-03-12T09:30:00"},
                               {"reminder_time", "2025-03-12T07:00:00Z"},
                               {"minutes_before", 90},
                               {"status", "scheduled"}},
                              {{"reminder_id", "r3"},
                               {"event_id", "review"},
                               {"meeting_name", "Quarterly review"},
                               {"meeting_time", "2025-03-12T14:00:00"},
                               {"reminder_time", "2025-03-12T11:05:00Z"},
                               {"status", "scheduled"}},
                              {{"reminder_id", "r4"},
                               {"event_id", "gone"},
                               {"meeting_name", "Old meeting"},
                               {"reminder_time", "2025-03-13T08:00:00Z"},
                               {"minutes_before", 2880},
                               {"status", "scheduled"}}};
  int remindersStatus = 200;

  // Clicks the last shown button that reads `text` (a dialog lies above the page).
  void clickButtonReading(const std::string& text) {
    // Matches a button by a text anywhere inside it, so labels nested in boxes count too.
    std::vector<Gtk::Widget*> found = findAll(frame_.window(), [&](Gtk::Widget& w) {
      auto* button = dynamic_cast<Gtk::Button*>(&w);
      return button && reallyVisible(w) && findByText(w, text) != nullptr;
    });
    // This assertion leaves the helper and not the test that called it. The caller carries on,
    // already marked as failed, and usually stops at its next wait.
    ASSERT_FALSE(found.empty()) << text;
    dynamic_cast<Gtk::Button*>(found.back())->clicked();
  }
  // For rows and chips built on TapTarget, which are not Gtk buttons and so can't be clicked like
  // the others. The loop settles before it returns, so a caller may check the outcome of plain
  // interface changes at once; an answer from the service still needs a wait.
  void tap(const std::string& name) {
    auto* target = dynamic_cast<widgets::TapTarget*>(byName(name));
    ASSERT_NE(target, nullptr) << name;
    target->tap();
    settle();
  }
  std::vector<RecordedRequest> profileUpdates() const { return requestsTo("POST", "/api/v1/me/profile"); }
};

TEST_F(CalendarScreenTest, TheMonthShowsTheDaysAgendaWithoutHiddenCalendars) {
  // The agenda fills after the screen appears, and the checks below would be empty if they ran
  // before the day's rows were there.
  waitFor([&] { return showsText("Quarterly review"); });
  EXPECT_TRUE(showsText("Team standup"));
  EXPECT_TRUE(showsText("Send the invoice"));
  EXPECT_TRUE(showsText("March 2025"));
  EXPECT_FALSE(showsText("Someone's birthday")) << "Birthdays is hidden";
  // An action's row, led by its done toggle, starts its title where an event's row, led by its dot, does.
  const auto startOf = [this](const std::string& name) {
    // Both positions are measured against the screen, as each row has coordinates of its own and
    // the raw values could not be compared.
    int x = 0, y = 0;
    byName(name)->translate_coordinates(*screen(), 0, 0, x, y);
    return x;
  };
  // The measuring function follows the widget pointers without checking them, so both rows must
  // exist first.
  waitFor([&] {
    return byName("calendar.item.invoice") != nullptr && byName("calendar.item.standup") != nullptr;
  });
  EXPECT_EQ(startOf("calendar.item.invoice"), startOf("calendar.item.standup"));
  pictures("month");

  // The grid by keyboard: the next day, then Page Down to April.
  screen()->monthGrid().grab_focus();
  // A step in the grid moves the selection itself: Right goes from 12 to 13 March, and Page Down
  // keeps the day and changes the month, giving 13 April.
  key(GDK_KEY_Right);
  EXPECT_EQ(i18n::localDateOf(calendar().state().selectedDate), (i18n::LocalDate{2025, 3, 13}));
  key(GDK_KEY_Page_Down);
  EXPECT_EQ(i18n::localDateOf(calendar().state().selectedDate), (i18n::LocalDate{2025, 4, 13}));
  // Months are cached under keys such as "2025-04". An entry is there from the moment its month is
  // asked for, so this shows that the keyboard move started the load and not that the load has
  // ended.
  waitFor([&] { return calendar().state().monthCache.contains("2025-04"); });
}

// The week view loads the other month its week reaches as the calendar's own work: the screen left while that
// month is on its way still gets it, not a month that stays loading.
TEST_F(CalendarScreenTest, AWeeksOtherMonthLandsAfterTheScreenWent) {
  // Copies of this handle share one held answer: the handler below holds the reply through its own
  // copy, and the test lets it go through this one. Other months are answered straight away, so
  // April alone is left pending.
  testing::HeldReply april;
  service.onGet("/api/v1/me/events/search", [april](const RecordedRequest& request, FakeReply& reply) {
    // Held until the screen went.
    if (query(request, "date_from") == "2025-04-01") april.hold(reply);
    reply.json({{"items", json::array()}, {"next_cursor", nullptr}});
  });
  calendar().setViewMode(CalendarViewMode::week);
  // Monday 31 March shares its week with the first days of April, so the week view needs a second
  // month besides the selected one.
  calendar().selectDate(i18n::localInstant(2025, 3, 31, 10));
  waitFor(
      [&] {
        return !requestsTo("GET", "/api/v1/me/events/search").empty() &&
               calendar().state().monthCache.contains("2025-04");
      },
      "April asked for");
  // Waiting until the request has reached the service makes sure the screen is left while the
  // answer is really pending, and not before the question was sent.
  waitFor([&] { return april.arrived(); }, "April on its way");
  router->go("/settings");
  waitFor([&] { return screen() == nullptr; }, "the screen gone");
  april.answer();
  waitFor(
      [&] {
        const auto april = calendar().state().monthCache.find("2025-04");
        // The entry must exist and have finished loading. A failed load would satisfy this too, so
        // the error is checked separately below.
        return april != calendar().state().monthCache.end() && !april->second->isLoading;
      },
      "April loaded");
  EXPECT_EQ(calendar().state().monthCache.at("2025-04")->error, nullptr);
}

// A day of many items: the agenda under the month builds the rows the page's view comes near; the month
// loaded again with one item changed builds that row again and keeps the others.
TEST_F(CalendarScreenTest, ABusyDaysAgendaBuildsTheRowsInViewAndAReloadOnlyTheChangedRow) {
  // One event a minute from 06:00: number 75 starts at 07:15 and number 299 at 10:59. The distinct
  // times keep the rows in the order of their numbers, and the check further down counts on number
  // 1 being in row 1.
  for (int i = 0; i < 300; ++i) {
    char start[32];
    std::snprintf(start, sizeof start, "2025-03-12T%02d:%02d:00", 6 + i / 60 % 16, i % 60);
    json busy = event("busy-" + std::to_string(i), "Busy item " + std::to_string(i), start, 15, "Work");
    busy["created_at"] = "2025-01-02T09:00:00Z";
    events.push_back(busy);
  }
  // The March month was loaded by the fixture before these events existed, so it has to be fetched
  // again.
  runUntilDone(calendar().refresh());
  waitFor([&] { return byName("calendar.item.busy-0") != nullptr; });
  auto* rows = dynamic_cast<widgets::PageRows*>(byName("calendar.day.items"));
  ASSERT_NE(rows, nullptr);
  // The list knows about all of the day's items, the 300 new ones and the fixture's own, while
  // widgets exist for a small part of them. That the last busy item can't be found by name shows
  // the same from the other side.
  EXPECT_GT(rows->count(), 300u);
  EXPECT_LT(rows->builtRows().size(), 40u) << "only the rows in and near view";
  EXPECT_EQ(byName("calendar.item.busy-299"), nullptr);
  gpointer kept = byName("calendar.item.busy-0")->gobj();
  // GObject sets this pointer to null when the widget goes away. Comparing addresses alone would
  // not be enough, since a rebuilt row might be given the memory of the old one.
  g_object_add_weak_pointer(G_OBJECT(kept), &kept);
  // Rows made and rows handed on are added together, because showing the changed item in either
  // way is correct. What matters is that the sum grows by exactly one.
  const std::size_t shownAnew = rows->rowsMade() + rows->rowsRebound();
  for (json& one : events)
    if (one["event_id"] == "busy-1") one["title"] = "Busy item one, moved";
  runUntilDone(calendar().refresh());
  waitFor([&] { return showsText("Busy item one, moved"); });
  // The changed item's row shows it anew (built, or handed a row of its kind), and only that row.
  EXPECT_EQ(rows->rowsMade() + rows->rowsRebound(), shownAnew + 1);
  // Looked up inside row 1 itself and not in the whole window, so that a used row waiting to be
  // handed on can't answer in its place.
  auto* changed = dynamic_cast<Gtk::Button*>(
      rows->rowWidget(1) ? findByName(*rows->rowWidget(1), "calendar.item.busy-1") : nullptr);
  ASSERT_NE(changed, nullptr);
  // A search backwards from position 0 that gives 0 is a test for a prefix: the name must begin
  // with the new title and may go on with other details.
  EXPECT_EQ(accessibleName(*changed).rfind("Busy item one, moved", 0), 0u) << accessibleName(*changed);
  ASSERT_NE(kept, nullptr) << "the others stay";
  EXPECT_EQ(byName("calendar.item.busy-0")->gobj(), kept);
  // The weak pointer refers to a local variable. Left registered, GObject would write to it when
  // the row is destroyed, long after this function has returned.
  g_object_remove_weak_pointer(G_OBJECT(kept), &kept);
}

// An event's row that scrolls away is handed to the next event's row of its kind: each row shows its own
// event (its title, time and name for assistive technology), and pressing it opens that event.
TEST_F(CalendarScreenTest, AgendaRowsHandedOnWhileScrollingShowAndOpenTheirOwnEvent) {
  for (int i = 0; i < 240; ++i) {
    char start[32];
    std::snprintf(start, sizeof start, "2025-03-12T%02d:%02d:00", 6 + i / 60 % 16, i % 60);
    // Every fourth event belongs to Personal and the others to Work, so the rows scrolled past are
    // not all alike. The times run from 06:00 to 09:59.
    json busy = event("busy-" + std::to_string(i), "Busy item " + std::to_string(i), start, 15,
                      i % 4 == 0 ? "Personal" : "Work");
    busy["created_at"] = "2025-01-02T09:00:00Z";
    events.push_back(busy);
  }
  runUntilDone(calendar().refresh());
  waitFor([&] { return byName("calendar.item.busy-0") != nullptr; });
  auto* rows = dynamic_cast<widgets::PageRows*>(byName("calendar.day.items"));
  ASSERT_NE(rows, nullptr);
  // Checks the rows that are built at this moment. The event number is taken from the widget's
  // name, and the title and the accessible name must agree with it. A row handed on with part of
  // its old content would fail here.
  const auto expectOwnEvents = [&] {
    for (const auto& [index, row] : rows->builtRows()) {
      for (Gtk::Widget* one : findAll(*row, [](Gtk::Widget& w) {
             return std::string(w.get_name()).starts_with("calendar.item.busy-");
           })) {
        // The first 19 characters are "calendar.item.busy-", and what is left is the number.
        const std::string n = std::string(one->get_name()).substr(19);
        // The comma after the number matters: without it "Busy item 1" would also be accepted at
        // the start of "Busy item 12".
        EXPECT_EQ(accessibleName(*one).rfind("Busy item " + n + ", ", 0), 0u) << accessibleName(*one);
        EXPECT_NE(findByText(*one, "Busy item " + n), nullptr) << n;
      }
    }
  };
  Gtk::ScrolledWindow* scroller = nullptr;
  // Climbs from the list to the nearest scrolling parent, because the list has no scroll position
  // of its own and lies in the page's.
  for (Gtk::Widget* at = rows->get_parent(); at && !scroller; at = at->get_parent())
    scroller = dynamic_cast<Gtk::ScrolledWindow*>(at);
  ASSERT_NE(scroller, nullptr);
  const auto adjustment = scroller->get_vadjustment();
  // Moves down one page at a time, so rows pass through the view and are handed on; a single jump
  // to the end would skip most of them. The end is worked out anew at each step, as the height may
  // change while rows are built. The limit of 300 steps keeps a height that goes on growing from
  // looping forever.
  for (int step = 0; step < 300; ++step) {
    const double end = adjustment->get_upper() - adjustment->get_page_size();
    if (adjustment->get_value() >= end) break;
    adjustment->set_value(std::min(adjustment->get_value() + adjustment->get_page_size(), end));
    settle();
    expectOwnEvents();
  }
  // Both counts are needed. Some rows must have been handed on, and fewer must have been made than
  // there are items; otherwise the checks above might have looked at freshly built rows alone.
  EXPECT_GT(rows->rowsRebound(), 0u);
  EXPECT_LT(rows->rowsMade(), rows->count()) << "rows were handed on rather than all built";
  // Number 236 starts at 09:56, close to the end of the list, so its row is reached after long
  // scrolling. Pressing it must open its own event and not one the row showed earlier.
  auto* last = dynamic_cast<Gtk::Button*>(byName("calendar.item.busy-236"));
  ASSERT_NE(last, nullptr);
  last->clicked();
  waitFor([&] {
    const auto selected = wired.container.read(calendar::selectedCalendarItemProvider);
    return selected && selected->id == "busy-236";
  });
}

// An action's row that scrolls away is handed to the next action's row of its kind (done or open): each
// row shows its own action (its title and its names for assistive technology, its toggle's state), and its
// toggle marks that action done or open.
TEST_F(CalendarScreenTest, AgendaActionRowsHandedOnWhileScrollingShowAndToggleTheirOwnAction) {
  // Replaces the fixture's two actions with 240, all due on the selected day. Those whose number
  // divides by three are done and the rest open, so both kinds of row pass through the view and a
  // toggle left in the wrong state shows up.
  service.onGet("/api/v1/me/actions/search", [](const RecordedRequest& request, FakeReply& reply) {
    json items = json::array();
    if (query(request, "due_date_from") == "2025-03-01") {
      for (int i = 0; i < 240; ++i)
        items.push_back({{"action_item_id", "act-" + std::to_string(i)},
                         {"title", "Action item " + std::to_string(i)},
                         {"due_date", "2025-03-12"},
                         {"status", i % 3 == 0 ? "completed" : "open"},
                         {"category", "Work"}});
    }
    reply.json({{"items", items}});
  });
  // The fixture has no answer for changing an action, so the toggle pressed at the end needs this
  // one.
  service.onPut("/api/v1/me/actions/:id",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
  runUntilDone(calendar().refresh());
  waitFor([&] { return byName("calendar.item.act-0") != nullptr; });
  auto* rows = dynamic_cast<widgets::PageRows*>(byName("calendar.day.items"));
  ASSERT_NE(rows, nullptr);
  const AppLocalizations& t = *texts;
  // The toggle beside the row's button.
  const auto toggleOf = [](Gtk::Widget& button) -> Gtk::Button* {
    auto* row = dynamic_cast<Gtk::Box*>(button.get_parent());
    if (!row) return nullptr;
    for (Gtk::Widget* child : row->get_children())
      if (child != &button)
        if (auto* toggle = dynamic_cast<Gtk::Button*>(child)) return toggle;
    return nullptr;
  };
  const auto expectOwnActions = [&] {
    for (const auto& [index, row] : rows->builtRows()) {
      for (Gtk::Widget* one : findAll(*row, [](Gtk::Widget& w) {
             return std::string(w.get_name()).starts_with("calendar.item.act-");
           })) {
        // The prefix "calendar.item.act-" is 18 characters long. The rest must be a number, or the
        // conversion throws.
        const int n = std::stoi(std::string(one->get_name()).substr(18));
        const std::string title = "Action item " + std::to_string(n);
        EXPECT_EQ(accessibleName(*one).rfind(title, 0), 0u) << accessibleName(*one);
        EXPECT_NE(findByText(*one, title), nullptr) << n;
        Gtk::Button* toggle = toggleOf(*one);
        ASSERT_NE(toggle, nullptr) << n;
        // The toggle is named after what a press would do and not after the present state: a done
        // action offers to be marked as not done.
        EXPECT_EQ(accessibleName(*toggle),
                  n % 3 == 0 ? t.calendarActionMarkNotDone() : t.calendarActionMarkDone())
            << n;
      }
    }
  };
  Gtk::ScrolledWindow* scroller = nullptr;
  for (Gtk::Widget* at = rows->get_parent(); at && !scroller; at = at->get_parent())
    scroller = dynamic_cast<Gtk::ScrolledWindow*>(at);
  ASSERT_NE(scroller, nullptr);
  const auto adjustment = scroller->get_vadjustment();
  for (int step = 0; step < 300; ++step) {
    const double end = adjustment->get_upper() - adjustment->get_page_size();
    if (adjustment->get_value() >= end) break;
    adjustment->set_value(std::min(adjustment->get_value() + adjustment->get_page_size(), end));
    settle();
    expectOwnActions();
  }
  EXPECT_GT(rows->rowsRebound(), 0u);
  EXPECT_LT(rows->rowsMade(), rows->count()) << "rows were handed on rather than all built";
  // A handed-on row near the end: its toggle marks its own action done.
  Gtk::Widget* last = nullptr;
  // Goes back from the last action to the first one that is open and on screen. Done actions are
  // skipped because their toggle would open them again, and unmapped ones because they may be rows
  // waiting for reuse. Number 239 leaves 2 when divided by three, so it is open and is tried
  // first.
  for (int n = 239; n >= 0 && !last; --n) {
    if (n % 3 == 0) continue;
    Gtk::Widget* one = byName("calendar.item.act-" + std::to_string(n));
    if (one && one->get_mapped()) last = one;
  }
  ASSERT_NE(last, nullptr);
  // Cutting "calendar.item." with its 14 characters leaves the id the service knows, such as
  // "act-239".
  const std::string id = std::string(last->get_name()).substr(14);
  Gtk::Button* toggle = toggleOf(*last);
  ASSERT_NE(toggle, nullptr);
  toggle->clicked();
  waitFor([&] { return requestsTo("PUT", "/api/v1/me/actions/" + id).size() == 1; });
  EXPECT_EQ(requestsTo("PUT", "/api/v1/me/actions/" + id).front().json(), json({{"status", "completed"}}));
  // Counts the changes sent for all actions together. The check above looks at the expected one
  // and would not notice a row that also marked the action it showed before.
  EXPECT_EQ(std::count_if(service.requests().begin(), service.requests().end(),
                          [](const RecordedRequest& r) {
                            return r.method == "PUT" && r.path.starts_with("/api/v1/me/actions/");
                          }),
            1)
      << "no other action was marked";
}

// The week opens an hour above the first event of its days, one early in the morning too, when the month's
// events land after the week was shown.
TEST_F(CalendarScreenTest, AWeekOpensAtItsFirstEvent) {
  // Both events are added before April is asked for, so no refresh is needed. The lunch on the
  // next day starts later, and it must not decide where the week opens.
  events.push_back(event("swim", "Early swim", "2025-04-16T05:30:00", 45, "Personal"));
  events.push_back(event("lunch", "Lunch", "2025-04-17T12:00:00", 60, "Personal"));
  calendar().selectDate(i18n::localInstant(2025, 4, 16, 10));
  calendar().setViewMode(CalendarViewMode::week);
  auto* grid = dynamic_cast<Gtk::ScrolledWindow*>(byName("calendar.grid"));
  ASSERT_NE(grid, nullptr);
  const double hour = screen()->timeGrid().input().hourHeight;
  // The scroll position is set some time after the events arrive, so the wait includes it. The
  // swim starts in the hour from 5:00, and one hour above that is 4:00, which is four hour heights
  // from the top. The check after the wait repeats this to print the actual position if it
  // differs.
  waitFor([&] {
    return calendar().state().monthCache.contains("2025-04") &&
           grid->get_vadjustment()->get_value() == 4 * hour;
  });
  EXPECT_EQ(grid->get_vadjustment()->get_value(), 4 * hour) << "at 4:00, above the swim at 5:30";
  screenshot("week-opens-at-first-event");
}

TEST_F(CalendarScreenTest, AWeekAcrossTheDaylightSavingChangeWalkedByKeyboard) {
  // In English weeks start on Sunday: the week of Monday 31 March starts on Sunday 30 March, the 23-hour day.
  calendar().selectDate(i18n::localInstant(2025, 3, 31, 10));
  // The week reaches from March into April, so the wait below asks for April's entry as well as
  // for seven columns before the days are compared.
  calendar().setViewMode(CalendarViewMode::week);
  waitFor([&] {
    return !calendar().state().isLoading && calendar().state().monthCache.contains("2025-04") &&
           screen()->timeGrid().input().columns.size() == 7;
  });
  // This is a reference into the grid and not a copy. Once the keys below have moved to another
  // week, the test asks the grid again instead of using it.
  const calendar::TimeGridInput& week = screen()->timeGrid().input();
  std::vector<int> days;
  for (const calendar::TimeGridColumn& column : week.columns) days.push_back(column.date->day);
  // Counting the days in steps of 24 hours would go wrong here. From Monday 31 March at 00:00, 24
  // hours back is Saturday at 23:00, since Sunday has 23 hours, and Sunday would be lost.
  EXPECT_EQ(days, (std::vector<int>{30, 31, 1, 2, 3, 4, 5})) << "seven calendar days, none lost or doubled";
  // The size is asserted first, as the next line reads the first element without a check.
  ASSERT_EQ(week.columns[0].timed.size(), 1u);
  EXPECT_EQ(week.columns[0].timed[0].id, "brunch");
  EXPECT_EQ(week.columns[1].timed[0].id, "flight");
  pictures("week");

  Gtk::Widget* grid = byName("calendar.grid");
  ASSERT_NE(grid, nullptr);
  grid->grab_focus();
  key(GDK_KEY_Left);  // Sunday, across the change
  EXPECT_EQ(i18n::localDateOf(calendar().state().selectedDate), (i18n::LocalDate{2025, 3, 30}));
  // Down moves from the day into its items, and the brunch is the only one on that Sunday. The
  // grid tracks this focus itself, so the test asks for the item's id and not for a focused
  // widget.
  key(GDK_KEY_Down);
  EXPECT_EQ(screen()->timeGrid().focusedItemId(), "brunch");
  screenshot("week-keyboard-focus");
  key(GDK_KEY_Return);
  waitFor([&] { return byName("calendar.eventSheet") != nullptr; });
  EXPECT_TRUE(showsText("Edit event"));
  key(GDK_KEY_Escape);
  waitFor([&] { return byName("calendar.eventSheet") == nullptr; });
  // The event form had the keyboard, so the grid is given the focus again before the next arrow
  // key.
  grid->grab_focus();
  // Sunday 30 March is the first column, so Left leaves the week: the selection becomes Saturday
  // the 29th and the grid turns to the week that starts on the 23rd.
  key(GDK_KEY_Left);  // past the week's start: the week before
  EXPECT_EQ(i18n::localDateOf(calendar().state().selectedDate), (i18n::LocalDate{2025, 3, 29}));
  EXPECT_EQ(screen()->timeGrid().input().columns.front().date, (i18n::LocalDate{2025, 3, 23}));
  // In the week view Page Down moves by a week and not by a month. Seven calendar days after 29
  // March is 5 April, on the same weekday although the clocks change in between.
  key(GDK_KEY_Page_Down);
  EXPECT_EQ(i18n::localDateOf(calendar().state().selectedDate), (i18n::LocalDate{2025, 4, 5}));
}

TEST_F(CalendarScreenTest, DayScheduleAndSearch) {
  calendar().setViewMode(CalendarViewMode::day);
  waitFor([&] { return screen()->timeGrid().input().columns.size() == 1; });
  EXPECT_EQ(screen()->timeGrid().input().columns[0].allDay.size(), 2u) << "the trip and the invoice";
  pictures("day");
  // The schedule has one column for each visible calendar of the day. Work, Personal and Family
  // make three, in their sort order, and the hidden Birthdays gets none.
  calendar().setLayout(calendar::CalendarLayout::schedule);
  waitFor([&] { return screen()->timeGrid().input().columns.size() == 3; });
  EXPECT_EQ(screen()->timeGrid().input().columns[0].label, "Work");
  pictures("schedule");

  calendar().setViewMode(CalendarViewMode::month);
  Gtk::Widget* searchButton = byName("activity.search");
  ASSERT_NE(searchButton, nullptr);
  dynamic_cast<Gtk::Button*>(searchButton)->clicked();
  waitFor([&] { return byName("calendar.search") != nullptr; });
  auto* field = dynamic_cast<Gtk::Entry*>(byName("calendar.search"));
  ASSERT_NE(field, nullptr);
  // The word is in the title and in the description of the same event, in other letter case. One
  // event must count as one match.
  field->set_text("QUARTER");
  waitFor([&] { return screen()->searchMatches() == 1u; });
  EXPECT_TRUE(showsText("Quarterly review")) << "by its description, in any case";
  screenshot("search-wide-light");
  field->set_text("nothing like it");
  waitFor([&] { return screen()->searchMatches() == 0u; });
  screenshot("search-none");
}

TEST_F(CalendarScreenTest, TheEventSheetSavesClearedFieldsAndKeepsEditsWhenSavingFails) {
  waitFor([&] { return byName("calendar.item.standup") != nullptr; });
  dynamic_cast<Gtk::Button*>(byName("calendar.item.standup"))->clicked();
  waitFor([&] { return byName("calendar.eventSheet") != nullptr; });
  pictures("event-sheet");
  auto* link = dynamic_cast<Gtk::Entry*>(byName("calendar.eventSheet.link"));
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(byName("calendar.eventSheet.openLink")->get_visible()) << "https with a host";
  // The button follows the text while it is typed, without a save in between: an address that
  // can't be opened as a web link takes the button away.
  link->set_text("javascript:alert(1)");
  settle();
  EXPECT_FALSE(byName("calendar.eventSheet.openLink")->get_visible());
  link->set_text("");
  // The one attendee goes too, and the description.
  ASSERT_NE(byName("calendar.eventSheet.removeAttendee.0"), nullptr);
  dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.removeAttendee.0"))->clicked();
  auto* description = dynamic_cast<Gtk::TextView*>(byName("calendar.eventSheet.description"));
  ASSERT_NE(description, nullptr);
  // Makes sure there was a description to begin with. Otherwise the empty one in the saved body
  // could not show that clearing works.
  EXPECT_EQ(std::string(description->get_buffer()->get_text()), "Daily check-in");
  description->get_buffer()->set_text("");
  settle();
  saveStatus = 500;
  dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.save"))->clicked();
  // The request is recorded when it reaches the service, which is before the client has dealt with
  // the answer. The message to the user is therefore waited for separately, and the sheet is
  // looked at after both.
  waitFor([&] { return requestsTo("PUT", "/api/v1/me/events/standup").size() == 1; });
  waitFor([&] { return !toasts().empty(); });
  ASSERT_NE(byName("calendar.eventSheet"), nullptr) << "a failed save keeps the sheet open";
  EXPECT_EQ(std::string(dynamic_cast<Gtk::Entry*>(byName("calendar.eventSheet.link"))->get_text()), "")
      << "with the user's edits";
  saveStatus = 200;
  dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.save"))->clicked();
  waitFor([&] { return byName("calendar.eventSheet") == nullptr; });
  const std::vector<RecordedRequest> saves = requestsTo("PUT", "/api/v1/me/events/standup");
  ASSERT_EQ(saves.size(), 2u);
  const json body = saves.back().json();
  // Cleared fields are sent as an empty string or an empty list. If the sheet left them out, the
  // service could not tell a cleared field from an untouched one, and the old value would stay.
  EXPECT_EQ(body["conference_link"], "");
  EXPECT_EQ(body["title"], "Team standup");
  EXPECT_EQ(body["attendees"], json::array());
  EXPECT_EQ(body["description"], "");
}

// The sheet's save is the calendar's own work: a sheet closed while the service has not answered yet still
// gets the new title into the calendar, or its refusal told on the calendar.
TEST_F(CalendarScreenTest, AnEventSaveOutlivesItsClosedSheet) {
  struct Case {
    const char* name;
    int status;
    const char* title;
    const char* kept;  // the standup's title in the calendar once the save has ended
  };
  // The order of the cases matters. The refused save starts from the title the first one got
  // accepted, so "Team standup moved" is what must remain after it.
  const Case cases[] = {
      {"accepted", 200, "Team standup moved", "Team standup moved"},
      {"refused", 500, "Nobody stands up", "Team standup moved"},
  };
  // A service that keeps what it accepted, its answer held until the sheet is closed.
  testing::HeldReply save;
  service.onPut("/api/v1/me/events/:id", [this, save](const RecordedRequest& request, FakeReply& reply) {
    // Held before the content is given, so the answer stays back until the test lets it go. The
    // event itself is changed as soon as the request arrives, like a service that has stored the
    // change while its reply is still on the way.
    save.hold(reply);
    reply.json(json::object(), saveStatus);
    if (saveStatus != 200) return;
    for (json& one : events) {
      if (one["event_id"] == request.params.at("id")) one["title"] = request.json()["title"];
    }
  });
  // Narrow: the item opens in a sheet, not beside the calendar.
  frame_.resize(700, 760);
  settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    saveStatus = c.status;
    // Both cases write to the same lists of requests and messages, so each counts from where it
    // starts.
    const std::size_t sent = requestsTo("PUT", "/api/v1/me/events/standup").size();
    const std::size_t told = toasts().size();
    waitFor([&] { return byName("calendar.item.standup") != nullptr; });
    dynamic_cast<Gtk::Button*>(byName("calendar.item.standup"))->clicked();
    waitFor([&] { return byName("calendar.eventSheet") != nullptr; });
    dynamic_cast<Gtk::Entry*>(byName("calendar.eventSheet.title"))->set_text(c.title);
    settle();
    dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.save"))->clicked();
    waitFor([&] { return save.arrived(); });
    EXPECT_EQ(requestsTo("PUT", "/api/v1/me/events/standup").size(), sent + 1);
    // The navigator takes the sheet down between the request and its answer, the moment this test
    // is about. What follows can then only come from the calendar, as the sheet is gone.
    router->rootNavigator().closeAll();
    waitFor([&] { return byName("calendar.eventSheet") == nullptr; });
    save.answer();
    CalendarNotifier& calendar = wired.container.read(calendarProvider.notifier());
    if (c.status == 200) {
      waitFor([&] {
        // The cache may give null while the event is not there, so the pointer is tested before
        // the title is read.
        return calendar.cachedSource("standup") && calendar.cachedSource("standup")->title == c.kept;
      });
    } else {
      // A refusal leaves the title as it was, so there is no change in the calendar to wait for.
      // The new message is the sign that the failure has been handled.
      waitFor([&] { return toasts().size() > told; });
    }
    ASSERT_NE(calendar.cachedSource("standup"), nullptr);
    EXPECT_EQ(calendar.cachedSource("standup")->title, c.kept);
  }
  saveStatus = 200;
}

// The standup carries no sync flag: it is in the user's connected calendar, and only switching sync off
// (with the note saying what saving then does) may send false.
TEST_F(CalendarScreenTest, AnEventWithoutTheSyncFlagStaysSyncedAndAllDayDropsTimeAndLength) {
  waitFor([&] { return byName("calendar.item.standup") != nullptr; });
  dynamic_cast<Gtk::Button*>(byName("calendar.item.standup"))->clicked();
  waitFor([&] { return byName("calendar.eventSheet.sync") != nullptr; });
  // The names are on widgets inside the tiles, so this climbs to the tile around the named one and
  // asks it for its switch. It gives null when there is none. The cast in the last return gives
  // both returns the same type, which the lambda needs.
  const auto switchOf = [&](const std::string& name) {
    for (Gtk::Widget* at = byName(name); at; at = at->get_parent()) {
      if (auto* tile = dynamic_cast<widgets::AppListTile*>(at)) return tile->switchView();
    }
    return static_cast<Gtk::Switch*>(nullptr);
  };
  ASSERT_NE(switchOf("calendar.eventSheet.sync"), nullptr);
  EXPECT_TRUE(switchOf("calendar.eventSheet.sync")->get_active());
  EXPECT_FALSE(switchOf("calendar.eventSheet.allDay")->get_active());
  EXPECT_FALSE(shown("calendar.eventSheet.syncOffNotice"));
  EXPECT_TRUE(shown("calendar.eventSheet.time"));
  tap("calendar.eventSheet.sync");
  tap("calendar.eventSheet.allDay");
  EXPECT_FALSE(switchOf("calendar.eventSheet.sync")->get_active());
  EXPECT_TRUE(shown("calendar.eventSheet.syncOffNotice"));
  EXPECT_TRUE(showsText("Saving removes this event from your connected calendar."));
  EXPECT_FALSE(shown("calendar.eventSheet.time")) << "all day has no time of day";
  pictures("event-sheet-sync-off");
  dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.save"))->clicked();
  waitFor([&] { return requestsTo("PUT", "/api/v1/me/events/standup").size() == 1; });
  const json body = requestsTo("PUT", "/api/v1/me/events/standup").back().json();
  // The first value must be an explicit false, since an event without the flag counts as synced.
  // An all-day event leaves its length out altogether instead of sending zero.
  EXPECT_EQ(body["sync_to_external"], false);
  EXPECT_EQ(body["all_day"], true);
  EXPECT_FALSE(body.contains("duration_minutes"));
  waitFor([&] { return byName("calendar.eventSheet") == nullptr; });
}

// A new event from the quick actions has no day: it starts tomorrow at 09:00, synced, with no note. The
// bottom sheet that holds it shows everything in it, yet the note, the meeting-link button without a link
// and, for an all-day event, the time and the length stay hidden.
TEST_F(CalendarScreenTest, ANewEventWithoutADayStartsTomorrowAndSynced) {
  json posted;
  service.onPost("/api/v1/me/events", [&](const RecordedRequest& request, FakeReply& reply) {
    posted = request.json();
    json created = request.json();
    // The service gives the new event its id, and the record it returns is otherwise what was
    // posted.
    created["event_id"] = "new-one";
    reply.json(created, 201);
  });
  engine::AliveToken alive;
  engine::spawn(calendar::openQuickActionEventSheet(
                    wired.container, widgets::ModalContext{router->rootNavigator(), texts, frame_.window()},
                    std::nullopt),
                alive, "test sheet");
  waitFor([&] { return byName("calendar.eventSheet.title") != nullptr; });
  EXPECT_FALSE(shown("calendar.eventSheet.syncOffNotice"));
  EXPECT_FALSE(shown("calendar.eventSheet.openLink"));
  EXPECT_TRUE(shown("calendar.eventSheet.time"));
  dynamic_cast<Gtk::Entry*>(byName("calendar.eventSheet.title"))->set_text("Dentist");
  // All-day is switched on and off again, and so is sync further down. This shows that the hidden
  // time comes back and leaves the form with its starting values for the save.
  tap("calendar.eventSheet.allDay");
  EXPECT_FALSE(shown("calendar.eventSheet.time"));
  tap("calendar.eventSheet.allDay");
  EXPECT_TRUE(shown("calendar.eventSheet.time"));
  tap("calendar.eventSheet.sync");
  EXPECT_FALSE(shown("calendar.eventSheet.syncOffNotice")) << "a new event is in no calendar yet";
  tap("calendar.eventSheet.sync");
  settle();
  dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.save"))->clicked();
  waitFor([&] { return !posted.is_null(); });
  EXPECT_EQ(posted["sync_to_external"], true);
  // The start is posted as seconds since 1970 in UTC. It is turned back into local time in the
  // test's zone, where the day and the hour can be compared.
  const i18n::LocalDateTime start =
      i18n::localDateTimeOf(i18n::TimePoint(std::chrono::seconds(posted["event_time"].get<std::int64_t>())));
  const i18n::LocalDate tomorrow =
      i18n::localDateOf(std::chrono::system_clock::now() + std::chrono::seconds(86400));
  EXPECT_EQ((i18n::LocalDate{start.year, start.month, start.day}), tomorrow);
  EXPECT_EQ(start.hour, 9);
  waitFor([&] { return byName("calendar.eventSheet") == nullptr; });
}

TEST_F(CalendarScreenTest, TheEventsContactReadsAsTheSavedContactAndIsPickedFromTheKnownOnes) {
  service.onGet("/api/v1/me/actors", [](const RecordedRequest&, FakeReply& reply) {
    reply.json(json::array({"+442079460321", "Acme Catering"}));
  });
  waitFor([&] { return byName("calendar.item.review") != nullptr; });
  dynamic_cast<Gtk::Button*>(byName("calendar.item.review"))->clicked();
  waitFor([&] { return byName("calendar.eventSheet.contact") != nullptr; });
  // Looks the contact row up again on each call, as the row may have been built anew since the
  // last one.
  const auto contactShown = [&] {
    return findByText(*byName("calendar.eventSheet.contact"), "Sam Carter") != nullptr;
  };
  EXPECT_FALSE(contactShown());
  // The stored +442079460321 is shown grouped as +44 20 7946 0321. The shown text carries marks
  // that keep it left to right, so the text searched for has to be wrapped in the same way.
  EXPECT_NE(
      findByText(*byName("calendar.eventSheet.contact"), PhoneNumberService::ltrIsolate("+44 20 7946 0321")),
      nullptr)
      << "an unknown number in its international form";
  // The contact is added while the sheet is already open. The row must change by itself, by
  // matching the saved number with the event's, without being opened again.
  wired.container.read(contactsCacheProvider.notifier())
      .addServerContact(
          ServerContact::fromJson({{"contact_id", "c-sam"},
                                   {"display_name", "Sam Carter"},
                                   {"phone_numbers", json::array({{{"number", "+442079460321"}}})},
                                   {"source", "manual"}}));
  waitFor(contactShown);

  // The picker: Personal first (no known contact is), the saved contact by name over its number, checked.
  std::vector<widgets::TapTarget*> targets =
      findAllOf<widgets::TapTarget>(*byName("calendar.eventSheet.contact"));
  ASSERT_FALSE(targets.empty());
  targets.front()->tap();
  waitFor([&] { return byName("actions.contact_picker.Acme Catering") != nullptr; });
  ASSERT_NE(byName("actions.contact_picker.Personal"), nullptr);
  Gtk::Widget* sam = byName("actions.contact_picker.+442079460321");
  ASSERT_NE(sam, nullptr);
  EXPECT_NE(findByText(*sam, "Sam Carter"), nullptr);
  EXPECT_NE(findByText(*sam, PhoneNumberService::ltrIsolate("+44 20 7946 0321")), nullptr);
  // The check mark is read from the style class on the tile's tap target. A row that is not a tile
  // counts as unchecked.
  const auto checked = [](Gtk::Widget& row) {
    auto* tile = dynamic_cast<widgets::AppListTile*>(&row);
    return tile && tile->target().get_style_context()->has_class("selected");
  };
  EXPECT_TRUE(checked(*sam)) << "the event's contact is checked";
  EXPECT_FALSE(checked(*byName("actions.contact_picker.Acme Catering")));
  for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
    frame_.setPalette(mode);
    settle();
    screenshot(std::string("contact-picker-wide-") + (mode == theme::ThemeMode::light ? "light" : "dark"));
  }
  frame_.setPalette(theme::ThemeMode::light);
  // The row is a tile with the target to press inside it. Choosing closes the picker and fills the
  // row in the sheet; the service hears of it at the save.
  findAllOf<widgets::TapTarget>(*byName("actions.contact_picker.Acme Catering")).front()->tap();
  waitFor([&] { return byName("actions.contact_picker.Acme Catering") == nullptr; });
  EXPECT_NE(findByText(*byName("calendar.eventSheet.contact"), "Acme Catering"), nullptr);
  dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.save"))->clicked();
  waitFor([&] { return requestsTo("PUT", "/api/v1/me/events/review").size() == 1; });
  EXPECT_EQ(requestsTo("PUT", "/api/v1/me/events/review")[0].json()["actor"], "Acme Catering");
}

TEST_F(CalendarScreenTest, AnEventOpenedFromATranscriptRowReachesItsSheet) {
  // What the tool item opener loaded for the row (GET /me/events/{id}).
  const json record{{"type", "event"},          {"id", "review"},         {"title", "Quarterly review"},
                    {"event_time", 1741784400}, {"duration_minutes", 90}, {"category", "Work"}};
  const auto sheet = calendar::toolItemEventSheet(wired.container);
  // Two levels of optional: the outer one is empty until the sheet has closed, and the inner one
  // tells whether an item came back. With a single level the test could not tell a sheet that is
  // still open from one closed without a result.
  std::optional<std::optional<ToolItem>> result;
  // The coroutine gets all it needs as parameters, which are copied into its frame. Captures would
  // belong to the temporary lambda and be gone after the first suspension. The result goes through
  // a pointer to a local variable, so the test has to wait for it before it returns.
  engine::spawn(
      [](auto sheet, widgets::ModalContext modal, ToolItem item,
         std::optional<std::optional<ToolItem>>* result) -> engine::Task<void> {
        engine::Task<std::optional<ToolItem>> open = sheet(modal, std::move(item));
        *result = co_await std::move(open);
      }(sheet, widgets::ModalContext{router->rootNavigator(), texts, frame_.window()},
                                                         eventOrActionItem("event", "review", record),
                                                         &result),
      "tool item sheet");
  waitFor([&] { return byName("calendar.eventSheet") != nullptr; });
  EXPECT_EQ(std::string(dynamic_cast<Gtk::Entry*>(byName("calendar.eventSheet.title"))->get_text()),
            "Quarterly review");
  dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.save"))->clicked();
  waitFor([&] { return result.has_value(); });
  ASSERT_TRUE(result->has_value()) << "a saved event comes back for the opener to show again";
  EXPECT_EQ((*result)->id, "review");
  // The item that comes back carries the record as well as the id, so the row that opened the
  // sheet can be drawn from it.
  EXPECT_EQ((*result)->record["title"], "Quarterly review");
  EXPECT_EQ(requestsTo("PUT", "/api/v1/me/events/review").size(), 1u);
}

TEST_F(CalendarScreenTest, TheCalendarsPanelShowsOnlyOneCalendarAtATap) {
  Gtk::Widget* shortcut = byName("activity.shortcut");
  ASSERT_NE(shortcut, nullptr);
  dynamic_cast<Gtk::Button*>(shortcut)->clicked();
  waitFor([&] { return byName("calendar.calendarsPanel") != nullptr; });
  pictures("calendars-panel");
  // Birthdays is the one calendar that starts hidden, so showing all of them has to send a change
  // for it.
  dynamic_cast<Gtk::Button*>(byName("calendar.calendarsPanel.showAll"))->clicked();
  waitFor([&] { return requestsTo("PATCH", "/api/v1/me/calendars/Birthdays").size() == 1; });
  EXPECT_EQ(requestsTo("PATCH", "/api/v1/me/calendars/Birthdays")[0].json(), json({{"visible", true}}));
  // The header, built again without the highlight, still holds the view switcher.
  key(GDK_KEY_Escape);
  waitFor([&] { return byName("calendar.calendarsPanel") == nullptr; });
  waitFor([&] { return shown("activity.view.0"); });
  screenshot("after-show-all");
}

TEST_F(CalendarScreenTest, ExternalCalendarsSwitchAndComeBackWhenRefused) {
  // Four entries for the cases the page tells apart: the app's own calendar, a plain one without a
  // sync flag, which starts switched off, one that can't be synced, and one without an id. The
  // last is dropped, so the plain one stays at position 1 in the page's list.
  service.onGet("/api/v1/me/google/calendars", [](const RecordedRequest&, FakeReply& reply) {
    reply.json(
        {{"calendars",
          json::array(
              {{{"id", "own"}, {"summary", "Velmora"}, {"sync_enabled", true}, {"is_velmora_calendar", true}},
               {{"id", "work"}, {"summary", "Work"}},
               {{"id", "shared"}, {"summary", "Shared"}, {"can_sync", false}},
               {{"summary", "no id"}}})}});
  });
  // Captured by reference, so the same handler refuses the first switch and accepts the second.
  int status = 500;
  service.onPatch("/api/v1/me/google/calendars/:id", [&status](const RecordedRequest&, FakeReply& reply) {
    reply.json(json::object(), status);
  });
  router->go("/settings");
  settle();
  router->push("/settings/calendars");
  // The page is there before its list is, so the wait asks for both. The pointer is fetched again
  // afterwards, as the one inside the wait is gone.
  waitFor([&] {
    auto* page = dynamic_cast<calendar::CalendarSelectionScreen*>(byName("calendar.selection.google"));
    return page && !page->calendars().empty();
  });
  auto* page = dynamic_cast<calendar::CalendarSelectionScreen*>(byName("calendar.selection.google"));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->calendars().size(), 3u) << "an entry without an id is left out";
  EXPECT_TRUE(showsText("Always synced by Velmora"));
  EXPECT_TRUE(showsText("Can’t be synced"));
  pictures("google-calendars");
  engine::spawn(page->toggle("work", true), "switch");
  waitFor([&] { return requestsTo("PATCH", "/api/v1/me/google/calendars/work").size() == 1; });
  EXPECT_EQ(requestsTo("PATCH", "/api/v1/me/google/calendars/work")[0].json(),
            json({{"sync_enabled", true}}));
  waitFor([&] { return !toasts().empty(); });
  // The refused switch must fall back to the value it had. The message shows that the answer has
  // been handled, so the value read here is the final one.
  EXPECT_FALSE(page->calendars()[1].syncEnabled) << "back to off";
  status = 200;
  engine::spawn(page->toggle("work", true), "switch");
  // The request count rises as soon as the service is reached. Settling afterwards gives the page
  // time to take in the answer before its switch is read.
  waitFor([&] { return requestsTo("PATCH", "/api/v1/me/google/calendars/work").size() == 2; });
  settle();
  EXPECT_TRUE(page->calendars()[1].syncEnabled);
}

TEST_F(CalendarScreenTest, AnOccurrenceAsksWhichEventsAnEditOrADeleteConcerns) {
  // The answer names two deleted events while the calendar holds just the first. The client has to
  // remove those it knows and cope with an id it has never loaded. The event is also dropped from
  // the served list, so a later load does not bring it back.
  service.onDelete("/api/v1/me/events/:id", [this](const RecordedRequest&, FakeReply& reply) {
    events.erase(std::remove_if(events.begin(), events.end(),
                                [](const json& one) { return one["event_id"] == "yoga-2"; }),
                 events.end());
    reply.json({{"deleted_event_ids", json::array({"yoga-2", "yoga-3"})}});
  });
  waitFor([&] { return byName("calendar.item.yoga-2") != nullptr; });
  dynamic_cast<Gtk::Button*>(byName("calendar.item.yoga-2"))->clicked();
  waitFor([&] { return byName("calendar.eventSheet") != nullptr; });
  // The edit is made once and must survive the dismissed question, because the second save sends
  // it without typing it again.
  dynamic_cast<Gtk::Entry*>(byName("calendar.eventSheet.title"))->set_text("Yoga (moved)");
  // Dismissing the question sends nothing and keeps the edits.
  dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.save"))->clicked();
  waitFor([&] { return byName("recurrence.scope.this_and_future") != nullptr; });
  screenshot("series-edit-scope");
  clickButtonReading("Cancel");
  waitFor([&] { return byName("recurrence.scope.this_and_future") == nullptr; });
  EXPECT_TRUE(requestsTo("PUT", "/api/v1/me/events/yoga-2").empty());
  ASSERT_NE(byName("calendar.eventSheet"), nullptr);
  dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.save"))->clicked();
  waitFor([&] { return byName("recurrence.scope.this_and_future") != nullptr; });
  dynamic_cast<Gtk::Button*>(byName("recurrence.scope.this_and_future"))->clicked();
  waitFor([&] { return requestsTo("PUT", "/api/v1/me/events/yoga-2").size() == 1; });
  // The chosen scope travels in the same request as the edited title, so the service gets one
  // change and not two.
  EXPECT_EQ(requestsTo("PUT", "/api/v1/me/events/yoga-2")[0].json()["update_scope"], "this_and_future");
  EXPECT_EQ(requestsTo("PUT", "/api/v1/me/events/yoga-2")[0].json()["title"], "Yoga (moved)");
  waitFor([&] { return byName("calendar.eventSheet") == nullptr; });

  // Deleting: the whole series; what the service deleted leaves the calendar.
  waitFor([&] { return byName("calendar.item.yoga-2") != nullptr; });
  dynamic_cast<Gtk::Button*>(byName("calendar.item.yoga-2"))->clicked();
  waitFor([&] { return byName("calendar.eventSheet.delete") != nullptr; });
  dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.delete"))->clicked();
  waitFor([&] { return byName("recurrence.scope.all") != nullptr; });
  screenshot("series-delete-scope");
  dynamic_cast<Gtk::Button*>(byName("recurrence.scope.all"))->clicked();
  waitFor([&] { return byName("calendar.eventSheet") == nullptr; });
  const std::vector<RecordedRequest> deletes = requestsTo("DELETE", "/api/v1/me/events/yoga-2");
  ASSERT_EQ(deletes.size(), 1u);
  // For a delete the scope goes in the address and not in a body, so it is read from the query.
  EXPECT_EQ(query(deletes[0], "delete_scope"), "all");
  // A row that went may wait, unmapped, to be handed on to another event.
  waitFor([&] { return !shown("calendar.item.yoga-2"); });
}

TEST_F(CalendarScreenTest, AnItemOpensBesideTheCalendarWhenWideAndInASheetWhenNarrow) {
  // Wide: the action item's form in the pane, with the pane's close button; another item gets a fresh form.
  waitFor([&] { return byName("calendar.item.invoice") != nullptr; });
  // At 1024 the window is wide enough for the pane. The selected item is kept in a provider that
  // belongs to the calendar, and the pane is drawn from it.
  dynamic_cast<Gtk::Button*>(byName("calendar.item.invoice"))->clicked();
  waitFor([&] { return shown("action-detail-invoice"); });
  auto* field = dynamic_cast<widgets::AppTextField*>(byName("actions.sheet.title"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), "Send the invoice");
  EXPECT_EQ(byName("actions.sheet.cancel"), nullptr) << "the pane's close button stands for it";
  EXPECT_EQ(wired.container.read(calendar::selectedCalendarItemProvider)->id, "invoice");
  for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
    frame_.setPalette(mode);
    settle();
    screenshot(std::string("pane-action-wide-") + (mode == theme::ThemeMode::light ? "light" : "dark"));
  }
  frame_.setPalette(theme::ThemeMode::light);
  // Opening another item replaces the form: the action's is gone and the event's has its own name,
  // so nothing typed in one can end up in the other.
  dynamic_cast<Gtk::Button*>(byName("calendar.item.standup"))->clicked();
  waitFor([&] { return shown("event-detail-standup"); });
  EXPECT_EQ(byName("action-detail-invoice"), nullptr);
  EXPECT_TRUE(shown("calendar.eventSheet.close"));
  // The keyboard follows the opened event into its form, at the title rather than the heading's close.
  waitFor([&] { return byName("calendar.eventSheet.title")->has_focus(); }, "the title to have the focus");
  screenshot("pane-event-wide-light");
  EXPECT_TRUE(requestsTo("PUT", "/api/v1/me/actions/invoice").empty()) << "opening marks nothing done";

  // Closing the pane by keyboard; a change there asks first.
  dynamic_cast<Gtk::Entry*>(byName("calendar.eventSheet.title"))->grab_focus();
  // This one character makes the form differ from the saved event. Both Escape and the close
  // button must then ask, and after "Keep editing" the question has to come up a second time.
  dynamic_cast<Gtk::Entry*>(byName("calendar.eventSheet.title"))->set_text("Team standup!");
  key(GDK_KEY_Escape);
  waitFor([&] { return showsText("Your changes to this event won’t be saved."); });
  clickButtonReading("Keep editing");
  settle();
  ASSERT_TRUE(shown("event-detail-standup"));
  dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.close"))->clicked();
  waitFor([&] { return showsText("Your changes to this event won’t be saved."); });
  clickButtonReading("Discard");
  waitFor([&] { return byName("event-detail-standup") == nullptr; });
  // Closing the pane also empties the selection, and the discarded edit must not have caused a
  // save.
  EXPECT_FALSE(wired.container.read(calendar::selectedCalendarItemProvider).has_value());
  EXPECT_TRUE(requestsTo("PUT", "/api/v1/me/events/standup").empty());

  // Narrow: a sheet, and the selection is not shown beside anything.
  frame_.resize(700, 760);
  settle();
  dynamic_cast<Gtk::Button*>(byName("calendar.item.invoice"))->clicked();
  waitFor([&] { return byName("actions.sheet") != nullptr; });
  EXPECT_NE(byName("actions.sheet.cancel"), nullptr);
  // In a narrow window there is no pane to show a selection in. If one were kept, the item would
  // open a second time when the window becomes wide.
  EXPECT_FALSE(wired.container.read(calendar::selectedCalendarItemProvider).has_value());
  screenshot("action-sheet");
  key(GDK_KEY_Escape);
  waitFor([&] { return byName("actions.sheet") == nullptr; });
}

// A sheet that holds edits is left only when the user agrees, whichever way they leave it: Escape, its close
// button, a press outside it, Back or another page. A sheet without edits closes at once; "Keep editing"
// keeps the sheet and its edits; "Discard" closes it and nothing reaches the service.
TEST_F(CalendarScreenTest, ASheetWithEditsAsksBeforeEveryWayOfLeavingIt) {
  // One kind of sheet to test: how to open it, the edit that makes it ask, the question it then
  // shows and the request a save would send. The edit is a function because its field exists only
  // while the sheet is open.
  struct Sheet {
    const char* name;
    const char* item;
    const char* sheet;
    std::function<void()> edit;
    const char* question;
    const char* saveMethod;
    const char* savePath;
  };
  const Sheet sheets[] = {
      {"event sheet", "calendar.item.standup", "calendar.eventSheet",
       [this] { dynamic_cast<Gtk::Entry*>(byName("calendar.eventSheet.title"))->set_text("Team standup!"); },
       "Your changes to this event won’t be saved.", "PUT", "/api/v1/me/events/standup"},
      {"action item sheet", "calendar.item.invoice", "actions.sheet",
       [this] {
         dynamic_cast<widgets::AppTextField*>(byName("actions.sheet.title"))->controller().setText("Send it");
       },
       "Your changes to this action item won’t be saved.", "PUT", "/api/v1/me/actions/invoice"},
  };
  // Gives the modal layer that holds a sheet. The sheet has to be open, as the widget is used
  // without a null check.
  const auto layerOf = [this](const char* sheet) { return widgets::ModalLayer::of(*byName(sheet)); };
  struct Path {
    const char* name;
    std::function<void(const char* sheet)> leave;
  };
  const Path paths[] = {
      {"Escape", [this](const char*) { key(GDK_KEY_Escape); }},
      {"close button",
       [&](const char* sheet) {
         // The close button belongs to the panel around the sheet and not to the sheet's own
         // content, so it is reached through the layer.
         auto* panel = dynamic_cast<widgets::AppDialogSheet*>(&layerOf(sheet)->panel());
         ASSERT_TRUE(panel && panel->closeButton());
         dynamic_cast<Gtk::Button*>(panel->closeButton())->clicked();
       }},
      {"outside click", [&](const char* sheet) { testing::clickAt(*layerOf(sheet), 4, 4); }},
      {"Back", [this](const char*) { router->pop(); }},
      {"another page",
       [this](const char*) { router->go(router->location() == "/settings" ? "/calendar" : "/settings"); }},
  };
  frame_.resize(700, 760);
  settle();
  // Two sheets by five ways out make ten rounds. In each, the sheet is left once without edits,
  // then with an edit that is kept, and then with the same edit discarded.
  for (const Sheet& sheet : sheets) {
    for (const Path& path : paths) {
      SCOPED_TRACE(std::string(sheet.name) + ", " + path.name);
      const auto open = [&] {
        // The previous round may have ended on another page, so each opening starts by going back
        // to the calendar.
        router->go("/calendar");
        waitFor([&] { return byName(sheet.item) != nullptr; });
        dynamic_cast<Gtk::Button*>(byName(sheet.item))->clicked();
        waitFor([&] { return byName(sheet.sheet) != nullptr; });
        settle();
      };
      open();
      path.leave(sheet.sheet);
      waitFor([&] { return byName(sheet.sheet) == nullptr; });
      EXPECT_FALSE(showsText(sheet.question)) << "a sheet without edits closes at once";

      open();
      sheet.edit();
      settle();
      path.leave(sheet.sheet);
      waitFor([&] { return showsText(sheet.question); });
      clickButtonReading("Keep editing");
      settle();
      ASSERT_NE(byName(sheet.sheet), nullptr) << "Keep editing keeps the sheet";
      path.leave(sheet.sheet);
      waitFor([&] { return showsText(sheet.question); });
      clickButtonReading("Discard");
      waitFor([&] { return byName(sheet.sheet) == nullptr; });
      // The list of requests is not cleared between rounds, so a save slipping out in an earlier
      // one would be found here as well.
      EXPECT_TRUE(requestsTo(sheet.saveMethod, sheet.savePath).empty()) << "nothing was saved";
    }
  }
}

// The pane beside the calendar is the calendar's own: an item the Outcomes list selected (it selects its
// first one by itself) is not opened there, and without a selection of its own the week keeps the whole
// width. An opened event has one close button, and the meeting link's button only with a link.
TEST_F(CalendarScreenTest, ThePaneShowsOnlyTheCalendarsOwnItemWithOneCloseButton) {
  calendar().setViewMode(CalendarViewMode::week);
  // The width is remembered for two comparisons, so the week must be complete and laid out before
  // it is read.
  waitFor([&] { return screen()->timeGrid().input().columns.size() == 7 && gridWidth() > 0; });
  const int whole = gridWidth();
  json outcome = {{"type", "event"},
                  {"id", "elsewhere"},
                  {"title", "Selected in Outcomes"},
                  {"event_time", 1741771800},
                  {"status", "open"},
                  {"category", "Work"},
                  {"created_at", "2025-03-01T09:00:00Z"}};
  // Sets the selection of the Outcomes list, a provider separate from the calendar's. The pane has
  // to ignore it, and near the end the test checks that the calendar has not overwritten it
  // either.
  wired.container.read(actions::selectedActionProvider.notifier())
      .set(ActionResponse::fromJson(engine::JsonReader(outcome)));
  // There is nothing to wait for when nothing should happen, so the loop is run until it is quiet
  // and the absence is checked after that.
  settle();
  EXPECT_EQ(byName("event-detail-elsewhere"), nullptr) << "the Outcomes selection stays there";
  EXPECT_EQ(gridWidth(), whole);
  // More than nine tenths of the screen: at 1000 pixels the grid must be wider than 900. Some room
  // is left for margins, yet a pane beside the grid would not fit into it.
  EXPECT_GT(whole, screen()->get_allocated_width() * 9 / 10) << "the week has the calendar's width";
  for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
    frame_.setPalette(mode);
    settle();
    screenshot(std::string("week-unselected-wide-") + (mode == theme::ThemeMode::light ? "light" : "dark"));
  }
  frame_.setPalette(theme::ThemeMode::light);

  // An event of its own: one close button, and the link's button only while there is a link.
  calendar().setViewMode(CalendarViewMode::month);
  waitFor([&] { return byName("calendar.item.review") != nullptr; });
  dynamic_cast<Gtk::Button*>(byName("calendar.item.review"))->clicked();
  waitFor([&] { return shown("event-detail-review"); });
  EXPECT_EQ(closeButtonsInThePane(), 1);
  EXPECT_FALSE(shown("calendar.eventSheet.openLink")) << "no link, no button to open it";
  for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
    frame_.setPalette(mode);
    settle();
    screenshot(std::string("pane-no-link-wide-") + (mode == theme::ThemeMode::light ? "light" : "dark"));
  }
  frame_.setPalette(theme::ThemeMode::light);
  dynamic_cast<Gtk::Button*>(byName("calendar.item.standup"))->clicked();
  waitFor([&] { return shown("event-detail-standup"); });
  EXPECT_EQ(closeButtonsInThePane(), 1);
  EXPECT_TRUE(shown("calendar.eventSheet.openLink"));
  // An action item: the pane's close button stands for the form's.
  dynamic_cast<Gtk::Button*>(byName("calendar.item.invoice"))->clicked();
  waitFor([&] { return shown("action-detail-invoice"); });
  EXPECT_EQ(closeButtonsInThePane(), 1);
  EXPECT_EQ(wired.container.read(actions::selectedActionProvider)->id, "elsewhere")
      << "Outcomes keeps its own";

  // Closed: the week has its width back.
  std::vector<Gtk::Widget*> close = findAll(frame_.window(), [&](Gtk::Widget& w) {
    auto* button = dynamic_cast<Gtk::Button*>(&w);
    return button && reallyVisible(w) && button->get_tooltip_text() == texts->commonClose();
  });
  ASSERT_EQ(close.size(), 1u);
  dynamic_cast<Gtk::Button*>(close.front())->clicked();
  waitFor([&] { return byName("action-detail-invoice") == nullptr; });
  calendar().setViewMode(CalendarViewMode::week);
  waitFor([&] { return gridWidth() > 0; });
  // The same width as at the start shows that the closed pane leaves no empty space behind.
  EXPECT_EQ(gridWidth(), whole);
}

TEST_F(CalendarScreenTest, SavingOrDeletingInThePaneReachesEveryListAndClearsTheSelection) {
  // The answer names no deleted events, and the served list keeps the dentist. The calendar has to
  // take out the event it asked to delete by itself.
  service.onDelete("/api/v1/me/events/:id",
                   [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
  waitFor([&] { return byName("calendar.item.review") != nullptr; });
  dynamic_cast<Gtk::Button*>(byName("calendar.item.review"))->clicked();
  waitFor([&] { return shown("event-detail-review"); });
  EXPECT_FALSE(shown("calendar.eventSheet.openLink")) << "no meeting link, nothing to open";
  dynamic_cast<Gtk::Entry*>(byName("calendar.eventSheet.title"))->set_text("Quarterly review (Q1)");
  dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.save"))->clicked();
  waitFor([&] { return byName("event-detail-review") == nullptr; });
  ASSERT_EQ(requestsTo("PUT", "/api/v1/me/events/review").size(), 1u);
  EXPECT_FALSE(wired.container.read(calendar::selectedCalendarItemProvider).has_value());

  dynamic_cast<Gtk::Button*>(byName("calendar.item.dentist"))->clicked();
  waitFor([&] { return shown("event-detail-dentist"); });
  dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.delete"))->clicked();
  waitFor([&] { return showsText("“Call the dentist” will be deleted."); });
  clickButtonReading("Delete event");
  waitFor([&] { return byName("event-detail-dentist") == nullptr; });
  EXPECT_EQ(requestsTo("DELETE", "/api/v1/me/events/dentist").size(), 1u);
  // Asks whether the row is on screen and not whether it exists, as a row that has gone may be
  // kept unmapped for another event.
  waitFor([&] { return !shown("calendar.item.dentist"); });
  EXPECT_FALSE(wired.container.read(calendar::selectedCalendarItemProvider).has_value());
}

TEST_F(CalendarScreenTest, AnOpenEventFollowsTheServiceUntilTheUserEditsIt) {
  waitFor([&] { return byName("calendar.item.review") != nullptr; });
  dynamic_cast<Gtk::Button*>(byName("calendar.item.review"))->clicked();
  waitFor([&] { return shown("event-detail-review"); });
  auto* title = dynamic_cast<Gtk::Entry*>(byName("calendar.eventSheet.title"));
  auto* location = dynamic_cast<Gtk::Entry*>(byName("calendar.eventSheet.location"));
  ASSERT_TRUE(title && location);

  // A change made elsewhere (a live event_updated) reaches the open form, and is not an edit of its own.
  calendar::CalendarSource moved =
      calendar::CalendarSource::fromJson({{"type", "event"},
                                          {"id", "review"},
                                          {"title", "Quarterly review (moved)"},
                                          {"event_time", 1741786200},
                                          {"duration_minutes", 90},
                                          {"category", "Work"},
                                          {"location", "Room 5"},
                                          {"description", "Numbers for the quarter"},
                                          {"created_at", "2025-03-01T08:00:00Z"}});
  calendar().applyServerItem(moved);
  waitFor([&] { return std::string(title->get_text()) == "Quarterly review (moved)"; });
  EXPECT_EQ(std::string(location->get_text()), "Room 5");
  const std::string time = dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.time"))->get_label();
  // The English clock shows 14:30 as 2:30. Searching for that part leaves open how the rest of the
  // label is written.
  EXPECT_NE(time.find("2:30"), std::string::npos) << time;
  // Nothing edited yet: closing asks nothing.
  dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.close"))->clicked();
  waitFor([&] { return byName("event-detail-review") == nullptr; });

  dynamic_cast<Gtk::Button*>(byName("calendar.item.review"))->clicked();
  waitFor([&] { return shown("event-detail-review"); });
  // The form was closed and opened again, so the title field is a new widget and the earlier
  // pointer must not be used. The location pointer is not refreshed; the check below looks the
  // field up by name.
  title = dynamic_cast<Gtk::Entry*>(byName("calendar.eventSheet.title"));
  title->set_text("My own title");
  moved.title = "Quarterly review (again)";
  moved.location = "Room 6";
  calendar().applyServerItem(moved);
  settle();
  EXPECT_EQ(std::string(title->get_text()), "My own title") << "the user's edit wins";
  // The user touched only the title, yet the location keeps its old value as well. After the first
  // edit the whole form stops following the service, not just the edited field, so it doesn't
  // become a mix of two versions.
  EXPECT_EQ(std::string(dynamic_cast<Gtk::Entry*>(byName("calendar.eventSheet.location"))->get_text()),
            "Room 5");
}

TEST_F(CalendarScreenTest, TheRecurrencePickerEditsTheRuleAndReportsEachEdit) {
  std::vector<RecurrenceConfig> reported;
  const auto jan31 = i18n::localTime({.year = 2024, .month = 1, .day = 31, .hour = 10});
  // The picker is made without a window or a parent, so no container will free it and the test
  // deletes it at the end.
  auto* picker = Gtk::make_managed<calendar::RecurrencePicker>(
      texts, router->rootNavigator(), RecurrenceConfig{}, jan31,
      [&reported](const RecurrenceConfig& rule) { reported.push_back(rule); });
  EXPECT_EQ(findByName(*picker, "recurrence.interval"), nullptr)
      << "a rule that does not repeat has no interval";
  picker->chooseFrequency(RecurrenceFrequency::monthly);
  // The day of the month is taken from the event's start, here the 31st.
  EXPECT_EQ(picker->rule().byMonthDay, 31);
  picker->chooseFrequency(RecurrenceFrequency::weekly);
  // Days count from Monday as 1, so these are Friday and Monday. They are pressed in reverse order
  // to show that the rule keeps them sorted.
  picker->toggleDay(5);
  picker->toggleDay(1);
  EXPECT_EQ(picker->rule().byDay, (std::vector<int>{1, 5}));
  // The end date, 60 days on, is 31 March 2024. It is set so that the count on the next line has
  // something to clear; a rule has one or the other.
  picker->setUntil(jan31 + std::chrono::hours(24 * 60));
  picker->setCount(3);
  EXPECT_FALSE(picker->rule().until) << "a count clears the end date";
  // One report for each of the two frequencies, the two days, the end date and the count. Clearing
  // the end date belongs to setting the count and must not be reported by itself.
  EXPECT_EQ(reported.size(), 6u);
  auto* summary = dynamic_cast<Gtk::Label*>(findByName(*picker, "recurrence.summary"));
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(std::string(summary->get_text()), "Weekly on Mon, Fri, 3 times");
  picker->setNever();
  EXPECT_FALSE(picker->rule().count || picker->rule().until);
  delete picker;
}

TEST_F(CalendarScreenTest, ANewEventRepeatsByTheRuleChosenInThePicker) {
  json posted;
  service.onPost("/api/v1/me/events", [&](const RecordedRequest& request, FakeReply& reply) {
    posted = request.json();
    json created = request.json();
    created["event_id"] = "new-yoga";
    reply.json(created, 201);
  });
  // The day passed in has long gone by, and the rule chosen below has no Wednesday in it. The
  // posted start therefore shows whether the sheet moved the event to a day that fits.
  screen()->createEvent({2025, 3, 12});
  waitFor([&] { return byName("calendar.eventSheet.repeat") != nullptr; });
  EXPECT_EQ(byName("calendar.eventSheet.delete"), nullptr);
  dynamic_cast<Gtk::Entry*>(byName("calendar.eventSheet.title"))->set_text("Yoga");
  dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.repeat"))->clicked();
  waitFor([&] { return byName("calendar.eventSheet.recurrencePicker") != nullptr; });
  auto* picker = dynamic_cast<calendar::RecurrencePicker*>(byName("calendar.eventSheet.recurrencePicker"));
  ASSERT_NE(picker, nullptr);
  picker->chooseFrequency(RecurrenceFrequency::weekly);
  picker->toggleDay(5);
  picker->toggleDay(1);
  picker->setCount(8);
  settle();
  screenshot("event-repeat-picker");
  // Escape closes the picker and keeps the rule, since the sheet hears of each edit as it is made.
  key(GDK_KEY_Escape);
  waitFor([&] { return byName("calendar.eventSheet.recurrencePicker") == nullptr; });
  const std::string label = dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.repeat"))->get_label();
  EXPECT_NE(label.find("Mon"), std::string::npos) << label;
  dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.save"))->clicked();
  waitFor([&] { return !posted.is_null(); });
  EXPECT_EQ(posted["recurrence_frequency"], "weekly");
  // The service gets two-letter day codes, from Monday on, although Friday was pressed first.
  EXPECT_EQ(posted["recurrence_by_day"], json::array({"MO", "FR"}));
  EXPECT_EQ(posted["recurrence_count"], 8);
  // The start moved to the next Monday or Friday ahead of now, at 09:00.
  const i18n::LocalDateTime start =
      i18n::localDateTimeOf(i18n::TimePoint(std::chrono::seconds(posted["event_time"].get<std::int64_t>())));
  EXPECT_TRUE(start.isoWeekday == 1 || start.isoWeekday == 5) << start.isoWeekday;
  EXPECT_EQ(start.hour, 9);
  waitFor([&] { return byName("calendar.eventSheet") == nullptr; });
}

TEST_F(CalendarScreenTest, TheRemindersScreenEditsDefaultsAndRemovesAReminder) {
  router->go("/settings");
  settle();
  router->push("/settings/reminders");
  // The last of the four starting reminders is waited for, so the whole list has arrived when the
  // texts are checked.
  waitFor([&] { return byName("settings.reminders.reminder.r4") != nullptr; });
  // By meeting: the standup's two reminders in one row, an at-time reminder, a meeting without a time.
  EXPECT_TRUE(showsText("15 min before"));
  EXPECT_TRUE(showsText("1 hr 30 min before"));
  auto* atTime = dynamic_cast<widgets::AppChip*>(byName("settings.reminders.reminder.r3"));
  ASSERT_NE(atTime, nullptr);
  EXPECT_EQ(std::string(atTime->labelView().get_text()).rfind("At 12:05", 0), 0u) << "its local clock time";
  EXPECT_TRUE(showsText("Event time unavailable"));
  EXPECT_TRUE(showsText("2 days before"));
  widgets::AppChip* chosen = nullptr;
  // The name is on a widget that may lie inside the chip, so this climbs until it reaches the
  // chip, which knows whether it is selected.
  for (Gtk::Widget* at = byName("settings.reminders.default.15"); at && !chosen; at = at->get_parent())
    chosen = dynamic_cast<widgets::AppChip*>(at);
  ASSERT_NE(chosen, nullptr);
  EXPECT_TRUE(chosen->selected());
  pictures("reminders");

  tap("settings.reminders.default.30");
  waitFor([&] { return profileUpdates().size() == 1; });
  // The new time is put in order among the old ones, and the request carries nothing but the
  // changed setting.
  EXPECT_EQ(profileUpdates()[0].json(), json({{"reminder_minutes_before", {15, 30, 45}}}))
      << "45 has no chip and is kept";

  auto* chip = dynamic_cast<widgets::AppChip*>(byName("settings.reminders.reminder.r3"));
  ASSERT_NE(chip, nullptr);
  ASSERT_NE(chip->deleteButton(), nullptr);
  // The chip's own delete button asks first; the request goes out after the question is answered.
  chip->deleteButton()->clicked();
  waitFor([&] { return findByText(frame_.window(), "Remove reminder?") != nullptr; });
  screenshot("reminders-remove-question");
  clickButtonReading("Remove reminder");
  waitFor([&] { return requestsTo("DELETE", "/api/v1/me/reminders/r3").size() == 1; });
  waitFor([&] { return byName("settings.reminders.reminder.r3") == nullptr; });

  // Off: neither the defaults nor the list stay on screen.
  tap("settings.reminders.enabled");
  waitFor([&] { return !showsText("Default reminder times"); });
  EXPECT_EQ(profileUpdates().back().json(), json({{"call_reminder_enabled", false}}));
  EXPECT_FALSE(showsText("Upcoming reminders"));
  screenshot("reminders-off");
}

TEST_F(CalendarScreenTest, OneBadReminderCostsThatReminderOnly) {
  // The time can't be read as an instant and there is no event id. The entry has to be skipped by
  // itself, without turning the whole list into a load error.
  reminders.push_back(
      {{"reminder_id", "bad"}, {"meeting_name", "X"}, {"reminder_time", "soon"}, {"status", "scheduled"}});
  router->go("/settings/reminders");
  waitFor([&] { return byName("settings.reminders.reminder.r1") != nullptr; });
  EXPECT_TRUE(showsText("Team standup"));
  EXPECT_EQ(byName("settings.reminders.reminder.bad"), nullptr);
  EXPECT_FALSE(showsText("Couldn’t load upcoming reminders"));
}

TEST_F(CalendarScreenTest, TheEventSheetListsAddsAndRemovesReminders) {
  waitFor([&] { return byName("calendar.item.standup") != nullptr; });
  dynamic_cast<Gtk::Button*>(byName("calendar.item.standup"))->clicked();
  waitFor([&] { return byName("calendar.eventSheet.removeReminder.r2") != nullptr; });
  // Counted from the event's start (09:30 in Berlin, 08:30 UTC), whatever the record says.
  EXPECT_TRUE(showsText("15 min before"));
  EXPECT_TRUE(showsText("1 hr 30 min before"));
  // Tall enough for the whole sheet down to its reminders.
  for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
    frame_.resize(1024, 1500);
    frame_.setPalette(mode);
    settle();
    screenshot(std::string("event-sheet-reminders-") + (mode == theme::ThemeMode::light ? "light" : "dark"));
  }
  frame_.setPalette(theme::ThemeMode::light);
  frame_.resize(1024, 760);
  settle();
  dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.removeReminder.r1"))->clicked();
  // The question names the time of this reminder, so the standup's two can be told apart before
  // one is removed.
  waitFor([&] { return showsText("You won’t get the reminder call 15 min before."); });
  clickButtonReading("Remove reminder");
  waitFor([&] { return byName("calendar.eventSheet.removeReminder.r1") == nullptr; });
  EXPECT_EQ(requestsTo("DELETE", "/api/v1/me/reminders/r1").size(), 1u);
  EXPECT_NE(byName("calendar.eventSheet"), nullptr) << "the sheet stays";
  // The event lies in the past: no quick choice is offered.
  tap("calendar.eventSheet.addReminder");
  waitFor([&] { return byName("calendar.addReminder") != nullptr; });
  // The choice for 5 minutes before is still listed, but it can't be pressed for an event in 2025
  // that is already over.
  auto* quick = dynamic_cast<widgets::TapTarget*>(byName("calendar.addReminder.quick.5"));
  ASSERT_NE(quick, nullptr);
  EXPECT_FALSE(quick->actionable());
  key(GDK_KEY_Escape);
  // Escape closes the upper layer alone. The sheet below must still be there, and it takes a
  // second Escape to close it.
  waitFor([&] { return byName("calendar.addReminder") == nullptr; });
  ASSERT_NE(byName("calendar.eventSheet"), nullptr);

  // A load that fails shows only the error, without "Add reminder".
  key(GDK_KEY_Escape);
  waitFor([&] { return byName("calendar.eventSheet") == nullptr; });
  // Set while the sheet is closed, so the next opening is the first to get the error.
  remindersStatus = 500;
  dynamic_cast<Gtk::Button*>(byName("calendar.item.standup"))->clicked();
  waitFor([&] { return showsText("Couldn’t load reminders"); });
  EXPECT_EQ(byName("calendar.eventSheet.addReminder"), nullptr);
}

TEST_F(CalendarScreenTest, TheAddReminderDialogSendsTheChosenTime) {
  // A meeting three hours ahead on the real clock: every quick choice is open.
  const auto meeting =
      std::chrono::floor<std::chrono::minutes>(std::chrono::system_clock::now()) + std::chrono::hours(3);
  // Empty until the dialog has closed, then true if a reminder was made. As in the transcript
  // test, the coroutine writes through a pointer, so the test must outlast it.
  std::optional<bool> created;
  engine::spawn(
      [](engine::ProviderContainer& container, widgets::ModalContext modal, auto meeting,
         std::optional<bool>* created) -> engine::Task<void> {
        engine::Task<bool> dialog =
            calendar::showAddReminderDialog(modal, container, "review", "Quarterly review", meeting);
        *created = co_await std::move(dialog);
      }(wired.container, widgets::ModalContext{router->rootNavigator(), texts, frame_.window()}, meeting,
                                       &created),
      "add reminder");
  waitFor([&] { return byName("calendar.addReminder") != nullptr; });
  EXPECT_FALSE(byName("calendar.addReminder.create")->get_sensitive()) << "nothing chosen yet";
  tap("calendar.addReminder.quick.30");
  waitFor([&] { return byName("calendar.addReminder.create")->get_sensitive(); });
  pictures("add-reminder");
  dynamic_cast<Gtk::Button*>(byName("calendar.addReminder.create"))->clicked();
  waitFor([&] { return created.has_value(); });
  EXPECT_TRUE(*created);
  const std::vector<RecordedRequest> posts = requestsTo("POST", "/api/v1/me/reminders");
  ASSERT_EQ(posts.size(), 1u);
  const json body = posts[0].json();
  EXPECT_EQ(body["event_id"], "review");
  EXPECT_EQ(body["meeting_name"], "Quarterly review");
  const std::string when = body["reminder_time"];
  EXPECT_EQ(when.back(), 'Z') << when;
  const auto sent = utils::parseUtcInstant(when);
  ASSERT_TRUE(sent);
  // The time sent is the meeting less 30 minutes. Both sides are cut to seconds, because the text
  // and the clock may differ in precision.
  EXPECT_EQ(std::chrono::time_point_cast<std::chrono::seconds>(*sent),
            std::chrono::time_point_cast<std::chrono::seconds>(meeting - std::chrono::minutes(30)));
}

// The calendar's sheets and dialogs, each closed with what it started for itself (the event's reminders
// loading, the calendars' list): nothing of it reaches the service after the close, and its content is freed.
TEST_F(CalendarScreenTest, AClosedSheetStartsNoMoreWorkAndIsFreed) {
  // The fake clock is in place before any sheet opens, so the work a sheet puts off is timed by
  // it. The helper below gets the same clock.
  testing::FakeTime clock;
  const auto openStandup = [this] {
    waitFor([&] { return byName("calendar.item.standup") != nullptr; });
    dynamic_cast<Gtk::Button*>(byName("calendar.item.standup"))->clicked();
    waitFor([&] { return byName("calendar.eventSheet") != nullptr; });
  };
  // Each case gives a label, the name of the widget that must go away and the steps that open it.
  // The reminder dialog alone adds its own way of closing, because two layers have to be closed
  // there, the dialog before the sheet under it.
  const testing::ModalLifetimeCase cases[] = {
      {"event sheet loading its reminders", "calendar.eventSheet", openStandup},
      {"add reminder dialog over the event sheet", "calendar.addReminder",
       [&] {
         openStandup();
         waitFor([&] { return byName("calendar.eventSheet.addReminder") != nullptr; });
         tap("calendar.eventSheet.addReminder");
         waitFor([&] { return byName("calendar.addReminder") != nullptr; });
       },
       [this] {
         testing::ScreenDriver::activate();
         key(GDK_KEY_Escape);
         waitFor([&] { return byName("calendar.addReminder") == nullptr; });
         key(GDK_KEY_Escape);
         waitFor([&] { return byName("calendar.eventSheet") == nullptr; });
       }},
      {"calendars panel", "calendar.calendarsPanel",
       [this] {
         dynamic_cast<Gtk::Button*>(byName("activity.shortcut"))->clicked();
         waitFor([&] { return byName("calendar.calendarsPanel") != nullptr; });
       }},
  };
  // Runs the cases one after another in the same window, so each has to leave the calendar free
  // for the next to open its sheet.
  testing::expectClosedModalsEndTheirWork(*this, service, clock, cases);
}

class CalendarScreenRtl : public CalendarScreenTest {
 public:
  // The language must be known when the screens are built, so it goes through the fixture's
  // constructor and is not changed afterwards. Events and settings are the same as in English.
  CalendarScreenRtl() : CalendarScreenTest("ar") {}
};

TEST_F(CalendarScreenRtl, ArabicLaysOutRightToLeft) {
  waitFor([&] { return byName("calendar.item.review") != nullptr; });
  // Both the whole screen and one row are checked, since a row built later could miss the
  // direction its parent has.
  expectRightToLeft("calendar.screen");
  expectRightToLeft("calendar.item.review");
  screenshot("month-ar");
  dynamic_cast<Gtk::Button*>(byName("calendar.item.review"))->clicked();
  waitFor([&] { return shown("event-detail-review"); });
  screenshot("pane-ar");
  // The count works here because it compares with the Arabic text of the close tooltip.
  EXPECT_EQ(closeButtonsInThePane(), 1);
  frame_.setPalette(theme::ThemeMode::dark);
  settle();
  screenshot("pane-ar-dark");
  frame_.setPalette(theme::ThemeMode::light);
  settle();
  dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.close"))->clicked();
  waitFor([&] { return byName("event-detail-review") == nullptr; });
  calendar().setViewMode(CalendarViewMode::week);
  waitFor([&] { return screen()->timeGrid().input().columns.size() == 7; });
  // The week grid has replaced the month, so the direction is checked again for the new content.
  expectRightToLeft("calendar.screen");
  screenshot("week-ar");
  router->go("/settings/reminders");
  waitFor([&] { return byName("settings.reminders.reminder.r1") != nullptr; });
  screenshot("reminders-ar");
}

class CalendarScreenJa : public CalendarScreenTest {
 public:
  CalendarScreenJa() : CalendarScreenTest("ja") {}
};

TEST_F(CalendarScreenJa, JapaneseFitsTheGrids) {
  waitFor([&] { return byName("calendar.item.review") != nullptr; });
  // Checked anew after each change of layout: the month, the pane beside it and the day. Each sets
  // other limits on how wide a Japanese label may be.
  expectFitsTheWidth();
  screenshot("month-ja");
  dynamic_cast<Gtk::Button*>(byName("calendar.item.review"))->clicked();
  waitFor([&] { return shown("event-detail-review"); });
  expectFitsTheWidth();
  screenshot("pane-ja");
  dynamic_cast<Gtk::Button*>(byName("calendar.eventSheet.close"))->clicked();
  waitFor([&] { return byName("event-detail-review") == nullptr; });
  calendar().setViewMode(CalendarViewMode::day);
  waitFor([&] { return screen()->timeGrid().input().columns.size() == 1; });
  expectFitsTheWidth();
  screenshot("day-ja");
  router->go("/settings/reminders");
  waitFor([&] { return byName("settings.reminders.reminder.r1") != nullptr; });
  screenshot("reminders-ja");
}

}  // namespace
}  // namespace velmora::testing
