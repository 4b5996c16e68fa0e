#pragma once

// PasskeyAuthenticatorError: a passkey request that the authenticator refused or could not finish, with the
// reason it gave. The shared error texts have one message per reason; sign-in and registration screens show
// it unchanged.

#include <stdexcept>
#include <string>

namespace velmora {

enum class PasskeyFailure {
  timedOut,                // the user did not answer in time
  noCreateOption,          // no passkey provider offers to create a credential
  deviceNotSupported,      // the device has no passkey support at all
  domainNotAssociated,     // the service's domain is not associated with this application
  noCredentials,           // the provider holds no credential for this account
  cancelled,               // the user closed the request
  alreadyRegistered,       // an excluded credential matched: this device already has one for the account
  syncAccountUnavailable,  // the account that syncs passkeys is not available
  missingGoogleSignIn,     // no Google account is signed in on the device
  other,                   // any other refusal
};

class PasskeyAuthenticatorError : public std::runtime_error {
 public:
  explicit PasskeyAuthenticatorError(PasskeyFailure failure,
                                     const std::string& detail = "Passkey request failed")
      : std::runtime_error(detail), failure_(failure) {}

  PasskeyFailure failure() const { return failure_; }

 private:
  PasskeyFailure failure_;
};

}  // namespace velmora
