// The keyboard alone over the route table, in the whole window signed in as the demo account: every routable
// page starts with the focus on one of its own controls (never a scroll pane, a container or the title bar's
// Back while the page has a control of its own), and Tab moves on to another control of the page. The pages'
// dialogs start on their safe button, Escape gives the focus back to the control that opened them, and Enter
// presses the button they start on.

#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/viewport.h>

#include <any>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "clientcore/app/adaptive_scaffold.h"
#include "clientcore/app/chrome/desktop_title_bar.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/navigation/routes.h"
#include "engine/router/view/router_view.h"
#include "tests/clientcore/app/every_tab_tour.h"
#include "tests/clientcore/app/whole_window.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using testing::runMainLoopUntil;
using testing::WholeWindow;

// A focus stop for the failure messages: its type, name and role, and the names of the parts it sits in.
std::string describe(Gtk::Widget* widget) {
  if (!widget) return "nothing";
  AtkObject* accessible = gtk_widget_get_accessible(widget->gobj());
  const AtkRole role = accessible ? atk_object_get_role(accessible) : ATK_ROLE_INVALID;
  std::string out = std::string(G_OBJECT_TYPE_NAME(widget->gobj())) + " \"" + widget->get_name() + "\" (" +
                    atk_role_get_name(role) + ")" + (widget->get_mapped() ? "" : " unmapped") +
                    (testing::reallyVisible(*widget) ? "" : " hidden");
  for (Gtk::Widget* at = widget->get_parent(); at; at = at->get_parent()) {
    if (!at->get_name().raw().starts_with("gtkmm__")) out += " in " + at->get_name();
  }
  return out;
}

// What a keyboard user meets on a focus stop: a shown control with a control's role.
bool isControl(Gtk::Widget& widget) {
  if (dynamic_cast<Gtk::ScrolledWindow*>(&widget) || dynamic_cast<Gtk::Viewport*>(&widget)) return false;
  if (!widget.get_mapped() || !testing::reallyVisible(widget)) return false;
  AtkObject* accessible = gtk_widget_get_accessible(widget.gobj());
  const AtkRole role = accessible ? atk_object_get_role(accessible) : ATK_ROLE_INVALID;
  for (AtkRole container : {ATK_ROLE_PANEL, ATK_ROLE_FILLER, ATK_ROLE_UNKNOWN, ATK_ROLE_INVALID,
                            ATK_ROLE_SCROLL_PANE, ATK_ROLE_VIEWPORT}) {
    if (role == container) return false;
  }
  return true;
}

// A page of the route table: pushed over the Build tab, or gone to when it is a tab or stands alone.
struct Stop {
  std::string location;
  bool goTo = false;
  // The control the page starts on, where the page names one (by widget name).
  std::string start;
  // Why Tab leaves the page from its start: it has one control that takes the focus.
  std::string oneControl;
  // Why the page cannot start on a control of its own: the row is then only visited.
  std::string cannotHold;
};

std::vector<Stop> everyStop() {
  const std::string oneControl = "one control";
  return {
      {routes::build.str(), true},
      {routes::dashboard.str(), true},
      {routes::actions.str(), true},
      {routes::calendar.str(), true},
      // The keypad is the control: it takes the digits typed on the keyboard.
      {routes::phone.str(), true, "keypad"},
      {routes::profile.str(), true},
      {routes::profileTab(1), true},
      {routes::profileTab(2), true},
      {routes::settings.str()},
      {routes::settingsBlockedNumbers.str()},
      {routes::settingsMfa.str(), false, "", "its one button, Set up"},
      {routes::settingsMfaSetup.str()},
      {routes::settingsReminders.str()},
      {routes::settingsVoicemail.str()},
      {routes::settingsVoiceRecognition.str(), false, "", "its one switch"},
      {routes::settingsRecording.str()},
      {routes::settingsAiVoice.str()},
      {routes::settingsAssistantTools.str()},
      {routes::settingsIntegrations.str()},
      {routes::settingsCalendars.str()},
      {routes::settingsOutlookCalendars.str()},
      {routes::settingsChangePassword.str(), false, "security.change-password.current"},
      {routes::settingsChangeEmail.str(), false, "security.change-email.address"},
      {routes::settingsConfirmEmailChange.str(), false, "security.confirm-email.code"},
      {routes::settingsPasskeys.str()},
      {routes::settingsDevices.str(), false, "", "the other device's Remove; this device has none"},
      {routes::settingsDeveloper.str()},
      {routes::settingsDeveloperNewKey.str()},
      {routes::settingsSecurity.str()},
      {routes::settingsSecurityActivity.str(), false, "", "its header's refresh"},
      {routes::settingsBilling.str()},
      {routes::settingsRestore.str(), false, "", "its one button, Back to settings"},
      {routes::settingsNotifications.str()},
      {routes::settingsDeviceNotifications.str()},
      {routes::settingsLanguage.str()},
      {routes::settingsAbout.str(), false, "", "its one row, the licences"},
      {routes::legalRecordingResponsibility.str(), false, "legal.recording-responsibility.checkbox",
       "its check box: Continue waits for it"},
      {routes::legalJobCalling.str(), false, "legal.job-calling.checkbox",
       "its check box: Continue waits for it"},
      {routes::legalBiometricConsent.str(), false, "legal.biometric.checkbox"},
      {routes::legalDataExport.str(), false, "", "its one button, the request"},
      {routes::legalManageConsents.str()},
      {routes::inboundAgents.str()},
      {routes::inboundAgentRecordingOptOuts.str()},
      {routes::inboundAgent("rcp_demo_salon")},
      {routes::inboundAgentTemplates.str()},
      {routes::mcpMarketplace.str()},
      {routes::profileSelectNumber.str()},
      {"/profile/select-number/requirements/US", false, "", "its one button, Done"},
      {routes::contactsAdd.str()},
      {routes::jobs.str()},
      {routes::jobCreate.str(), false, "create_job.objective"},
      {routes::job("job_demo_completed")},
      {routes::jobTemplates.str()},
      {routes::jobTemplateNew.str()},
      {routes::conversation("cv-demo-inbound"), false, "", "",
       "the detail takes the focus itself for its own keys (Delete, Space and the arrows on the recording)"},
      {routes::actionsEditCategories.str()},
      {routes::chat.str(), false, "", "its message field: Send waits for a text"},
      {routes::buildCapability("calling")},
      {routes::onboardingOutcomes.str()},
      {routes::onboardingNotifications.str()},
      {routes::onboardingVoicemail.str()},
      {routes::onboardingVoiceRecognition.str()},
      {routes::legalConsent.str(), true, "legal.consent.terms_of_service"},
      {routes::jobTemplateEdit("tpl_user_dentist")},
      // Beside the thread, the Phone tab keeps its keypad, which takes the digits typed.
      {"/sms/%2B14155550199", false, "keypad"},
      {routes::withQuery(routes::onboardingStart, {{"capability", "sms"}})},
      {routes::deviceManagement.str(), true, "devices.limit.sign_out", "its one button, Sign out"},
      {routes::accountDeletion.str(), true},
      {routes::mcpServers.str(), false, "", "", "leads to Integrations, walked above"},
      {routes::permissions.str(), false, "", "", "leads to the outcomes, walked above"},
      {routes::contactsEdit.str(), false, "", "",
       "shows the contact its extra names; without one, Add contact"},
      {routes::call.str(), false, "", "", "a call's screen, walked by the call screens' own keyboard tests"},
      {routes::splash.str(), false, "", "", "the start-up screen: no control, it leads on by itself"},
  };
}

class KeyboardWalk : public ::testing::Test {
 protected:
  KeyboardWalk() { window.signIn(); }

  Gtk::Widget* focus() { return window.window().get_focus(); }
  // The page on screen: the top page's screen, or the Activity tab's host, which shows the view its marker
  // names.
  Gtk::Widget* screen() {
    Gtk::Widget* page = testing::routerViewOf(window).currentScreen();
    if (page && !page->get_mapped()) {
      for (AdaptiveScaffold* scaffold : testing::findAllOf<AdaptiveScaffold>(window.root())) {
        if (scaffold->get_mapped() && scaffold->activity()) return scaffold->activity();
      }
    }
    return page;
  }
  void key(guint keyval) {
    testing::pressKey(window.window(), keyval);
    window.settle();
  }
  void visit(const Stop& stop) {
    window.go(routes::build.str());
    if (stop.goTo) {
      window.go(stop.location);
    } else {
      window.router().push(stop.location);
    }
    window.settle();
  }
  // The focus rests on a control of the page's own.
  void expectOnPageControl(Gtk::Widget& page, const std::string& what) {
    Gtk::Widget* at = focus();
    ASSERT_NE(at, nullptr) << what << ": nothing has the focus";
    EXPECT_TRUE(isControl(*at)) << what << ": " << describe(at);
    EXPECT_TRUE(at->is_ancestor(page)) << what << " is outside the page: " << describe(at);
  }

  WholeWindow window;
};

// The pages of the route table in groups by their location, each group a case of its own: a walk of every
// page at once would take longer than one case may.
struct PageGroup {
  std::string name;
  // The start of the locations of its pages.
  std::vector<std::string> starts;
};

// Failure messages name the group.
void PrintTo(const PageGroup& group, std::ostream* out) { *out << group.name; }

const std::vector<PageGroup>& pageGroups() {
  static const std::vector<PageGroup> groups = {
      {"Tabs", {"/build", "/dashboard", "/actions", "/calendar", "/phone", "/profile", "/chat", "/sms"}},
      {"Settings", {"/settings"}},
      {"SettingsOfTheAccount",
       {"/settings/mfa", "/settings/change-", "/settings/confirm-", "/settings/passkeys", "/settings/devices",
        "/settings/developer", "/settings/security", "/device-management", "/account-deletion"}},
      {"LegalAndOnboarding", {"/legal", "/onboarding", "/permissions"}},
      {"AgentsJobsAndContacts",
       {"/inbound-agent", "/mcp", "/contacts", "/job", "/conversation", "/call", "/splash"}},
  };
  return groups;
}

// The group a location falls in: the one with the longest start of it (a page of the account's settings is
// not one of the other settings).
std::string groupOf(const std::string& location) {
  std::string group;
  std::size_t longest = 0;
  for (const PageGroup& candidate : pageGroups()) {
    for (const std::string& start : candidate.starts) {
      if (location.starts_with(start) && start.size() > longest) {
        group = candidate.name;
        longest = start.size();
      }
    }
  }
  return group;
}

// No page of the table is left out of the walk.
TEST(KeyboardWalkGroups, EveryPageOfTheRouteTableIsInAGroup) {
  for (const Stop& stop : everyStop()) EXPECT_NE(groupOf(stop.location), "") << stop.location;
}

class KeyboardWalkPages : public KeyboardWalk, public ::testing::WithParamInterface<PageGroup> {};

TEST_P(KeyboardWalkPages, EveryPageStartsOnItsOwnControlAndTabMovesOnWithinIt) {
  int walked = 0;
  for (const Stop& stop : everyStop()) {
    if (groupOf(stop.location) != GetParam().name) continue;
    SCOPED_TRACE(stop.location);
    if (!stop.cannotHold.empty()) continue;
    ++walked;
    visit(stop);
    Gtk::Widget* page = screen();
    ASSERT_NE(page, nullptr);
    Gtk::Widget* start = focus();
    if (!stop.start.empty()) {
      ASSERT_NE(start, nullptr);
      Gtk::Widget* named = testing::findByName(*page, stop.start);
      EXPECT_TRUE(start == named || (named && start->is_ancestor(*named)))
          << stop.start << ": " << describe(start);
    } else {
      expectOnPageControl(*page, "the start");
    }
    key(GDK_KEY_Tab);
    Gtk::Widget* next = focus();
    ASSERT_NE(next, nullptr) << "Tab put the focus nowhere";
    EXPECT_NE(next, start) << "Tab did not move";
    if (stop.oneControl.empty()) {
      expectOnPageControl(*page, "the first Tab");
    } else {
      EXPECT_TRUE(isControl(*next)) << describe(next);
    }
  }
  EXPECT_GT(walked, 0) << "a group without a page to walk";
}

INSTANTIATE_TEST_SUITE_P(Groups, KeyboardWalkPages, ::testing::ValuesIn(pageGroups()),
                         [](const ::testing::TestParamInfo<PageGroup>& group) { return group.param.name; });

// A page that fills in after it was shown may take away the control that has the focus (a row rebuilt with
// what came); the focus then goes to the page's start again rather than to nothing, from where Tab would
// start at the title bar.
TEST_F(KeyboardWalk, AControlWithTheFocusThatGoesGivesItToThePagesStartAgain) {
  ASSERT_EQ(window.location(), routes::build.str());
  Gtk::Widget* page = screen();
  ASSERT_NE(page, nullptr);
  Gtk::Widget* placed = focus();
  ASSERT_NE(placed, nullptr);
  ASSERT_TRUE(placed->is_ancestor(*page)) << describe(placed);
  placed->hide();
  window.settle();
  expectOnPageControl(*page, "after the control with the focus went");
  EXPECT_NE(focus(), placed);
}

// The sign-in pages, signed out: each starts in its first field and Tab moves on within it.
TEST(KeyboardWalkSignedOut, EverySignInPageStartsInItsFirstFieldAndTabMovesOnWithinIt) {
  struct Page {
    std::string location;
    std::any extra;
  };
  const std::string email = "demo@velmora.test";
  const std::vector<Page> pages = {
      {routes::login.str(), {}},
      {routes::signup.str(), {}},
      {routes::forgotPassword.str(), std::any(email)},
      {routes::verify.str(), std::any(email)},
      {routes::resetPassword.str(), std::any(email)},
      {routes::mfaVerify.str(), std::any(RouteExtraMap{{"challenge_token", std::string("ct")}})},
  };
  WholeWindow window;
  for (const Page& page : pages) {
    SCOPED_TRACE(page.location);
    window.go(page.location, page.extra);
    ASSERT_EQ(window.location(), page.location);
    Gtk::Widget* screen = testing::routerViewOf(window).currentScreen();
    ASSERT_NE(screen, nullptr);
    Gtk::Widget* start = window.window().get_focus();
    ASSERT_NE(start, nullptr) << "nothing has the focus";
    EXPECT_NE(dynamic_cast<Gtk::Entry*>(start), nullptr) << describe(start);
    EXPECT_TRUE(start->is_ancestor(*screen)) << describe(start);
    testing::pressKey(window.window(), GDK_KEY_Tab);
    window.settle();
    Gtk::Widget* next = window.window().get_focus();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, start);
    EXPECT_TRUE(isControl(*next) && next->is_ancestor(*screen)) << describe(next);
  }
}

// Back from a page leaves the focus on a control of the tab's page below, never on nothing or a scroll pane.
TEST_F(KeyboardWalk, BackFromAPageLeavesTheFocusOnTheTabsPage) {
  for (const std::string& location : {routes::settings.str(), routes::jobCreate.str(), routes::jobs.str()}) {
    SCOPED_TRACE(location);
    window.go(routes::build.str());
    Gtk::Widget* build = screen();
    window.router().push(location);
    window.settle();
    window.root().goBack();
    window.settle();
    ASSERT_EQ(window.location(), routes::build.str());
    ASSERT_EQ(screen(), build);
    expectOnPageControl(*build, "after Back");
  }
}

// The consent gate holds the session until the consents are given: the title bar shows no Back that would
// lead nowhere, the page starts on its first check box, and Tab passes all five before Sign out.
TEST_F(KeyboardWalk, TheConsentGateStartsOnItsFirstBoxAndTabPassesEveryBoxBeforeSignOut) {
  window.go(routes::legalConsent.str());
  ASSERT_EQ(window.location(), routes::legalConsent.str());
  EXPECT_FALSE(window.root().titleBar().backButton().get_visible()) << "a Back that leads nowhere";
  Gtk::Widget* page = screen();
  ASSERT_NE(page, nullptr);
  std::vector<std::string> boxes;
  for (Gtk::Widget* box : testing::findAll(
           *page, [](Gtk::Widget& w) { return dynamic_cast<Gtk::CheckButton*>(&w) && w.get_mapped(); })) {
    boxes.push_back(box->get_name());
  }
  ASSERT_EQ(boxes.size(), 5u);
  ASSERT_NE(focus(), nullptr);
  EXPECT_EQ(focus()->get_name(), boxes.front()) << describe(focus());
  std::vector<std::string> passed;
  for (int i = 0; i < 20 && focus() && focus()->get_name() != "legal.consent.sign-out"; ++i) {
    if (dynamic_cast<Gtk::CheckButton*>(focus())) passed.push_back(focus()->get_name());
    key(GDK_KEY_Tab);
    ASSERT_NE(focus(), nullptr);
    ASSERT_TRUE(focus()->is_ancestor(*page)) << "Tab left the gate before Sign out: " << describe(focus());
  }
  ASSERT_EQ(focus()->get_name(), "legal.consent.sign-out");
  EXPECT_EQ(passed, boxes);
}

// A page's dialogs: each starts on its safe button (its focus ring shows), Escape closes it and gives the
// focus back to the control that opened it, and Enter presses the button it starts on.
TEST_F(KeyboardWalk, APagesDialogStartsOnItsSafeButtonAndGivesTheFocusBackToItsOpener) {
  struct Case {
    std::string location;
    // The opener, by the start of its name.
    std::string opener;
    std::string title;
    std::string picture;
  };
  const std::vector<Case> cases = {
      {routes::settings.str(), "settings.hub.delete-account", window.texts().dialogDeleteAccountTitle(),
       "delete-account"},
      {routes::profile.str(), "numbers.row.", window.texts().profileProfilescreenDeleteNumber(),
       "remove-number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    window.go(routes::build.str());
    if (c.location.starts_with("/profile")) {
      window.go(c.location);
    } else {
      window.router().push(c.location);
      window.settle();
    }
    // Opened from the keyboard and closed with Escape or Enter, and opened with the pointer (the focus
    // elsewhere on the page until the click) and closed with Escape.
    struct Way {
      const char* what;
      bool click;
      guint keyval;
    };
    for (const Way& way :
         {Way{"Enter, Escape", false, GDK_KEY_Escape}, Way{"Enter, Enter", false, GDK_KEY_Return},
          Way{"click, Escape", true, GDK_KEY_Escape}}) {
      SCOPED_TRACE(way.what);
      const guint keyval = way.keyval;
      Gtk::Widget* opener = nullptr;
      for (Gtk::Widget* one : testing::findAll(window.root(), [&](Gtk::Widget& w) {
             const std::string name = w.get_name();
             return name.starts_with(c.opener) && (c.opener.back() != '.' || name.ends_with(".remove")) &&
                    w.get_can_focus() && w.get_mapped();
           })) {
        opener = one;
        break;
      }
      ASSERT_NE(opener, nullptr) << "no " << c.opener;
      if (way.click) {
        testing::clickAt(*opener, opener->get_allocated_width() / 2, opener->get_allocated_height() / 2);
      } else {
        opener->grab_focus();
        key(GDK_KEY_Return);
      }
      ASSERT_TRUE(runMainLoopUntil([&] { return window.router().rootNavigator().canPop(); }))
          << "the opener opened no dialog";
      window.settle();
      Gtk::Widget* layer =
          testing::routerViewOf(window).dialogLayer(window.router().rootNavigator().dialogs().back().id);
      ASSERT_NE(layer, nullptr);
      EXPECT_NE(testing::findByText(*layer, c.title), nullptr);
      Gtk::Widget* start = focus();
      ASSERT_NE(start, nullptr);
      ASSERT_TRUE(start->is_ancestor(*layer)) << describe(start);
      auto* button = dynamic_cast<Gtk::Button*>(start);
      ASSERT_NE(button, nullptr) << describe(start);
      EXPECT_EQ(button->get_label(), window.texts().commonCancel());
      EXPECT_TRUE(window.window().get_focus_visible()) << "the focus ring shows";
      if (!way.click) testing::writeScreenshot(window.window(), "keys", "dialog-start-" + c.picture);
      key(keyval);
      ASSERT_TRUE(runMainLoopUntil([&] { return !window.router().rootNavigator().canPop(); }));
      window.settle();
      EXPECT_EQ(focus(), opener) << describe(focus());
    }
  }
}

}  // namespace
}  // namespace velmora
