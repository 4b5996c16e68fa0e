#pragma once

// SessionEvent: what the account layer tells the shell when the session sends the user somewhere else. The
// REST client (through AuthApiSession), the account service and the post-sign-in checks publish them on the
// one SessionEvents of the process; none of them navigates. The shell turns each into a location in one place
// (clientcore/app/session_event_routes.h), which also knows on which pages a user stays.
//
//   SessionSignedOut            the session was ended here (token version behind, refresh refused, token
//                               revoked...); `reason` is for the log, `email` the address the ended
//                               session was signed in with (empty when none was stored)
//   RecentAuthenticationRequired the service wants a fresh sign-in before a sensitive account change
//   DeviceManagementRequired    the account has more devices than its plan allows, or the session may only
//                               manage devices; `link` is a Google or Apple link still to be completed
//   AccountDeletionPending      the account is scheduled for deletion on `scheduledFor` (asked for on
//                               `requestedAt`; either may be empty when the service did not say)

#include <optional>
#include <string>
#include <variant>

#include "clientcore/core/auth/oauth_link_request.h"

namespace velmora {

struct SessionSignedOut {
  std::string reason;
  std::string email;
};

struct RecentAuthenticationRequired {};

struct DeviceManagementRequired {
  std::optional<OAuthLinkRequest> link;
};

struct AccountDeletionPending {
  std::string scheduledFor;
  std::string requestedAt;
};

using SessionEvent = std::variant<SessionSignedOut, RecentAuthenticationRequired, DeviceManagementRequired,
                                  AccountDeletionPending>;

}  // namespace velmora
