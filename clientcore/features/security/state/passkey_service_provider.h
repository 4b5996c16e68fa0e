#pragma once

// The passkey registration in the provider container. passkeyAuthenticatorProvider binds the desktop's
// passkey authenticator: none exists on this desktop, so its default is UnavailablePasskeyAuthenticator
// (tests give their own). passkeyServiceProvider holds the one PasskeyService, rebuilt with the account
// service.
//
//   co_await ref.read(passkeyServiceProvider)->registerPasskey();

#include <memory>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/platform/passkey_authenticator.h"
#include "clientcore/features/security/state/passkey_service.h"
#include "engine/state/provider.h"

namespace velmora::security {

inline const engine::Provider<std::shared_ptr<PasskeyAuthenticator>> passkeyAuthenticatorProvider{
    "passkeyAuthenticatorProvider", [](engine::Ref&) -> std::shared_ptr<PasskeyAuthenticator> {
      return std::make_shared<UnavailablePasskeyAuthenticator>();
    }};

inline const engine::Provider<std::shared_ptr<PasskeyService>> passkeyServiceProvider{
    "passkeyServiceProvider", [](engine::Ref& ref) {
      return std::make_shared<PasskeyService>(ref.watch(authServiceProvider),
                                              ref.watch(passkeyAuthenticatorProvider));
    }};

}  // namespace velmora::security
