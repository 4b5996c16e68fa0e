// The window's keyboard shortcuts on the real root screen and the app's route table, in a real window with
// key presses delivered as the display delivers them: Escape and Alt+Left go back from a page (pop, else the
// fallback of the path) but not from a tab root nor past a dialog, Ctrl+, opens the settings, Ctrl+F the
// destination search, Ctrl+Q quits as the tray does; the sign-in pages take none of the signed-in ones. The
// key table itself (modifiers, other layouts, the labels the tooltips show) is checked without a window.

#include "clientcore/app/chrome/shell_keys.h"

#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/window.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/app/chrome/glass_navigation_rail.h"
#include "clientcore/app/velmora_app.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/screen_registry.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/core/views/app_destination_search.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/app/shell_test_services.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using widgets::ShellCommand;

// The key table is called directly, so these cases need no window and no main loop.
TEST(ShellKeyTable, EachPressIsItsCommandOrNone) {
  struct Case {
    const char* what;
    guint keyval;
    GdkModifierType state;
    // What the pressed key means on another layout, or 0 when the case gives none.
    guint layoutKeyval;
    std::optional<ShellCommand> command;
  };
  const auto ctrl = GDK_CONTROL_MASK;
  const auto shift = GDK_SHIFT_MASK;
  const auto lock = GDK_LOCK_MASK;
  const auto none = static_cast<GdkModifierType>(0);
  // Num Lock and Caps Lock don't count as modifiers, but Shift does. Caps Lock and Shift both turn
  // the key into a capital Q, yet only the first still quits, so the state decides and not the
  // letter's case. On the Arabic layout the key itself matches nothing and the layout key, f,
  // gives the command.
  const std::vector<Case> cases = {
      {"Escape", GDK_KEY_Escape, none, 0, ShellCommand::back},
      {"Escape with Num Lock on", GDK_KEY_Escape, GDK_MOD2_MASK, 0, ShellCommand::back},
      {"Alt+Left", GDK_KEY_Left, GDK_MOD1_MASK, 0, ShellCommand::back},
      {"Left alone moves a caret", GDK_KEY_Left, none, 0, std::nullopt},
      {"Ctrl+Left moves by words", GDK_KEY_Left, ctrl, 0, std::nullopt},
      {"Shift+Escape", GDK_KEY_Escape, shift, 0, std::nullopt},
      {"Ctrl+Q", GDK_KEY_q, ctrl, 0, ShellCommand::quit},
      {"Ctrl+Q with Caps Lock", GDK_KEY_Q, static_cast<GdkModifierType>(ctrl | lock), 0, ShellCommand::quit},
      {"Ctrl+Shift+Q is not Ctrl+Q", GDK_KEY_Q, static_cast<GdkModifierType>(ctrl | shift), 0, std::nullopt},
      {"Q alone is typing", GDK_KEY_q, none, 0, std::nullopt},
      {"Ctrl+,", GDK_KEY_comma, ctrl, 0, ShellCommand::openSettings},
      {"Ctrl+F", GDK_KEY_f, ctrl, 0, ShellCommand::findDestination},
      {"Ctrl+F on an Arabic layout, by the key's place", GDK_KEY_Arabic_beh, ctrl, GDK_KEY_f,
       ShellCommand::findDestination},
      {"Ctrl+G", GDK_KEY_g, ctrl, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both sides are optionals, so a press that means nothing must give an empty result and not
    // some default command.
    EXPECT_EQ(widgets::shellCommandFor(c.keyval, c.state, c.layoutKeyval), c.command);
  }
  EXPECT_EQ(widgets::shortcutLabel(ShellCommand::findDestination), "Ctrl+F");
  EXPECT_EQ(widgets::shortcutHint("Settings", ShellCommand::openSettings), "Settings (Ctrl+,)");
  EXPECT_EQ(widgets::shortcutLabel(ShellCommand::back), "Escape")
      << "the first shortcut of a command is named";
}

// The root screen on the run's services, the app's route table (every screen a placeholder, the tab frame
// without the post-sign-in checks) and a signed-in session, in a real window.
struct KeysRig {
  // The order of the members matters: they are destroyed from the last to the first, so the window
  // goes before the router, and the router before the links and the services that the root screen
  // was built with.
  testing::ShellTestServices run;
  DeepLinkSource links{nullptr};
  std::unique_ptr<engine::Router> router;
  Gtk::Window window;
  VelmoraApp* root = nullptr;

  explicit KeysRig(bool signedIn = true, std::shared_ptr<const ScreenRegistry> screens = {}) {
    testing::runUntilDone(setUpNotificationHandler(run.notifications->handler(), {}));
    // Stored before the router is made, so the start route is resolved with the session already
    // there. Without a session the rig starts on "/login".
    if (signedIn) run.storeSession("U-1", "access-1", "full");
    engine::ProviderContainer& container = run.container();
    router = makeAppRouter(AppRouterSetup{.session = container.read(sessionPresenceProvider).get(),
                                          .gate = container.read(postAuthGateProvider).get(),
                                          .texts = container.read(i18n::screenLocalizationsProvider),
                                          .windowWidth = [this] { return window.get_width(); },
                                          .screens = std::move(screens),
                                          .platformDefaultRoute = signedIn ? "/actions" : "/login"});
    run.wired.routeSessionEvents(*router);
    // A managed widget belongs to the window it is added to, so `root` is a plain pointer that
    // must not be deleted, nor used once the window has removed it.
    root = Gtk::make_managed<VelmoraApp>(container, *router, run.desktop(), links, run.shellServices());
    window.set_default_size(1024, 720);
    window.add(*root);
    window.show_all();
    // Keys and focus need a window that is on the display. Waiting for the full width of 1024 also
    // means that the width callback returns the real value from here on.
    testing::runMainLoopUntil([&] { return window.get_mapped() && window.get_allocated_width() == 1024; });
    settle();
  }
  // Open dialogs are closed while the root screen under them still exists, and the drain lets them
  // finish. Then the root is removed and drained in turn, all before the members it depends on are
  // destroyed.
  ~KeysRig() {
    router->rootNavigator().closeAll();
    testing::drainMainLoop();
    window.remove();
    testing::drainMainLoop();
  }

  void settle() {
    // Work from the main loop can ask for a new layout, and a layout can queue more work, so the
    // two alternate a few times before the last drain.
    for (int i = 0; i < 3; ++i) {
      testing::drainMainLoop();
      window.check_resize();
    }
    testing::drainMainLoop();
  }
  // Settles after the press, so a test can read the location, the focus or the dialog on its next
  // line.
  void key(guint keyval, GdkModifierType state = static_cast<GdkModifierType>(0)) {
    testing::pressKey(window, keyval, state);
    settle();
  }
  std::string location() const { return router->location(); }
  // Dialogs live on the root navigator and pushed pages on the router's own stack, so a page such
  // as "/settings/devices" does not count as an open dialog.
  bool dialogOpen() const { return router->rootNavigator().canPop(); }
  // Opens a dialog of the kit over the page, as a screen does.
  void openDialog() {
    widgets::ModalContext context{router->rootNavigator(),
                                  run.container().read(i18n::screenLocalizationsProvider), *root};
    // Started in the background and not run to its end, so the dialog is still open when this
    // method returns.
    engine::spawn(widgets::showAppNoticeDialog(context, "Title", "Body", "Got it"), "test dialog");
    settle();
  }
};

TEST(ShellKeys, BackGoesFromPagesButNotFromTabRootsNorPastADialog) {
  struct Case {
    const char* what;
    // Two entries leave something to pop: Escape on "/settings/devices" returns to "/settings".
    // One entry alone leaves nothing, so "/settings" goes to its fallback, "/profile".
    std::vector<std::string> pages;  // go to the first, push the others
    bool dialog;
    guint keyval;
    GdkModifierType state;
    std::string after;
    bool dialogAfter;
  };
  const auto none = static_cast<GdkModifierType>(0);
  const auto alt = GDK_MOD1_MASK;
  const std::vector<Case> cases = {
      {"Escape pops a pushed page",
       {"/settings", "/settings/devices"},
       false,
       GDK_KEY_Escape,
       none,
       "/settings",
       false},
      {"Alt+Left pops a pushed page", {"/actions", "/settings"}, false, GDK_KEY_Left, alt, "/actions", false},
      {"with nothing to pop, the fallback of the path",
       {"/settings"},
       false,
       GDK_KEY_Escape,
       none,
       "/profile",
       false},
      {"Alt+Left to the fallback of a sub-page",
       {"/settings/mfa"},
       false,
       GDK_KEY_Left,
       alt,
       "/settings/security",
       false},
      {"a tab root stays (Escape)", {"/actions"}, false, GDK_KEY_Escape, none, "/actions", false},
      {"a tab root stays (Alt+Left)", {"/profile"}, false, GDK_KEY_Left, alt, "/profile", false},
      {"the Build tab stays", {"/build"}, false, GDK_KEY_Escape, none, "/build", false},
      {"Escape closes the dialog, not the page",
       {"/settings", "/settings/devices"},
       true,
       GDK_KEY_Escape,
       none,
       "/settings/devices",
       false},
      {"Alt+Left leaves the dialog and the page alone",
       {"/settings", "/settings/devices"},
       true,
       GDK_KEY_Left,
       alt,
       "/settings/devices",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own window and router, so pages and dialogs from the case before can't
    // change what "back" means.
    KeysRig rig;
    rig.router->go(c.pages.front());
    for (std::size_t i = 1; i < c.pages.size(); ++i) rig.router->push(c.pages[i]);
    rig.settle();
    // Makes sure that the pages opened as listed. Otherwise a redirect could be mistaken for the
    // effect of the key.
    ASSERT_EQ(rig.location(), c.pages.back());
    if (c.dialog) {
      rig.openDialog();
      ASSERT_TRUE(rig.dialogOpen());
    }
    rig.key(c.keyval, c.state);
    // Location and dialog are checked together because a key may change one and must leave the
    // other: Escape closes the dialog and keeps the page, while Alt+Left changes neither.
    EXPECT_EQ(rig.location(), c.after);
    EXPECT_EQ(rig.dialogOpen(), c.dialogAfter);
  }
}

// A field that uses Escape itself keeps it: the page's search field stops its search, and the page stays.
TEST(ShellKeys, AFieldThatUsesEscapeKeepsIt) {
  // Declared before the rig, like the registry and the counter below, because the rig's screens
  // refer to them until it is destroyed.
  engine::ProviderContainer container;
  auto registry = std::make_shared<ScreenRegistry>(container);
  Gtk::SearchEntry* search = nullptr;
  int stopped = 0;
  // The builder runs when the page is opened, not here, so `search` stays null until the push
  // below has settled.
  registry->add(screens::blockedNumbers,
                [&search, &stopped](engine::Router&, const engine::RouterState&) -> Gtk::Widget* {
                  search = Gtk::make_managed<Gtk::SearchEntry>();
                  search->signal_stop_search().connect([&stopped] { ++stopped; });
                  // GTK 3 widgets start hidden, so a builder has to show what it returns.
                  search->show();
                  return search;
                });
  KeysRig rig(true, registry);
  rig.router->go("/settings");
  rig.router->push("/settings/blocked-numbers");
  rig.settle();
  ASSERT_NE(search, nullptr);
  // A key press goes to the focused widget first. With the focus in the field, Escape reaches it
  // before the window can treat the key as "back".
  search->grab_focus();
  search->set_text("+1 555");
  rig.key(GDK_KEY_Escape);
  // Read together with the location: the field received the key exactly once, and the window did
  // not act on it as well.
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(rig.location(), "/settings/blocked-numbers");
  // Alt+Left is not the field's: the page goes back.
  rig.key(GDK_KEY_Left, GDK_MOD1_MASK);
  EXPECT_EQ(rig.location(), "/settings");
}

// A page with a back button of its own leaves through it, which may do more than pop (ask first, clean up).
TEST(ShellKeys, APageLeavesThroughItsOwnBackButton) {
  engine::ProviderContainer container;
  auto registry = std::make_shared<ScreenRegistry>(container);
  int pressed = 0;
  const std::shared_ptr<const AppLocalizations> texts =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  registry->add(screens::blockedNumbers,
                [&pressed, texts](engine::Router&, const engine::RouterState&) -> Gtk::Widget* {
                  // The handler counts and does not navigate. If the window also popped the page
                  // by itself, the location below would give it away.
                  auto* back = Gtk::make_managed<widgets::AppBackButton>(
                      *texts, widgets::AppBackButtonOptions{.onPressed = [&pressed] { ++pressed; }});
                  auto* page = Gtk::make_managed<Gtk::Box>();
                  page->pack_start(*back, Gtk::PACK_SHRINK);
                  page->show_all();
                  return page;
                });
  KeysRig rig(true, registry);
  rig.router->go("/settings");
  rig.router->push("/settings/blocked-numbers");
  rig.settle();
  rig.key(GDK_KEY_Escape);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(rig.location(), "/settings/blocked-numbers") << "the page's back decides";
}

// A page that was just shown takes the keyboard focus at its start: a form in its first field, a page
// without one in its first control below the header (not the header's refresh), never the title bar.
TEST(ShellKeys, ANewPageTakesTheFocusAtItsStart) {
  engine::ProviderContainer container;
  auto registry = std::make_shared<ScreenRegistry>(container);
  const std::shared_ptr<const AppLocalizations> texts =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  // Makes a builder for one of two pages that differ in a single entry field, so a different focus
  // can come only from that field. The texts are captured by value because the builder is used
  // after this call.
  const auto page = [texts](bool form) {
    return [texts, form](engine::Router& router, const engine::RouterState&) -> Gtk::Widget* {
      auto* refresh = Gtk::make_managed<Gtk::Button>("Refresh");
      // The names are what the test compares, as focused() returns the name of the widget that has
      // the focus.
      refresh->set_name("page.refresh");
      auto* title = Gtk::make_managed<Gtk::Label>("Title");
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      column->pack_start(
          *Gtk::make_managed<widgets::AppPageHeader>(
              *texts, widgets::AppPageHeaderOptions{.title = title, .actions = {refresh}, .router = &router}),
          Gtk::PACK_SHRINK);
      // This button stands before the field in the form page too, so finding the focus on
      // "page.field" shows that a field is preferred to an earlier control.
      auto* first = Gtk::make_managed<Gtk::Button>("First");
      first->set_name("page.first");
      column->pack_start(*first, Gtk::PACK_SHRINK);
      if (form) {
        auto* field = Gtk::make_managed<Gtk::Entry>();
        field->set_name("page.field");
        column->pack_start(*field, Gtk::PACK_SHRINK);
      }
      column->show_all();
      return column;
    };
  };
  registry->add(screens::createJob, page(true));
  registry->add(screens::blockedNumbers, page(false));
  KeysRig rig(true, registry);
  // Gives an empty name when nothing has the focus, so a missing focus fails the comparison and
  // does not follow a null pointer.
  const auto focused = [&rig]() -> std::string {
    Gtk::Widget* focus = rig.window.get_focus();
    return focus ? std::string(focus->get_name()) : std::string();
  };
  // Both pages are pushed over the same start page and popped afterwards, so the second round
  // begins like the first.
  rig.router->go("/settings");
  rig.settle();
  for (const auto& [location, expected] : std::vector<std::pair<std::string, std::string>>{
           {"/settings/blocked-numbers", "page.first"}, {"/job/create", "page.field"}}) {
    SCOPED_TRACE(location);
    rig.router->push(location);
    // The focus may move some time after the page appears, so it is polled, with a layout pass
    // before each look.
    EXPECT_TRUE(testing::runMainLoopUntil([&] {
      rig.settle();
      return focused() == expected;
    })) << "the focus is on "
        << focused();
    rig.router->pop();
    rig.settle();
  }
}

TEST(ShellKeys, CtrlCommaOpensTheSettingsAndEscapeComesBack) {
  KeysRig rig;
  rig.router->go("/actions");
  rig.settle();
  rig.key(GDK_KEY_comma, GDK_CONTROL_MASK);
  EXPECT_EQ(rig.location(), "/settings");
  rig.key(GDK_KEY_comma, GDK_CONTROL_MASK);
  // Two entries are "/actions" and "/settings". A second copy of the settings would make three,
  // and Escape would then need two presses to come back.
  EXPECT_EQ(rig.router->stack().size(), 2u) << "the settings are not opened twice";
  rig.key(GDK_KEY_Escape);
  // The fallback of "/settings" is "/profile", so arriving at "/actions" shows that the shortcut
  // pushed the page and did not replace the tab.
  EXPECT_EQ(rig.location(), "/actions");
}

TEST(ShellKeys, CtrlFOpensTheDestinationSearchWithItsFieldFocused) {
  KeysRig rig;
  rig.router->go("/build");
  rig.settle();
  rig.key(GDK_KEY_f, GDK_CONTROL_MASK);
  // Waits for the dialog before looking for its page, since the search need not be open as soon as
  // the key has been handled.
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return rig.dialogOpen(); }));
  rig.settle();
  std::vector<widgets::DestinationSearchPage*> pages =
      testing::findAllOf<widgets::DestinationSearchPage>(*rig.root);
  // Must hold before front() is used below, which needs a non-empty list.
  ASSERT_EQ(pages.size(), 1u);
  // Compares addresses, so it has to be this very field and not just some entry.
  EXPECT_EQ(rig.window.get_focus(), &pages.front()->field()) << "the cursor is in the search field";
  rig.key(GDK_KEY_f, GDK_CONTROL_MASK);
  EXPECT_EQ(testing::findAllOf<widgets::DestinationSearchPage>(*rig.root).size(), 1u)
      << "one search at a time";
  // Its own Escape closes the search; the page under it stays.
  rig.key(GDK_KEY_Escape);
  EXPECT_FALSE(rig.dialogOpen());
  EXPECT_EQ(rig.location(), "/build");
}

TEST(ShellKeys, CtrlQQuitsAsTheTrayDoes) {
  KeysRig rig;
  // Switched on first, so that finding it off afterwards shows that quitting cleared it on the way
  // to destroying the window.
  rig.run.fakes.windowManager->setPreventClose(true);
  rig.key(GDK_KEY_q, GDK_CONTROL_MASK);
  EXPECT_TRUE(rig.run.fakes.windowManager->destroyed());
  EXPECT_FALSE(rig.run.fakes.windowManager->isPreventClose());
  const std::vector<std::string>& calls = rig.run.fakes.tray->calls();
  // Stops the test here if the tray was never called, because back() on an empty vector is
  // undefined.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "destroy");
}

TEST(ShellKeys, TheSignInPagesTakeNoneOfTheSignedInShortcuts) {
  KeysRig rig(false);
  ASSERT_EQ(rig.location(), "/login");
  // One rig serves all four keys because none of them may change anything: the page is still
  // "/login" and no dialog is open when the next key comes.
  for (const auto& [keyval, state] :
       std::vector<std::pair<guint, GdkModifierType>>{{GDK_KEY_comma, GDK_CONTROL_MASK},
                                                      {GDK_KEY_f, GDK_CONTROL_MASK},
                                                      {GDK_KEY_Escape, static_cast<GdkModifierType>(0)},
                                                      {GDK_KEY_Left, GDK_MOD1_MASK}}) {
    SCOPED_TRACE(keyval);
    rig.key(keyval, state);
    EXPECT_EQ(rig.location(), "/login");
    EXPECT_FALSE(rig.dialogOpen());
  }
  // A page pushed over the sign-in goes back to it.
  rig.router->push("/signup");
  rig.settle();
  rig.key(GDK_KEY_Escape);
  // Going back still works without a session as long as there is a page to pop. It is the sign-in
  // page itself that ignores the key.
  EXPECT_EQ(rig.location(), "/login");
}

TEST(ShellKeys, TheTooltipsOfTheVisibleControlsNameTheirShortcuts) {
  KeysRig rig;
  const std::shared_ptr<const AppLocalizations> texts =
      rig.run.container().read(i18n::screenLocalizationsProvider);
  // Built on its own, outside the rig's window, since tooltips and accessible names can be read
  // without the rail being shown.
  widgets::GlassNavigationRail rail(*texts, widgets::RailActions{});
  // The avatar takes its accessible name from this account, so it must be set before the names are
  // compared.
  rail.setAccount(widgets::RailAccount{"Ada Lovelace", "ada@example.com", ""});
  // The avatar is named after the account it pictures (the gear beside it is "Settings"), and both lead to
  // the settings: the shortcut is in the tooltips, never in the names.
  for (const auto& [name, accessible] : std::vector<std::pair<const char*, const char*>>{
           {"nav.account.avatar", "Ada Lovelace"}, {"nav.account.settings", "Settings"}}) {
    SCOPED_TRACE(name);
    Gtk::Widget* control = testing::findByName(rail, name);
    ASSERT_NE(control, nullptr);
    // The tooltip is the same for both controls while their names differ, so a screen reader can
    // tell them apart and the shortcut doesn't become part of a name.
    EXPECT_EQ(control->get_tooltip_text(), "Settings (Ctrl+,)");
    EXPECT_EQ(testing::accessibleName(*control), accessible) << "the name stays the control's own";
  }
  widgets::AppDestinationSearch search(texts, *rig.router);
  EXPECT_EQ(search.target().get_tooltip_text(), "Search screens and workflows (Ctrl+F)");
}

}  // namespace
}  // namespace velmora
