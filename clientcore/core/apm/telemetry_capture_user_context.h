#pragma once

// TelemetryCaptureUserContext: the telemetry side's ear on the account service. The account service tells
// it who signed in or out (through the SessionUserContext calls the start-up registers with
// sessionUserContextsProvider), and it keeps the capture identity of TelemetryAuthBoundary and the telemetry
// session of APMService in step:
//
//   setAuthenticatedUser   before the session is stored: the boundary's capture user
//   setUserContext         once it is stored: the same user again (the epoch stays), the error
//                          reports' user, and a new telemetry session
//   clearAuthenticatedUser as sign-out begins: the capture user is forgotten (the epoch moves)
//   clearUserContext       once the session is gone: cleared again (nothing moves), no user in the error
//                          reports, and a new telemetry session
//
// So every sign-in and sign-out starts a new telemetry session, and telemetry captured before any of them
// no longer matches the boundary. It holds no state of its own; both objects it moves are process-wide.

#include <optional>
#include <string>

#include "clientcore/core/models/account/session_user_context.h"

namespace velmora {

class TelemetryCaptureUserContext final : public SessionUserContext {
 public:
  void setAuthenticatedUser(const std::string& userId) override;
  void clearAuthenticatedUser() override;
  void setUserContext(const std::optional<std::string>& email, const std::string& userId) override;
  void clearUserContext() override;
};

}  // namespace velmora
