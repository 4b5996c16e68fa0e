#pragma once

// SessionUserContext: what the telemetry side needs to know about who is signed in: the authenticated user
// of the reporting boundary (told first, before the session is stored, and cleared first at sign-out) and
// the user context of the remote log service and the error reporter (told last, once the session is
// stored, and cleared once it is gone). The account service calls every context the start-up registered;
// the telemetry services implement it. No token ever passes here.

#include <optional>
#include <string>

namespace velmora {

class SessionUserContext {
 public:
  virtual ~SessionUserContext() = default;

  virtual void setAuthenticatedUser(const std::string& userId) = 0;
  virtual void clearAuthenticatedUser() = 0;
  virtual void setUserContext(const std::optional<std::string>& email, const std::string& userId) = 0;
  virtual void clearUserContext() = 0;
};

}  // namespace velmora
