// Where the session's events take the user, as a table on a real router: from which page each event moves
// the user, to which location and with which extra, and on which pages the user stays.
#include "clientcore/app/session_event_routes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/auth/login_reason.h"
#include "clientcore/core/navigation/route_extra.h"

namespace velmora {
namespace {

// The routes share one plain screen factory because these tests look at the router's location and
// extra and build no view. "/job/:id" is a pattern, which is how the table can start from
// "/job/J-1".
engine::RouterConfig routes() {
  auto screen = std::make_shared<engine::ScreenFactory>();
  std::vector<engine::Route> all;
  for (const char* path : {"/splash", "/login", "/login-help", "/signup", "/verify", "/device-challenge",
                           "/forgot-password", "/reset-password", "/mfa-verify", "/device-management",
                           "/account-deletion", "/build", "/settings/security", "/job/:id"}) {
    all.push_back(engine::GoRoute{.path = path, .screen = screen});
  }
  return engine::RouterConfig{.routes = std::move(all), .initialLocation = "/build"};
}

// The provider, the user id and the presence of a token are what theLink() looks for after the
// event has passed through.
OAuthLinkRequest link() { return OAuthLinkRequest("google", "ann@example.com", "U-1", "link-token"); }

// What the extra of the page the user ends on must be.
using ExtraCheck = std::function<bool(const std::any&)>;

// An event that carries nothing must leave the extra empty, so a value attached by mistake fails
// the case.
bool none(const std::any& extra) { return !extra.has_value(); }
// The pointer form of any_cast gives null for another type or an empty extra, so a wrong extra
// fails the check and does not throw.
bool recentSignIn(const std::any& extra) {
  const auto* reason = std::any_cast<LoginReason>(&extra);
  return reason && *reason == LoginReason::recentAuthentication;
}
// The token is checked for being there, not for its value.
bool theLink(const std::any& extra) {
  const auto* carried = std::any_cast<OAuthLinkRequest>(&extra);
  return carried && carried->provider() == "google" && carried->userId() == "U-1" && carried->hasToken();
}
// The returned check owns copies of both dates, because it runs from the table long after the
// arguments are gone.
ExtraCheck deletionDates(std::string scheduled, std::string requested) {
  return [scheduled, requested](const std::any& extra) {
    return routeExtraText(extra, "scheduled_for") == scheduled &&
           routeExtraText(extra, "requested_at") == requested;
  };
}

TEST(SessionEventRoutes, eachEventTakesTheUserToItsPageOrLetsThemStay) {
  struct Case {
    const char* name;
    std::string from;
    SessionEvent event;
    std::string location;  // where the user ends up
    ExtraCheck extra;
  };
  // The same page can answer differently to different events. "/splash" and "/login-help" keep the
  // user on a sign-out but lead to "/login" when a recent sign-in is required. "/mfa-verify" does
  // the opposite: it is left on a sign-out and kept on a recent sign-in.
  const std::vector<Case> cases{
      {"a sign-out from the app", "/build", SessionSignedOut{"token_version_mismatch"}, "/login", none},
      {"a sign-out from a page with an id", "/job/J-1", SessionSignedOut{"refresh_rejected_401"}, "/login",
       none},
      {"a sign-out from the device limit screen", "/device-management", SessionSignedOut{"x"}, "/login",
       none},
      {"a sign-out from the second-factor page", "/mfa-verify", SessionSignedOut{"x"}, "/login", none},
      {"a sign-out on the start-up screen", "/splash", SessionSignedOut{"x"}, "/splash", none},
      {"a sign-out on sign-up", "/signup", SessionSignedOut{"x"}, "/signup", none},
      {"a sign-out on the verification", "/verify", SessionSignedOut{"x"}, "/verify", none},
      {"a sign-out on the new-device check", "/device-challenge", SessionSignedOut{"x"}, "/device-challenge",
       none},
      {"a sign-out on the password reset", "/reset-password", SessionSignedOut{"x"}, "/reset-password", none},
      {"a sign-out on the forgotten password", "/forgot-password", SessionSignedOut{"x"}, "/forgot-password",
       none},
      {"a sign-out on the deletion notice", "/account-deletion", SessionSignedOut{"x"}, "/account-deletion",
       none},
      {"a sign-out on a page below the sign-in pattern", "/login-help", SessionSignedOut{"x"}, "/login-help",
       none},
      {"a recent sign-in from the security page", "/settings/security", RecentAuthenticationRequired{},
       "/login", recentSignIn},
      {"a recent sign-in from the start-up screen", "/splash", RecentAuthenticationRequired{}, "/login",
       recentSignIn},
      {"a recent sign-in on the sign-in page", "/login", RecentAuthenticationRequired{}, "/login", none},
      {"a recent sign-in on the second factor", "/mfa-verify", RecentAuthenticationRequired{}, "/mfa-verify",
       none},
      {"a recent sign-in on the new-device check", "/device-challenge", RecentAuthenticationRequired{},
       "/device-challenge", none},
      {"a recent sign-in on a page below sign-in", "/login-help", RecentAuthenticationRequired{}, "/login",
       recentSignIn},
      {"the device limit from the app", "/build", DeviceManagementRequired{}, "/device-management", none},
      {"the device limit with an account link", "/mfa-verify", DeviceManagementRequired{link()},
       "/device-management", theLink},
      {"the device limit on its own screen", "/device-management", DeviceManagementRequired{},
       "/device-management", none},
      {"a pending deletion with its dates", "/build",
       AccountDeletionPending{"2026-01-30T00:00:00Z", "2026-01-01T00:00:00Z"}, "/account-deletion",
       deletionDates("2026-01-30T00:00:00Z", "2026-01-01T00:00:00Z")},
      {"a pending deletion without dates", "/login", AccountDeletionPending{}, "/account-deletion",
       deletionDates("", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New objects for each case, so no location or extra carries over. The SessionEventRoutes
    // object is declared last and so is destroyed first, while the router and the events it was
    // given still exist.
    engine::Router router(routes());
    SessionEvents events;
    SessionEventRoutes shell(events, router);
    // The start page is opened without an extra, so one found at the end came with the event.
    router.go(c.from);
    ASSERT_EQ(router.location(), c.from);
    events.publish(c.event);
    // Read straight after publish() with no main loop run in between: the move has to be complete
    // when publish() returns.
    EXPECT_EQ(router.location(), c.location);
    EXPECT_TRUE(c.extra(router.state().extra));
  }
}

TEST(SessionEventRoutes, theRoutesEndWithTheirOwner) {
  engine::Router router(routes());
  SessionEvents events;
  {
    // The inner block ends the life of this object while the router and the events go on, which is
    // the situation under test.
    SessionEventRoutes shell(events, router);
    // Shows first that events do move the router, so that the standstill after the block means
    // something.
    events.publish(DeviceManagementRequired{});
    EXPECT_EQ(router.location(), "/device-management");
    // Back to a page that a sign-out would leave: the first case of the table goes from "/build"
    // to "/login".
    router.go("/build");
  }
  events.publish(SessionSignedOut{"x"});
  EXPECT_EQ(router.location(), "/build") << "nobody routes once the routes are gone";
}

}  // namespace
}  // namespace velmora
