// The Build tab in a real window against the fake service: the overview's order and statuses (pictures), the
// destination search pill opening a result from the header, a workspace's next step and links, calling in
// notes mode, an id that names no workflow, and the SMS connection sheet with its grants.

#include "clientcore/features/onboarding/build_screen.h"

#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <utility>
#include <vector>

#include "clientcore/core/navigation/post_auth_decision.h"
#include "clientcore/core/providers/workflow_readiness_provider.h"
#include "clientcore/core/views/app_destination_search.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/features/onboarding/sms_connection_sheet.h"
#include "clientcore/features/onboarding/state/build_workspace.h"
#include "clientcore/features/onboarding/state/first_run_flow.h"
#include "clientcore/features/onboarding/state/workflow_next_step.h"
#include "tests/clientcore/features/onboarding/onboarding_screen_fixture.h"
#include "tests/support/dev_service/dev_account_seed.h"
#include "tests/support/dev_service/dev_onboarding.h"
#include "tests/support/modal_lifetime.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// The date and the text are both allocated by GLib and released here; the text is copied into the
// std::string before g_free() takes it away.
std::string nowIso() {
  GDateTime* now = g_date_time_new_now_utc();
  gchar* text = g_date_time_format_iso8601(now);
  std::string iso(text);
  g_free(text);
  g_date_time_unref(now);
  return iso;
}

// The handlers build their replies from the fixture's fields when a request arrives, not when they
// are registered. A test can therefore set the fields before open(), or change them later and
// invalidate the readiness provider to have the page ask again.
class BuildScreenTest : public OnboardingScreensTest {
 protected:
  explicit BuildScreenTest(bool scaffoldProviders = false, const std::string& locale = "en")
      : OnboardingScreensTest(locale, {}, scaffoldProviders) {
    profile =
        dev_seed::profile(dev_seed::Identity{"user-1", "demo@example.com", "Demo", "2026-01-01T00:00:00Z"});
    service.onGet("/api/v1/me/profile",
                  [this](const RecordedRequest&, FakeReply& reply) { reply.json(profile); });
    service.onGet("/api/v1/me/workflows/readiness", [this](const RecordedRequest&, FakeReply& reply) {
      // Read on every request, so a test can fail the check while a page is open and let the next
      // one succeed.
      if (readinessDown)
        reply.json({{"error", "unavailable"}}, 503);
      else
        reply.json(readiness);
    });
    service.onGet("/api/v1/me/inbound-agents", [this](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"agents", agents}});
    });
    service.onGet("/api/v1/auth/oauth-grants", [this](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"grants", grants}});
    });
  }
  // Looks for the overview first, then tries the workspace name of each capability. A missing name
  // or another widget type gives null from dynamic_cast and the search goes on; null at the end
  // means that no Build page exists.
  onboarding::BuildScreen* screen() {
    if (auto* overview = dynamic_cast<onboarding::BuildScreen*>(byName("build"))) return overview;
    for (const VelmoraCapability one : VelmoraCapability::values()) {
      if (auto* page =
              dynamic_cast<onboarding::BuildScreen*>(byName("build.workspace." + std::string(one.id()))))
        return page;
    }
    return nullptr;
  }
  // Stricter than byName() != nullptr: a widget can exist in the tree while it is hidden or not
  // yet mapped, and here it must be on screen.
  bool shown(const std::string& name) {
    Gtk::Widget* found = byName(name);
    return found && reallyVisible(*found) && found->get_mapped();
  }
  // Gives an empty string for a missing row, another widget type or a tile without a subtitle, so
  // waits can poll it until the status has arrived.
  std::string subtitleOf(const std::string& name) {
    auto* tile = dynamic_cast<widgets::AppListTile*>(byName(name));
    if (!tile || !tile->subtitleView()) return {};
    return tile->subtitleView()->get_text();
  }

  json profile;
  // A test adjusts single fields of this seed, mostly in numbers[0], to move a workflow from one
  // status to another.
  json readiness = devReadiness("user-1", nowIso());
  json agents = json::array();
  json grants = json::array();
  bool readinessDown = false;
};

// Checks the plain functions behind the screens, so it needs neither a window nor the fake
// service.
TEST(BuildWorkspaceRules, OrderDescriptionsRoutesAndStatuses) {
  using C = VelmoraCapability;
  // Live call notes count as calling, so the result has calling and no entry for notes. The chosen
  // two come first, and calling leads although sms was named first; the four others follow.
  const std::vector<C> ordered = onboarding::orderedBuildCapabilities({C::sms, C::liveCallNotes});
  const std::vector<C> expected = {
      C::calling, C::sms, C::aiReceptionist, C::aiAssistant, C::meetingRecorder, C::recruitingOutreach};
  EXPECT_EQ(ordered, expected);
  // Follows the same folding: notes use the phone page, as calling's task. The assistant has no
  // task page, which is nullopt and not an empty route.
  EXPECT_EQ(onboarding::buildTaskRoute(C::liveCallNotes), "/phone");
  EXPECT_EQ(onboarding::buildTaskRoute(C::aiAssistant), std::nullopt);
  EXPECT_EQ(onboarding::buildHistoryRoute(C::meetingRecorder), "/dashboard?source=voice_notes");
  // A query on /profile picks a tab, so the route switches tabs, while the deeper path
  // /profile/edit and a page outside the tabs do not.
  EXPECT_TRUE(onboarding::buildRouteSwitchesTab("/profile?tab=2"));
  EXPECT_FALSE(onboarding::buildRouteSwitchesTab("/profile/edit"));
  // The base URL's trailing slash must not double: ".../api/v1/" joined with "mcp/sms" keeps a
  // single slash between them.
  EXPECT_FALSE(onboarding::buildRouteSwitchesTab("/inbound-agents"));
  EXPECT_EQ(onboarding::smsConnectionUrl("https://api.example.com/api/v1/"),
            "https://api.example.com/api/v1/mcp/sms");
}

TEST_F(BuildScreenTest, TheOverviewPutsTheChosenWorkflowsFirst) {
  // Live call notes are chosen here as well, so this covers the same folding into calling on the
  // real page.
  profile["preferred_capabilities"] = {"sms", "live_call_notes"};
  readiness["numbers"][0]["did_ready"] = true;
  readiness["numbers"][0]["purchased"] = true;
  open("/build");
  // The statuses depend on replies that arrive after the page is drawn, so the test waits for the
  // subtitles and not just for the rows.
  waitFor([this] {
    return !subtitleOf("build.row.calling").empty() && !subtitleOf("build.row.ai_receptionist").empty();
  });
  EXPECT_TRUE(showsText("Your workflows"));
  EXPECT_TRUE(showsText("Other workflows"));
  // A number is in place, but no receptionist.
  EXPECT_EQ(subtitleOf("build.row.ai_receptionist"), "Needs setup");
  EXPECT_NE(byName("build.search"), nullptr);
  screenshots("build-overview");
}

TEST_F(BuildScreenTest, TheFirstOfferCardAdvertisesUntilDismissed) {
  // No subscription and no switch offer, so the first offer is the only campaign left for the page
  // to show.
  service.onGet("/api/v1/me/subscriptions", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"subscriptions", json::array()}});
  });
  service.onGet("/api/v1/me/subscriptions/stripe-switch-offer", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"eligible", false}});
  });
  service.onGet("/api/v1/me/subscriptions/stripe-first-offer", [](const RecordedRequest&, FakeReply& reply) {
    // Amounts are in minor units: 2900 is 29.00 usd and 2552 is 25.52 usd, which is 88% of the
    // list price. A monthly price is the only offer, so the yearly title must stay away.
    reply.json({{"eligible", true},
                {"offers",
                 {{{"target_plan_id", "pro"},
                   {"target_cadence", "monthly"},
                   {"currency", "usd"},
                   {"list_amount_minor", 2900},
                   {"offer_amount_minor", 2552}}}}});
  });
  service.onPost("/api/v1/me/subscriptions/stripe-first-offer/impression",
                 [](const RecordedRequest&, FakeReply& reply) {
                   reply.json({{"claimed", true}});
                 });
  open("/build");
  waitFor([this] { return byName("billing.stripe_first") != nullptr; });
  EXPECT_TRUE(showsText(texts->stripeFirstTitle()));
  EXPECT_TRUE(showsText(texts->stripeSwitchTitle()));
  EXPECT_FALSE(showsText(texts->stripeSwitchYearTitle())) << "only a monthly price";
  screenshots("build-first-offer");
  clickName("billing.stripe_campaign.close");
  EXPECT_EQ(byName("billing.stripe_first"), nullptr);
  // Readiness checked again redraws the page; the dismissed card stays away.
  wired.container.invalidate(onboarding::workflowReadinessProvider);
  waitFor([this] { return !subtitleOf("build.row.calling").empty(); });
  EXPECT_EQ(byName("billing.stripe_first"), nullptr);
}

TEST_F(BuildScreenTest, TheSearchPillOpensADestinationFromTheHeader) {
  open("/build");
  waitFor([this] { return byName("build.search") != nullptr; });
  // front() relies on the wait above: the overview, with the pill inside it, must already exist.
  auto* search = findAllOf<widgets::AppDestinationSearch>(*byName("build")).front();
  search->target().tap();
  settle();
  // Searched from the top-level window and not within the overview, and looked up again on every
  // poll, because the page may not exist yet right after the tap.
  auto pages = findAllOf<widgets::DestinationSearchPage>(*byName("build")->get_toplevel());
  waitFor([&] {
    pages = findAllOf<widgets::DestinationSearchPage>(*byName("build")->get_toplevel());
    return !pages.empty();
  });
  ASSERT_FALSE(pages.empty());
  pages.front()->field().set_text("Integrations");
  settle();
  // The query must match something before front() is used on shown() and rows(). The test takes
  // the first row to stand for the first destination shown.
  ASSERT_FALSE(pages.front()->shown().empty());
  // Copied before the tap, since the navigation may take the search page and its entries away.
  const std::string path = pages.front()->shown().front().path;
  pages.front()->rows().front()->target().tap();
  waitFor([&] { return router->state().path() == path; });
}

TEST_F(BuildScreenTest, TheKeyboardFocusStaysPutWhenReadinessIsCheckedAgain) {
  open("/build");
  waitFor([this] { return !subtitleOf("build.row.sms").empty(); });
  activate();
  ASSERT_TRUE(tabTo("build.row.sms"));
  // Counting the checks beforehand lets the wait below tell the new request from the one that
  // first filled the page.
  const std::size_t checks = requestsTo("GET", "/api/v1/me/workflows/readiness").size();
  wired.container.invalidate(onboarding::workflowReadinessProvider);
  waitFor([&] { return requestsTo("GET", "/api/v1/me/workflows/readiness").size() > checks; });
  settle();
  EXPECT_EQ(focusName(), "build.row.sms");
  // Return must open the SMS workspace, which shows that the focus sits on a working row and not
  // merely on a widget with the right name.
  key(GDK_KEY_Return);
  waitFor([&] { return router->location() == "/build/sms"; });
}

// A check that fails after one that answered keeps the statuses on screen, with the failure and its Retry
// beside them; the Retry brings fresh statuses without leaving the page.
TEST_F(BuildScreenTest, AFailedCheckKeepsTheStatusesWithTheFailureAndRetry) {
  // A ready number without a receptionist gives "Needs setup", a status definite enough to
  // recognize after the failed check.
  readiness["numbers"][0]["did_ready"] = true;
  readiness["numbers"][0]["purchased"] = true;
  open("/build");
  waitFor([this] { return subtitleOf("build.row.ai_receptionist") == "Needs setup"; });
  // The service must be down before the invalidation, or the new check would succeed.
  readinessDown = true;
  wired.container.invalidate(onboarding::workflowReadinessProvider);
  waitFor([this] { return byName("build.failed") != nullptr; });
  EXPECT_EQ(subtitleOf("build.row.ai_receptionist"), "Needs setup") << "the kept status";
  EXPECT_NE(byName("build.row.sms"), nullptr);
  EXPECT_TRUE(showsText(texts->commonRetry()));
  screenshots("build-overview-failed-reload");
  // The service recovers and gains a receptionist before Retry is pressed, so the repeated check
  // has something new to bring.
  readinessDown = false;
  agents = {{{"id", "agent-1"}, {"name", "Front desk"}}};
  auto* failure = findAllOf<widgets::RecoveryErrorView>(*byName("build.failed")).front();
  failure->retryButton().clicked();
  waitFor([this] { return byName("build.failed") == nullptr; });
  EXPECT_NE(byName("build.row.ai_receptionist"), nullptr);

  // The second half repeats the failure inside a workspace, where the next-step card carries it
  // and the links below must stay usable.
  open("/build/ai_receptionist");
  waitFor([this] { return byName("build.next-step") != nullptr && showsText("Set up your receptionist"); });
  readinessDown = true;
  wired.container.invalidate(onboarding::workflowReadinessProvider);
  waitFor([this] { return showsText(texts->workflowCheckFailedTitle()); });
  EXPECT_NE(byName("build.link.receptionists"), nullptr) << "the workspace stays";
  EXPECT_NE(byName("build.link.history"), nullptr);
  screenshots("build-workspace-failed-reload");
  readinessDown = false;
  // While the check has failed, the next-step button acts as its retry: once the service answers
  // again, pressing it clears the failure text.
  clickName("workflow.next-step.ai_receptionist.action");
  waitFor([this] { return !showsText(texts->workflowCheckFailedTitle()); });
}

// A next step that opens a setup page under the profile remembers the workflow: the profile's pages and the
// number selection then offer the way back, which leads to the workflow's page and forgets it; the close
// button only forgets it. Other pages never show the offer.
class WorkflowReturnTest : public BuildScreenTest {
 protected:
  // Turns on scaffoldProviders, which BuildScreenTest otherwise leaves off, and passes the locale
  // through.
  explicit WorkflowReturnTest(const std::string& locale = "en") : BuildScreenTest(true, locale) {}
};

class WorkflowReturnInLanguagesTest : public WorkflowReturnTest,
                                      public ::testing::WithParamInterface<const char*> {
 protected:
  WorkflowReturnInLanguagesTest() : WorkflowReturnTest(GetParam()) {
    // The text direction is set for the whole process and not per window, so the destructor puts
    // the English one back; otherwise the tests after the Arabic run would be laid out right to
    // left.
    widgets::applyTextDirection(i18n::parseLocaleTag(GetParam()));
  }
  ~WorkflowReturnInLanguagesTest() override { widgets::applyTextDirection(i18n::parseLocaleTag("en")); }
};

// The way back reads in the screen's language; in Arabic its arrow points to the left.
TEST_P(WorkflowReturnInLanguagesTest, TheWayBackReadsInItsLanguage) {
  // Remembers the workflow directly through the provider, which spares the test the walk through a
  // workspace's next step.
  wired.container.read(onboarding::workflowSetupReturnProvider("user-1").notifier())
      .remember(VelmoraCapability::meetingRecorder);
  open("/profile?tab=1");
  waitFor([this] { return shown("workflow.return.continue"); });
  EXPECT_TRUE(showsText(texts->workflowContinueSetup(
      onboarding::firstRunCapabilityName(*texts, VelmoraCapability::meetingRecorder))));
  screenshots(std::string("workflow-return-banner-") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Languages, WorkflowReturnInLanguagesTest, ::testing::Values("ar", "ja"));

TEST_F(WorkflowReturnTest, ASetupPageLeadsBackToTheWorkflowThatOpenedIt) {
  // Reads the provider anew on each call, so the same lambda shows the workflow while it is
  // remembered and nullopt once it is forgotten.
  const auto remembered = [this] {
    return wired.container.read(onboarding::workflowSetupReturnProvider("user-1"));
  };
  // No caller id to call from: calling's next step is verifying a number, on the profile's numbers page.
  readiness["numbers"][0]["caller_ready"] = false;
  open("/build/calling");
  waitFor([this] { return byName("workflow.next-step.calling.action") != nullptr; });
  // Opening the workspace alone must not produce the offer; it takes the press on the next step to
  // remember the workflow.
  EXPECT_EQ(byName("workflow.return.continue"), nullptr);
  clickName("workflow.next-step.calling.action");
  waitFor([this] { return router->location().rfind("/profile", 0) == 0; });
  EXPECT_EQ(remembered(), VelmoraCapability(VelmoraCapability::calling));
  EXPECT_EQ(router->location(), "/profile?tab=2");
  waitFor(
      [this] { return byName("workflow.return.continue") != nullptr && shown("workflow.return.continue"); });
  EXPECT_TRUE(showsText(
      texts->workflowContinueSetup(onboarding::firstRunCapabilityName(*texts, VelmoraCapability::calling))));
  screenshots("workflow-return-banner");
  // Continue does two things: it opens the workflow's page and clears the memory, so the offer is
  // not repeated there.
  clickName("workflow.return.continue");
  waitFor([this] { return router->location() == "/build/calling"; });
  EXPECT_EQ(remembered(), std::nullopt);
  EXPECT_FALSE(shown("workflow.return.continue"));

  // Remembered as live call notes, yet offered under calling's name, because notes are a mode of
  // calling and have no separate workspace.
  wired.container.read(onboarding::workflowSetupReturnProvider("user-1").notifier())
      .remember(VelmoraCapability::liveCallNotes);
  open("/profile?tab=1");
  waitFor([this] { return shown("workflow.return.close"); });
  EXPECT_TRUE(showsText(
      texts->workflowContinueSetup(onboarding::firstRunCapabilityName(*texts, VelmoraCapability::calling))))
      << "live call notes return as calling";
  open("/profile/select-number");
  waitFor(
      [this] { return router->location() == "/profile/select-number" && shown("workflow.return.close"); });
  // Leaving the profile hides the offer without forgetting it: nothing was pressed, so it is back
  // when the profile opens again below.
  open("/build");
  waitFor([this] { return router->location().rfind("/build", 0) == 0; });
  EXPECT_FALSE(shown("workflow.return.close")) << "only under the profile: " << router->location();
  open("/profile?tab=2");
  waitFor([this] { return shown("workflow.return.close"); });
  // Closing clears the memory but does not navigate, so the location must still be the numbers tab
  // afterwards.
  clickName("workflow.return.close");
  waitFor([this] { return !shown("workflow.return.close"); });
  EXPECT_EQ(remembered(), std::nullopt);
  EXPECT_EQ(router->location(), "/profile?tab=2");
}

// Back from every workspace shows the overview again, whether the page's own Back (a compact window shows it)
// or the window's back (the title bar's, Escape and Alt+Left pop the page) takes it there. The overview page
// under a workspace stands at "/build" and must not read the workspace's id as its own.
TEST_F(BuildScreenTest, BackFromEachWorkspaceShowsTheOverview) {
  // The wide pass goes back through the router, the compact pass through the page's own button;
  // each runs over the whole catalog.
  for (const bool compact : {false, true}) {
    resize(compact ? 360 : 1024, 720);
    for (const VelmoraCapability::Value one : onboarding::kFirstRunCatalog) {
      const std::string id(VelmoraCapability(one).id());
      SCOPED_TRACE(id + (compact ? " compact" : " wide"));
      // Every turn starts from a loaded overview. Waiting for build.loading to go keeps the click
      // from landing on a row that is about to be replaced.
      open("/build");
      waitFor(
          [this, &id] { return byName("build.row." + id) != nullptr && byName("build.loading") == nullptr; });
      clickName("build.row." + id);
      waitFor([this, &id] { return byName("build.workspace." + id) != nullptr; });
      EXPECT_EQ(router->location(), "/build/" + id);
      if (!compact) screenshot("build-back-" + id + "-workspace");
      if (compact) {
        Gtk::Widget* back = byName("build.back");
        ASSERT_NE(back, nullptr);
        // The Back widget must be mapped and not merely exist, since a hidden one could not be
        // pressed by a user.
        ASSERT_TRUE(back->get_mapped()) << "a compact window shows the page's own Back";
        click(*back);
      } else {
        ASSERT_TRUE(router->pop());
        settle();
      }
      // Existence is not enough here, because the overview may stay in the tree beneath a
      // workspace; it must be mapped to count as back on screen.
      waitFor([this] { return screen() != nullptr && screen()->get_mapped(); });
      EXPECT_EQ(router->location(), "/build");
      ASSERT_NE(screen(), nullptr);
      EXPECT_EQ(screen()->capability(), std::nullopt) << "the overview, not the workspace again";
      EXPECT_NE(byName("build.row." + id), nullptr);
      // Nothing is left to pop, so going back returned to the existing overview and did not push a
      // second one on top.
      EXPECT_FALSE(router->canPop());
      if (!compact) screenshot("build-back-" + id + "-overview");
    }
  }
  resize(1024, 720);
}

// A compact window: scrolled to its end, the overview's last row stands wholly above the floating bar and
// the quick-actions button, so that every workflow can be reached.
TEST_F(BuildScreenTest, TheSearchPillKeepsToTheColumnOfTheCards) {
  // Two wide windows and a compact one, so the pill and the cards are compared at different column
  // widths.
  for (const int width : {1920, 1280, 360}) {
    SCOPED_TRACE(width);
    resize(width, 800);
    open("/build");
    waitFor([this] { return byName("build.row.sms") != nullptr && byName("build.loading") == nullptr; });
    settle();
    Gtk::Widget* pill = byName("build.search");
    ASSERT_NE(pill, nullptr);
    const std::vector<widgets::AppGroupedCard*> cards = findAllOf<widgets::AppGroupedCard>(*byName("build"));
    ASSERT_FALSE(cards.empty());
    // Gives a widget's left and right edges in the coordinates of the whole screen, so widgets
    // with different parents compare directly: one at 100 with width 600 gives {100, 700}. The
    // qualified call is needed because BuildScreenTest::screen() hides the driver's function of
    // that name.
    const auto edges = [this](Gtk::Widget& widget) {
      int x = 0, y = 0;
      widget.translate_coordinates(ScreenDriver::screen(), 0, 0, x, y);
      return std::pair{x, x + widget.get_allocated_width()};
    };
    EXPECT_EQ(edges(*pill), edges(*cards.front()));
    if (width == 1280) screenshot("build-overview-search-column");
  }
  resize(1024, 720);
}

TEST_F(BuildScreenTest, TheLastRowOfACompactOverviewScrollsClearOfTheBarAndTheButton) {
  resize(360, 640);
  open("/build");
  waitFor([this] { return byName("build.row.sms") != nullptr && byName("build.loading") == nullptr; });
  // Takes the first mapped widget of that name, or null, so a hidden one that shares the name is
  // passed over.
  const auto mapped = [this](const std::string& name) -> Gtk::Widget* {
    for (Gtk::Widget* one : findAll(ScreenDriver::screen(),
                                    [&](Gtk::Widget& w) { return w.get_name() == name && w.get_mapped(); }))
      return one;
    return nullptr;
  };
  // y grows downward, so a smaller value means higher on the screen.
  const auto topOf = [this](Gtk::Widget& widget) {
    int x = 0, y = 0;
    widget.translate_coordinates(ScreenDriver::screen(), 0, 0, x, y);
    return y;
  };
  // rfind(prefix, 0) == 0 means that the name starts with the prefix, so this collects every
  // workflow row on screen whatever its id.
  std::vector<Gtk::Widget*> rows = findAll(ScreenDriver::screen(), [](Gtk::Widget& w) {
    return w.get_name().rfind("build.row.", 0) == 0 && w.get_mapped();
  });
  ASSERT_EQ(rows.size(), 6u) << "all six workflows";
  auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(rows.back()->get_ancestor(GTK_TYPE_SCROLLED_WINDOW));
  ASSERT_NE(scroller, nullptr);
  Gtk::Widget* tab = mapped("nav.build");
  Gtk::Widget* fab = mapped("quick-actions.fab");
  ASSERT_NE(tab, nullptr);
  ASSERT_NE(fab, nullptr);
  // Scrolls again on every poll, because the content height can still change while the layout
  // settles. The furthest position is the upper bound less the page size: an upper of 900 with a
  // page of 500 scrolls to 400.
  waitFor([&] {
    Glib::RefPtr<Gtk::Adjustment> v = scroller->get_vadjustment();
    v->set_value(v->get_upper() - v->get_page_size());
    settle();
    Gtk::Widget* last = rows.back();
    // The row's bottom edge must not pass the higher of the two tops: with the bar at 580 and the
    // button at 520, it may reach 520 at most.
    return topOf(*last) + last->get_allocated_height() <= std::min(topOf(*tab), topOf(*fab));
  });
  screenshot("build-overview-compact-scrolled-end");
  resize(1024, 720);
}

TEST_F(BuildScreenTest, AReceptionistWorkspaceWithoutAReceptionistAsksToSetOneUp) {
  // With a number already in place, the missing receptionist is what remains, so the next step
  // asks for that.
  readiness["numbers"][0]["did_ready"] = true;
  readiness["numbers"][0]["purchased"] = true;
  open("/build/ai_receptionist");
  waitFor([this] { return byName("build.next-step") != nullptr; });
  EXPECT_TRUE(showsText("Set up your receptionist"));
  EXPECT_NE(byName("build.link.receptionists"), nullptr);
  EXPECT_NE(byName("build.link.history"), nullptr);
  screenshots("build-receptionist");
}

TEST_F(BuildScreenTest, NotesModeAndUnknownIds) {
  // The recording setting on the profile is what the notes row reports as "Incoming calls".
  profile["auto_recording_inbound_enabled"] = true;
  open("/build/live_call_notes");
  waitFor([this] { return byName("build.notes") != nullptr; });
  ASSERT_NE(screen(), nullptr);
  // The notes address opens the calling workspace in another mode: the capability reads calling
  // and only notesMode() tells the two apart.
  EXPECT_EQ(screen()->capability(), VelmoraCapability(VelmoraCapability::calling));
  EXPECT_TRUE(screen()->notesMode());
  waitFor([this] { return subtitleOf("build.notes") == "Incoming calls"; });
  // An id that matches no workflow is not an error: the overview appears and its capability is
  // empty.
  open("/build/no_such_workflow");
  waitFor([this] { return byName("build.row.sms") != nullptr; });
  EXPECT_EQ(screen()->capability(), std::nullopt);
}

TEST_F(BuildScreenTest, TheSmsSheetShowsTheSendersTheUrlAndTheGrants) {
  readiness["numbers"][0]["did_ready"] = true;
  readiness["numbers"][0]["purchased"] = true;
  // The first grant has a blank name, so the sheet falls back to its client id. The second is not
  // limited to SMS and holds a wider scope, which brings up the warning about access beyond SMS.
  grants = {{{"client_id", "claude-desktop"}, {"client_name", ""}, {"sms_only", true}, {"scopes", {"sms"}}},
            {{"client_id", "cursor"}, {"client_name", "Cursor"}, {"scopes", {"mcp:full"}}}};
  open("/build/sms");
  waitFor([this] { return byName("build.link.sms-connect") != nullptr; });
  auto* connect = dynamic_cast<widgets::AppListTile*>(byName("build.link.sms-connect"));
  ASSERT_NE(connect, nullptr);
  connect->target().tap();
  waitFor([this] { return byName("sms.connect.state") != nullptr; });
  EXPECT_TRUE(showsText("SMS access approved"));
  EXPECT_TRUE(showsText("claude-desktop"));
  EXPECT_TRUE(
      showsText("A connected app has access beyond SMS. To limit it to SMS, reconnect it with this URL."));
  auto* url = dynamic_cast<Gtk::Label*>(byName("sms.connect.url"));
  ASSERT_NE(url, nullptr);
  // The address is built from the service the app is connected to, so it follows the fake
  // service's base URL.
  EXPECT_EQ(url->get_text(), service.baseUrl() + "/api/v1/mcp/sms");
  auto* instructions = dynamic_cast<Gtk::Label*>(byName("sms.connect.instructions"));
  ASSERT_NE(instructions, nullptr);
  // Keeps the text of the client selected at first; choosing the other one must change this same
  // label to the general instructions.
  const std::string claude = instructions->get_text();
  auto* other = dynamic_cast<widgets::TapTarget*>(byName("sms.connect.client.other"));
  ASSERT_NE(other, nullptr);
  other->tap();
  settle();
  EXPECT_NE(instructions->get_text(), claude);
  EXPECT_EQ(instructions->get_text(), texts->workflowSmsInstructions());
  screenshot("build-sms-sheet");
  key(GDK_KEY_Escape);
  waitFor([this] { return byName("sms.connect.sheet") == nullptr; });
}

// The SMS sheet watches the readiness and the connected apps while it is open; closed, it watches nothing,
// asks the service for nothing more, and is freed.
TEST_F(BuildScreenTest, AClosedSmsSheetStartsNoMoreWorkAndIsFreed) {
  readiness["numbers"][0]["did_ready"] = true;
  readiness["numbers"][0]["purchased"] = true;
  open("/build/sms");
  waitFor([this] { return byName("build.link.sms-connect") != nullptr; });
  // The opener returns only once the sheet shows its state, so its first loading is over before
  // the helper closes it. The listed path is the one request that may go on afterwards.
  const testing::ModalLifetimeCase cases[] = {
      {"SMS connection sheet",
       "sms.connect.sheet",
       [this] {
         dynamic_cast<widgets::AppListTile*>(byName("build.link.sms-connect"))->target().tap();
         waitFor([this] { return byName("sms.connect.state") != nullptr; });
       },
       nullptr,
       // The workspace beneath reads the readiness again every minute.
       {"/api/v1/me/workflows/readiness"}},
  };
  testing::expectClosedModalsEndTheirWork(*this, service, clock, cases);
}

// Stands apart from BuildScreenTest because its replies never change during a test; as there, the
// text direction set for the locale is put back to English in the destructor.
class BuildInOtherScripts : public OnboardingScreensTest, public ::testing::WithParamInterface<const char*> {
 protected:
  BuildInOtherScripts() : OnboardingScreensTest(GetParam()) {
    widgets::applyTextDirection(i18n::parseLocaleTag(GetParam()));
    json profile =
        dev_seed::profile(dev_seed::Identity{"user-1", "demo@example.com", "Demo", "2026-01-01T00:00:00Z"});
    serveProfile(profile);
    service.onGet("/api/v1/me/workflows/readiness", [](const RecordedRequest&, FakeReply& reply) {
      // Built on every request, so the time in the reply is that of the check itself.
      reply.json(devReadiness("user-1", nowIso()));
    });
    service.onGet("/api/v1/me/inbound-agents", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"agents", json::array()}});
    });
  }
  ~BuildInOtherScripts() override { widgets::applyTextDirection(i18n::parseLocaleTag("en")); }
};

// The test waits for finished pages and takes their pictures; it compares no wording, which
// differs between the locales.
TEST_P(BuildInOtherScripts, OverviewAndWorkspace) {
  open("/build");
  waitFor([this] { return byName("build.row.sms") != nullptr && byName("build.loading") == nullptr; });
  screenshot(std::string("build-overview-") + GetParam());
  open("/build/meeting_recorder");
  waitFor([this] { return byName("build.next-step") != nullptr; });
  screenshot(std::string("build-recorder-") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Locales, BuildInOtherScripts, ::testing::Values("ar", "ja"));

class FirstRunStart : public OnboardingScreensTest {
 protected:
  // The profile holds nothing but the user id, so it records neither a capability choice nor a
  // completed first run.
  FirstRunStart() { serveProfile({{"user_id", "user-1"}}); }
};

// The first run from the capability choice to its start page, set up now: the workspace in notes mode.
TEST_F(FirstRunStart, SetUpNowFromTheChoiceOpensTheWorkspace) {
  open("/onboarding/outcomes");
  tick("onboarding.outcomes.calling");
  clickName("onboarding.outcomes.continue");
  waitFor([&] { return byName("onboarding.start.try-now") != nullptr; });
  EXPECT_TRUE(showsText("You can also set it up later from Build."));
  screenshots("first-run-start");
  // Two presses in a row finish once.
  auto* now = dynamic_cast<Gtk::Button*>(byName("onboarding.start.try-now"));
  ASSERT_NE(now, nullptr);
  // Both presses come before the test waits for anything, so the second arrives while the first
  // completion may still be on its way.
  now->clicked();
  now->clicked();
  waitFor([&] { return router->location() == "/build/calling"; });
  const auto writes = requestsTo("POST", "/api/v1/me/profile");
  // The list also holds the write made by Continue on the choice page, hence 2: index 0 is the
  // choice and index 1 the completion. A second completion would make it 3.
  ASSERT_EQ(writes.size(), 2u) << "the choice, then one completion";
  EXPECT_EQ(writes[1].json(), json({{"first_run_completed", true}, {"first_run_outcomes_version", 1}}));
  // Completion is also kept in the local preferences under the account's own key, beside the write
  // to the service.
  EXPECT_EQ(wired.preferences->getBool(onboardingCompletedKey("user-1")), true);
}

TEST_F(FirstRunStart, LiveCallNotesStartAsCallingAndLaterOpensTheOverview) {
  // The start page takes its workflow from the address, so the choice page can be skipped; the id
  // for notes is shown as calling.
  open("/onboarding/start?capability=live_call_notes");
  waitFor([&] { return byName("onboarding.start.try-now") != nullptr; });
  EXPECT_TRUE(showsText("Calling"));
  clickName("onboarding.start.set-up-later");
  // Setting up later leads to the overview at exactly "/build", not to the workflow's own page.
  waitFor([&] { return router->location() == "/build"; });
}

TEST_F(FirstRunStart, AFailedSaveKeepsThePageAndAnUnknownIdGoesBackToTheChoice) {
  // Put in place before the page opens, so the completion write fails with 500.
  service.onPost("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"error", "boom"}}, 500);
  });
  open("/onboarding/start?capability=sms");
  waitFor([&] { return byName("onboarding.start.try-now") != nullptr; });
  clickName("onboarding.start.set-up-later");
  waitFor([&] { return noticed("Couldn’t save your progress. Check your connection and try again."); });
  // The button must be usable again after the failure, or the user could not repeat the save.
  EXPECT_TRUE(sensitive("onboarding.start.set-up-later"));
  // Nothing at all is stored locally, not even false: the local mark must not claim a completion
  // that the service refused.
  EXPECT_EQ(wired.preferences->getBool(onboardingCompletedKey("user-1")), std::nullopt);
  open("/onboarding/start?capability=nothing");
  // Compared by prefix, so the choice page is accepted with or without a query after its path.
  waitFor([&] { return router->location().rfind("/onboarding/outcomes", 0) == 0; });
}

}  // namespace
}  // namespace velmora::testing
