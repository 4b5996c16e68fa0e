#pragma once

// PasskeyAuthenticator: the desktop's passkey authenticator, which creates a credential from the service's
// WebAuthn creation options. The start-up binds the platform's one (passkeyAuthenticatorProvider); this
// desktop has none, so the bound authenticator is UnavailablePasskeyAuthenticator, whose every request
// fails with PasskeyUnavailableError.

#include <nlohmann/json.hpp>

#include "clientcore/core/errors/passkey_authenticator_error.h"
#include "engine/async/task.h"

namespace velmora {

// The desktop cannot create passkeys: an authenticator failure of a device without passkey support, so the
// shared error notification shows that this device does not support passkeys.
class PasskeyUnavailableError : public PasskeyAuthenticatorError {
 public:
  PasskeyUnavailableError()
      : PasskeyAuthenticatorError(PasskeyFailure::deviceNotSupported,
                                  "Passkey registration is not implemented on this platform") {}
};

class PasskeyAuthenticator {
 public:
  virtual ~PasskeyAuthenticator() = default;

  // False when requests can only fail; screens leave out what they cannot offer.
  virtual bool isAvailable() const = 0;
  // The new credential (WebAuthn's registration response as JSON) for the creation options ("publicKey").
  virtual engine::Task<nlohmann::json> createCredential(nlohmann::json creationOptions) = 0;
};

// The authenticator of a desktop without passkey support.
class UnavailablePasskeyAuthenticator : public PasskeyAuthenticator {
 public:
  bool isAvailable() const override { return false; }
  engine::Task<nlohmann::json> createCredential(nlohmann::json) override {
    throw PasskeyUnavailableError();
    co_return nlohmann::json();
  }
};

}  // namespace velmora
