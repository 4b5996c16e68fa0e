// The application's route table on the real engine router: its entries, every screen it names registered by
// a feature or listed as not built yet, every redirect of the table and of the global redirect, the arguments
// the screens read, push-for-result through the real pages, and, in a real window, the registered screens and
// the placeholder pages with their back action, the sign-in shell, the primary tabs that keep their history,
// and the error page's way back.
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/app/adaptive_scaffold.h"
#include "clientcore/app/app_router.h"
#include "clientcore/app/app_screens.h"
#include "clientcore/app/chrome/bottom_bar.h"
#include "clientcore/app/chrome/glass_navigation_rail.h"
#include "clientcore/app/keyed_screen.h"
#include "clientcore/app/route_arguments.h"
#include "clientcore/app/route_error_page.h"
#include "clientcore/app/route_placeholder_page.h"
#include "clientcore/app/unbuilt_screens.h"
#include "clientcore/core/auth/device_challenge_args.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/models/contacts/contact_models.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/navigation/route_result.h"
#include "clientcore/core/navigation/screens.h"
#include "clientcore/features/auth/widgets/auth_layouts.h"
#include "clientcore/features/profile/profile_screen.h"
#include "engine/async/spawn.h"
#include "engine/router/view/gtk_screen.h"
#include "engine/router/view/router_view.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"
#include "tests/support/themed_window.h"

namespace velmora {
namespace {

using testing::drainMainLoop;
using testing::runMainLoopUntil;

// Holds what a router's setup refers to. The setup keeps pointers to the session and the gate and
// a callback into this object, so an instance must outlive the routers made from it. The tests
// declare it before their router or window, which are therefore destroyed first.
struct AppRoutes {
  std::shared_ptr<const AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  SessionPresence session;
  PostAuthGate gate;
  // Read by the redirects through the callback in setup(), not from a real window. The default of
  // 500 is narrow: an SMS thread keeps its own page below 600.
  int windowWidth = 500;
  // Left null, the pages show placeholders named after their screens, which most window tests
  // read. A test with its own registry must assign it before setup(), which copies the pointer.
  std::shared_ptr<const ScreenRegistry> screens;

  // An empty platformRoute means the platform named no route, and the router then starts at
  // /splash. The result borrows from this object, so it must not be kept longer than the object.
  AppRouterSetup setup(std::string platformRoute = "") {
    return AppRouterSetup{.session = &session,
                          .gate = &gate,
                          .texts = texts,
                          .windowWidth = [this] { return windowWidth; },
                          .screens = screens,
                          .platformDefaultRoute = std::move(platformRoute)};
  }
};

// What the table names: the screens of every route (children and shell branches too), and the paths of the
// routes whose screen names none.
struct TableScreens {
  // A set, because several routes may name the same screen and one page may name more than one;
  // its size counts distinct screens.
  std::set<ScreenKey> named;
  std::vector<std::string> keyless;

  // Recurses through the route tree and copies keys and paths out of it, so the caller may pass
  // the routes of a temporary configuration. The parent argument is the full path of the enclosing
  // page, empty at the top level.
  void walk(const std::vector<engine::Route>& routes, const std::string& parent = "") {
    for (const engine::Route& route : routes) {
      // A shell adds no path segment of its own, so its routes and the routes of its branches are
      // walked with the parent path unchanged.
      if (const auto* shell = std::get_if<engine::ShellRoute>(&route.node)) {
        walk(shell->routes, parent);
        for (const engine::ShellBranch& branch : shell->branches) walk(branch.routes, parent);
        continue;
      }
      const auto& page = std::get<engine::GoRoute>(route.node);
      // A path with a leading slash is already complete; any other is joined to its parent. Under
      // "/settings", "about" would give "/settings/about".
      const std::string path = page.path.starts_with('/') ? page.path : parent + "/" + page.path;
      // A route without a screen, such as one that only redirects, goes into neither list.
      if (page.screen) {
        // The cast tells pages with named screens from the rest. A screen of another class cannot
        // report its keys, so its path is kept in keyless and the test has to account for it.
        if (const auto* keyed = dynamic_cast<const KeyedScreen*>(page.screen.get())) {
          named.insert(keyed->keys().begin(), keyed->keys().end());
        } else {
          keyless.push_back(path);
        }
      }
      // Runs for a page without a screen as well, since its children may still show some.
      walk(page.routes, path);
    }
  }
};

// A complete set of arguments for the new-device check. Its response member is also passed alone
// in the redirect cases, to show that a part of the arguments is not accepted in place of the
// whole.
DeviceChallengeArgs challenge() {
  return DeviceChallengeArgs{DeviceChallengeResponse{"ct", "u-1", "a***@example.com", 3, 3},
                             "ada@example.com", std::nullopt};
}

// The smallest contact the edit page needs as its extra: an id, a name and one phone number, with
// the other parts left empty.
ServerContact contact() {
  return ServerContact("c1", "Ada", {ContactPhoneNumber("15550100", "+1 555 0100", "mobile")}, {},
                       std::nullopt, ServerContact::kManualSource);
}

TEST(AppRoutes, TheTableHoldsSixtySixEntriesWithBothShells) {
  AppRoutes app;
  const engine::RouterConfig config = appRouterConfig(app.setup());
  // Fatal, because the checks below index into the routes and would read out of range in a shorter
  // table.
  ASSERT_EQ(config.routes.size(), 66u);
  std::size_t plain = 0;
  std::vector<const engine::ShellRoute*> shells;
  for (const engine::Route& route : config.routes) {
    if (std::holds_alternative<engine::GoRoute>(route.node)) {
      ++plain;
    } else {
      // These pointers refer into config.routes, which stays unchanged for the whole test. An
      // entry that were neither kind would make std::get throw here.
      shells.push_back(&std::get<engine::ShellRoute>(route.node));
    }
  }
  EXPECT_EQ(plain, 64u);
  ASSERT_EQ(shells.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<engine::ShellRoute>(config.routes[2].node))
      << "the sign-in shell is third";
  EXPECT_TRUE(std::holds_alternative<engine::ShellRoute>(config.routes.back().node)) << "the tabs come last";
  // Counts only the shell's direct routes. The 64 plain entries and the two shells make up the 66,
  // so routes inside a shell are not part of that total.
  EXPECT_EQ(shells[0]->routes.size(), 7u);
  ASSERT_EQ(shells[1]->branches.size(), 4u);
  std::vector<std::size_t> perBranch;
  for (const engine::ShellBranch& branch : shells[1]->branches) perBranch.push_back(branch.routes.size());
  // The order matters as well as the counts: it is the order of the tabs, and a route moved to
  // another branch changes this list even if the total of six stays the same.
  EXPECT_EQ(perBranch, (std::vector<std::size_t>{1, 3, 1, 1}));
  EXPECT_EQ(config.redirectLimit, 5);
  // A setup with nothing filled in is refused when the configuration is built, before a router
  // exists.
  EXPECT_THROW(appRouterConfig(AppRouterSetup{}), std::invalid_argument);
}

// A feature that builds a screen but forgets to register it would show the placeholder in its place: every
// screen the table names is registered by a feature or listed as not built yet, never both, and every
// registered or listed screen is shown by some route.
TEST(AppRoutes, EveryScreenOfTheTableIsRegisteredOrListedAsNotBuiltYet) {
  AppRoutes app;
  engine::ProviderContainer container;
  auto registry = std::make_shared<ScreenRegistry>(container);
  // Runs the application's own registration, so the registry holds the real set of screens and not
  // a list kept by the test.
  registerFeatureScreens(*registry);
  app.screens = registry;
  TableScreens table;
  // The configuration is a temporary that lives until the end of this statement, long enough for
  // walk() to copy what it needs.
  table.walk(appRouterConfig(app.setup()).routes);
  std::set<ScreenKey> unbuilt;
  for (const UnbuiltScreen& screen : unbuiltScreens()) unbuilt.insert(screen.key);
  // The set drops duplicates, so a screen listed twice makes it smaller than the list.
  EXPECT_EQ(unbuilt.size(), unbuiltScreens().size()) << "each screen is listed once";
  for (const ScreenKey& key : table.named) {
    SCOPED_TRACE(key.name());
    // Together with the next check this demands exactly one of the two: this one fails when both
    // hold, the next when neither does.
    EXPECT_FALSE(registry->contains(key) && unbuilt.contains(key))
        << "registered, and still listed as not built";
    EXPECT_TRUE(registry->contains(key) || unbuilt.contains(key))
        << "neither registered nor listed as not built";
  }
  // The opposite direction: a key left in the registry after its route was removed is caught here.
  for (const ScreenKey& key : registry->keys()) {
    EXPECT_TRUE(table.named.contains(key)) << key.name() << " is registered, but no route shows it";
  }
  for (const ScreenKey& key : unbuilt) {
    EXPECT_TRUE(table.named.contains(key)) << key.name() << " is listed, but no route shows it";
  }
  EXPECT_EQ(table.keyless, std::vector<std::string>{"/call"}) << "only the call placeholder shows no screen";
  // A new screen in the table must raise this count and be registered or listed as well.
  EXPECT_EQ(table.named.size(), 75u);
  // The same count as the named screens. As each registered key must be named by the table and may
  // not also be listed as unbuilt, 75 of 75 leaves nothing for the unbuilt list. A screen planned
  // but not built yet changes this number.
  EXPECT_EQ(registry->keys().size(), 75u);
}

TEST(AppRoutes, TheRouterStartsAtTheSplashUnlessThePlatformNamesARoute) {
  // "/" counts as no route at all and gives the splash, as the empty string does. The session is
  // still unknown here, so private pages such as /dashboard are not sent to the sign-in.
  for (const auto& [platform, start] :
       std::vector<std::pair<std::string, std::string>>{{"", "/splash"},
                                                        {"/", "/splash"},
                                                        {"/dashboard", "/dashboard"},
                                                        {"/settings/about", "/settings/about"}}) {
    // A fresh fixture for each pair, because the start location is fixed when the router is made.
    AppRoutes app;
    auto router = makeAppRouter(app.setup(platform));
    EXPECT_EQ(router->location(), start) << platform;
  }
}

// Every location of the table reaches its own page (the redirect-only routes excepted).
TEST(AppRoutes, EveryLocationOfTheTableIsReached) {
  // Routes that need an extra, such as /verify or /contacts/edit, are left to the redirect cases,
  // since without it they land elsewhere. The list also holds query variants and an unknown build
  // capability, which must still find a page.
  const std::vector<std::string> locations = {"/call",
                                              "/splash",
                                              "/login",
                                              "/signup",
                                              "/forgot-password",
                                              "/onboarding/outcomes",
                                              "/onboarding/outcomes?edit=1",
                                              "/onboarding/start?capability=sms",
                                              "/onboarding/notifications",
                                              "/onboarding/voicemail",
                                              "/onboarding/voice-recognition",
                                              "/legal/consent",
                                              "/legal/recording-responsibility",
                                              "/legal/job-calling",
                                              "/legal/biometric-consent",
                                              "/legal/data-export",
                                              "/legal/manage-consents",
                                              "/settings/blocked-numbers",
                                              "/settings",
                                              "/account-deletion",
                                              "/settings/mfa",
                                              "/settings/mfa/setup",
                                              "/settings/reminders",
                                              "/settings/voicemail",
                                              "/settings/voice-recognition",
                                              "/settings/recording",
                                              "/settings/ai-voice",
                                              "/settings/assistant-tools",
                                              "/settings/integrations",
                                              "/settings/calendars",
                                              "/settings/outlook-calendars",
                                              "/settings/change-password",
                                              "/settings/change-email",
                                              "/settings/confirm-email-change",
                                              "/settings/passkeys",
                                              "/settings/devices",
                                              "/settings/developer",
                                              "/settings/developer/new-key?sms=1",
                                              "/settings/security",
                                              "/settings/security/activity",
                                              "/settings/billing",
                                              "/settings/restore",
                                              "/inbound-agents",
                                              "/inbound-agents/recording-optouts",
                                              "/inbound-agents/a1?preview=1&first_run=1",
                                              "/inbound-agent-templates?did=%2B1555",
                                              "/mcp-marketplace",
                                              "/settings/notifications",
                                              "/settings/device-notifications",
                                              "/settings/language",
                                              "/settings/about",
                                              "/profile/select-number",
                                              "/profile/select-number/requirements/US",
                                              "/contacts/add",
                                              "/jobs",
                                              "/job/create",
                                              "/job/J-42",
                                              "/job-templates",
                                              "/job-templates/new",
                                              "/job-templates/edit/t1",
                                              "/sms/%2B15550100",
                                              "/conversation/c1",
                                              "/actions/edit-categories",
                                              "/device-management",
                                              "/chat",
                                              "/build",
                                              "/build/calling?notes=1",
                                              "/build/unknown",
                                              "/dashboard",
                                              "/actions",
                                              "/phone?sms=x&tab=messages",
                                              "/profile?tab=2",
                                              "/calendar"};
  AppRoutes app;
  // Without a present session the global redirect could replace the private locations. The default
  // width of 500 likewise keeps the SMS thread on its own page.
  app.session.set(true);
  auto router = makeAppRouter(app.setup());
  for (const std::string& location : locations) {
    router->go(location);
    EXPECT_FALSE(router->state().error.has_value()) << location << ": " << router->state().error.value_or("");
    // The expected text goes through the same parser because the router reports a normalized
    // location: "/sms/%2B15550100" is reported as "/sms/+15550100". Comparing with the raw string
    // would fail there.
    EXPECT_EQ(router->location(), engine::RouteLocation::parse(location).toString());
  }
  // The last location of the loop is /calendar, which has no such parameter. A missing parameter
  // reads as empty and does not fail.
  EXPECT_EQ(router->stack().back().state.pathParameter("phone"), "");
  router->go("/sms/%2B15550100");
  EXPECT_EQ(router->state().pathParameter("phone"), "+15550100") << "decoded once";
  // This location also fits the pattern with :id, so the literal entry has to come first in the
  // table. fullPath gives the pattern that matched, whereas location() would look the same for
  // either entry.
  router->go("/inbound-agents/recording-optouts");
  EXPECT_EQ(router->state().fullPath, "/inbound-agents/recording-optouts") << "before /inbound-agents/:id";
  router->go("/job/create");
  EXPECT_EQ(router->state().fullPath, "/job/create") << "before /job/:id";
}

// One navigation and where it must end. The cases are aggregates, so the order of the fields is
// part of how they are written, and a new field belongs at the end with a default.
struct RedirectCase {
  const char* name;
  // Three states: true, false, or no value for a session not known yet. Unknown is not signed out:
  // /dashboard stays open for the first and goes to /login for the second.
  std::optional<bool> present;
  // No value leaves the gate untouched; otherwise it holds the user at that destination until it
  // is cleared.
  std::optional<PostAuthDestination> pending;
  std::string location;
  // The type counts as well as the presence. /verify accepts a std::string, but 42 is treated like
  // no extra and lands on /splash. A plain string literal would be stored as a const char*, which
  // is why the cases spell out std::string.
  std::any extra;
  std::string lands;
  // Only the SMS cases set it. The bound of 600 belongs to the wide side: 600 opens the thread in
  // the phone tab, 599 keeps the page of its own.
  int windowWidth = 500;
};

// Covers both redirects and their order. Signed out, /permissions ends at /login and not at its
// new address, because the global redirect comes first. The sender "a%26tab%3Dx" must stay escaped
// in the new query, or it would add a tab parameter of its own.
TEST(AppRoutes, NavigationsLandWhereTheGlobalAndRouteRedirectsSendThem) {
  const std::vector<RedirectCase> cases = {
      {"the start page while the session is unknown", std::nullopt, std::nullopt, "/splash", {}, "/splash"},
      {"signed out on a private page", false, std::nullopt, "/dashboard", {}, "/login"},
      {"a private page while the session is unknown",
       std::nullopt,
       std::nullopt,
       "/dashboard",
       {},
       "/dashboard"},
      {"held for consent, a tab",
       true,
       PostAuthDestination::legalConsent,
       "/profile?tab=1",
       {},
       "/legal/consent"},
      {"held for consent, the device limit is public",
       true,
       PostAuthDestination::legalConsent,
       "/device-management",
       {},
       "/device-management"},
      {"held for consent, the call placeholder is public",
       true,
       PostAuthDestination::legalConsent,
       "/call",
       {},
       "/call"},
      {"held for the first run, onboarding stays",
       true,
       PostAuthDestination::firstRun,
       "/onboarding/start?capability=ai_receptionist",
       {},
       "/onboarding/start?capability=ai_receptionist"},
      {"held for the first run, the build tab",
       true,
       PostAuthDestination::firstRun,
       "/build",
       {},
       "/onboarding/outcomes"},
      {"held for device management",
       true,
       PostAuthDestination::deviceManagement,
       "/settings/billing",
       {},
       "/device-management"},
      {"held for the sign-in", true, PostAuthDestination::login, "/chat", {}, "/login"},
      {"onboarding start without a capability",
       true,
       std::nullopt,
       "/onboarding/start",
       {},
       "/onboarding/outcomes"},
      {"onboarding start with an unknown capability",
       true,
       std::nullopt,
       "/onboarding/start?capability=AI_ASSISTANT",
       {},
       "/onboarding/outcomes"},
      {"live call notes open the calling workflow in notes mode",
       true,
       std::nullopt,
       "/build/live_call_notes",
       {},
       "/build/calling?notes=1"},
      {"the permissions page moved", true, std::nullopt, "/permissions", {}, "/onboarding/outcomes"},
      {"signed out, the permissions page is private first",
       false,
       std::nullopt,
       "/permissions",
       {},
       "/login"},
      {"the MCP servers moved", true, std::nullopt, "/mcp-servers", {}, "/settings/integrations"},
      {"an SMS thread in a wide window opens in the phone tab",
       true,
       std::nullopt,
       "/sms/%2B15550100",
       {},
       "/phone?sms=%2B15550100",
       800},
      {"an SMS thread at exactly 600 px",
       true,
       std::nullopt,
       "/sms/Acme%20Co",
       {},
       "/phone?sms=Acme%20Co",
       600},
      {"an SMS thread in a narrow window", true, std::nullopt, "/sms/%2B15550100", {}, "/sms/+15550100", 599},
      {"an SMS sender with query characters stays data",
       true,
       std::nullopt,
       "/sms/a%26tab%3Dx",
       {},
       "/phone?sms=a%26tab%3Dx",
       800},
      {"verification without its address", std::nullopt, std::nullopt, "/verify", {}, "/splash"},
      {"verification with its address", std::nullopt, std::nullopt, "/verify", std::string("ada@example.com"),
       "/verify"},
      {"verification with an address of another type", std::nullopt, std::nullopt, "/verify", 42, "/splash"},
      {"a password reset without its address",
       false,
       std::nullopt,
       "/reset-password",
       {},
       "/forgot-password"},
      {"a password reset with its address", false, std::nullopt, "/reset-password", std::string("a@b.c"),
       "/reset-password"},
      {"a new-device check without its arguments", false, std::nullopt, "/device-challenge", {}, "/splash"},
      {"a new-device check with only its response", false, std::nullopt, "/device-challenge",
       challenge().response, "/splash"},
      {"a new-device check with its arguments", false, std::nullopt, "/device-challenge", challenge(),
       "/device-challenge"},
      {"a second factor without a challenge", false, std::nullopt, "/mfa-verify", RouteExtraMap{}, "/splash"},
      {"a second factor with its challenge", false, std::nullopt, "/mfa-verify",
       RouteExtraMap{{"challenge_token", std::string("t")}, {"has_passkey", true}}, "/mfa-verify"},
      {"editing a contact without the contact", true, std::nullopt, "/contacts/edit", {}, "/phone"},
      {"editing a contact", true, std::nullopt, "/contacts/edit", contact(), "/contacts/edit"},
      {"signed out, a contact to edit still needs the sign-in", false, std::nullopt, "/contacts/edit",
       contact(), "/login"},
  };
  for (const RedirectCase& c : cases) {
    SCOPED_TRACE(c.name);
    AppRoutes app;
    // The flag is set only when the case gives a value; calling set(false) for an absent one would
    // turn an unknown session into a signed-out one. Both flags are in place before the router is
    // made.
    if (c.present) app.session.set(*c.present);
    if (c.pending) app.gate.set(*c.pending);
    app.windowWidth = c.windowWidth;
    auto router = makeAppRouter(app.setup());
    router->go(c.location, c.extra);
    // Checked apart from the location, so that a failed match or redirect reports its own text and
    // not just a different location.
    EXPECT_FALSE(router->state().error.has_value()) << router->state().error.value_or("");
    EXPECT_EQ(router->location(), c.lands);
  }
}

TEST(AppRoutes, LocationsWithoutARouteEndOnTheErrorEntry) {
  AppRoutes app;
  // Signed in, so that no redirect to /login hides the missing route.
  app.session.set(true);
  auto router = makeAppRouter(app.setup());
  // Besides unknown names, the list holds near misses: /job and /sms lack their last segment, and
  // /build/calling/more has one too many. A prefix of a route or an overlong path must not match.
  for (const char* location : {"/nowhere", "/settings/unknown", "/job", "/build/calling/more", "/sms"}) {
    router->go(location);
    // The failure is kept in the router's state and not thrown, which lets the view show a page
    // for it.
    EXPECT_TRUE(router->state().error.has_value()) << location;
  }
}

// A change of the session flag or the gate checks the stack again: pages that no longer pass go.
TEST(AppRoutes, TheSessionAndTheGateRefreshTheStack) {
  AppRoutes app;
  auto router = makeAppRouter(app.setup());
  router->go("/dashboard");
  // No navigation follows: setting the flag alone makes the router check its stack, and /dashboard
  // passes for a present session.
  app.session.set(true);
  EXPECT_EQ(router->location(), "/dashboard");
  app.gate.set(PostAuthDestination::legalConsent);
  EXPECT_EQ(router->location(), "/legal/consent");
  app.gate.clear();
  router->go("/settings");
  // Puts a second page on the stack, so the next change of the gate has two entries to check.
  router->push("/legal/manage-consents");
  app.gate.set(PostAuthDestination::firstRun);
  EXPECT_EQ(router->location(), "/onboarding/outcomes");
  // Both pages are held back for the first run. The stack must end with one onboarding page and
  // not one for each entry it replaces.
  EXPECT_EQ(router->stack().size(), 1u);
  // The gate still holds the user for the first run, yet the result is /login: a lost session
  // outranks a pending gate.
  app.session.set(false);
  EXPECT_EQ(router->location(), "/login");
}

// Tabs run from 0 to 3. A value that is out of range, negative, empty or not a number falls back
// to 0. The purchase id survives only with tab 2, so "?purchase_id=abc" without a tab loses it,
// the tab being 0.
TEST(AppRoutes, TheProfileReadsItsTabAndKeepsAPurchaseOnlyOnTheNumbersTab) {
  const std::vector<std::pair<std::string, profile::ProfileRouteArgs>> cases = {
      {"/profile", {0, std::nullopt}},
      {"/profile?tab=1", {1, std::nullopt}},
      {"/profile?tab=3", {3, std::nullopt}},
      {"/profile?tab=7", {0, std::nullopt}},
      {"/profile?tab=-1", {0, std::nullopt}},
      {"/profile?tab=x", {0, std::nullopt}},
      {"/profile?tab=", {0, std::nullopt}},
      {"/profile?tab=2&purchase_id=abc", {2, "abc"}},
      {"/profile?tab=1&purchase_id=abc", {1, std::nullopt}},
      {"/profile?purchase_id=abc", {0, std::nullopt}},
      {"/profile?tab=2", {2, std::nullopt}},
  };
  AppRoutes app;
  app.session.set(true);
  auto router = makeAppRouter(app.setup());
  for (const auto& [location, expected] : cases) {
    router->go(location);
    // Reads the arguments from the router's state after a real navigation, so the query parsing is
    // covered along with the tab rules.
    EXPECT_EQ(profile::profileRouteArgs(router->state()), expected) << location;
  }
}

// The extra is accepted only if it is a JSON object whose CallSid or ConversationId is the string
// in the path. Otherwise the page gets a new object with just that id, so it never shows one
// conversation's record under another's address.
TEST(AppRoutes, TheConversationKeepsOnlyTheRecordOfItsOwnId) {
  const nlohmann::json bySid = {{"CallSid", "c1"}, {"Transcript", "..."}};
  const nlohmann::json byId = {{"ConversationId", "c1"}, {"Title", "Call"}};
  const nlohmann::json other = {{"ConversationId", "c2"}};
  // The fallback for each rejected extra and for none at all. It still carries the id, which a
  // page needs to know what to load.
  const nlohmann::json justTheId = {{"ConversationId", "c1"}};
  const std::vector<std::tuple<const char*, std::any, nlohmann::json>> cases = {
      {"by its call id", bySid, bySid},
      {"by its conversation id", byId, byId},
      {"another conversation", other, justTheId},
      {"an id that is a number", nlohmann::json{{"ConversationId", 1}}, justTheId},
      {"a JSON value that is no object", nlohmann::json::array({"c1"}), justTheId},
      {"a map of another kind", RouteExtraMap{{"ConversationId", std::string("c1")}}, justTheId},
      {"no extra", std::any(), justTheId},
  };
  AppRoutes app;
  app.session.set(true);
  auto router = makeAppRouter(app.setup());
  for (const auto& [name, extra, expected] : cases) {
    router->go("/conversation/c1", extra);
    EXPECT_EQ(conversationRouteExtra(router->state().pathParameter("id"), router->state().extra), expected)
        << name;
  }
}

TEST(AppRoutes, TheProcessRouterIsInstalledOnce) {
  AppRoutes app;
  // Asking before the installation throws, so early use shows up at once. This line needs a
  // process in which no earlier test left a router installed.
  EXPECT_THROW(appRouter(), std::logic_error);
  engine::Router& router = installAppRouter(app.setup());
  EXPECT_EQ(&appRouter(), &router);
  // The navigator key is the root navigator of the installed router itself, not a separate object.
  EXPECT_EQ(&navigatorKey(), &router.rootNavigator());
  // A second installation is refused and does not replace the first, to which references may
  // already be held.
  EXPECT_THROW(installAppRouter(app.setup()), std::logic_error);
  // Must run before app goes out of scope, because the process-wide router would otherwise keep
  // pointers to its session and gate. It also leaves the process clean for tests that follow.
  releaseAppRouter();
  EXPECT_THROW(appRouter(), std::logic_error);
}

TEST(AppRoutes, PageTransitionsFollowThePageKinds) {
  AppRoutes app;
  app.session.set(true);
  auto router = makeAppRouter(app.setup());
  struct Kind {
    const char* location;
    engine::PageTransition transition;
    int milliseconds;
  };
  for (const Kind& kind : {Kind{"/login", engine::PageTransition::kAdaptive, 220},
                           Kind{"/verify", engine::PageTransition::kAdaptive, 220},
                           Kind{"/dashboard", engine::PageTransition::kNone, 300},
                           Kind{"/calendar", engine::PageTransition::kNone, 300},
                           Kind{"/phone", engine::PageTransition::kNone, 300},
                           Kind{"/profile", engine::PageTransition::kNone, 300},
                           Kind{"/call", engine::PageTransition::kNone, 300},
                           Kind{"/build", engine::PageTransition::kDefault, 0},
                           Kind{"/settings", engine::PageTransition::kDefault, 0}}) {
    // The string is there for /verify, which redirects to /splash without one; the check would
    // then see the wrong route. The other locations need no extra.
    router->go(kind.location, std::string("extra"));
    // Fatal, because the two checks below read through this pointer.
    ASSERT_NE(router->stack().back().route, nullptr) << kind.location;
    EXPECT_EQ(router->stack().back().route->transition, kind.transition) << kind.location;
    // The duration is checked even for pages without a transition: those entries carry 300, while
    // the pages with the default transition carry 0.
    EXPECT_EQ(router->stack().back().route->transitionDuration.count(), kind.milliseconds) << kind.location;
  }
}

// The app's router in a real window, as the start-up shows it.
class AppWindow {
 public:
  // The width applies to the real window only. The redirects go on reading app.windowWidth, so the
  // two can differ, as they do by default with 1024 and 500. Fields of app such as screens must be
  // set before this call.
  explicit AppWindow(AppRoutes& app, int width = 1024) {
    router_ = makeAppRouter(app.setup());
    frame_.show(*router_, width, 720);
    settle();
  }
  // The order is needed: the view in the frame works on the router, so the window comes down
  // first. Left to the members' own order, router_ would go first, being declared last, and the
  // view would outlive it.
  ~AppWindow() {
    frame_.takeDown();
    router_.reset();
  }

  engine::Router& router() { return *router_; }
  engine::RouterView& view() { return frame_.view(); }

  void settle() { frame_.settle(); }

  // Settles first, so a navigation made just before has reached the window. Gives null when the
  // current screen is of another type, which callers use to tell a built screen from a
  // placeholder.
  template <typename W>
  W* screen() {
    settle();
    return dynamic_cast<W*>(frame_.view().currentScreen());
  }
  // Gives an empty name when the page is no placeholder, so a comparison in a test fails with a
  // readable message and not with a null pointer.
  std::string placeholderName() {
    auto* page = screen<RoutePlaceholderPage>();
    return page ? page->screenName() : "";
  }
  // Presses the page's own button, so the pop or the fallback location is chosen by the page and
  // not by the test. A failed assertion leaves only this method; the calling test goes on.
  void clickBack() {
    auto* page = screen<RoutePlaceholderPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->backButton(), nullptr) << "a tab root has no back";
    page->backButton()->clicked();
    settle();
  }
  // Searches the stack from its lowest entry for a shell whose frame is the tab scaffold. It is
  // thus also found while a page outside the tabs lies on top. Null means that no entry sits in
  // the tabs.
  AdaptiveScaffold* tabFrame() {
    settle();
    for (const engine::StackEntry& entry : router_->stack()) {
      for (const engine::ShellRoute* shell : entry.shells) {
        if (auto* frame = dynamic_cast<AdaptiveScaffold*>(frame_.view().frameFor(shell))) return frame;
      }
    }
    return nullptr;
  }
  // Sends pointer input to the tab and does not call the router, so the whole way from the widget
  // to the navigation is tested. The index counts from 0 in the order of the shell's branches.
  void clickTab(std::size_t index) {
    AdaptiveScaffold* frame = tabFrame();
    ASSERT_NE(frame, nullptr);
    const int i = static_cast<int>(index);
    // The scaffold shows its tabs in a rail or in a bottom bar depending on its layout, so the
    // target has to be taken from the one in use.
    widgets::TapTarget& tab =
        frame->layout() == ScaffoldLayout::rail ? frame->rail().destination(i) : frame->bottomBar().tab(i);
    testing::clickAt(tab, 10, 10);
    settle();
  }

 private:
  testing::ThemedWindow frame_{theme::ThemeMode::system};
  std::unique_ptr<engine::Router> router_;
};

// The back button has two behaviours: with a page below it pops, and without one it goes to a
// fallback chosen for the route, /profile for /settings and /jobs for a job.
TEST(AppRoutesInAWindow, PlaceholderPagesAreTitledWithTheirScreensAndGoBack) {
  AppRoutes app;
  app.session.set(true);
  AppWindow window(app);
  EXPECT_EQ(window.placeholderName(), "SplashScreen");
  window.router().go("/settings");
  window.router().push("/settings/mfa");
  EXPECT_EQ(window.placeholderName(), "MFASettingsScreen");
  window.clickBack();
  EXPECT_EQ(window.router().location(), "/settings") << "popped";
  window.clickBack();
  EXPECT_EQ(window.router().location(), "/profile") << "nothing to pop: the fallback of /settings";
  window.router().go("/job/7");
  window.clickBack();
  EXPECT_EQ(window.router().location(), "/jobs");
  EXPECT_EQ(window.placeholderName(), "JobsHomeScreen");
  // The edit route shows AddContactScreen, so the name alone does not tell editing from adding.
  // Without the contact as its extra the route would redirect to /phone.
  window.router().go("/contacts/edit", contact());
  EXPECT_EQ(window.placeholderName(), "AddContactScreen");
}

// A registered screen is what its pages show, in the tab host for an Activity view too; the others keep
// their placeholders.
TEST(AppRoutesInAWindow, RegisteredScreensAreShownInsteadOfTheirPlaceholders) {
  AppRoutes app;
  app.session.set(true);
  engine::ProviderContainer container;
  auto registry = std::make_shared<ScreenRegistry>(container);
  // The builders write here through a reference, so this list must outlive the window that calls
  // them; the window is declared later and goes first.
  std::vector<std::string> built;
  for (const ScreenKey key : {screens::mfaSettings, screens::dashboard}) {
    // The key is captured by copy because the loop variable ends with each round, while the
    // builder runs much later, when a page is first shown.
    registry->add(key, [key, &built](engine::Router&, const engine::RouterState& state) -> Gtk::Widget* {
      built.push_back(std::string(key.name()) + " " + state.location());
      // A managed widget belongs to the container it is put in, so the builder hands it over
      // without keeping an owner.
      auto* label = Gtk::make_managed<Gtk::Label>(std::string(key.name()));
      label->show();
      return label;
    });
  }
  // Has to come before the window is made, since its router takes the registry from the setup.
  app.screens = registry;
  AppWindow window(app);
  window.router().go("/settings");
  window.router().push("/settings/mfa");
  auto* mfa = window.screen<Gtk::Label>();
  ASSERT_NE(mfa, nullptr);
  EXPECT_EQ(mfa->get_text(), "MFASettingsScreen");
  // Not registered, so it shows its placeholder on top of a built screen: the choice is made for
  // each screen and not for the registry as a whole.
  window.router().push("/settings/mfa/setup");
  EXPECT_EQ(window.placeholderName(), "MFASetupScreen");
  window.router().go("/dashboard");
  ASSERT_NE(window.tabFrame(), nullptr);
  ASSERT_NE(window.tabFrame()->activity(), nullptr);
  // The dashboard is view 0 of the activity tab's host, so it is looked up there and not as the
  // window's current screen.
  auto* feed = dynamic_cast<Gtk::Label*>(window.tabFrame()->activity()->viewRoot(0));
  ASSERT_NE(feed, nullptr);
  EXPECT_EQ(feed->get_text(), "DashboardScreen");
  // Two entries show that each builder ran once. Pushing the setup page over the MFA page did not
  // build the latter again, and each builder got the state of its own location.
  EXPECT_EQ(built,
            (std::vector<std::string>{"MFASettingsScreen /settings/mfa", "DashboardScreen /dashboard"}));
}

// The page builders guard once more behind the redirects: a page built without its extra shows the page that
// needs none.
TEST(AppRoutesInAWindow, PagesBuiltWithoutTheirExtraShowThePageThatNeedsNone) {
  // The session stays unknown, which lets these sign-in pages open without a redirect.
  AppRoutes app;
  AppWindow window(app);
  const std::vector<std::tuple<std::string, std::any, std::string, std::string>> cases = {
      {"/verify", std::string("ada@example.com"), "VerificationScreen", "SplashScreen"},
      {"/reset-password", std::string("ada@example.com"), "ResetPasswordScreen", "ForgotPasswordScreen"},
      {"/device-challenge", challenge(), "DeviceChallengeScreen", "SplashScreen"},
      {"/mfa-verify", RouteExtraMap{{"challenge_token", std::string("t")}}, "MFAVerificationScreen",
       "SplashScreen"},
  };
  for (const auto& [location, extra, withExtra, without] : cases) {
    SCOPED_TRACE(location);
    window.router().go(location, extra);
    EXPECT_EQ(window.placeholderName(), withExtra);
    // A copy, so dropping the extra does not touch the router. Navigating without the extra would
    // not reach the builder, because the redirect would act first; calling the builder directly is
    // the only way to test its own check.
    engine::RouterState bare = window.router().state();
    bare.extra.reset();
    const auto* factory =
        dynamic_cast<const engine::GtkScreen*>(window.router().stack().back().route->screen.get());
    ASSERT_NE(factory, nullptr);
    Gtk::Widget* built = factory->build(window.router(), bare);
    auto* page = dynamic_cast<RoutePlaceholderPage*>(built);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->screenName(), without);
    // This page was built outside the view and put in no container, so the test has to delete it.
    delete built;
  }
}

TEST(AppRoutesInAWindow, TheSignInPagesSitInTheSignInShell) {
  AppRoutes app;
  // Wide enough for the shell to split; the split is read from the real window, not from
  // app.windowWidth.
  AppWindow window(app, 1200);
  window.router().go("/login");
  // Refers into the router's stack, so it may be used only until the next navigation. The code
  // after the push fetches the top entry again.
  const engine::StackEntry& top = window.router().stack().back();
  ASSERT_EQ(top.shells.size(), 1u);
  window.settle();
  auto* shell = dynamic_cast<auth::AuthShell*>(window.view().frameFor(top.shells[0]));
  ASSERT_NE(shell, nullptr);
  EXPECT_TRUE(shell->split()) << "beside the hero panel in a wide window";
  EXPECT_EQ(window.placeholderName(), "LoginScreen");
  window.router().push("/signup");
  // The same pointer means that the shell's frame stays while the page inside it changes, so the
  // hero panel is not rebuilt between sign-in pages.
  EXPECT_EQ(window.view().frameFor(window.router().stack().back().shells[0]), shell) << "the same frame";
  window.clickBack();
  EXPECT_EQ(window.router().location(), "/login");
  // Only /login is left on the stack, so the button uses its fallback.
  window.clickBack();
  EXPECT_EQ(window.router().location(), "/build") << "the sign-in has no parent of its own";
}

// Each tab keeps its own pages: a click on another tab opens that tab's own location (the pages above its
// root close), a page pushed inside a tab goes back within it, and a click on the current tab starts it
// again.
TEST(AppRoutesInAWindow, EachPrimaryTabOpensItsOwnLocationAndKeepsItsHistory) {
  AppRoutes app;
  app.session.set(true);
  AppWindow window(app);
  window.router().go("/build");
  // Puts a page above the root of the build tab, so that the later return to this tab can show
  // whether it was closed.
  window.router().push("/build/calling");
  ASSERT_NE(window.tabFrame(), nullptr);
  EXPECT_EQ(window.tabFrame()->currentTab(), 0);

  window.clickTab(1);
  EXPECT_EQ(window.router().location(), "/actions") << "the activity tab opens on its outcomes";
  window.router().go("/actions");
  window.router().push("/calendar");
  EXPECT_EQ(window.tabFrame()->currentTab(), 1);
  ASSERT_NE(window.tabFrame()->activity(), nullptr);
  // The host numbers its views: 0 is the dashboard, 1 the actions and 2 the calendar. All three
  // locations belong to tab 1, so the tab index alone cannot tell them apart.
  EXPECT_EQ(window.tabFrame()->activity()->view(), 2) << "the tab host shows the calendar";

  window.clickTab(2);
  EXPECT_EQ(window.router().location(), "/phone");
  EXPECT_EQ(window.tabFrame()->currentTab(), 2);
  window.clickTab(0);
  EXPECT_EQ(window.router().location(), "/build") << "the build tab at its own location";
  EXPECT_EQ(window.router().stack().size(), 1u) << "its capability page closed";
  window.clickTab(1);
  EXPECT_EQ(window.router().location(), "/actions") << "activity left on its calendar opens its actions";
  EXPECT_EQ(window.tabFrame()->activity()->view(), 1);
  window.router().push("/calendar");
  // /calendar was pushed over /actions, so there is a page to pop and the fallback /build is not
  // used. Ending at /build would mean that the tab's history was lost.
  window.router().popOrGo("/build");
  window.settle();
  EXPECT_EQ(window.router().location(), "/actions") << "its own history";
  EXPECT_EQ(window.tabFrame()->activity()->view(), 1);
  // The first click leaves the activity tab; the second lands on the tab already shown, which is
  // the case under test.
  window.clickTab(0);
  window.clickTab(0);
  EXPECT_EQ(window.router().location(), "/build") << "the current tab again: back to its start";
  window.router().go("/profile?tab=2&purchase_id=p1");
  EXPECT_EQ(window.tabFrame()->currentTab(), 3) << "the bar follows every change";
  window.router().push("/settings");
  EXPECT_EQ(window.placeholderName(), "SettingsScreen") << "a page outside the tabs covers them";
  window.clickBack();
  // The pop restores the whole location with its query, so the profile keeps its tab and purchase
  // id.
  EXPECT_EQ(window.router().location(), "/profile?tab=2&purchase_id=p1");
}

// The frame takes the value from the first_result parameter of the current location. It follows
// each navigation, so going to the plain /dashboard clears it and no old handoff stays behind.
TEST(AppRoutesInAWindow, TheTabFrameKeepsTheFirstResultOfTheActivityLocation) {
  AppRoutes app;
  app.session.set(true);
  AppWindow window(app);
  window.router().go("/dashboard?source=ai_talk&first_result=ai_assistant");
  ASSERT_NE(window.tabFrame(), nullptr);
  EXPECT_EQ(window.tabFrame()->firstResult(), FirstResultHandoff::aiAssistant);
  window.router().go("/dashboard");
  EXPECT_EQ(window.tabFrame()->firstResult(), std::nullopt);
}

TEST(AppRoutesInAWindow, TheErrorPageLeadsBackToTheBuildTab) {
  AppRoutes app;
  app.session.set(true);
  AppWindow window(app);
  // Signed in, so the unknown location reaches the error page and the button can open the private
  // build tab.
  window.router().go("/nowhere/%E2%80%AE");
  auto* page = window.screen<RouteErrorPage>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(testing::findByText(*page, "/nowhere"), nullptr) << "the location is not shown";
  EXPECT_EQ(page->buildButton().get_label(), "Build");
  page->buildButton().clicked();
  window.settle();
  EXPECT_EQ(window.router().location(), "/build");
  EXPECT_EQ(window.placeholderName(), "BuildScreen");
}

// A consent gate pushes its page and awaits it; the page's back button closes it without a result.
TEST(AppRoutesInAWindow, APushedConsentPageClosedByItsBackButtonGivesNoResult) {
  AppRoutes app;
  app.session.set(true);
  AppWindow window(app);
  window.router().go("/settings");
  // Starts as true so that the empty value at the end can only come from the awaited result.
  // Starting empty, the test could not tell a closed page from a value never written.
  std::optional<bool> accepted = true;
  bool done = false;
  // The lambda captures nothing and takes all it needs as parameters. The lambda object ends with
  // this statement while the coroutine is still suspended, so captures would dangle; parameters
  // live in the coroutine's frame. The two references point to locals of the test, which waits for
  // the end below.
  engine::spawn(
      [](engine::Task<std::optional<bool>> pushed, std::optional<bool>& into,
         bool& finished) -> engine::Task<void> {
        into = co_await std::move(pushed);
        finished = true;
      }(pushRouteForResult<bool>(window.router(), "/legal/job-calling"), accepted, done),
      "consent-gate");
  EXPECT_EQ(window.placeholderName(), "JobCallingConsentScreen");
  window.clickBack();
  // The awaiting coroutine may resume only when the main loop runs, so the test turns the loop
  // until it has finished. Reading accepted earlier could still give the starting value.
  ASSERT_TRUE(runMainLoopUntil([&] { return done; }));
  EXPECT_EQ(accepted, std::nullopt);
  EXPECT_EQ(window.router().location(), "/settings");
}

}  // namespace
}  // namespace velmora
