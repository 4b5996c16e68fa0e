#pragma once

// The account-security endpoints of the demo account: two-factor set-up and its proof, backup codes,
// passkeys (listed and removed; adding one begins and goes no further, as on the desktop), password and
// e-mail changes, the recent security activity, and the deletion of the account with its cancellation.
// DevAccount registers them with the hooks into its own state; this file keeps the security state itself.
//
//   two-factor   GET /auth/mfa/status, POST /auth/mfa/totp/setup, /auth/mfa/totp/verify-setup,
//                DELETE /auth/mfa/totp, POST /auth/mfa/backup-codes/regenerate
//   passkeys     GET and DELETE /auth/passkeys, POST /auth/passkey/register/begin
//   credentials  POST /auth/change-password, GET /auth/identities, POST /auth/change-email,
//                POST /auth/confirm-email-change
//   activity     GET /me/notifications/recent
//   deletion     GET /auth/account/deletion-status, DELETE /auth/account, POST /auth/account/cancel-deletion

#include <functional>
#include <string>
#include <vector>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing {

struct DevSecurityHooks {
  // True for a full session; otherwise the refusal is already in the reply.
  std::function<bool(const RecordedRequest&, FakeReply&)> authorize;
  std::function<bool(const std::string& password)> passwordMatches;
  std::function<void(const std::string& password)> setPassword;
  std::function<void(const std::string& email)> setEmail;
  std::function<std::string()> email;
  // The account's second factor: on or off, the authenticator's current code, the unused backup codes.
  std::function<bool()> secondFactor;
  std::function<void(bool)> setSecondFactor;
  std::function<std::string()> authenticatorCode;
  std::function<std::vector<std::string>&()> backupCodes;
  // Where a code the service would send goes.
  std::function<void(const std::string&)> announce;
};

void registerSecurityEndpoints(FakeService& service, const std::string& api, DevSecurityHooks hooks);

}  // namespace velmora::testing
