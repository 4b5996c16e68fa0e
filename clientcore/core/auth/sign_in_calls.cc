#include "clientcore/core/auth/sign_in_calls.h"

#include <utility>

#include "clientcore/core/auth/auth_log.h"
#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/auth/oauth_link_request.h"
#include "clientcore/core/auth/pending_verification.h"
#include "engine/async/errors.h"

namespace velmora {

namespace http = engine::http;

engine::Task<AuthTokenResponse> SignInCalls::signIn(std::string email, std::string password) {
  auth_log::debug("signIn request", {{"email", email}});
  const std::string deviceId = co_await service_.deviceIds_.getOrCreateDeviceId();
  nlohmann::json body{
      {"email", email}, {"password", std::move(password)}, {"device_id", deviceId}, {"platform", "linux"}};
  http::HttpResponse answer = co_await service_.send("POST", "/auth/signin", std::move(body), {}, email);
  AuthTokenResponse session = co_await service_.storeSession(std::move(answer), email);
  auth_log::debug("signIn success", {{"userId", session.userId}});
  co_return session;
}

engine::Task<void> SignInCalls::signUp(std::string email, std::string password, std::string name,
                                       std::string country) {
  auth_log::debug("signUp request", {{"email", email}, {"name", name}});
  nlohmann::json body{{"email", std::move(email)},
                      {"password", std::move(password)},
                      {"name", std::move(name)},
                      {"country", std::move(country)},
                      {"store_platform", "linux"}};
  co_await service_.send("POST", "/auth/signup", std::move(body));
  auth_log::debug("signUp success — verification code sent");
}

engine::Task<AuthTokenResponse> SignInCalls::verifyEmail(std::string email, std::string code) {
  auth_log::debug("verifyEmail request", {{"email", email}});
  const std::string deviceId = co_await service_.deviceIds_.getOrCreateDeviceId();
  nlohmann::json body{
      {"email", email}, {"code", std::move(code)}, {"device_id", deviceId}, {"platform", "linux"}};
  http::HttpResponse answer = co_await service_.send("POST", "/auth/verify-email", std::move(body));
  AuthTokenResponse session = co_await service_.storeSession(std::move(answer), email);
  auth_log::debug("verifyEmail success", {{"userId", session.userId}});
  co_return session;
}

engine::Task<void> SignInCalls::resendVerification(std::string email) {
  auth_log::debug("resendVerification request", {{"email", email}});
  nlohmann::json body{{"email", std::move(email)}};
  co_await service_.send("POST", "/auth/resend-verification", std::move(body));
  auth_log::debug("resendVerification success");
}

engine::Task<AuthTokenResponse> SignInCalls::mfaVerify(std::string challengeToken, std::string code) {
  nlohmann::json body{{"challenge_token", std::move(challengeToken)}, {"totp_code", std::move(code)}};
  http::HttpResponse answer = co_await service_.send("POST", "/auth/mfa/verify", std::move(body));
  co_return co_await service_.storeSession(std::move(answer), std::nullopt);
}

engine::Task<AuthTokenResponse> SignInCalls::mfaVerifyBackup(std::string challengeToken, std::string code) {
  nlohmann::json body{{"challenge_token", std::move(challengeToken)}, {"backup_code", std::move(code)}};
  http::HttpResponse answer = co_await service_.send("POST", "/auth/mfa/verify-backup", std::move(body));
  co_return co_await service_.storeSession(std::move(answer), std::nullopt);
}

engine::Task<AuthTokenResponse> SignInCalls::verifyDeviceChallenge(std::string email, std::string code,
                                                                   std::string userId,
                                                                   std::string challengeToken) {
  auth_log::debug("verifyDeviceChallenge request", {{"email", email}});
  const std::string deviceId = co_await service_.deviceIds_.getOrCreateDeviceId();
  nlohmann::json body{{"email", email},
                      {"code", std::move(code)},
                      {"user_id", std::move(userId)},
                      {"device_id", deviceId},
                      {"challenge_token", std::move(challengeToken)},
                      {"platform", "linux"}};
  http::HttpResponse answer =
      co_await service_.send("POST", "/auth/verify-device-challenge", std::move(body));
  AuthTokenResponse session = co_await service_.storeSession(std::move(answer), email);
  auth_log::debug("verifyDeviceChallenge success", {{"scope", session.scope}});
  co_return session;
}

engine::Task<std::string> SignInCalls::resendDeviceChallenge(std::string email, std::string userId,
                                                             std::string challengeToken) {
  auth_log::debug("resendDeviceChallenge request", {{"email", email}});
  nlohmann::json body{{"email", email}, {"user_id", userId}, {"challenge_token", challengeToken}};
  http::HttpResponse answer =
      co_await service_.send("POST", "/auth/resend-device-challenge", std::move(body));
  std::string current = std::move(challengeToken);
  const nlohmann::json& data = answer.json();
  if (data.is_object()) {
    const auto found = data.find("challenge_token");
    if (found != data.end() && found->is_string()) current = found->get<std::string>();
  }
  // The service answers the newest challenge only: a restart must not bring back the one it replaced.
  auto& preferences = service_.tokens_.preferences();
  if (preferences.getString(kPendingVerifyTypeKey) == kPendingVerifyTypeDeviceChallenge &&
      preferences.getString(kPendingVerifyUserIdKey) == userId) {
    preferences.setString(kPendingVerifyChallengeTokenKey, current);
  }
  auth_log::debug("resendDeviceChallenge success");
  co_return current;
}

engine::Task<void> SignInCalls::forgotPassword(std::string email) {
  auth_log::debug("forgotPassword request", {{"email", email}});
  nlohmann::json body{{"email", std::move(email)}};
  co_await service_.send("POST", "/auth/forgot-password", std::move(body));
  auth_log::debug("forgotPassword success");
}

engine::Task<void> SignInCalls::resetPassword(std::string email, std::string code, std::string newPassword) {
  auth_log::debug("resetPassword request", {{"email", email}});
  nlohmann::json body{
      {"email", std::move(email)}, {"code", std::move(code)}, {"new_password", std::move(newPassword)}};
  co_await service_.send("POST", "/auth/reset-password", std::move(body));
  auth_log::debug("resetPassword success");
}

void SignInCalls::savePendingVerification(const std::string& email) {
  auto& preferences = service_.tokens_.preferences();
  preferences.setString(kPendingVerifyEmailKey, email);
  preferences.setString(kPendingVerifyTypeKey, kPendingVerifyTypeEmail);
}

void SignInCalls::savePendingDeviceChallenge(const std::string& email, const std::string& userId,
                                             const std::string& challengeToken) {
  auto& preferences = service_.tokens_.preferences();
  preferences.setString(kPendingVerifyEmailKey, email);
  preferences.setString(kPendingVerifyTypeKey, kPendingVerifyTypeDeviceChallenge);
  preferences.setString(kPendingVerifyUserIdKey, userId);
  preferences.setString(kPendingVerifyChallengeTokenKey, challengeToken);
}

void SignInCalls::clearPendingVerification() {
  auto& preferences = service_.tokens_.preferences();
  for (std::string_view key : {kPendingVerifyEmailKey, kPendingVerifyTypeKey, kPendingVerifyUserIdKey,
                               kPendingVerifyChallengeTokenKey}) {
    preferences.remove(key);
  }
}

namespace {

// The link request of a 409 refusal, when the body names everything a link needs.
std::optional<OAuthLinkRequest> linkRequestOf(const http::HttpError& error, const std::string& provider) {
  if (error.statusCode() != 409 || !error.response() || !error.response()->isJson()) return std::nullopt;
  const nlohmann::json& body = error.response()->json();
  if (!body.is_object() || body.value("code", nlohmann::json()) != "oauth_link_required") return std::nullopt;
  auto text = [&](const char* key) -> std::string {
    const auto found = body.find(key);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  std::string email = text("email");
  std::string linkToken = text("link_token");
  std::string userId = text("user_id");
  if (email.empty() || linkToken.empty() || userId.empty()) return std::nullopt;
  return OAuthLinkRequest(provider, std::move(email), std::move(userId), std::move(linkToken));
}

}  // namespace

engine::Task<AuthTokenResponse> SignInCalls::oauthSignIn(std::string provider, std::string country,
                                                         std::string idToken, OAuthSignInOptions options) {
  const bool hasAccessToken = options.accessToken && !options.accessToken->empty();
  auth_log::debug(
      "oauthSignIn request",
      {{"provider", provider}, {"hasIdToken", !idToken.empty()}, {"hasAccessToken", hasAccessToken}});
  const std::string deviceId = co_await service_.deviceIds_.getOrCreateDeviceId();
  nlohmann::json body{{"provider", provider}};
  if (options.nonce) body["nonce"] = *options.nonce;
  if (!idToken.empty()) body["id_token"] = idToken;
  if (hasAccessToken) body["access_token"] = *options.accessToken;
  if (options.name) body["name"] = *options.name;
  body["country"] = std::move(country);
  body["store_platform"] = "linux";
  body["device_id"] = deviceId;
  body["platform"] = "linux";

  std::optional<http::HttpResponse> answer;
  std::optional<OAuthLinkRequest> link;
  std::optional<AuthException> mapped;
  try {
    answer = co_await service_.httpClient().post("/auth/oauth", std::move(body));
  } catch (const engine::CancelledError&) {
    throw;  // a cancelled request is an HttpError too: it goes on up as a cancellation
  } catch (const http::HttpError& error) {
    link = linkRequestOf(error, provider);
    if (!link) mapped.emplace(service_.handleHttpError(error));
  }
  if (link) throw *link;
  if (mapped) throw *mapped;
  AuthTokenResponse session = co_await service_.storeSession(std::move(*answer), std::nullopt);
  auth_log::debug("oauthSignIn success", {{"userId", session.userId}});
  co_return session;
}

engine::Task<void> SignInCalls::completeOAuthLink(std::string linkToken) {
  nlohmann::json body{{"link_token", std::move(linkToken)}};
  co_await service_.sendSignedIn("POST", "/auth/oauth/link", std::move(body));
}

}  // namespace velmora
