#pragma once

// SessionEventRoutes: where the session's events take the user; the one place that turns them into
// locations. The account service, the sign-in checks and the REST client only publish (SessionEvents); the
// start-up makes one instance on the app's router for the life of the process, before anything can publish.
//
//   SessionSignedOut             "/login", unless the page is one for signed-out users already (the sign-in
//                                pages, the start-up screen and the deletion notice, with every page below
//                                them, by the route's pattern)
//   RecentAuthenticationRequired "/login" with LoginReason::recentAuthentication, unless the user is on the
//                                sign-in, second-factor or new-device page already
//   DeviceManagementRequired     "/device-management", with the account link as the extra when there is one
//   AccountDeletionPending       "/account-deletion" with {"scheduled_for", "requested_at"} as the extra
//
//   SessionEventRoutes routes(*container.read(sessionEventsProvider), router);

#include <any>
#include <optional>
#include <string>

#include "clientcore/core/auth/session_events.h"
#include "engine/async/subscription.h"
#include "engine/router/router.h"

namespace velmora {

struct SessionEventLocation {
  std::string location;
  std::any extra;
};

// Where `event` takes a user who is on `current`; none: the user stays.
std::optional<SessionEventLocation> sessionEventLocation(const SessionEvent& event,
                                                         const engine::RouterState& current);

class SessionEventRoutes {
 public:
  // Both outlive the routes.
  SessionEventRoutes(SessionEvents& events, engine::Router& router);
  SessionEventRoutes(const SessionEventRoutes&) = delete;
  SessionEventRoutes& operator=(const SessionEventRoutes&) = delete;

 private:
  void route(const SessionEvent& event);

  engine::Router& router_;
  engine::Subscription subscription_;
};

}  // namespace velmora
