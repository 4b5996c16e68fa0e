#pragma once

// The demo account's roads into an account besides the password sign-in: sign-up with the e-mailed code,
// its resend, and the password reset by an e-mailed code. The service holds one account, so a verified
// sign-up becomes that account (its e-mail, name and password), and a reset changes its password. Codes go
// to the account's announce line, as the service would e-mail them.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing {

// What the roads need of the account; each hook holds the account's state, so the handlers outlive it.
struct DevSignInHooks {
  std::function<std::string()> email;
  // Takes the new e-mail, name and password of the one account.
  std::function<void(const std::string& email, const std::string& name, const std::string& password)> become;
  std::function<void(const std::string& password)> setPassword;
  // A session of the account for the device, as a sign-in answers it.
  std::function<nlohmann::json(const std::string& deviceId, const std::string& platform)> issueSession;
  std::function<void(const std::string& line)> announce;
};

// Registers POST /auth/signup, /auth/verify-email, /auth/resend-verification, /auth/forgot-password and
// /auth/reset-password under `apiPrefix`.
void addDevSignInRoads(FakeService& service, const std::string& apiPrefix, DevSignInHooks hooks);

}  // namespace velmora::testing
