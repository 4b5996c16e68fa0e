#pragma once

// ApiSession: what the REST client needs of the signed-in session, and where it reports what the service
// said about that session. The client reads the token and the token version for every request, asks for the
// one shared refresh after a 401, and hands over the service's verdicts (a newer token version, a demand for
// a recent sign-in, the device limit, an account scheduled for deletion); what becomes of them (a sign-out,
// the sign-in screen, the device limit screen, the deletion notice) is the account layer's business, which
// implements this interface (core/auth/auth_api_session.h). The client never navigates.
//
// The client owns its session object for its own life. Every call is made on the main loop; the tasks are
// owned by the client (torn down with it).

#include <cstdint>
#include <optional>
#include <string>

#include "engine/async/task.h"

namespace velmora {

class ApiSession {
 public:
  virtual ~ApiSession() = default;

  // The access token to send; none or empty while nobody is signed in (only "/auth/" requests go then).
  virtual engine::Task<std::optional<std::string>> accessToken() = 0;
  // The version of the stored session's tokens; 0 or less when unknown.
  virtual std::int64_t tokenVersion() = 0;
  // One session refresh, shared with every other caller that asks meanwhile; true when it produced a session.
  virtual engine::Task<bool> refresh() = 0;
  // Whether the stored session may only manage devices (a refresh can narrow it so).
  virtual bool limitedToDeviceManagement() = 0;

  // The service answered with a newer token version than the stored one: the session is over.
  virtual engine::Task<void> signOut(std::string reason) = 0;
  // The service wants a fresh sign-in before a sensitive change ("recent_auth_required").
  virtual void recentAuthenticationRequired() = 0;
  // The account has more devices than its plan allows, or the session only manages devices.
  virtual void deviceManagementRequired() = 0;
  // The account is scheduled for deletion ("account_pending_deletion"); the dates are the session's to read.
  virtual engine::Task<void> deletionPending() = 0;
  // A request stayed unauthorised after every retry.
  virtual engine::Task<void> unauthorized() = 0;
};

}  // namespace velmora
