// The call-task screens in a real window against the demo account's jobs on the fake service: the home list
// with its filters (by keyboard alone), the detail of a running task (hero, overview, recipients, results),
// polling that stops when the page goes, a live status event, retrying one recipient (and a refused retry
// that leaves it as it was), the results saved where the user chooses, the empty and failed states, and
// pictures in both palettes, compact and wide, right to left and in Japanese (build/screenshots/jobs/).

#include "clientcore/features/jobs/jobs_screens.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/change_marker_providers.h"
#include "clientcore/core/views/job_status_badge.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/empty_state.h"
#include "clientcore/core/widgets/grouped_card_row.h"
#include "clientcore/core/widgets/lazy_rows.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/page_rows.h"
#include "clientcore/core/widgets/pickers/glass_picker_content.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/features/jobs/job_detail_screen.h"
#include "clientcore/features/jobs/state/jobs_list_notifier.h"
#include "clientcore/features/jobs/widgets/editors/job_record_editors.h"
#include "clientcore/features/jobs/widgets/job_skeletons.h"
#include "engine/async/fake_clock.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/clientcore/core/models/job_budget_readings.h"
#include "tests/clientcore/core/widgets/accessible_states.h"
#include "tests/support/dev_service/dev_jobs.h"
#include "tests/support/gtk_input.h"
#include "tests/support/platform_fakes/recording_file_selector.h"
#include "tests/support/run_until_done.h"
#include "tests/support/signed_in_screens.h"
#include "tests/support/test_environment.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// The file selector the screens are wired with, made before them.
struct JobsScreensFakes {
  // Shared between the fixture and the provider override, so a test can set the selector's answer
  // beforehand and read its save requests afterwards.
  std::shared_ptr<RecordingFileSelector> files = std::make_shared<RecordingFileSelector>();
};

// The order of the bases matters: C++ builds them as listed, and the SignedInScreens initialiser
// already reads `files`. With the two swapped, or with `files` as a member of this class, it would
// be read before it exists.
class JobsScreensTest : public ::testing::Test, protected JobsScreensFakes, public SignedInScreens {
 protected:
  // The locale is the one thing the Arabic and Japanese fixtures change. The clock is asked to
  // stand still, and the polling and budget tests move it themselves with clock.advance.
  explicit JobsScreensTest(const std::string& locale = "en")
      : SignedInScreens(
            {.locale = locale,
             .screens = jobs::registerJobsScreens,
             .overrides = {engine::overrideWithValue(
                 fileSelectorProvider, std::static_pointer_cast<engine::platform::FileSelector>(files))},
             .stillClock = true}) {
    // Called in the body and not in the initialisers: by now the members `sent` and `demo` exist,
    // so the demo jobs are attached to the service before the first screen is shown.
    show();
  }

  // Has to run here and not in a base destructor: at this point `demo`, `sent` and the file
  // selector are all still alive while the screens are taken down.
  ~JobsScreensTest() override { takeDown(); }

  // Goes to /settings first and pushes from there, so each page opens above the same one whatever
  // was shown before. A test can therefore open several pages in turn, as the failed single call
  // test does with its three jobs.
  void open(const std::string& location) {
    router->go("/settings");
    settle();
    router->push(location);
    settle();
  }
  // The widget of that name that is shown: a list's row waiting unmapped to be handed on to another
  // recipient may still hold the name of the one it showed.
  Gtk::Widget* shown(const std::string& name) {
    // Looks at all widgets of that name and not just the first, because a mapped and an unmapped
    // one can share it. Null means that none is on screen, and the tests use that to say a row is
    // gone.
    for (Gtk::Widget* one : findAll(frame(), [&](Gtk::Widget& w) { return w.get_name() == name; }))
      if (reallyVisible(*one) && one->get_mapped()) return one;
    return nullptr;
  }
  // Prefers the mapped widget and falls back to any of that name, then activates it in the way its
  // type allows. A missing widget fails the test, but ASSERT leaves only this helper, so the lines
  // after the call still run.
  void clickName(const std::string& name) {
    Gtk::Widget* found = shown(name) ? shown(name) : byName(name);
    ASSERT_NE(found, nullptr) << name;
    if (auto* button = dynamic_cast<Gtk::Button*>(found)) {
      button->clicked();
    } else if (auto* tile = dynamic_cast<widgets::AppListTile*>(found)) {
      // The name is on the tile, while the tap is handled by the target inside it.
      tile->target().tap();
    } else if (auto* target = dynamic_cast<widgets::TapTarget*>(found)) {
      target->tap();
    } else if (auto* chip = dynamic_cast<widgets::AppChip*>(found); chip && chip->tapTarget()) {
      // A chip without a tap target does not match this branch and gets the pointer click below
      // instead.
      chip->tapTarget()->tap();
    } else {
      clickAt(*found, 10, 10);
    }
    settle();
  }
  // Counts over the whole test, from its first request on, so tests mostly note a number before an
  // action and compare after it. The query is not part of `path`: the list with a filter and the
  // list without one count as the same GET.
  std::size_t count(const std::string& method, const std::string& path) const {
    return std::count_if(service.requests().begin(), service.requests().end(),
                         [&](const RecordedRequest& r) { return r.method == method && r.path == path; });
  }
  // Tabs until the widget named `name` (or one inside it) has the focus.
  bool tabTo(const std::string& name, int limit = 80) {
    // Looks before it presses, so a widget that already has the focus costs no key. The limit ends
    // the search when the widget cannot be reached; the check after the loop covers the last Tab,
    // so 80 means up to 80 presses and 81 looks.
    for (int i = 0; i < limit; ++i) {
      if (focusName() == name) return true;
      key(GDK_KEY_Tab);
    }
    return focusName() == name;
  }
  // Takes four pictures per name: -wide-light, -wide-dark, -compact-light and -compact-dark. A
  // name in `scrolledTo` works only on the detail page, because scrollTo needs that page.
  void pictures(const std::string& name, const std::string& scrolledTo = "") {
    for (const bool compact : {false, true}) {
      frame_.resize(compact ? 420 : 1024, 720);
      settle();
      // Scrolled again after each resize, because the same widget stands at another height once
      // the texts wrap differently.
      if (!scrolledTo.empty()) scrollTo(scrolledTo);
      for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
        frame_.setPalette(mode);
        settle();
        frame_.screenshot("jobs", name + (compact ? "-compact" : "-wide") +
                                      (mode == theme::ThemeMode::light ? "-light" : "-dark"));
      }
    }
    // Puts the palette and the size back, so that the steps after a picture find the window as
    // they left it; the long list's width check, for one, counts on 1024.
    frame_.setPalette(theme::ThemeMode::light);
    frame_.resize(1024, 720);
    settle();
  }
  // Null while no detail page is open, which is also how the polling test sees that the page has
  // gone. The other helpers use the result directly, so the page must be open before they are
  // called.
  jobs::JobDetailScreen* detail() { return dynamic_cast<jobs::JobDetailScreen*>(byName("jobs.detail")); }
  // Scrolls the detail page so that the widget named `name` stands at the top of its view.
  void scrollTo(const std::string& name) {
    jobs::JobDetailScreen* page = detail();
    Gtk::Widget* target = byName(name);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(target, nullptr) << name;
    settle();
    int x = 0;
    int y = 0;
    // Measured against the column that is being scrolled and not against the window, so `y` does
    // not depend on how far the page is scrolled now.
    target->translate_coordinates(page->column(), 0, 0, x, y);
    Glib::RefPtr<Gtk::Adjustment> adjustment = page->scroller().get_vadjustment();
    // The view cannot go past upper minus page size. With an upper of 2000 and a view of 720, a
    // widget at 1600 gives 1280: the page stops at its end and the widget stands lower than the
    // top.
    adjustment->set_value(std::min<double>(y, adjustment->get_upper() - adjustment->get_page_size()));
    settle();
  }
  // Scrolls the detail page to its recipients, whose rows are built as the page's view comes near them.
  void showRecipients() {
    // Does nothing while the list is not there yet, so it can be called inside a waitFor
    // condition, where the assertions in scrollTo would fail the test on an early try.
    if (byName("jobs.detail.recipients")) scrollTo("jobs.detail.recipients");
  }
  // Opens a finished batch task of yesterday with `targets` and scrolls to its recipients.
  void openLongJob(const json& targets) {
    const std::int64_t created = std::time(nullptr) - 86400;
    const json job{
        {"job_id", "job_long"},
        {"job_type", "parallel_batch"},
        {"status", "completed"},
        {"mission", {{"objective", "Confirm the appointments of next week"}, {"tone", "friendly"}}},
        {"targets", targets},
        {"caller_id", "+14155550142"},
        {"created_at", created},
        {"updated_at", created}};
    // The job is copied into the handler, which answers requests after this function has returned.
    service.onGet("/api/v1/me/jobs/job_long",
                  [job](const RecordedRequest&, FakeReply& reply) { reply.json(job); });
    open("/job/job_long");
    waitFor([&] { return byName("jobs.detail.recipients") != nullptr; });
    showRecipients();
  }
  Gtk::Widget& frame() { return frame_.window(); }
  // Runs the entry of the detail's overflow menu that says `text`, as the menu runs it.
  void chooseOverflowEntry(const std::string& text) {
    widgets::AppPageHeader* header = detail()->header();
    ASSERT_NE(header, nullptr);
    header->openOverflowMenu();
    settle();
    Gtk::Button* chosen = nullptr;
    for (Gtk::Button* item : header->overflowItems()) {
      if (findByText(*item, text)) chosen = item;
    }
    ASSERT_NE(chosen, nullptr) << text;
    chosen->clicked();
  }

  // The events the demo jobs send, in order, as name and data. Declared before `demo`, whose hook
  // writes here, so it is made first and destroyed last.
  std::vector<std::pair<std::string, json>> sent;
  // Serves the demo account's jobs under the same paths the tests later answer themselves. It lets
  // each request through and drops announcements. Its events are only written to `sent` and do not
  // reach the client, so a test that wants a live event has to set it off by hand.
  DevJobs demo{service, "/api/v1",
               DevJobHooks{.authorize = [](const RecordedRequest&, FakeReply&) { return true; },
                           .send = [this](const std::string& name,
                                          const json& data) { sent.emplace_back(name, data); },
                           .announce = [](const std::string&) {}}};
};

TEST_F(JobsScreensTest, HomeListsEveryTaskAndFiltersByKeyboardAlone) {
  open("/jobs");
  waitFor([&] { return byName("jobs.home.row.job_demo_running") != nullptr; });
  EXPECT_TRUE(showsText("Offer next week's openings to clients due for a cut"));
  EXPECT_TRUE(showsText(texts->jobsHomeProgress(2, 5))) << "a running batch shows its progress";
  EXPECT_TRUE(showsText(texts->jobsDetailRecipientCount(3))) << "a scheduled batch shows its recipients";
  EXPECT_TRUE(showsText(texts->jobDetailScreenJobDefaultTitle())) << "a task without an objective";
  EXPECT_TRUE(showsText("Unknown") == false);
  pictures("home");

  activate();
  ASSERT_TRUE(tabTo("jobs.home.filter.completed"));
  key(GDK_KEY_Return);
  // The running task's row goes (or waits, unmapped, to be handed on to another task).
  waitFor(
      [&] { return shown("jobs.home.row.job_demo_completed") && !shown("jobs.home.row.job_demo_running"); });
  // The last request is the one the chosen chip caused. The path has no query, so the status is
  // looked for in `rawQuery`; this shows that the service filters, not the page.
  const RecordedRequest& last = service.requests().back();
  EXPECT_EQ(last.path, "/api/v1/me/jobs");
  EXPECT_NE(last.rawQuery.find("status=completed"), std::string::npos);

  // Goes on from the chip that still has the focus, so the row has to follow the filters in the
  // tab order.
  ASSERT_TRUE(tabTo("jobs.home.row.job_demo_completed"));
  key(GDK_KEY_Return);
  waitFor([&] { return detail() && showsText("Confirm tomorrow's colour appointments"); });
}

TEST_F(JobsScreensTest, AFilterWithNothingOffersAllAndAFailedLoadItsRetry) {
  open("/jobs");
  // The demo list has to be there first. Only then is the route answered differently, so the two
  // filter changes below are what meets the new answers.
  waitFor([&] { return byName("jobs.home.rows") != nullptr; });
  // One handler gives both states: the failed filter gets a 503, and each other request an empty
  // list. The chip that is clicked decides which view comes up.
  service.onGet("/api/v1/me/jobs", [](const RecordedRequest& request, FakeReply& reply) {
    if (request.rawQuery.find("status=failed") != std::string::npos) {
      reply.json({{"code", "unavailable"}}, 503);
    } else {
      reply.json({{"jobs", json::array()}});
    }
  });
  clickName("jobs.home.filter.scheduled");
  waitFor([&] { return byName("jobs.home.empty") != nullptr; });
  EXPECT_TRUE(showsText(texts->jobsHomeEmptyFilteredTitle()));
  EXPECT_TRUE(showsText(texts->jobsHomeShowAll()));
  clickName("jobs.home.filter.failed");
  waitFor([&] { return byName("jobs.home.error") != nullptr; });
  EXPECT_TRUE(showsText(texts->jobsHomeLoadError()));
  pictures("home-error");
}

// A page of 50 tasks builds the rows in view, not all fifty; the last one comes when scrolled to and closes
// the card; a task that arrives by a live event takes the top, and the rows below keep their widgets.
TEST_F(JobsScreensTest, ALongListBuildsTheRowsInViewAndTakesANewTaskAtTheTop) {
  service.onGet("/api/v1/me/jobs", [](const RecordedRequest&, FakeReply& reply) {
    json jobs = json::array();
    // Each task is an hour older than the one before it, so job_0 is the newest and job_49 the
    // oldest, in the order the rows are expected to stand.
    for (int i = 0; i < 50; ++i)
      jobs.push_back({{"job_id", "job_" + std::to_string(i)},
                      {"status", "completed"},
                      {"objective", "Task number " + std::to_string(i)},
                      {"created_at", 1767000000 - i * 3600},
                      {"total_targets", 4},
                      {"finished_targets", 4}});
    reply.json({{"jobs", jobs}});
  });
  open("/jobs");
  waitFor([&] { return byName("jobs.home.row.job_0") != nullptr; });
  auto* rows = dynamic_cast<widgets::LazyRows*>(byName("jobs.home.rows"));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->count(), 50u);
  // A generous bound: it does not fix how many rows fit, only that fifty tasks do not make fifty
  // rows.
  EXPECT_LT(rows->builtRows().size(), 30u) << "only the rows in and near view";
  EXPECT_EQ(byName("jobs.home.row.job_49"), nullptr);
  auto* first = dynamic_cast<widgets::GroupedCardRow*>(rows->rowWidget(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->place(), widgets::GroupedPlace::first);
  Gtk::Allocation shown = first->get_allocation();
  EXPECT_LE(shown.get_width(), widgets::ConstrainedContent::kPageWidth) << "the column's width at 1024";

  // Row 49 has no widget until it comes near the view, so its place in the card can be read only
  // after this scroll.
  rows->scrollToRow(49);
  settle();
  ASSERT_NE(byName("jobs.home.row.job_49"), nullptr);
  auto* last = dynamic_cast<widgets::GroupedCardRow*>(rows->rowWidget(49));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->place(), widgets::GroupedPlace::last);

  // Back to the top, because the widgets of rows 1 to 3 are noted next and rows far from the view
  // may have none.
  rows->adjustment()->set_value(0);
  settle();
  // The rows below the first stay through the change (only the first, now a middle row, is built anew).
  std::vector<gpointer> below;
  // All pointers are stored before the next loop registers them. GObject remembers the address of
  // each element, and a push_back after that could move the vector and leave those addresses
  // dangling.
  for (std::size_t i = 1; i <= 3; ++i) below.push_back(rows->rowWidget(i)->gobj());
  // GObject sets the element to null when its widget is finalised, so a row that was thrown away
  // and built anew shows up as null below.
  for (gpointer& alive : below) g_object_add_weak_pointer(G_OBJECT(alive), &alive);
  // The event goes straight to the notifier, with no request in between. Its created_at is 3600
  // seconds after that of job_0, which makes it the newest task and puts it on top.
  wired.container.read(jobs::jobsListProvider.notifier())
      .applyJobStatusEvent({{"job_id", "job_new"},
                            {"status", "queued"},
                            {"objective", "A task made on another device"},
                            {"created_at", 1767003600},
                            {"total_targets", 2}});
  waitFor([&] { return byName("jobs.home.row.job_new") != nullptr; });
  EXPECT_EQ(rows->count(), 51u);
  auto* top = dynamic_cast<widgets::GroupedCardRow*>(rows->rowWidget(0));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->place(), widgets::GroupedPlace::first);
  EXPECT_NE(findByName(*top, "jobs.home.row.job_new"), nullptr);
  auto* second = dynamic_cast<widgets::GroupedCardRow*>(rows->rowWidget(1));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->place(), widgets::GroupedPlace::middle) << "the former first row is a middle row now";
  for (std::size_t i = 0; i < below.size(); ++i) {
    ASSERT_NE(below[i], nullptr) << "row " << i + 1 << " is kept";
    // The new task moves each row down by one, and `below` starts at row 1: element 0 was row 1
    // and is now row 2, hence i + 2.
    EXPECT_EQ(rows->rowWidget(i + 2)->gobj(), below[i]) << "and shown one place lower";
    // Unregistered before the vector goes out of scope; otherwise GObject would write null into
    // freed memory when the widget dies later.
    g_object_remove_weak_pointer(G_OBJECT(below[i]), &below[i]);
  }
  pictures("home-long");
}

// A service may send far more tasks than the page asked for: the list still builds only the rows that fit
// its view and a margin either side, at the top and after a jump to the end, however many the page brought.
TEST_F(JobsScreensTest, APageFarLargerThanAskedBuildsOnlyTheRowsInView) {
  constexpr int kSent = 1000;
  service.onGet("/api/v1/me/jobs", [](const RecordedRequest&, FakeReply& reply) {
    json jobs = json::array();
    for (int i = 0; i < kSent; ++i)
      jobs.push_back({{"job_id", "job_" + std::to_string(i)},
                      {"status", "completed"},
                      {"objective", "Task number " + std::to_string(i)},
                      {"created_at", 1767000000 - i * 3600},
                      {"total_targets", 4},
                      {"finished_targets", 4}});
    reply.json({{"jobs", jobs}});
  });
  open("/jobs");
  waitFor([&] { return byName("jobs.home.row.job_0") != nullptr; });
  auto* rows = dynamic_cast<widgets::LazyRows*>(byName("jobs.home.rows"));
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->count(), static_cast<std::size_t>(kSent));
  // What fits: the view and the margin built either side of it (half a view, at least 200 px), in rows no
  // shorter than the first one.
  const double rowHeight = rows->rowWidget(0)->get_allocated_height();
  ASSERT_GT(rowHeight, 0);
  const double page = rows->adjustment()->get_page_size();
  // With a view of 600 and rows of 60, the margin is the larger of 200 and 300, so (600 + 2 * 300)
  // / 60 gives 20 rows, and 2 more allow for a row cut at either edge: 22.
  const auto fit = static_cast<std::size_t>((page + 2 * std::max(200.0, page / 2)) / rowHeight) + 2;
  EXPECT_LE(rows->builtRows().size(), fit) << "at the top";
  // `builtRows` holds the rows there are now, while `rowsMade` counts the ones ever made. A row
  // built only to be measured and dropped again would show in the second alone.
  EXPECT_LE(rows->rowsMade(), fit) << "no row outside the view was built to be measured";
  rows->scrollToRow(kSent - 1);
  settle();
  ASSERT_NE(byName("jobs.home.row.job_" + std::to_string(kSent - 1)), nullptr);
  EXPECT_LE(rows->builtRows().size(), fit) << "at the end";
  // One set of rows for the top and one for the end: 44 of 1000 in the example above. A jump that
  // built its way down would go far beyond that.
  EXPECT_LE(rows->rowsMade(), 2 * fit) << "the rows between the top and the end were never built";
}

// A task's row that scrolls away is handed to the next task's row of its kind (its place in the card, its
// status, a count or none): each row shows its own task (its objective, count and time, and its names for
// assistive technology), and its tap opens that task.
TEST_F(JobsScreensTest, HomeRowsHandedOnWhileScrollingShowAndOpenTheirOwnTask) {
  // Static, so the lambdas below can use it without capturing it.
  static const char* const kStatuses[] = {"completed", "failed", "in_progress"};
  // Statuses repeat every 3 tasks and single calls every 4, so 12 tasks in a row hold each status
  // both with and without a count. Task 5 is in progress with 2 of 9 finished; task 8 is in
  // progress too, but a single call without a count. The total 4 + i differs from row to row, so a
  // count left over from another task is noticed.
  const auto summaryOf = [](int i) {
    return json{{"job_id", "job_" + std::to_string(i)},
                {"status", kStatuses[i % 3]},
                {"objective", "Task number " + std::to_string(i)},
                {"created_at", 1767000000 - i * 3600},
                {"total_targets", i % 4 == 0 ? 1 : 4 + i},
                {"finished_targets", i % 4 == 0 ? 1 : 2}};
  };
  service.onGet("/api/v1/me/jobs", [summaryOf](const RecordedRequest&, FakeReply& reply) {
    json jobs = json::array();
    for (int i = 0; i < 240; ++i) jobs.push_back(summaryOf(i));
    reply.json({{"jobs", jobs}});
  });
  open("/jobs");
  waitFor([&] { return byName("jobs.home.row.job_0") != nullptr; });
  auto* rows = dynamic_cast<widgets::LazyRows*>(byName("jobs.home.rows"));
  ASSERT_NE(rows, nullptr);
  const AppLocalizations& t = *texts;
  // Works out from the row's index alone what it must show and compares each row that is built
  // now. It runs after each scroll step, because a wrong text may be there only until the row is
  // handed on again.
  const auto expectOwnTasks = [&] {
    for (const auto& [index, row] : rows->builtRows()) {
      auto* target =
          dynamic_cast<widgets::TapTarget*>(findByName(*row, "jobs.home.row.job_" + std::to_string(index)));
      ASSERT_NE(target, nullptr) << "row " << index << " is named after its own task";
      const std::string title = "Task number " + std::to_string(index);
      EXPECT_EQ(accessibleName(*target), title);
      EXPECT_NE(findByText(*target, title), nullptr) << index;
      // Past its first call, a task of many recipients shows its progress.
      const std::string count = index % 4 == 0 ? "" : t.jobsHomeProgress(2, 4 + static_cast<int>(index));
      if (!count.empty()) {
        EXPECT_NE(findByText(*target, count), nullptr) << index << ": " << count;
      }
      const std::string status = jobStatusLabel(t, kStatuses[index % 3]);
      EXPECT_NE(findByText(*target, status), nullptr) << index;
      const char* description = atk_object_get_description(target->get_accessible()->gobj());
      ASSERT_NE(description, nullptr);
      // rfind with position 0 asks whether the text starts with the status and the count, in that
      // order and each followed by a comma. What comes after them is not compared.
      EXPECT_EQ(std::string(description).rfind(status + ", " + (count.empty() ? "" : count + ", "), 0), 0u)
          << index << ": " << description;
    }
  };
  // Moves half a view at a time, so rows leave at one end while others enter at the other, which
  // is when they are handed on. Row 239 has no widget until it is near; the 400 steps only keep a
  // broken list from looping for ever.
  for (int step = 0; step < 400 && !rows->rowWidget(239); ++step) {
    rows->adjustment()->set_value(rows->adjustment()->get_value() + rows->adjustment()->get_page_size() / 2);
    settle();
    expectOwnTasks();
  }
  ASSERT_NE(rows->rowWidget(239), nullptr);
  EXPECT_GT(rows->rowsRebound(), 0u);
  EXPECT_LT(rows->rowsMade(), rows->count()) << "rows were handed on rather than all built";
  // The rows at the end are handed-on ones: a tap opens the task the row shows.
  clickName("jobs.home.row.job_236");
  waitFor([&] { return router->location() == "/job/job_236"; });
}

TEST_F(JobsScreensTest, DetailOfARunningTaskPollsFollowsEventsAndStopsWhenThePageGoes) {
  // Opens the list first and pushes the detail by hand, so that the pop further down has the list
  // to go back to.
  open("/jobs");
  waitFor([&] { return byName("jobs.home.rows") != nullptr; });
  router->push("/job/job_demo_running");
  waitFor([&] { return byName("jobs.detail.recipients") != nullptr; });
  EXPECT_TRUE(showsText(texts->jobsOverviewTitle()));
  EXPECT_TRUE(showsText("Offer the openings of next week first. Never promise a discount."));
  EXPECT_TRUE(showsText("Booked")) << "the outcome breakdown";
  ASSERT_NE(detail(), nullptr);
  EXPECT_TRUE(detail()->notifier().polling());
  pictures("detail-running");

  const std::string path = "/api/v1/me/jobs/job_demo_running";
  const std::size_t before = count("GET", path);
  // Exactly one interval has to cause exactly one GET, which is why the count is compared for
  // equality and not just for growth.
  clock.advance(jobs::JobDetailNotifier::kPollInterval);
  waitFor([&] { return count("GET", path) == before + 1; });

  // A live status event for this job reloads it once and resets the marker; one for another job does not.
  demo.step();
  wired.container.read(jobStatusChangedIdProvider.notifier()).set(std::string("job_demo_queued"));
  settle();
  // Still one more than `before`: the marker named another job, so this page did not load again.
  EXPECT_EQ(count("GET", path), before + 1);
  wired.container.read(jobStatusChangedIdProvider.notifier()).set(std::string("job_demo_running"));
  waitFor([&] { return count("GET", path) == before + 2; });
  EXPECT_EQ(wired.container.read(jobStatusChangedIdProvider), std::nullopt);
  waitFor([&] { return showsText(texts->jobsOverviewFinishedValue(3, 5)); });

  router->pop();
  waitFor([&] { return detail() == nullptr; });
  const std::size_t gone = count("GET", path);
  // Three intervals pass after the page went; one timer left running would be enough to raise the
  // count.
  clock.advance(jobs::JobDetailNotifier::kPollInterval * 3);
  drainMainLoop();
  EXPECT_EQ(count("GET", path), gone) << "no poll after the page went";
}

TEST_F(JobsScreensTest, RecipientsFilterByStatusByKeyboardAndKeepTheirPositions) {
  open("/job/job_demo_running");
  waitFor([&] { return byName("jobs.detail.recipients.filters") != nullptr; });
  const AppLocalizations& t = *texts;
  // Completed, failed, calling and two pending recipients: calling counts as pending.
  for (const std::string& label : {t.jobsTargetFilterWithCount(t.jobsFilterAll(), 5),
                                   t.jobsTargetFilterWithCount(t.targetStatusCompleted(), 1),
                                   t.jobsTargetFilterWithCount(t.jobsFilterFailed(), 1),
                                   t.jobsTargetFilterWithCount(t.jobsFilterPending(), 3)})
    EXPECT_TRUE(showsText(label)) << label;

  activate();
  ASSERT_TRUE(tabTo("jobs.detail.recipients.filter.failed"));
  key(GDK_KEY_Return);
  // A new filter changes the list, and its rows are built only near the view. Each try therefore
  // scrolls to the recipients again before it looks.
  waitFor([&] {
    showRecipients();
    return shown("jobs.detail.target.1") && !shown("jobs.detail.target.0");
  });
  EXPECT_EQ(detail()->targetFilter(), "failed");
  EXPECT_EQ(focusName(), "jobs.detail.recipients.filter.failed") << "the focus stays on the chosen chip";
  // The failed recipient keeps its place in the job's list: its retry names position 1.
  clickName("jobs.detail.target.1");
  waitFor([&] { return byName("jobs.detail.target.1.retry") != nullptr; });
  pictures("detail-recipients-failed", "jobs.detail.recipients.filters");

  // A reload keeps the filter.
  const std::size_t before = count("GET", "/api/v1/me/jobs/job_demo_running");
  detail()->notifier().refresh();
  waitFor([&] { return count("GET", "/api/v1/me/jobs/job_demo_running") > before; });
  settle();
  EXPECT_EQ(detail()->targetFilter(), "failed");
  EXPECT_NE(byName("jobs.detail.target.1"), nullptr);
  // `shown` and not byName: a row waiting to be used again may still have this name without being
  // on screen.
  EXPECT_EQ(shown("jobs.detail.target.3"), nullptr);

  // Pending has to list positions 2 to 4, the call in progress among them. Its first and last
  // positions are waited for.
  clickName("jobs.detail.recipients.filter.pending");
  waitFor([&] {
    showRecipients();
    return byName("jobs.detail.target.2") && byName("jobs.detail.target.4");
  });
  EXPECT_EQ(shown("jobs.detail.target.0"), nullptr);
  EXPECT_EQ(shown("jobs.detail.target.1"), nullptr);
}

TEST_F(JobsScreensTest, AFilterThatListsNobodyOffersEveryRecipientAgain) {
  const AppLocalizations& t = *texts;
  // Every recipient of the completed task succeeded: "Failed" lists nobody.
  open("/job/job_demo_completed");
  waitFor([&] { return byName("jobs.detail.recipients.filters") != nullptr; });
  clickName("jobs.detail.recipients.filter.failed");
  waitFor([&] { return byName("jobs.detail.recipients.none") != nullptr; });
  EXPECT_TRUE(showsText(t.jobsNoTargetsFilter()));
  pictures("detail-recipients-none", "jobs.detail.recipients.filters");
  auto* none = dynamic_cast<widgets::EmptyState*>(byName("jobs.detail.recipients.none"));
  ASSERT_TRUE(none && none->secondaryAction());
  // The empty state's own button has to do what the "all" chip does: the filter, the rows and the
  // chip's selected look are all checked after it.
  none->secondaryAction()->clicked();
  waitFor([&] {
    showRecipients();
    return byName("jobs.detail.target.0") && byName("jobs.detail.target.2");
  });
  EXPECT_EQ(detail()->targetFilter(), "all");
  auto* all = dynamic_cast<widgets::AppChip*>(byName("jobs.detail.recipients.filter.all"));
  ASSERT_NE(all, nullptr);
  EXPECT_TRUE(all->selected());
}

TEST_F(JobsScreensTest, WhileLoadingTheListAndTheDetailShowTheirShapes) {
  // Answers that never come within the test: the pages stay in their loading state.
  service.onGet("/api/v1/me/jobs", [](const RecordedRequest&, FakeReply& reply) {
    // The list and a single job are separate requests, so both routes have to be held back for the
    // two pages to stay in their loading state.
    reply.json({{"jobs", json::array()}}).delay(std::chrono::hours(1));
  });
  service.onGet("/api/v1/me/jobs/:id", [](const RecordedRequest&, FakeReply& reply) {
    reply.json(json::object()).delay(std::chrono::hours(1));
  });
  open("/jobs");
  waitFor([&] { return byName("jobs.home.loading") != nullptr; });
  auto* list = dynamic_cast<jobs::JobListSkeleton*>(byName("jobs.home.loading"));
  ASSERT_NE(list, nullptr);
  // The number of placeholder rows is fixed by the skeleton and cannot depend on the jobs, which
  // are not known yet.
  EXPECT_EQ(list->rows().size(), static_cast<std::size_t>(jobs::JobListSkeleton::kRows));
  pictures("home-loading");
  open("/job/job_demo_running");
  waitFor([&] { return byName("jobs.detail.loading") != nullptr; });
  EXPECT_NE(dynamic_cast<jobs::JobDetailPlaceholder*>(byName("jobs.detail.loading")), nullptr);
  EXPECT_EQ(byName("jobs.detail.recipients"), nullptr);
  pictures("detail-loading");
}

// A task of many recipients builds the rows the page's view comes near, not a row per recipient; scrolled to
// its end, the rows of its start are gone again.
TEST_F(JobsScreensTest, ALongRecipientListBuildsOnlyTheRowsNearTheView) {
  json targets = json::array();
  for (int i = 0; i < 300; ++i) {
    // Counting from 1000 keeps the ending at four digits for all 300 recipients, so the numbers
    // are distinct and equally long.
    const std::string digits = std::to_string(1000 + i);
    targets.push_back({{"target_id", "t-long-" + std::to_string(i)},
                       {"name", "Recipient " + std::to_string(i)},
                       {"phone", "+1415555" + digits},
                       {"status", "completed"}});
  }
  openLongJob(targets);
  const auto built = [&] {
    return findAll(frame(),
                   [](Gtk::Widget& w) {
                     const std::string name = w.get_name();
                     // "jobs.detail.target." is 19 characters long. A further dot after it marks a
                     // part of a row, such as jobs.detail.target.1.retry, and is left out, so only
                     // the rows themselves are counted, and only those that are mapped.
                     return name.starts_with("jobs.detail.target.") &&
                            name.find('.', 19) == std::string::npos && w.get_mapped();
                   })
        .size();
  };
  EXPECT_NE(byName("jobs.detail.target.0"), nullptr);
  EXPECT_LT(built(), 40u) << "only the rows near the view";
  // Down to the end of the page, as far as its extent grows with the rows measured on the way.
  const Glib::RefPtr<Gtk::Adjustment> adjustment = detail()->scroller().get_vadjustment();
  for (int step = 0; step < 400 && !byName("jobs.detail.target.299"); ++step) {
    adjustment->set_value(adjustment->get_value() + adjustment->get_page_size() / 2);
    settle();
  }
  EXPECT_NE(byName("jobs.detail.target.299"), nullptr) << "the last row, once the page is scrolled to it";
  // Asked with `shown`, because a widget that was handed back may still be named after recipient
  // 0.
  EXPECT_EQ(shown("jobs.detail.target.0"), nullptr) << "the first rows went once far from view";
  EXPECT_LT(built(), 40u);
}

// A closed recipient's row that scrolls away is handed to the next closed row at its place in the card: each
// row shows its own recipient, and its tap opens that recipient.
TEST_F(JobsScreensTest, RecipientRowsHandedOnWhileScrollingShowAndOpenTheirOwnRecipient) {
  json targets = json::array();
  const auto phone = [](int i) { return "+1415555" + std::to_string(1000 + i); };
  for (int i = 0; i < 240; ++i) {
    json target{{"target_id", "t-long-" + std::to_string(i)}, {"phone", phone(i)}, {"status", "completed"}};
    // Each third recipient, from 1 on, has no name. Rows of both kinds are thus mixed, and a title
    // or subtitle left over from a row of the other kind is noticed.
    if (i % 3 != 1) target["name"] = "Recipient " + std::to_string(i);
    targets.push_back(target);
  }
  openLongJob(targets);
  auto* rows = dynamic_cast<widgets::PageRows*>(byName("jobs.detail.recipients"));
  ASSERT_NE(rows, nullptr);
  const auto expectOwnRecipients = [&] {
    // Unlike the count in the test before, this does not ask whether a row is mapped: whatever is
    // found in the list has to agree with the name it bears.
    for (Gtk::Widget* one : findAll(*rows, [](Gtk::Widget& w) {
           const std::string name = w.get_name();
           return name.starts_with("jobs.detail.target.") && name.find('.', 19) == std::string::npos;
         })) {
      auto* tile = dynamic_cast<widgets::AppListTile*>(one);
      ASSERT_NE(tile, nullptr);
      // The number after the 19 characters of the prefix is the recipient's position, from which
      // the expected texts are worked out.
      const int i = std::stoi(std::string(one->get_name()).substr(19));
      const std::string number = PhoneNumberService::formatForDisplayLtr(phone(i));
      const std::string title = i % 3 != 1 ? "Recipient " + std::to_string(i) : number;
      EXPECT_EQ(tile->titleView().get_text(), title) << i;
      ASSERT_NE(tile->subtitleView(), nullptr);
      // Both sides are truth values. Recipient 5 has the title "Recipient 5" and its number in the
      // subtitle; recipient 4 has no name, so the number is the title and must not appear a second
      // time below it.
      EXPECT_EQ(tile->subtitleView()->get_text().find(number) != std::string::npos, i % 3 != 1) << i;
    }
  };
  const Glib::RefPtr<Gtk::Adjustment> adjustment = detail()->scroller().get_vadjustment();
  for (int step = 0; step < 400 && !byName("jobs.detail.target.239"); ++step) {
    adjustment->set_value(adjustment->get_value() + adjustment->get_page_size() / 2);
    settle();
    expectOwnRecipients();
  }
  ASSERT_NE(byName("jobs.detail.target.239"), nullptr);
  EXPECT_GT(rows->rowsRebound(), 0u);
  EXPECT_LT(rows->rowsMade(), rows->count()) << "rows were handed on rather than all built";
  // The rows at the end are handed-on ones: a tap opens the recipient the row shows.
  clickName("jobs.detail.target.236");
  // The tile is looked up again on each try and not kept, so the check also holds if opening the
  // row puts another widget in its place.
  waitFor([&] {
    auto* tile = dynamic_cast<widgets::AppListTile*>(byName("jobs.detail.target.236"));
    return tile && tile->target().get_parent() && hasState(tile->target(), ATK_STATE_EXPANDED);
  });
  // The neighbours have to stay closed: being open belongs to the recipient and not to the widget
  // that was handed on.
  for (int other : {235, 237}) {
    auto* tile = dynamic_cast<widgets::AppListTile*>(byName("jobs.detail.target." + std::to_string(other)));
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(hasState(tile->target(), ATK_STATE_EXPANDED)) << other;
  }
}

TEST_F(JobsScreensTest, TwoRecipientsShowNoFilterChips) {
  open("/job/job_demo_paused");
  waitFor([&] { return byName("jobs.detail.recipients") != nullptr; });
  // Filters are for longer lists; the completed task above, with at least three recipients, does
  // show them.
  EXPECT_EQ(byName("jobs.detail.recipients.filters"), nullptr);
  EXPECT_NE(byName("jobs.detail.target.0"), nullptr);
  EXPECT_NE(byName("jobs.detail.target.1"), nullptr);
}

TEST_F(JobsScreensTest, ANewCallTimeOutsideCallingHoursIsAskedAboutOnce) {
  std::vector<json> bodies;
  service.onPatch("/api/v1/me/jobs/job_demo_scheduled/targets/0/schedule",
                  [&bodies](const RecordedRequest& request, FakeReply& reply) {
                    bodies.push_back(request.json());
                    // Plays the service's question: without the flag each request is refused with
                    // the code that asks for a confirmation and the recipient's local time, and
                    // with the flag it is accepted.
                    if (request.json().value("ignore_calling_window", false)) {
                      reply.json({{"target_id", "s1"}, {"status", "pending"}});
                    } else {
                      reply.json({{"code", "calling_window_confirmation"}, {"local_time", "3:10 AM"}}, 409);
                    }
                  });
  open("/job/job_demo_scheduled");
  waitFor([&] { return byName("jobs.detail.target.0") != nullptr; });
  clickName("jobs.detail.target.0");
  // Takes the time the picker proposes and waits for the question about calling hours. Each call
  // sends one request without the flag, which the service refuses.
  const auto pickTime = [&] {
    clickName("jobs.detail.target.0.reschedule");
    waitFor([&] { return !findAllOf<widgets::GlassPickerContent>(frame()).empty(); });
    findAllOf<widgets::GlassPickerContent>(frame()).front()->confirmButton().clicked();
    waitFor([&] { return findButton(frame(), texts->jobsCallingWindowConfirmAction()) != nullptr; });
  };

  // Declined: nothing more is sent.
  pickTime();
  EXPECT_TRUE(showsText(texts->jobsCallingWindowConfirmBody("3:10 AM")));
  pictures("detail-calling-window");
  dynamic_cast<Gtk::Button*>(findButton(frame(), texts->commonCancel()))->clicked();
  settle();
  // One request so far, the refused one: Cancel sent nothing. The flag is absent from it, not
  // false.
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_FALSE(bodies[0].contains("ignore_calling_window"));

  // Confirmed: exactly one more request, with the flag.
  pickTime();
  dynamic_cast<Gtk::Button*>(findButton(frame(), texts->jobsCallingWindowConfirmAction()))->clicked();
  // Three in all: the declined first pick, the refused second pick and the confirmed repeat of it.
  waitFor([&] { return bodies.size() == 3; });
  EXPECT_EQ(bodies[2]["ignore_calling_window"], true);
  // The repeat has to carry the time that was picked, not one worked out again.
  EXPECT_EQ(bodies[2]["scheduled_at"], bodies[1]["scheduled_at"]);
  // Lets anything still queued run before the count is read again, so a fourth request would be
  // noticed.
  drainMainLoop();
  EXPECT_EQ(bodies.size(), 3u);
}

TEST_F(JobsScreensTest, EditAScheduledTaskAndSaveOneUpdate) {
  open("/job/job_demo_scheduled");
  waitFor([&] { return byName("jobs.detail.target.0") != nullptr; });
  // Enters the form directly; the keyboard test below takes the way through the menu.
  detail()->enterEditMode();
  settle();
  ASSERT_TRUE(detail()->isEditing());
  EXPECT_TRUE(showsText(texts->jobsJobDetailEditJob()));
  Gtk::Widget* save = byName("jobs.detail.edit.save");
  ASSERT_NE(save, nullptr);
  EXPECT_FALSE(save->is_sensitive()) << "nothing changed yet";
  pictures("detail-edit");

  auto* objective = dynamic_cast<widgets::AppTextField*>(byName("jobs.detail.edit.objective"));
  auto* renamed = dynamic_cast<widgets::AppTextField*>(byName("jobs.detail.edit.target.s2"));
  ASSERT_TRUE(objective && renamed);
  // The blanks around both texts have to go before they are sent. The name has a no-break space in
  // front and an ideographic space behind, so trimming plain spaces alone would not do.
  objective->textView()->get_buffer()->set_text("  Remind Saturday clients  ");
  renamed->entry()->set_text("\u00A0 Chloe R.\u3000");
  clickName("jobs.detail.edit.tone.warm");
  // Back to "Now": the scheduled start is cleared.
  std::vector<widgets::AppCapsuleTabs*> tabs = findAllOf<widgets::AppCapsuleTabs>(frame());
  ASSERT_EQ(tabs.size(), 1u);
  // The task has a start time, so the second tab is selected. Choosing the first has to take the
  // time field away as well.
  EXPECT_EQ(tabs[0]->selectedIndex(), 1);
  tabs[0]->tab(0).tap();
  settle();
  EXPECT_EQ(byName("jobs.detail.edit.start_time"), nullptr);
  // The one question goes.
  auto* questions = dynamic_cast<jobs::QuestionsEditor*>(byName("job_form.questions"));
  ASSERT_NE(questions, nullptr);
  questions->removeButton(0).clicked();
  settle();
  EXPECT_TRUE(save->is_sensitive());
  clickName("jobs.detail.edit.save");
  waitFor([&] { return !detail()->isEditing(); });

  // Finds the first PUT in the log; the count at the end of the test makes sure that it is also
  // the only one.
  const auto put = std::find_if(service.requests().begin(), service.requests().end(),
                                [](const RecordedRequest& r) { return r.method == "PUT"; });
  ASSERT_NE(put, service.requests().end());
  EXPECT_EQ(put->path, "/api/v1/me/jobs/job_demo_scheduled");
  const json body = put->json();
  EXPECT_EQ(body["mission"]["objective"], "Remind Saturday clients");
  EXPECT_EQ(body["mission"]["tone"], "warm");
  // The form sends the whole task back, so what nobody touched has to be in the body unchanged:
  // persona, data to collect, verification and outcomes.
  EXPECT_EQ(body["mission"]["persona"], "Calling for Bright Smile Dental");
  EXPECT_FALSE(body["mission"].contains("questions")) << "an emptied list is left out";
  EXPECT_EQ(body["mission"]["data_to_collect"].size(), 2u);
  EXPECT_EQ(body["constraints"]["verification_required"]["verify_speaking_to"], "the patient");
  EXPECT_EQ(body["success_criteria"]["possible_outcomes"].size(), 2u);
  // The object is sent empty and not left out, in contrast to the emptied questions above.
  EXPECT_EQ(body["scheduling"], json::object()) << "the start is cleared";
  // Only the recipient that was renamed is sent, named by its id and with the trimmed name.
  EXPECT_EQ(body["targets"], json::array({{{"target_id", "s2"}, {"name", "Chloe R."}}}));
  waitFor([&] { return showsText("Remind Saturday clients"); });
  EXPECT_EQ(count("PUT", "/api/v1/me/jobs/job_demo_scheduled"), 1u);
}

TEST_F(JobsScreensTest, EditAndSaveByKeyboardAlone) {
  open("/job/job_demo_paused");
  waitFor([&] { return byName("jobs.detail.recipients") != nullptr; });
  activate();
  detail()->header()->overflowButton()->grab_focus();
  key(GDK_KEY_Return);
  // Checks which entry has the focus before Return is pressed, since another first entry would be
  // run just the same.
  ASSERT_TRUE(findByText(*dynamic_cast<Gtk::Window&>(frame()).get_focus(), texts->jobsJobDetailEditJob()))
      << "the menu's first entry";
  key(GDK_KEY_Return);
  ASSERT_TRUE(detail()->isEditing());
  // The form has many more stops than the list, so the limits are raised above the usual 80.
  ASSERT_TRUE(tabTo("jobs.detail.edit.tone.casual", 160));
  key(GDK_KEY_Return);
  // A stop on the way to Save: it shows that the add button can be reached, and the next line that
  // Tab also leads out of that editor again.
  ASSERT_TRUE(tabTo("job_form.outcomes", 160)) << "the outcomes' add button";
  ASSERT_TRUE(tabTo("jobs.detail.edit.save", 200));
  key(GDK_KEY_Return);
  waitFor([&] { return !detail()->isEditing(); });
  ASSERT_EQ(count("PUT", "/api/v1/me/jobs/job_demo_paused"), 1u);
}

TEST_F(JobsScreensTest, LeavingAnEditedFormAsksAndACallingTaskEditsOnlyItsMission) {
  open("/job/job_demo_scheduled");
  waitFor([&] { return byName("jobs.detail.target.0") != nullptr; });
  detail()->enterEditMode();
  settle();
  // Without changes the form closes at once.
  clickName("jobs.detail.edit.close");
  EXPECT_FALSE(detail()->isEditing());
  detail()->enterEditMode();
  settle();
  clickName("jobs.detail.edit.tone.formal");
  // The close button is the page's back button (Escape and Alt+Left press it).
  ASSERT_NE(dynamic_cast<widgets::AppBackButton*>(byName("jobs.detail.edit.close")), nullptr);
  clickName("jobs.detail.edit.close");
  waitFor([&] { return findButton(frame(), texts->commonKeepEditing()) != nullptr; });
  EXPECT_TRUE(showsText(texts->jobsDiscardEditsBody()));
  // Keep editing has to bring back the same form, with the changed tone still in the draft.
  dynamic_cast<Gtk::Button*>(findButton(frame(), texts->commonKeepEditing()))->clicked();
  settle();
  EXPECT_TRUE(detail()->isEditing());
  EXPECT_EQ(detail()->draft().tone, "formal");
  clickName("jobs.detail.edit.close");
  waitFor([&] { return findButton(frame(), texts->commonDiscard()) != nullptr; });
  dynamic_cast<Gtk::Button*>(findButton(frame(), texts->commonDiscard()))->clicked();
  settle();
  EXPECT_FALSE(detail()->isEditing());
  // Discarding sends nothing. It also means that the first PUT found below belongs to the running
  // task.
  EXPECT_EQ(count("PUT", "/api/v1/me/jobs/job_demo_scheduled"), 0u);

  // A task that is calling: the mission texts only, and only the mission is sent.
  open("/job/job_demo_running");
  waitFor([&] { return byName("jobs.detail.recipients") != nullptr; });
  detail()->enterEditMode();
  settle();
  // Questions, limits and the choice of a start are missing from the form while calls are running.
  EXPECT_EQ(byName("job_form.questions"), nullptr);
  EXPECT_EQ(byName("jobs.detail.edit.limits"), nullptr);
  EXPECT_TRUE(findAllOf<widgets::AppCapsuleTabs>(frame()).empty());
  clickName("jobs.detail.edit.tone.casual");
  clickName("jobs.detail.edit.save");
  waitFor([&] { return !detail()->isEditing(); });
  const auto put = std::find_if(service.requests().begin(), service.requests().end(),
                                [](const RecordedRequest& r) { return r.method == "PUT"; });
  ASSERT_NE(put, service.requests().end());
  const json body = put->json();
  EXPECT_EQ(body["mission"]["tone"], "casual");
  // The parts that the form does not show must be absent from the body, not sent empty: an empty
  // scheduling object, for example, is how the test above clears a start.
  EXPECT_FALSE(body.contains("success_criteria") || body.contains("constraints") ||
               body.contains("scheduling") || body.contains("targets"));
}

TEST_F(JobsScreensTest, RetryOneRecipientAndARefusedRetryLeavesItAsItWas) {
  open("/job/job_demo_running");
  waitFor([&] {
    showRecipients();
    return byName("jobs.detail.target.1") != nullptr;
  });
  clickName("jobs.detail.target.1");
  waitFor([&] { return byName("jobs.detail.target.1.retry") != nullptr; });
  EXPECT_TRUE(showsText(texts->jobsAttemptsTitle()));
  EXPECT_TRUE(showsText(texts->jobsAttemptsCount(2)));
  EXPECT_TRUE(showsText("Line was busy"));
  pictures("detail-recipient", "jobs.detail.target.1");

  service.onPost("/api/v1/me/jobs/job_demo_running/targets/1/retry",
                 [](const RecordedRequest&, FakeReply& reply) {
                   reply.json({{"code", "target_not_retryable"}}, 409);
                 });
  clickName("jobs.detail.target.1.retry");
  // The refusal has to be told to the user. The retry button checked next shows that the recipient
  // was not marked as pending in advance.
  waitFor([&] { return !told().empty(); });
  EXPECT_NE(byName("jobs.detail.target.1.retry"), nullptr) << "still failed, still offered";

  // Noted after the refusal, so the larger count at the end can only come from the retry that was
  // accepted.
  const std::size_t loads = count("GET", "/api/v1/me/jobs/job_demo_running");
  // Answers the same route again, this time with success, in place of the refusal above.
  service.onPost("/api/v1/me/jobs/job_demo_running/targets/1/retry",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
  clickName("jobs.detail.target.1.retry");
  waitFor([&] { return noticed(texts->jobsJobdetailscreenRetryingFailedCalls(1)); });
  // Two in all, one refused and one accepted: neither click was repeated by itself.
  EXPECT_EQ(count("POST", "/api/v1/me/jobs/job_demo_running/targets/1/retry"), 2u);
  EXPECT_GT(count("GET", "/api/v1/me/jobs/job_demo_running"), loads) << "reloaded after the change";
}

// The first recipient's analysis comes fenced and repeats the outcome and the summary; the middle of its
// call was left out of the transcript. The second recipient failed twice, once still unsettled.
TEST_F(JobsScreensTest, AResultShowsItsAnalysisTranscriptAndAttemptsAsTheServiceSentThem) {
  open("/job/job_demo_running");
  waitFor([&] { return byName("jobs.detail.recipients") != nullptr; });
  EXPECT_NE(byName("jobs.detail.progress"), nullptr) << "a running task with five recipients";
  ASSERT_NE(byName("jobs.detail.why_failed"), nullptr);
  // The failed recipient's two attempts: no answer and busy, one each of two.
  EXPECT_NE(findByText(*byName("jobs.detail.why_failed"), "Line was busy"), nullptr);
  EXPECT_NE(findByText(*byName("jobs.detail.why_failed"), texts->commonPercentValue("50")), nullptr);
  EXPECT_NE(byName("jobs.detail.aggregated.confirmed"), nullptr) << "the collected yes/no key";
  pictures("detail-overview", "jobs.detail.overview");

  showRecipients();
  clickName("jobs.detail.target.0");
  waitFor([&] { return byName("jobs.detail.analysis") != nullptr; });
  std::vector<std::string> analysis;
  // Collects the labels of the analysis alone. "Outcome" and "Summary" do appear elsewhere in the
  // result, so a search of the whole page could not tell a repetition.
  for (Gtk::Label* label : findAllOf<Gtk::Label>(*byName("jobs.detail.analysis")))
    analysis.push_back(label->get_text());
  for (const std::string& text : analysis) {
    EXPECT_EQ(text.find("```"), std::string::npos) << "no fence: " << text;
    // Compares whole labels, so a longer text that contains the word is still allowed.
    EXPECT_NE(text, "Outcome") << "shown above the analysis already";
    EXPECT_NE(text, "Summary");
  }
  EXPECT_NE(std::find(analysis.begin(), analysis.end(), "Sentiment"), analysis.end());
  EXPECT_NE(std::find(analysis.begin(), analysis.end(), "Price sensitive"), analysis.end()) << "nested";
  // Every turn, with the notice where the service left turns out.
  EXPECT_NE(byName("jobs.transcript.omitted"), nullptr);
  EXPECT_NE(byName("jobs.transcript.turn.4"), nullptr) << "the turns after the notice are shown";
  EXPECT_NE(byName("jobs.attempt.1.conversation"), nullptr);
  pictures("detail-result", "jobs.detail.analysis");
  // Closes the first recipient again, so that what is found next belongs to the second one.
  clickName("jobs.detail.target.0");

  clickName("jobs.detail.target.1");
  waitFor([&] { return showsText(texts->jobsAttemptsCount(2)); });
  EXPECT_TRUE(showsText(texts->prepaidJobCostPending())) << "an attempt whose cost is not final";
}

TEST_F(JobsScreensTest, ARecipientBeingCalledShowsItsCreditLimit) {
  service.onGet("/api/v1/me/subscriptions", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"billing_wallet", {{"available_credits", 40}, {"reserved_credits", 40}, {"revision", 3}}}});
  });
  service.onGet("/api/v1/me/jobs/job-1", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"job_id", "job-1"},
                {"status", "in_progress"},
                {"mission", {{"objective", "Confirm the delivery window"}}},
                {"targets",
                 {{{"target_id", "target-1"},
                   {"name", "Ava Thompson"},
                   {"phone", "+14155550111"},
                   {"status", "in_progress"}}}}});
  });
  // The budget is asked for by the recipient's target_id, whereas retry and reschedule use its
  // position.
  service.onGet("/api/v1/me/jobs/job-1/targets/target-1/budget",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(activeJobBudgetReading()); });
  // Held to the end of the test, so the account has a listener throughout. The task is opened only
  // once the account is loaded.
  auto account = wired.container.listen(subscriptionsProvider, [](const auto&, const auto&) {});
  wired.container.read(sessionPresenceProvider)->set(true);
  waitFor([&] { return !wired.container.read(subscriptionsProvider).isLoading(); });
  open("/job/job-1");
  waitFor([&] { return byName("jobs.budget.target-1") != nullptr; });
  // Moves the clock by nothing, so the time left is still the full 5:00 when it is first read.
  clock.advance(std::chrono::seconds(0));
  waitFor([&] { return byName("jobs.budget.time_left") != nullptr; });
  EXPECT_TRUE(showsText(texts->prepaidCallTimeLeft("5:00")));
  EXPECT_TRUE(showsText(texts->prepaidChargedSoFar(0)));
  // Three seconds on the clock turn 5:00 into 4:57. No new reading is set up for this.
  clock.advance(std::chrono::seconds(3));
  settle();
  EXPECT_TRUE(showsText(texts->prepaidCallTimeLeft("4:57"))) << "counted down on the clock";
  pictures("detail-budget", "jobs.budget.target-1");
}

TEST_F(JobsScreensTest, TheDemoCallsBudgetsReadAsTheServiceWouldSendThem) {
  service.onGet("/api/v1/me/subscriptions", [](const RecordedRequest&, FakeReply& reply) {
    reply.json(
        {{"billing_wallet", {{"available_credits", 1340}, {"reserved_credits", 40}, {"revision", 7}}}});
  });
  auto account = wired.container.listen(subscriptionsProvider, [](const auto&, const auto&) {});
  wired.container.read(sessionPresenceProvider)->set(true);
  waitFor([&] { return !wired.container.read(subscriptionsProvider).isLoading(); });
  open("/job/job_demo_running");
  waitFor([&] {
    showRecipients();
    return byName("jobs.detail.target.2") != nullptr;
  });
  clickName("jobs.detail.target.2");
  // Ids count from 1 and positions from 0: t3 is the recipient at position 2, and t4 the one at
  // position 3.
  waitFor([&] { return byName("jobs.budget.t3") != nullptr; });
  clock.advance(std::chrono::seconds(0));
  waitFor([&] { return byName("jobs.budget.time_left") != nullptr; });

  // A recipient still to be called offers the estimate of its call, and shows it once asked.
  clickName("jobs.detail.target.3");
  waitFor([&] { return byName("jobs.estimate.t4") != nullptr; });
  clickName("jobs.estimate.t4");
  waitFor([&] { return byName("jobs.estimate.quote.t4") != nullptr; });
  EXPECT_TRUE(showsText(texts->prepaidQuoteJobNote()));

  // The next step ends that call and starts the next one, with its budget hint.
  demo.step();
  // The demo writes its events to `sent`, so the hint is looked for there.
  const auto hint =
      std::find_if(sent.begin(), sent.end(), [](const auto& e) { return e.first == "job_budget"; });
  ASSERT_NE(hint, sent.end());
  // Read with the client's own model, so the demo's data must have the form the client expects,
  // not just the right values.
  const JobBudgetHint read = JobBudgetHint::fromJson(hint->second);
  EXPECT_EQ(read.targetId(), "t4");
  EXPECT_EQ(read.stage(), "started");
}

TEST_F(JobsScreensTest, ResultsAreSavedWhereTheUserChooses) {
  const std::string folder = makeTempDir("job-export");
  // Sets the selector's answer in advance, so no dialog has to be worked.
  files->answerWith(folder + "/chosen.csv");
  open("/job/job_demo_completed");
  waitFor([&] { return byName("jobs.detail.recipients") != nullptr; });
  pictures("detail-completed");
  ASSERT_NE(detail(), nullptr);
  chooseOverflowEntry(texts->jobsExportButton());
  waitFor([&] { return g_file_test((folder + "/chosen.csv").c_str(), G_FILE_TEST_EXISTS); });
  std::ifstream in(folder + "/chosen.csv");
  std::stringstream text;
  text << in.rdbuf();
  // The header line is 34 characters long with its line break, so the comparison covers exactly
  // that line.
  EXPECT_EQ(text.str().substr(0, 34), "name,phone,status,outcome,summary\n");
  EXPECT_NE(text.str().find("Emma Scott,+14155550141,completed,booked"), std::string::npos);
  ASSERT_EQ(files->saveRequests().size(), 1u);
  // The proposed name contains the job's id, while the file is written under the name the user
  // chose.
  EXPECT_EQ(files->saveRequests()[0].suggestedName, "call-task-job_demo_completed-results.csv");
}

TEST_F(JobsScreensTest, APausedTaskExplainsWhyAndResumes) {
  open("/job/job_demo_paused");
  waitFor([&] { return byName("jobs.detail.pause_banner") != nullptr; });
  EXPECT_TRUE(showsText(texts->jobRefusalSubscriptionRequired()));
  EXPECT_NE(byName("jobs.detail.view_plans"), nullptr);
  pictures("detail-paused");
  clickName("jobs.detail.resume");
  waitFor([&] { return byName("jobs.detail.pause_banner") == nullptr; });
  ASSERT_FALSE(service.requests().empty());
  // The banner has gone after a single PATCH, so the resume was sent once and not repeated.
  EXPECT_EQ(count("PATCH", "/api/v1/me/jobs/job_demo_paused/status"), 1u);
  // The activity feed and the category views show the task too, and catch up with the change.
  waitFor([&] {
    return count("GET", "/api/v1/me/actions") > 0 && count("GET", "/api/v1/me/actions/categorized") > 0;
  });
}

TEST_F(JobsScreensTest, CancellingATaskAsksFirstAndKeepingItSendsNothing) {
  open("/job/job_demo_scheduled");
  waitFor([&] { return byName("jobs.detail.recipients") != nullptr; });
  // Opens the question and checks its texts. Both halves of the test start here, so the question
  // has to come up again after it was once answered with "keep".
  const auto chooseCancel = [&] {
    chooseOverflowEntry(texts->jobsDetailCancelCampaign());
    waitFor([&] { return findButton(frame(), texts->jobsDetailKeepCampaign()) != nullptr; });
    EXPECT_TRUE(showsText(texts->jobsDetailCancelConfirmTitle()));
    EXPECT_TRUE(showsText(texts->jobsDetailCancelConfirmBody()));
  };
  chooseCancel();
  dynamic_cast<Gtk::Button*>(findButton(frame(), texts->jobsDetailKeepCampaign()))->clicked();
  // Waits until the dialog has closed; only then does a count of 0 say that keeping the task sent
  // nothing.
  waitFor([&] { return findButton(frame(), texts->jobsDetailKeepCampaign()) == nullptr; });
  EXPECT_EQ(count("PATCH", "/api/v1/me/jobs/job_demo_scheduled/status"), 0u) << "kept, nothing is sent";

  chooseCancel();
  dynamic_cast<Gtk::Button*>(findButton(frame(), texts->jobsDetailCancelCampaign()))->clicked();
  waitFor([&] { return count("PATCH", "/api/v1/me/jobs/job_demo_scheduled/status") == 1u; });
  // No PATCH had been sent before the confirmation, so the first one in the log is the
  // cancellation.
  const auto patch = std::find_if(service.requests().begin(), service.requests().end(),
                                  [](const RecordedRequest& r) { return r.method == "PATCH"; });
  ASSERT_NE(patch, service.requests().end());
  EXPECT_EQ(patch->json().value("status", ""), "cancelled");
}

// A failed single call says why above its results, whether the reason is an attempt's failure code, its
// result's outcome, or nothing at all.
TEST_F(JobsScreensTest, AFailedSingleCallSaysWhyItFailed) {
  // The plain attempt gives no reason by itself; a copy of it with a failure code makes the first
  // case.
  const json attempt{{"attempt_number", 1}, {"started_at", 1767700800}, {"duration_seconds", 24}};
  json coded = attempt;
  coded["failure_code"] = "insufficient_credits";
  const struct Case {
    const char* id;
    json target;
    std::string reason;
  } cases[] = {
      {"coded", {{"attempts", json::array({coded})}}, texts->jobRefusalInsufficientCredits()},
      {"voicemail",
       {{"attempts", json::array({attempt})},
        {"result", {{"outcome", "voicemail"}, {"summary", "A greeting."}}}},
       "Went to voicemail"},
      {"silent", json::object(), texts->jobsResultWhyFailedNoReason()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    json target{{"target_id", "t1"}, {"phone", "+14155550161"}, {"status", "failed"}};
    // Adds the case's keys to the common recipient. The first case brings attempts with a code,
    // the second attempts and a result, and the third nothing, so that one must fall back to the
    // text for no reason.
    target.update(c.target);
    service.onGet(std::string("/api/v1/me/jobs/single_") + c.id,
                  [target](const RecordedRequest& request, FakeReply& reply) {
                    // The id is cut from the end of the path, so the answer fits whichever job was
                    // asked for: /api/v1/me/jobs/single_coded gives single_coded.
                    reply.json({{"job_id", request.path.substr(request.path.rfind('/') + 1)},
                                {"job_type", "single"},
                                {"status", "failed"},
                                {"mission", {{"objective", "Confirm the delivery"}}},
                                {"targets", json::array({target})},
                                {"created_at", 1767700000},
                                {"updated_at", 1767700900}});
                  });
    open(std::string("/job/single_") + c.id);
    waitFor([&] { return byName("jobs.detail.why_call_failed") != nullptr; });
    EXPECT_NE(findByText(*byName("jobs.detail.why_call_failed"), c.reason), nullptr);
    // Counts all widgets of that name, because byName gives back one and would hide a second.
    EXPECT_EQ(
        findAll(frame(), [](Gtk::Widget& w) { return w.get_name() == "jobs.detail.why_call_failed"; }).size(),
        1u)
        << "said once";
    if (std::string(c.id) == "voicemail") pictures("detail-single-failed", "jobs.detail.why_call_failed");
  }
}

TEST_F(JobsScreensTest, AnUnreadableJobShowsTheRecoveryView) {
  service.onGet("/api/v1/me/jobs/broken", [](const RecordedRequest&, FakeReply& reply) {
    // A single unreadable time, deep inside an attempt, is enough: the page shows its error view
    // and not a task with a gap in it.
    reply.json({{"job_id", "broken"}, {"targets", {{{"attempts", {{{"started_at", "not a date"}}}}}}}});
  });
  open("/job/broken");
  waitFor([&] { return byName("jobs.detail.error") != nullptr; });
  EXPECT_TRUE(showsText(texts->jobsJobdetailscreenFailedToLoadJob()));
  // A job that could not be read must not be asked for again and again in the background.
  EXPECT_FALSE(detail()->notifier().polling());
}

TEST_F(JobsScreensTest, BlockedNumbersUnblockByKeyboardAloneAndBlockANumber) {
  open("/settings/blocked-numbers");
  waitFor([&] { return byName("blocked_numbers.rows") != nullptr; });
  EXPECT_TRUE(showsText(texts->blockedNumbersIntro()));
  EXPECT_TRUE(showsText("Requested by email"));
  pictures("blocked-numbers");

  activate();
  ASSERT_TRUE(tabTo("blocked_numbers.unblock.+14155550199"));
  key(GDK_KEY_Return);
  waitFor([&] { return findButton(frame(), texts->blockedNumbersUnblockNumber()) != nullptr; });
  // The question names both the reason for the block and the number in its readable form.
  EXPECT_TRUE(showsText(texts->blockedNumbersUnblockDialogBodyWithReason(
      texts->blockedNumbersReasonCalleeRequest(), PhoneNumberService::formatForDisplayLtr("+14155550199"))));
  auto* confirm = dynamic_cast<Gtk::Button*>(findButton(frame(), texts->blockedNumbersUnblockNumber()));
  ASSERT_NE(confirm, nullptr);
  // Puts the focus on the confirming button by hand, so the Return after it does not depend on
  // where the dialog sets its focus.
  confirm->grab_focus();
  key(GDK_KEY_Return);
  // Asks for the list as well: while it loads again the row could be missing only because no rows
  // are there.
  waitFor([&] {
    return byName("blocked_numbers.row.+14155550199") == nullptr && byName("blocked_numbers.rows");
  });
  // The number is compared as the service reads it, with a plain plus sign.
  EXPECT_EQ(count("DELETE", "/api/v1/me/dnc/+14155550199"), 1u);

  clickName("blocked_numbers.add_button");
  waitFor([&] { return byName("blocked_numbers.add.phone") != nullptr; });
  auto* phone = dynamic_cast<widgets::AppTextField*>(byName("blocked_numbers.add.phone"));
  ASSERT_NE(phone, nullptr);
  // Refused in the form itself. The single POST counted below shows that this try never reached
  // the service.
  phone->entry()->set_text("55501");
  clickName("blocked_numbers.add.submit");
  EXPECT_TRUE(showsText(texts->blockedNumbersInvalidPhone())) << "too few digits: refused at once";
  pictures("blocked-numbers-add");
  // Blanks of any kind around the number and a note of blanks alone are no text.
  phone->entry()->set_text("\u00A0+1 415-555-0177\u3000");
  auto* note = dynamic_cast<widgets::AppTextField*>(byName("blocked_numbers.add.note"));
  ASSERT_NE(note, nullptr);
  // An em space and a no-break space only: not empty as text, but it has to count as no note.
  note->entry()->set_text("\u2003\u00A0");
  clickName("blocked_numbers.add.submit");
  waitFor([&] { return byName("blocked_numbers.row.+14155550177") != nullptr; });
  ASSERT_EQ(count("POST", "/api/v1/me/dnc"), 1u);
  for (const RecordedRequest& request : service.requests()) {
    if (request.method == "POST" && request.path == "/api/v1/me/dnc") {
      // Compares the whole body, so a note sent as an empty text would fail. The number has lost
      // its spaces and hyphens: +14155550177.
      EXPECT_EQ(request.json(), json({{"phone", "+14155550177"}})) << "no note when none was given";
    }
  }
}

class JobsScreensArabic : public JobsScreensTest {
 protected:
  // The same fixture in another language, so the helpers and demo tasks are the ones above.
  JobsScreensArabic() : JobsScreensTest("ar") {}
};

TEST_F(JobsScreensArabic, HomeAndDetailRightToLeft) {
  open("/jobs");
  waitFor([&] { return byName("jobs.home.rows") != nullptr; });
  // The direction is checked on the lists themselves; the pictures are for looking at.
  expectRightToLeft("jobs.home.rows");
  pictures("home-ar");
  open("/job/job_demo_running");
  waitFor([&] { return byName("jobs.detail.recipients") != nullptr; });
  expectRightToLeft("jobs.detail.recipients");
  pictures("detail-ar");
  open("/job/job_demo_scheduled");
  waitFor([&] { return byName("jobs.detail.recipients") != nullptr; });
  detail()->enterEditMode();
  settle();
  pictures("detail-edit-ar");
}

class JobsScreensJapanese : public JobsScreensTest {
 protected:
  JobsScreensJapanese() : JobsScreensTest("ja") {}
};

// Checks only that the pages come up in this language; how the texts fit is left to the pictures.
TEST_F(JobsScreensJapanese, HomeAndDetailInJapanese) {
  open("/jobs");
  waitFor([&] { return byName("jobs.home.rows") != nullptr; });
  pictures("home-ja");
  open("/job/job_demo_completed");
  waitFor([&] { return byName("jobs.detail.recipients") != nullptr; });
  pictures("detail-ja");
  open("/job/job_demo_scheduled");
  waitFor([&] { return byName("jobs.detail.recipients") != nullptr; });
  detail()->enterEditMode();
  settle();
  // Scrolled down to the limits, so the lower part of the form is pictured, while the Arabic test
  // pictures its top.
  pictures("detail-edit-ja", "jobs.detail.edit.limits");
}

}  // namespace
}  // namespace velmora::testing
