// The sign-in road: password sign-in, sign-up, e-mail verification, the second factor, the new-device
// challenge and the password reset, and the pending verification kept across restarts.
#include <utility>

#include "clientcore/core/auth/auth_log.h"
#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/auth/pending_verification.h"

namespace velmora {

namespace http = engine::http;

// Parameters come by value because a coroutine keeps them in its frame across each co_await; a
// reference could dangle once the caller moves on. The e-mail is copied into the body, not moved,
// since send and storeSession both still need it.
engine::Task<AuthTokenResponse> AuthService::signIn(std::string email, std::string password) {
  auth_log::debug("signIn request", {{"email", email}});
  const std::string deviceId = co_await deviceIds_.getOrCreateDeviceId();
  nlohmann::json body{
      {"email", email}, {"password", std::move(password)}, {"device_id", deviceId}, {"platform", "linux"}};
  http::HttpResponse answer = co_await send("POST", "/auth/signin", std::move(body), {}, email);
  // The session is read from the answer and stored in this one step, so the caller gets it only
  // after storeSession has finished.
  AuthTokenResponse session = co_await storeSession(std::move(answer), email);
  auth_log::debug("signIn success", {{"userId", session.userId}});
  co_return session;
}

// Creates no session: the answer is dropped, and the tokens come later from verifyEmail, which is
// called with the mailed code.
engine::Task<void> AuthService::signUp(std::string email, std::string password, std::string name,
                                       std::string country) {
  auth_log::debug("signUp request", {{"email", email}, {"name", name}});
  // The moves empty email and name, so the log line that reads them has to stay above this body.
  nlohmann::json body{{"email", std::move(email)},
                      {"password", std::move(password)},
                      {"name", std::move(name)},
                      {"country", std::move(country)},
                      {"store_platform", "linux"}};
  // A failure thrown by send leaves the coroutine here, so the success line below is logged only
  // when send returned normally.
  co_await send("POST", "/auth/signup", std::move(body));
  auth_log::debug("signUp success — verification code sent");
}

// Ends the road that signUp began: the code is exchanged for a session, stored the same way as
// after a password sign-in.
engine::Task<AuthTokenResponse> AuthService::verifyEmail(std::string email, std::string code) {
  auth_log::debug("verifyEmail request", {{"email", email}});
  const std::string deviceId = co_await deviceIds_.getOrCreateDeviceId();
  nlohmann::json body{
      {"email", email}, {"code", std::move(code)}, {"device_id", deviceId}, {"platform", "linux"}};
  http::HttpResponse answer = co_await send("POST", "/auth/verify-email", std::move(body));
  AuthTokenResponse session = co_await storeSession(std::move(answer), email);
  auth_log::debug("verifyEmail success", {{"userId", session.userId}});
  co_return session;
}

engine::Task<void> AuthService::resendVerification(std::string email) {
  auth_log::debug("resendVerification request", {{"email", email}});
  nlohmann::json body{{"email", std::move(email)}};
  co_await send("POST", "/auth/resend-verification", std::move(body));
  auth_log::debug("resendVerification success");
}

// The challenge token stands for the earlier password step, so neither e-mail nor device id is
// sent.
engine::Task<AuthTokenResponse> AuthService::mfaVerify(std::string challengeToken, std::string code) {
  nlohmann::json body{{"challenge_token", std::move(challengeToken)}, {"totp_code", std::move(code)}};
  http::HttpResponse answer = co_await send("POST", "/auth/mfa/verify", std::move(body));
  // This step never learns the e-mail, so storeSession gets nullopt instead of an empty string
  // that could pass for a real address.
  co_return co_await storeSession(std::move(answer), std::nullopt);
}

// Same exchange as mfaVerify, but the code travels as "backup_code" to its own path; a change to
// one usually belongs in the other.
engine::Task<AuthTokenResponse> AuthService::mfaVerifyBackup(std::string challengeToken, std::string code) {
  nlohmann::json body{{"challenge_token", std::move(challengeToken)}, {"backup_code", std::move(code)}};
  http::HttpResponse answer = co_await send("POST", "/auth/mfa/verify-backup", std::move(body));
  co_return co_await storeSession(std::move(answer), std::nullopt);
}

// Confirms a new device with the mailed code and stores the session. The token must be the newest
// one, which is the value resendDeviceChallenge returned if a resend took place.
engine::Task<AuthTokenResponse> AuthService::verifyDeviceChallenge(std::string email, std::string code,
                                                                   std::string userId,
                                                                   std::string challengeToken) {
  auth_log::debug("verifyDeviceChallenge request", {{"email", email}});
  const std::string deviceId = co_await deviceIds_.getOrCreateDeviceId();
  nlohmann::json body{{"email", email},
                      {"code", std::move(code)},
                      {"user_id", std::move(userId)},
                      {"device_id", deviceId},
                      {"challenge_token", std::move(challengeToken)},
                      {"platform", "linux"}};
  http::HttpResponse answer = co_await send("POST", "/auth/verify-device-challenge", std::move(body));
  AuthTokenResponse session = co_await storeSession(std::move(answer), email);
  auth_log::debug("verifyDeviceChallenge success", {{"scope", session.scope}});
  co_return session;
}

// Returns the challenge token to use from now on: the new one if the answer carries it, otherwise
// the one passed in. Callers must replace their own token with the result.
engine::Task<std::string> AuthService::resendDeviceChallenge(std::string email, std::string userId,
                                                             std::string challengeToken) {
  auth_log::debug("resendDeviceChallenge request", {{"email", email}});
  // User id and token are copied here because both are needed again after the request.
  nlohmann::json body{{"email", email}, {"user_id", userId}, {"challenge_token", challengeToken}};
  http::HttpResponse answer = co_await send("POST", "/auth/resend-device-challenge", std::move(body));
  std::string current = std::move(challengeToken);
  const nlohmann::json& data = answer.json();
  if (data.is_object()) {
    const auto found = data.find("challenge_token");
    // Only a string replaces the token: with {"challenge_token": 7}, an empty object or an array,
    // the old token stays current.
    if (found != data.end() && found->is_string()) current = found->get<std::string>();
  }
  // The service answers the newest challenge only: a restart must not bring back the one it replaced.
  auto& preferences = tokens_.preferences();
  // The saved record may be an e-mail verification or belong to another account. If it holds user
  // "u1" and this resend is for "u2", it stays untouched; an absent key compares unequal, so
  // nothing is written then either.
  if (preferences.getString(kPendingVerifyTypeKey) == kPendingVerifyTypeDeviceChallenge &&
      preferences.getString(kPendingVerifyUserIdKey) == userId) {
    preferences.setString(kPendingVerifyChallengeTokenKey, current);
  }
  auth_log::debug("resendDeviceChallenge success");
  co_return current;
}

engine::Task<void> AuthService::forgotPassword(std::string email) {
  auth_log::debug("forgotPassword request", {{"email", email}});
  nlohmann::json body{{"email", std::move(email)}};
  co_await send("POST", "/auth/forgot-password", std::move(body));
  auth_log::debug("forgotPassword success");
}

// Stores no session; the user still has to sign in with the new password.
engine::Task<void> AuthService::resetPassword(std::string email, std::string code, std::string newPassword) {
  auth_log::debug("resetPassword request", {{"email", email}});
  nlohmann::json body{
      {"email", std::move(email)}, {"code", std::move(code)}, {"new_password", std::move(newPassword)}};
  co_await send("POST", "/auth/reset-password", std::move(body));
  auth_log::debug("resetPassword success");
}

// Writes only e-mail and type. A user id and token left by an earlier device challenge may remain,
// so readers must check the type before using them, as resendDeviceChallenge does.
void AuthService::savePendingVerification(const std::string& email) {
  auto& preferences = tokens_.preferences();
  preferences.setString(kPendingVerifyEmailKey, email);
  preferences.setString(kPendingVerifyTypeKey, kPendingVerifyTypeEmail);
}

// Sets all four keys, so nothing of an earlier pending record survives.
void AuthService::savePendingDeviceChallenge(const std::string& email, const std::string& userId,
                                             const std::string& challengeToken) {
  auto& preferences = tokens_.preferences();
  preferences.setString(kPendingVerifyEmailKey, email);
  preferences.setString(kPendingVerifyTypeKey, kPendingVerifyTypeDeviceChallenge);
  preferences.setString(kPendingVerifyUserIdKey, userId);
  preferences.setString(kPendingVerifyChallengeTokenKey, challengeToken);
}

void AuthService::clearPendingVerification() {
  auto& preferences = tokens_.preferences();
  // The list covers both kinds of record; a key added to either save method must be added here
  // too, or it outlives the clearing.
  for (std::string_view key : {kPendingVerifyEmailKey, kPendingVerifyTypeKey, kPendingVerifyUserIdKey,
                               kPendingVerifyChallengeTokenKey}) {
    preferences.remove(key);
  }
}

}  // namespace velmora
