#pragma once

// SignInCalls: the account service's road to a session: password sign-in, sign-up, e-mail verification, the
// second factor, the new-device challenge and the password reset, signing in with the tokens of Google or
// Apple and completing a pending account link, and the pending verification kept across restarts. A call
// that ends in a session hands the answer to the AuthService it is part of (not owned), which stores it;
// the session's keeping after that (refresh, sign-out) is the service's own.

#include <optional>
#include <string>

#include "clientcore/core/auth/auth_token_response.h"
#include "engine/async/task.h"

namespace velmora {

class AuthService;

class SignInCalls {
 public:
  explicit SignInCalls(AuthService& service) : service_(service) {}

  engine::Task<AuthTokenResponse> signIn(std::string email, std::string password);
  engine::Task<void> signUp(std::string email, std::string password, std::string name, std::string country);
  engine::Task<AuthTokenResponse> verifyEmail(std::string email, std::string code);
  engine::Task<void> resendVerification(std::string email);
  engine::Task<AuthTokenResponse> mfaVerify(std::string challengeToken, std::string code);
  engine::Task<AuthTokenResponse> mfaVerifyBackup(std::string challengeToken, std::string code);
  engine::Task<AuthTokenResponse> verifyDeviceChallenge(std::string email, std::string code,
                                                        std::string userId, std::string challengeToken);
  // The new challenge token (or the one sent when the answer has none). When it belongs to the pending
  // device challenge, it replaces the stored token, so a restart answers the challenge that is current.
  engine::Task<std::string> resendDeviceChallenge(std::string email, std::string userId,
                                                  std::string challengeToken);
  engine::Task<void> forgotPassword(std::string email);
  engine::Task<void> resetPassword(std::string email, std::string code, std::string newPassword);

  void savePendingVerification(const std::string& email);
  void savePendingDeviceChallenge(const std::string& email, const std::string& userId,
                                  const std::string& challengeToken);
  void clearPendingVerification();

  struct OAuthSignInOptions {
    std::optional<std::string> accessToken;
    std::optional<std::string> name;
    std::optional<std::string> nonce;
  };
  // Throws OAuthLinkRequest when the e-mail belongs to an account that must be signed in first.
  engine::Task<AuthTokenResponse> oauthSignIn(std::string provider, std::string country, std::string idToken,
                                              OAuthSignInOptions options);
  engine::Task<void> completeOAuthLink(std::string linkToken);

 private:
  AuthService& service_;
};

}  // namespace velmora
