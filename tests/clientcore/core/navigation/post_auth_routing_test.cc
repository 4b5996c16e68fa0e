// The global redirect: public pages, the signed-out rule, the gate's destination and the onboarding pages,
// first as a table of (session, pending destination, path), then on a router whose refresh follows the
// session flag and the gate.
#include "clientcore/core/navigation/post_auth_routing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/clientcore/core/navigation/navigation_test_routes.h"

namespace velmora {
namespace {

using Destination = PostAuthDestination;

// Checks the redirect rules first as pure functions of path, pending destination and session, then
// through a router that applies them. In the tables an empty result means that the page may stay.
// The router test changes the session flag and the gate through the objects its configuration
// reads, and their change notifications make the router check the current page again. A public
// path matches itself and what follows it after a slash, so /login/help is public and /loginx is
// not.
TEST(PostAuthRouting, PublicRoutesAreThePagesAndWhatLiesBeneathThem) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/splash", true},
      {"/login", true},
      {"/signup", true},
      {"/verify", true},
      {"/forgot-password", true},
      {"/reset-password", true},
      {"/device-challenge", true},
      {"/mfa-verify", true},
      {"/call", true},
      {"/legal/consent", true},
      {"/device-management", true},
      {"/login/help", true},
      {"/legal/consent/terms", true},
      {"/call/", true},
      {"/loginx", false},
      {"/legal/consentX", false},
      {"/legal", false},
      {"/legal/recording-responsibility", false},
      {"/callback", false},
      {"/", false},
      {"", false},
      {"login", false},
      {"/LOGIN", false},
      {"/dashboard", false},
      {"/onboarding/outcomes", false},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(isPublicRoute(path), expected) << path;
  }
}

struct RedirectCase {
  const char* name;
  // Three states: true for signed in, false for signed out, and none while the session is not yet
  // known. Only false sends a private page to the sign-in.
  std::optional<bool> present;
  std::optional<Destination> pending;
  std::string path;
  std::optional<std::string> expected;
};

TEST(PostAuthRouting, TheGlobalRedirectFollowsTheSessionAndTheGate) {
  // The rows show the order of the rules. A signed-out user on a private page goes to /login
  // whatever the gate holds; otherwise a public page stays, and only then does the gate count. The
  // gate's own target is compared as a plain prefix: /legal/consentx is not public, yet it stays
  // while the consent is pending.
  const std::vector<RedirectCase> cases = {
      {"start page, session unknown", std::nullopt, std::nullopt, "/splash", std::nullopt},
      {"signed out on a private page", false, std::nullopt, "/dashboard", "/login"},
      {"session unknown on a private page", std::nullopt, std::nullopt, "/dashboard", std::nullopt},
      {"signed out on a public page", false, std::nullopt, "/legal/consent", std::nullopt},
      {"signed out beneath a public page", false, std::nullopt, "/login/help", std::nullopt},
      {"signed out on onboarding", false, Destination::firstRun, "/onboarding/outcomes", "/login"},
      {"signed out wins over the gate", false, Destination::legalConsent, "/profile", "/login"},
      {"signed in, nothing pending", true, std::nullopt, "/dashboard", std::nullopt},
      {"signed in, home pending", true, Destination::home, "/dashboard", std::nullopt},
      {"held for consent", true, Destination::legalConsent, "/profile", "/legal/consent"},
      {"held for consent, device management is public", true, Destination::legalConsent, "/device-management",
       std::nullopt},
      {"held for consent, the call placeholder is public", true, Destination::legalConsent, "/call",
       std::nullopt},
      {"held for consent, on the consent page", true, Destination::legalConsent, "/legal/consent",
       std::nullopt},
      {"held for consent, on another legal page", true, Destination::legalConsent,
       "/legal/recording-responsibility", "/legal/consent"},
      {"held for the first run, onboarding stays open", true, Destination::firstRun, "/onboarding/start",
       std::nullopt},
      {"onboarding is a plain prefix", true, Destination::firstRun, "/onboardingx", std::nullopt},
      {"held for the first run, the build tab goes there", true, Destination::firstRun, "/build",
       "/onboarding/outcomes"},
      {"held for the first run, on its page", true, Destination::firstRun, "/onboarding/outcomes",
       std::nullopt},
      {"held for device management", true, Destination::deviceManagement, "/settings", "/device-management"},
      {"held for device management, onboarding stays open", true, Destination::deviceManagement,
       "/onboarding/voicemail", std::nullopt},
      {"held for the sign-in", true, Destination::login, "/chat", "/login"},
      {"the gate applies while the session is unknown", std::nullopt, Destination::legalConsent, "/build",
       "/legal/consent"},
      {"a path beneath the destination stays", true, Destination::deviceManagement, "/device-management/x",
       std::nullopt},
      {"the destination is a plain prefix", true, Destination::legalConsent, "/legal/consentx", std::nullopt},
      {"the root path", true, Destination::legalConsent, "/", "/legal/consent"},
  };
  for (const RedirectCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(computeRouteRedirect(c.path, c.pending, c.present), c.expected);
  }
}

// The same rule as the router applies it: every change of the session flag or of the gate checks the page on
// screen again.
TEST(PostAuthRouting, TheRouterFollowsTheSessionAndTheGateOnEveryChange) {
  // The configuration holds callbacks into app, so app is declared before the router and is
  // destroyed after it.
  navigation_test::NavigationRoutes app;
  engine::Router router(app.config());
  EXPECT_EQ(router.location(), "/splash") << "the start page is public: nothing redirects it";

  router.go("/dashboard");
  EXPECT_EQ(router.location(), "/dashboard") << "the session is not known yet";
  // No navigation follows this call; the change of the flag alone has to move the page.
  app.session.set(false);
  EXPECT_EQ(router.location(), "/login");

  app.session.set(true);
  // The query is there to show that the rule looks at the path, since the page is still held back
  // with it.
  router.go("/profile?tab=1");
  app.gate.set(PostAuthDestination::legalConsent);
  EXPECT_EQ(router.location(), "/legal/consent");
  router.go("/profile?tab=1");
  EXPECT_EQ(router.location(), "/legal/consent") << "held there until the gate opens";

  // The new destination does not pull the user off /legal/consent, because public pages are let
  // through before the gate is asked. It takes effect at the next move to a private page.
  app.gate.set(PostAuthDestination::firstRun);
  EXPECT_EQ(router.location(), "/legal/consent") << "a public page stays when the gate changes";
  router.go("/build");
  EXPECT_EQ(router.location(), "/onboarding/outcomes");
  // The redirect has to end on a page of the route table, not on an error for an unknown path.
  EXPECT_FALSE(router.state().error.has_value());
  app.gate.clear();
  // With the gate open the path matches :capability beneath /build and is reached without a
  // detour.
  router.go("/build/calling");
  EXPECT_EQ(router.location(), "/build/calling");
}

// These paths are the redirect targets, so they have to agree with the route table. Home has a
// path as well, although a pending home redirects nothing.
TEST(PostAuthRouting, destinationsCarryTheirPaths) {
  EXPECT_EQ(postAuthDestinationPath(PostAuthDestination::login), "/login");
  EXPECT_EQ(postAuthDestinationPath(PostAuthDestination::deviceManagement), "/device-management");
  EXPECT_EQ(postAuthDestinationPath(PostAuthDestination::legalConsent), "/legal/consent");
  EXPECT_EQ(postAuthDestinationPath(PostAuthDestination::firstRun), "/onboarding/outcomes");
  EXPECT_EQ(postAuthDestinationPath(PostAuthDestination::home), "/build");
}

}  // namespace
}  // namespace velmora
