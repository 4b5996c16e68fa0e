// Signing in with the tokens of Google or Apple, and completing a pending account link.
#include <utility>

#include "clientcore/core/auth/auth_log.h"
#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/auth/oauth_link_request.h"
#include "engine/async/errors.h"

namespace velmora {

namespace http = engine::http;

namespace {

// The link request of a 409 refusal, when the body names everything a link needs.
std::optional<OAuthLinkRequest> linkRequestOf(const http::HttpError& error, const std::string& provider) {
  // Without a response, for example after a lost connection, there is no body to look at, so these
  // checks come before json().
  if (error.statusCode() != 409 || !error.response() || !error.response()->isJson()) return std::nullopt;
  const nlohmann::json& body = error.response()->json();
  // value() throws on anything but an object, hence the check before it. The null default makes a
  // missing code compare unequal.
  if (!body.is_object() || body.value("code", nlohmann::json()) != "oauth_link_required") return std::nullopt;
  auto text = [&](const char* key) -> std::string {
    const auto found = body.find(key);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  std::string email = text("email");
  std::string linkToken = text("link_token");
  std::string userId = text("user_id");
  // A link request lacking one of the three is no use to the caller; the refusal then goes through
  // handleHttpError like any other.
  if (email.empty() || linkToken.empty() || userId.empty()) return std::nullopt;
  return OAuthLinkRequest(provider, std::move(email), std::move(userId), std::move(linkToken));
}

}  // namespace

// Posts through client_ directly and not through send(), because a 409 must be examined for a link
// request before handleHttpError turns it into a plain AuthException.
engine::Task<AuthTokenResponse> AuthService::oauthSignIn(std::string provider, std::string country,
                                                         std::string idToken, OAuthSignInOptions options) {
  const bool hasAccessToken = options.accessToken && !options.accessToken->empty();
  auth_log::debug(
      "oauthSignIn request",
      {{"provider", provider}, {"hasIdToken", !idToken.empty()}, {"hasAccessToken", hasAccessToken}});
  const std::string deviceId = co_await deviceIds_.getOrCreateDeviceId();
  nlohmann::json body{{"provider", provider}};
  if (options.nonce) body["nonce"] = *options.nonce;
  // Empty or absent credentials are left out of the body instead of being sent as empty strings.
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
    answer = co_await client_.post("/auth/oauth", std::move(body));
  } catch (const engine::CancelledError&) {
    throw;  // a cancelled request is an HttpError too: it goes on up as a cancellation
  } catch (const http::HttpError& error) {
    link = linkRequestOf(error, provider);
    if (!link) mapped.emplace(handleHttpError(error));
  }
  // At most one of link and mapped is set. The MFA, locked-account and device-challenge exceptions
  // have already left from handleHttpError inside the handler. With neither set the request
  // succeeded, so answer holds a value below.
  if (link) throw *link;
  if (mapped) throw *mapped;
  // No address is passed, so persistTokens leaves the stored e-mail as it is.
  AuthTokenResponse session = co_await storeSession(std::move(*answer), std::nullopt);
  auth_log::debug("oauthSignIn success", {{"userId", session.userId}});
  co_return session;
}

// Needs a stored access token, else authHeaders throws "invalid_token" before anything is sent.
// The answer is discarded: linking stores no new session.
engine::Task<void> AuthService::completeOAuthLink(std::string linkToken) {
  nlohmann::json body{{"link_token", std::move(linkToken)}};
  co_await sendSignedIn("POST", "/auth/oauth/link", std::move(body));
}

}  // namespace velmora
