#pragma once

// PasskeyService: adds a passkey to the signed-in account. It asks the account service for the creation
// options, adjusts their authenticator selection and hands them to the platform's passkey authenticator.
// This desktop has no authenticator, so every registration fails at that step with PasskeyUnavailableError,
// after the begin request was sent; the step that would send a new credential to the service does not exist
// in this build, so no registration is ever reported as done.
//
// One per provider container (passkeyServiceProvider); it holds the account service and the authenticator
// it was made with.

#include <memory>
#include <nlohmann/json.hpp>

#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/platform/passkey_authenticator.h"
#include "engine/async/task.h"

namespace velmora::security {

class PasskeyService {
 public:
  PasskeyService(std::shared_ptr<AuthService> auth, std::shared_ptr<PasskeyAuthenticator> authenticator);

  // Fails with "Missing session ID from passkey register begin" (std::runtime_error) when the service sent
  // no session, before the authenticator is asked; otherwise with the authenticator's failure, unchanged.
  engine::Task<void> registerPasskey();

  // An "authenticatorSelection" object gains "requireResidentKey": false and "residentKey" (its
  // "userVerification", else "preferred") where they are absent; everything present stays as sent.
  static void patchAuthenticatorSelection(nlohmann::json& creationOptions);

 private:
  std::shared_ptr<AuthService> auth_;
  std::shared_ptr<PasskeyAuthenticator> authenticator_;
};

}  // namespace velmora::security
