// The onboarding and consent screens in a real window against the fake service: the feature consent gates,
// the first-run capability choice and its saved answer (read through the cards' own accessibles), the
// notifications step granted and refused, one page walked by keyboard alone, and the pictures of each page
// (the mandatory gate's too) in both palettes, compact and wide, and in Arabic and Japanese
// (build/screenshots/onboarding/).

#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/image.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/navigation/feature_consent_gates.h"
#include "clientcore/core/navigation/post_auth_decision.h"
#include "clientcore/core/navigation/route_result.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/views/onboarding_page_kit.h"
#include "clientcore/features/onboarding/meeting_recorder_launcher.h"
#include "clientcore/features/onboarding/state/first_run_saves_notifier.h"
#include "clientcore/features/onboarding/state/meeting_recorder_launch.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/features/onboarding/onboarding_screen_fixture.h"
#include "tests/support/fake_service/held_reply.h"

namespace velmora {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;

// Short name for the shared helper, so the profiles below read as one-liners: `consent("1")` gives
// `{"version": "1", "accepted_at": ...}` with a fixed acceptance time.
json consent(const std::string& version) { return testing::acceptedConsent(version); }

// Runs a feature's consent gate against the open window. The gate is a coroutine that ends only
// when the page is answered, so a test starts it in the background, drives the page, and reads the
// outcome through the two pointers it handed in.
class FeatureConsents : public testing::OnboardingScreensTest {
 protected:
  // Awaits the gate of `consent` as a feature would; `answer` and `done` hear how it ended.
  void startGate(onboarding::FeatureConsent consent, std::optional<bool>* answer, bool* done) {
    // The lambda captures nothing and takes what it needs as parameters: parameters live in the
    // coroutine's frame, while the closure itself is gone once this statement ends. `answer` and
    // `done` point at the test's locals, so a test has to wait for `done` before those go out of
    // scope.
    engine::spawn(
        [](onboarding::FeatureConsent which, engine::ProviderContainer& container, engine::Router& on,
           std::optional<bool>* out, bool* finished) -> engine::Task<void> {
          *out = co_await onboarding::ensureFeatureConsent(which, container, on);
          *finished = true;
        }(consent, wired.container, *router, answer, done),
        alive, "gate");
  }
  // Declared in the derived class, so it is destroyed before the container and router of the base
  // fixture that the spawned gate refers to.
  engine::AliveToken alive;
};

// Each round starts from a profile that doesn't satisfy the gate, accepts on the page, and checks
// the single write. The last part serves a satisfying record and expects an answer with no page at
// all.
TEST_F(FeatureConsents, AGateThatHoldsAnswersAtOnceAndOneThatLacksAsksAndRecords) {
  struct Case {
    onboarding::FeatureConsent consent;
    const char* page;
    const char* accept;
    // The `consents` part of the expected write, consent type to version. The doubled braces
    // matter: a list holding one pair that starts with a string becomes a JSON object, not an
    // array.
    json recorded;
  };
  const std::vector<Case> cases = {
      {onboarding::FeatureConsent::recordingResponsibility,
       "legal.recording-responsibility",
       "legal.recording-responsibility.accept",
       {{"recording_responsibility", "2026-05-16"}}},
      {onboarding::FeatureConsent::jobCalling,
       "legal.job-calling",
       "legal.job-calling.accept",
       {{"outbound_calling", "2026-11-16"}}},
      {onboarding::FeatureConsent::biometric,
       "legal.biometric",
       "legal.biometric.accept",
       {{"biometric", "2026-05-16"}}},
  };
  for (const Case& c : cases) {
    // Two gates find no record of their own type here. The job calling gate does find one, at
    // "2026-05-16", and still has to ask, because it records "2026-11-16": an older acceptance of
    // that consent doesn't count.
    serveProfile({{"user_id", "user-1"}, {"consents", {{"outbound_calling", consent("2026-05-16")}}}});
    // Makes the next read fetch the profile just served; otherwise a round could go on with the
    // one loaded in the round before. Clearing the requests afterwards lets the count of writes
    // below start from zero in each round.
    wired.container.invalidate(profileProvider);
    service.clearRequests();
    open("/build");
    std::optional<bool> answer;
    bool done = false;
    startGate(c.consent, &answer, &done);
    waitFor([&] { return byName(c.page) != nullptr; });
    EXPECT_FALSE(sensitive(c.accept)) << c.page;
    // Drops the leading "legal." from the name, so "legal.biometric" gives pictures such as
    // "biometric-wide-light".
    screenshots(std::string(c.page).substr(6));
    tick(std::string(c.page) + ".checkbox");
    clickName(c.accept);
    waitFor([&] { return done; });
    // `answer` is an optional, and an empty one isn't equal to `true`, so a gate that finished
    // without setting an answer fails here as well.
    EXPECT_EQ(answer, true) << c.page;
    const auto writes = requestsTo("POST", "/api/v1/me/profile");
    ASSERT_EQ(writes.size(), 1u) << c.page;
    // Compares the whole body, so a write that also carried some other field or another consent
    // would fail.
    EXPECT_EQ(writes[0].json(), json({{"consents", c.recorded}})) << c.page;
  }
  // Held: no page.
  serveProfile({{"user_id", "user-1"}, {"consents", {{"recording_responsibility", consent("1")}}}});
  // Version "1" is enough for this consent, although accepting it on the page writes "2026-05-16".
  // Here a record that exists satisfies the gate, unlike the dated check the job calling round
  // relies on.
  wired.container.invalidate(profileProvider);
  bool done = false;
  std::optional<bool> answer;
  startGate(onboarding::FeatureConsent::recordingResponsibility, &answer, &done);
  waitFor([&] { return done; });
  EXPECT_EQ(answer, true);
  EXPECT_EQ(byName("legal.recording-responsibility"), nullptr);
}

// Covers the two ways a gate can fail to pass. A write answered with 500 leaves the gate waiting
// on its page, and Escape then ends it with `false`.
TEST_F(FeatureConsents, BackingOutOrAFailedWriteNeverLetsTheFeatureThrough) {
  serveProfile({{"user_id", "user-1"}});
  service.onPost("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"error", "down"}}, 500);
  });
  open("/build");
  bool done = false;
  std::optional<bool> answer;
  startGate(onboarding::FeatureConsent::recordingResponsibility, &answer, &done);
  waitFor([&] { return byName("legal.recording-responsibility") != nullptr; });
  tick("legal.recording-responsibility.checkbox");
  clickName("legal.recording-responsibility.accept");
  // Both conditions are needed. The button is already sensitive when it is clicked, so that alone
  // proves nothing, and the arrived request alone doesn't show that the page has dealt with the
  // error.
  waitFor([&] {
    return !requestsTo("POST", "/api/v1/me/profile").empty() &&
           sensitive("legal.recording-responsibility.accept");
  });
  EXPECT_FALSE(done);
  // The tick survives the failed write, so the user can press accept again without going through
  // the checkbox a second time.
  EXPECT_TRUE(
      dynamic_cast<Gtk::ToggleButton*>(byName("legal.recording-responsibility.checkbox"))->get_active());
  // Key events go to the focused widget of the active window, so the window is activated and a
  // control of the page takes the focus before Escape is sent.
  activate();
  byName("legal.recording-responsibility.checkbox")->grab_focus();
  key(GDK_KEY_Escape);
  waitFor([&] { return done; });
  // Backing out gives an explicit `false`, not an empty answer, and the router is back at the
  // location from which the gate was started.
  EXPECT_EQ(answer, false);
  EXPECT_EQ(router->location(), "/build");
}

// The checked state a screen reader reads from a card's own accessible.
bool checkedForAssistiveTechnology(Gtk::Widget& widget) {
  // The accessible belongs to the widget and must not be released here. The state set is a new
  // reference that the caller owns, so it is read first and then unreferenced.
  AtkObject* accessible = gtk_widget_get_accessible(widget.gobj());
  AtkStateSet* states = atk_object_ref_state_set(accessible);
  const bool checked = atk_state_set_contains_state(states, ATK_STATE_CHECKED);
  g_object_unref(states);
  return checked;
}

// Tests of the first-run choice page, starting from a profile with neither a saved choice nor a
// consent. A test that needs another profile serves it before opening the page.
class CapabilityChoice : public testing::OnboardingScreensTest {
 protected:
  CapabilityChoice() { serveProfile({{"user_id", "user-1"}}); }
};

TEST_F(CapabilityChoice, ASingleChoiceIsSavedAndLeadsToItsStartPage) {
  open("/onboarding/outcomes");
  ASSERT_NE(byName("onboarding.outcomes.calling"), nullptr);
  // This capability has no card on the page. The edit mode test builds on that by serving it as
  // the saved primary one.
  EXPECT_EQ(byName("onboarding.outcomes.live_call_notes"), nullptr);
  EXPECT_FALSE(sensitive("onboarding.outcomes.continue"));
  screenshots("capability-choice");
  Gtk::Widget& calling = *byName("onboarding.outcomes.calling");
  // Read before and after the tick, so the test shows the accessible state following the card and
  // not merely being set from the start.
  EXPECT_FALSE(checkedForAssistiveTechnology(calling));
  tick("onboarding.outcomes.calling");
  EXPECT_TRUE(checkedForAssistiveTechnology(calling));
  EXPECT_EQ(atk_object_get_name(gtk_widget_get_accessible(calling.gobj())), std::string("Calling"));
  EXPECT_EQ(atk_object_get_description(gtk_widget_get_accessible(calling.gobj())),
            std::string("Make and take calls, with AI only when you add it."));
  clickName("onboarding.outcomes.continue");
  // `rfind` with position 0 is a prefix test. Waiting for the prefix and comparing the full
  // location afterwards makes a wrong capability show up as a readable mismatch and not as a wait
  // that runs out.
  waitFor([&] { return router->location().rfind("/onboarding/start", 0) == 0; });
  EXPECT_EQ(router->location(), "/onboarding/start?capability=calling");
  const auto writes = requestsTo("POST", "/api/v1/me/profile");
  // The chosen set and the primary capability travel in one write. With a single choice the
  // primary is that choice, and no second question is asked.
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].json()["preferred_capabilities"], json::array({"calling"}));
  EXPECT_EQ(writes[0].json()["primary_capability"], "calling");
  // The local mark is stored per user, and `getBool` tells "never set" (empty) from `false`, which
  // the failure tests below depend on.
  EXPECT_EQ(wired.preferences->getBool(firstRunOutcomesRespondedKey("user-1")), true);
}

// The page that asked goes while the service is answering: what this desktop notes after the write still
// lands.
TEST_F(CapabilityChoice, AFirstRunSaveWhosePageWentStillNotesItsAnswer) {
  // Lives outside the handler, which adds one for each write, so every round can check that
  // exactly one new request came in.
  int writes = 0;
  // The handler captures a copy, while the test waits on and answers through this one, so the two
  // have to share their state.
  testing::HeldReply write;
  service.onPost("/api/v1/me/profile", [&writes, write](const RecordedRequest&, FakeReply& reply) {
    ++writes;
    write.hold(reply);
    reply.json(json::object());
  });
  using Save = std::function<engine::Task<void>(onboarding::FirstRunSavesNotifier&)>;
  struct Case {
    const char* name;
    // Each case has its own user because the skip and the completion set the same kind of mark.
    // With one user, the completion would find the mark the skip had left and pass without noting
    // anything.
    std::string userId;
    Save run;
    std::string (*key)(std::string_view);
  };
  const Case cases[] = {
      {"the choice", "user-a",
       [](auto& n) {
         return n.saveChoice("user-a", {VelmoraCapability::calling}, VelmoraCapability::calling);
       },
       firstRunOutcomesRespondedKey},
      {"the skip", "user-b", [](auto& n) { return n.skip("user-b"); }, onboardingCompletedKey},
      {"the completion", "user-c", [](auto& n) { return n.complete("user-c"); }, onboardingCompletedKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = writes;
    {
      // Stands for the page. It is destroyed at the end of the inner block, while the write is
      // still held, so the coroutine that asked for the save is gone before the answer comes.
      engine::AliveToken page;
      engine::spawn(
          [](Save run, onboarding::FirstRunSavesNotifier& saves) -> engine::Task<void> {
            engine::Task<void> saving = run(saves);
            co_await std::move(saving);
          }(c.run, wired.container.read(onboarding::firstRunSavesProvider.notifier())),
          page, "page save");
      waitFor([&] { return write.arrived(); });
      EXPECT_EQ(writes, before + 1);
    }
    write.answer();  // after the page went
    // Waits for any value at all and checks it on the next line, so a mark wrongly stored as
    // `false` is told apart from one that never arrived.
    waitFor([&] { return wired.preferences->getBool(c.key(c.userId)).has_value(); });
    EXPECT_EQ(wired.preferences->getBool(c.key(c.userId)), true);
  }
}

// With two cards ticked, the first press of continue saves nothing yet: it swaps in a second
// question that offers just the ticked capabilities. The same button, insensitive again until one
// is picked, then does the saving.
TEST_F(CapabilityChoice, TwoChoicesAskForTheFirstOneByRadioCards) {
  open("/onboarding/outcomes");
  tick("onboarding.outcomes.sms");
  tick("onboarding.outcomes.ai_receptionist");
  clickName("onboarding.outcomes.continue");
  EXPECT_TRUE(showsText("What should we start with?"));
  ASSERT_NE(byName("onboarding.primary.ai_receptionist"), nullptr);
  ASSERT_NE(byName("onboarding.primary.sms"), nullptr);
  EXPECT_EQ(byName("onboarding.primary.calling"), nullptr);
  EXPECT_FALSE(sensitive("onboarding.outcomes.continue"));
  EXPECT_FALSE(checkedForAssistiveTechnology(*byName("onboarding.primary.sms")));
  // The role tells a screen reader that these cards exclude one another, which the checked state
  // alone doesn't convey.
  EXPECT_EQ(atk_object_get_role(gtk_widget_get_accessible(byName("onboarding.primary.sms")->gobj())),
            ATK_ROLE_RADIO_BUTTON);
  screenshots("capability-primary");
  tick("onboarding.primary.sms");
  EXPECT_TRUE(checkedForAssistiveTechnology(*byName("onboarding.primary.sms")));
  clickName("onboarding.outcomes.continue");
  waitFor([&] { return router->location() == "/onboarding/start?capability=sms"; });
  // The saved order doesn't follow the ticks: sms was ticked first, yet ai_receptionist is written
  // first.
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/profile").at(0).json()["preferred_capabilities"],
            json::array({"ai_receptionist", "sms"}));
}

// The local mark is set only after the service has accepted the write. A 500 therefore leaves the
// page, its usable button and the empty mark as they were, and the user can simply try again.
TEST_F(CapabilityChoice, AFailedSaveKeepsThePageAndMarksNothing) {
  service.onPost("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"error", "down"}}, 500);
  });
  open("/onboarding/outcomes");
  tick("onboarding.outcomes.meeting_recorder");
  clickName("onboarding.outcomes.continue");
  waitFor([&] { return noticed("Couldn’t save your progress. Check your connection and try again."); });
  EXPECT_EQ(router->location(), "/onboarding/outcomes");
  EXPECT_TRUE(sensitive("onboarding.outcomes.continue"));
  EXPECT_EQ(wired.preferences->getBool(firstRunOutcomesRespondedKey("user-1")), std::nullopt);
}

// No pointer is used: Tab moves the focus, space toggles the card and Return presses the button.
// `tabTo` gives up after a limited number of presses, so an unreachable control fails the test and
// doesn't hang it.
TEST_F(CapabilityChoice, IsChosenAndSavedByKeyboardAlone) {
  open("/onboarding/outcomes");
  activate();
  ASSERT_TRUE(tabTo("onboarding.outcomes.sms"));
  key(GDK_KEY_space);
  ASSERT_TRUE(tabTo("onboarding.outcomes.continue"));
  key(GDK_KEY_Return);
  waitFor([&] { return router->location() == "/onboarding/start?capability=sms"; });
}

// The saved primary, live_call_notes, is neither among the saved choices nor offered as a card, so
// edit mode has to settle on another one.
TEST_F(CapabilityChoice, EditModeRestoresTheSavedChoice) {
  serveProfile({{"user_id", "user-1"},
                {"preferred_capabilities", {"calling", "sms"}},
                {"primary_capability", "live_call_notes"}});
  open("/onboarding/outcomes?edit=1");
  // The choice is restored from the profile, which arrives asynchronously. Continue becomes
  // sensitive once something is selected, so this also waits for the cards to be filled in.
  waitFor([&] { return sensitive("onboarding.outcomes.continue"); });
  EXPECT_TRUE(dynamic_cast<Gtk::ToggleButton*>(byName("onboarding.outcomes.calling"))->get_active());
  EXPECT_TRUE(dynamic_cast<Gtk::ToggleButton*>(byName("onboarding.outcomes.sms"))->get_active());
  // The skip button exists in edit mode but is hidden, hence the check of its visibility and not
  // for a null widget.
  EXPECT_FALSE(byName("onboarding.outcomes.skip")->get_visible());
  // One press saves here although two cards are ticked; the first-run path would ask for the
  // primary one first. "calling", one of the two restored choices, takes the place of the primary
  // that can't be kept.
  clickName("onboarding.outcomes.continue");
  waitFor([&] { return !requestsTo("POST", "/api/v1/me/profile").empty(); });
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/profile").at(0).json()["primary_capability"], "calling");
}

// Tests of the notifications step, where the fake notification server answers unless a test turns
// it off.
class NotificationsStep : public testing::OnboardingScreensTest {
 protected:
  NotificationsStep() { serveProfile({{"user_id", "user-1"}}); }
};

TEST_F(NotificationsStep, GrantedShowsTheStatusAndContinueCompletesTheFirstRun) {
  open("/onboarding/notifications");
  waitFor([&] { return byName("onboarding.notifications.status") != nullptr; });
  EXPECT_TRUE(showsText("Notifications are on"));
  EXPECT_FALSE(byName("onboarding.notifications.skip")->get_visible());
  screenshots("notifications-granted");
  clickName("onboarding.notifications.continue");
  waitFor([&] { return router->location() == "/build"; });
  // Completing the first run writes this one field. The local mark checked next is a different one
  // from the mark that the capability choice leaves.
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/profile").at(0).json(), json({{"first_run_completed", true}}));
  EXPECT_EQ(wired.preferences->getBool(onboardingCompletedKey("user-1")), true);
}

TEST_F(NotificationsStep, RefusedAsksAgainAndNotNowFinishes) {
  // Set before the page opens, because the page checks the server on its own when it is shown.
  notifications->setAnswering(false);
  open("/onboarding/notifications");
  // The skip button is also there, hidden, when notifications are on, so its visibility is what
  // marks the refused state. The null checks come first because the page may not be built yet.
  waitFor([&] {
    return byName("onboarding.notifications.enable") && byName("onboarding.notifications.skip") &&
           byName("onboarding.notifications.skip")->get_visible();
  });
  EXPECT_EQ(byName("onboarding.notifications.status"), nullptr);
  screenshots("notifications-refused");
  clickName("onboarding.notifications.enable");
  // Nothing is expected to change, so there is no condition to wait for. Settling lets a wrong
  // navigation or write happen before the next two checks look for it.
  settle();
  EXPECT_EQ(router->location(), "/onboarding/notifications");
  EXPECT_TRUE(requestsTo("POST", "/api/v1/me/profile").empty());
  // The server answers now: asking again turns them on.
  notifications->setAnswering(true);
  clickName("onboarding.notifications.enable");
  waitFor([&] { return byName("onboarding.notifications.status") != nullptr; });
  // Leaving for another page and coming back makes the step check again, now refused, which brings
  // back the skip button that the granted state had hidden.
  notifications->setAnswering(false);
  open("/build");
  open("/onboarding/notifications");
  waitFor([&] {
    return byName("onboarding.notifications.skip") && byName("onboarding.notifications.skip")->get_visible();
  });
  service.onPost("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"error", "down"}}, 500);
  });
  clickName("onboarding.notifications.skip");
  waitFor([&] { return noticed("Couldn’t save your progress. Check your connection and try again."); });
  EXPECT_EQ(wired.preferences->getBool(onboardingCompletedKey("user-1")), std::nullopt);
  service.onPost("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
  // The failed attempt has to be over before the second click, since a click on an insensitive
  // button does nothing.
  waitFor([&] { return sensitive("onboarding.notifications.skip"); });
  clickName("onboarding.notifications.skip");
  waitFor([&] { return router->location() == "/build"; });
}

// The gate and the choice once right to left and once in a CJK script.
class LocalizedPages : public testing::OnboardingScreensTest,
                       public ::testing::WithParamInterface<const char*> {
 protected:
  // The direction is applied while the base's argument is evaluated, so it is in force before the
  // base constructor builds and shows the window. The helper is static because the object doesn't
  // exist yet at that point.
  LocalizedPages() : testing::OnboardingScreensTest(direction(GetParam())) {}
  // The direction holds for the whole process and not for one window, so without this reset the
  // tests that run after the Arabic case would be laid out right to left.
  ~LocalizedPages() override { widgets::applyTextDirection(i18n::parseLocaleTag("en")); }
  static std::string direction(const char* locale) {
    widgets::applyTextDirection(i18n::parseLocaleTag(locale));
    return locale;
  }
};

TEST_P(LocalizedPages, GateAndChoiceLayOutInTheirScript) {
  // The EULA was accepted at "9" while the service asks for "10", so the consent page has
  // something outstanding to show; the other mandatory consents are in place.
  serveProfile(testing::profileWithEulaAt("9", "10"));
  open("/legal/consent");
  waitFor([&] { return byName("legal.consent.eula.subtitle") != nullptr; });
  screenshots(std::string("legal-consent-") + GetParam());
  open("/onboarding/outcomes");
  screenshots(std::string("capability-choice-") + GetParam());
  // Of the two locales only Arabic runs right to left, so the Japanese run checks that the pages
  // open and takes their pictures.
  if (std::string(GetParam()) == "ar") {
    EXPECT_EQ(byName("onboarding.outcomes.sms")->get_direction(), Gtk::TEXT_DIR_RTL);
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, LocalizedPages, ::testing::Values("ar", "ja"));

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The page kit on its own: the intro's order, the status line's wrapping, and the pinned bar's width.
class PageKit : public testing::OnboardingScreensTest {};

// The intro is checked through its children alone, without a window. The bar and the status line
// need real allocated sizes, so they are measured on the open notifications page.
TEST_F(PageKit, IntroStatusLineAndPinnedBarKeepTheirLayout) {
  // Without a note or an icon, no empty placeholder may be left behind: exactly the title and the
  // body, in that order. With both given there are four children, the icon first and the note
  // last.
  Gtk::Box* plain = widgets::onboardingIntro({.title = "Title", .body = "Body"});
  std::vector<Gtk::Widget*> parts = plain->get_children();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(dynamic_cast<Gtk::Label*>(parts.front())->get_text(), "Title");
  EXPECT_EQ(dynamic_cast<Gtk::Label*>(parts.back())->get_text(), "Body");
  Gtk::Box* full = widgets::onboardingIntro(
      {.title = "Title", .body = "Body", .note = std::string("Note"), .icon = widgets::Glyph::bell});
  parts = full->get_children();
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_NE(dynamic_cast<Gtk::Image*>(parts.front()), nullptr);
  EXPECT_EQ(dynamic_cast<Gtk::Label*>(parts.back())->get_text(), "Note");
  // A box of the test's own takes both (managed widgets go with their container).
  Gtk::Box owner;
  owner.add(*plain);
  owner.add(*full);

  // On a wide window the pinned bar's buttons stay 600 wide at most, and a long status line wraps with its
  // icon at the top.
  serveProfile({{"user_id", "user-1"}});
  open("/onboarding/notifications");
  waitFor([&] { return byName("onboarding.notifications.status") != nullptr; });
  resize(1400, 720);
  settle();
  EXPECT_LE(byName("onboarding.notifications.continue")->get_allocated_width(), 600);
  // The 400 letters without a space, followed by a second word, are far too long for one line at
  // this width.
  auto* line = Gtk::make_managed<widgets::OnboardingStatusLine>(std::string(400, 'w') + " end",
                                                                widgets::Glyph::checkCircle);
  // The new line goes next to the page's own status line, so it gets the width a real one would
  // have.
  auto* holder = dynamic_cast<Gtk::Box*>(byName("onboarding.notifications.status")->get_parent());
  ASSERT_NE(holder, nullptr);
  holder->pack_start(*line, Gtk::PACK_SHRINK);
  line->show_all();
  settle();
  std::vector<Gtk::Widget*> row = line->get_children();
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(row.front()->get_valign(), Gtk::ALIGN_START);
  // A label taller than its icon shows that the text took more than one line, which is also when
  // the icon's alignment to the top matters.
  EXPECT_GT(row.back()->get_allocated_height(), row.front()->get_allocated_height());
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A complete readiness answer, stamped with the time of the call. With `recordingEligible` false
// the recording service stays available, but the account isn't eligible and a reason is given,
// which leads to the next-step sheet.
nlohmann::json readinessAnswer(bool recordingEligible = true) {
  // GLib hands out both the date object and the formatted text as owned by the caller. The string
  // copies the text before it is freed.
  GDateTime* now = g_date_time_new_now_utc();
  gchar* text = g_date_time_format_iso8601(now);
  const std::string checkedAt(text);
  g_free(text);
  g_date_time_unref(now);
  nlohmann::json eligibility = {{"eligible", true}};
  if (!recordingEligible) eligibility = {{"eligible", false}, {"reason", "subscription_required"}};
  nlohmann::json answer = nlohmann::json::object();
  answer["user_id"] = "user-1";
  answer["checked_at"] = checkedAt;
  answer["available_credits"] = 4;
  answer["reserved_credits"] = 0;
  answer["did_capacity"] = 0;
  answer["numbers"] = nlohmann::json::array();
  answer["service_availability"] = {{"recording", true}};
  answer["service_eligibility"] = {{"recording", eligibility}};
  return answer;
}

// The meeting recorder's start from the quick actions: readiness, the recording consent, then one call.
class MeetingRecorderStart : public testing::OnboardingScreensTest {
 protected:
  // The override replaces the real call with a counter. The lambda captures `this` before `calls`
  // is initialised, which is fine because it runs only once a test presses, after construction has
  // finished.
  MeetingRecorderStart()
      : testing::OnboardingScreensTest(
            "en", {engine::overrideWithValue(
                      onboarding::meetingRecordingStarterProvider,
                      onboarding::MeetingRecordingStarter([this](bool) -> engine::Task<void> {
                        ++calls;
                        co_return;
                      }))}) {}

  // Doesn't wait for the start to finish, so a test can press again while the first one is still
  // running. The outcomes page must be open, as its widget is dereferenced here.
  void press() {
    engine::spawn(onboarding::startMeetingRecorder(wired.container, *router, *byName("onboarding.outcomes")),
                  alive, "record");
  }
  int calls = 0;
  engine::AliveToken alive;
};

TEST_F(MeetingRecorderStart, ChecksReadinessThenTheConsentAndMakesOneCallForTwoPresses) {
  serveProfile({{"user_id", "user-1"}});
  service.onGet("/api/v1/me/workflows/readiness",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(readinessAnswer()); });
  open("/onboarding/outcomes");
  press();
  press();
  waitFor([&] { return byName("legal.recording-responsibility") != nullptr; });
  // The second press came while the first was still in progress and was dropped: it neither asked
  // for readiness again nor, as the count after the consent shows, made a second call.
  EXPECT_EQ(requestsTo("GET", "/api/v1/me/workflows/readiness").size(), 1u);
  EXPECT_EQ(calls, 0);
  tick("legal.recording-responsibility.checkbox");
  clickName("legal.recording-responsibility.accept");
  waitFor([&] { return calls == 1; });
  EXPECT_EQ(router->location(), "/onboarding/outcomes");
  // The consent now held, the next press goes straight to the call.
  serveProfile({{"user_id", "user-1"}, {"consents", {{"recording_responsibility", consent("2026-05-16")}}}});
  wired.container.invalidate(profileProvider);
  // A start that has finished no longer blocks a new one, so this press takes the count from 1 to
  // 2.
  press();
  waitFor([&] { return calls == 2; });
}

TEST_F(MeetingRecorderStart, NotReadyOpensTheNextStepSheet) {
  serveProfile({{"user_id", "user-1"}});
  service.onGet("/api/v1/me/workflows/readiness",
                [](const RecordedRequest&, FakeReply& reply) { reply.json(readinessAnswer(false)); });
  open("/onboarding/outcomes");
  press();
  waitFor([&] { return byName("workflow.next-step.meeting_recorder") != nullptr; });
  // Title and button follow from the reason in the answer, "subscription_required".
  EXPECT_TRUE(showsText("Change your plan"));
  EXPECT_TRUE(showsText("Choose a plan"));
  screenshot("meeting-recorder-next-step-wide-light");
  EXPECT_EQ(calls, 0);
  // Its button closes the sheet and opens the plans, remembering the workflow to come back to.
  clickName("workflow.next-step.meeting_recorder.action");
  waitFor([&] { return byName("workflow.next-step.meeting_recorder") == nullptr; });
  EXPECT_EQ(router->location(), "/profile?tab=1");
}

TEST_F(MeetingRecorderStart, ABrokenAnswerStartsNothingAndSaysTheCheckFailed) {
  serveProfile({{"user_id", "user-1"}});
  open("/onboarding/outcomes");
  service.onGet("/api/v1/me/workflows/readiness", [](const RecordedRequest&, FakeReply& reply) {
    nlohmann::json answer = readinessAnswer();
    // The credits come as text and not as a number, with everything else in order. One field of
    // the wrong type makes the whole answer count as a failed check, so neither the consent page
    // nor the call follows.
    answer["available_credits"] = "4";
    reply.json(answer);
  });
  press();
  waitFor([&] { return noticed("Couldn’t check your setup. Try again."); });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(byName("legal.recording-responsibility"), nullptr);
}

// Builds the view directly, without the router or a readiness request, so the failed state can be
// set by hand and the action heard by the test.
TEST_F(MeetingRecorderStart, AFailedCheckShowsItsRetryView) {
  bool retried = false;
  auto* view = Gtk::make_managed<onboarding::WorkflowNextStepView>(
      *texts, onboarding::WorkflowNextStepOptions{
                  .capability = VelmoraCapability::sms,
                  .stage = onboarding::WorkflowStage::checking,
                  .failed = true,
                  .onAction = [&](std::optional<std::string> route) { retried = !route.has_value(); }});
  Gtk::Box owner;
  owner.add(*view);
  std::vector<std::string> lines;
  // Only direct children that are labels are collected, so the text inside the action button isn't
  // part of the comparison.
  for (Gtk::Widget* child : view->get_children()) {
    if (auto* label = dynamic_cast<Gtk::Label*>(child)) lines.push_back(label->get_text());
  }
  // The failed check's title and no body: nothing is guessed about the account.
  EXPECT_EQ(lines, (std::vector<std::string>{"Couldn’t check your setup"}));
  auto* retry = dynamic_cast<Gtk::Button*>(testing::findByName(owner, "workflow.next-step.sms.action"));
  ASSERT_NE(retry, nullptr);
  // Emits the signal synchronously, so the result can be checked at once without waiting.
  retry->clicked();
  EXPECT_TRUE(retried);
}

}  // namespace
}  // namespace velmora
