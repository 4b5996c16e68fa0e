/*
 * Runs one Google sign-in from start to tokens. signIn() makes a verifier and a state, binds the
 * loopback server, builds the authorization URL from them and waits for the answer; exchangeCode()
 * then posts the code with the same verifier and redirect URI and reads the tokens from the JSON
 * reply. A user's cancel travels as nullopt, while failures travel as exceptions. The attempt's
 * secrets live in the coroutine frames, so calls share only the launcher and the settings.
 */
#include "clientcore/core/auth/oauth/google_desktop_auth.h"

#include <glib.h>

#include <utility>

#include "clientcore/core/auth/oauth/authorization_page.h"
#include "clientcore/core/auth/oauth/browser_loopback_server.h"
#include "clientcore/core/auth/oauth/oauth_log_text.h"
#include "clientcore/core/auth/oauth/pkce.h"
#include "clientcore/core/auth/oauth/random_url_safe_token.h"
#include "clientcore/core/config/env.h"
#include "clientcore/core/errors/oauth_error.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/with_timeout.h"
#include "engine/http/http_client.h"

namespace velmora::oauth {
namespace {

constexpr const char* kComponent = "GoogleDesktopAuth";

// The token endpoint carries the client secret and the verifier, so it is https; plain http is allowed only
// to this machine's loopback address (a local test service).
bool isAllowedTokenUrl(const std::string& url) {
  if (isHttpsUrl(url)) return true;
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return false;
  const char* host = g_uri_get_host(uri);
  const bool loopback = g_ascii_strcasecmp(g_uri_get_scheme(uri), "http") == 0 && host &&
                        (std::string_view(host) == "127.0.0.1" || std::string_view(host) == "::1");
  // The host pointer belongs to the GUri, so the comparison has to be finished before this
  // release.
  g_uri_unref(uri);
  return loopback;
}

// A member that is missing, null or of another type gives nullopt, where a bare get<std::string>()
// would throw. An empty string still counts as present, so callers test for it separately.
std::optional<std::string> textMember(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

// Fills in only the id and the secret; both origins keep the defaults from the struct.
GoogleDesktopAuthSettings GoogleDesktopAuthSettings::fromEnv() {
  GoogleDesktopAuthSettings settings;
  settings.clientId = Env::googleDesktopClientId();
  settings.clientSecret = Env::googleDesktopClientSecret();
  return settings;
}

GoogleDesktopAuth::GoogleDesktopAuth(std::shared_ptr<engine::platform::UrlLauncher> launcher,
                                     GoogleDesktopAuthSettings settings)
    : launcher_(std::move(launcher)), settings_(std::move(settings)) {}

engine::Task<std::optional<GoogleCredentials>> GoogleDesktopAuth::signIn() {
  // Checked first, so a build without a client id fails before a port is bound or a browser opens.
  if (settings_.clientId.empty()) throw OAuthNotConfiguredError("google");
  const Pkce pkce = Pkce::generate();
  const std::string state = randomUrlSafeToken();
  // Closed when this frame ends, however the attempt ends.
  const std::unique_ptr<BrowserLoopbackServer> server = BrowserLoopbackServer::bind();
  // Has to come before the browser opens, because the server refuses every redirect until it knows
  // the state.
  server->expectState(state);
  // Kept for both legs: OAuth requires the token request to repeat the redirect URI of the
  // authorization request exactly, port included.
  const std::string redirectUri = server->redirectUri();

  engine::http::QueryParameters query;
  query.emplace_back("client_id", settings_.clientId);
  query.emplace_back("redirect_uri", redirectUri);
  query.emplace_back("response_type", "code");
  query.emplace_back("scope", "openid email profile");
  // Only the challenge goes into the URL; the verifier stays in this frame until the exchange.
  query.emplace_back("code_challenge", pkce.codeChallenge);
  query.emplace_back("code_challenge_method", std::string(Pkce::kChallengeMethod));
  query.emplace_back("state", state);
  query.emplace_back("prompt", "select_account");
  std::string url = authorizationUrl(settings_.authorizationOrigin + "/o/oauth2/v2/auth", query);

  engine::Task<std::optional<BrowserLoopbackServer::Parameters>> leg =
      awaitProviderAnswer(launcher_, std::move(url), *server, state, "Google", kComponent);
  const std::optional<BrowserLoopbackServer::Parameters> reply = co_await std::move(leg);
  if (!reply) co_return std::nullopt;
  const BrowserLoopbackServer::Parameters& answer = *reply;
  const auto code = answer.find("code");
  // An answer with a missing or empty code leaves nothing to exchange, so it ends like a cancel
  // and not as an error.
  if (code == answer.end() || code->second.empty()) co_return std::nullopt;

  GoogleCredentials credentials = co_await exchangeCode(code->second, pkce.verifier, redirectUri);
  // The log gets two booleans, never the tokens themselves.
  LogPayload facts{{"hasIdToken", credentials.idToken && !credentials.idToken->empty()},
                   {"hasAccessToken", credentials.accessToken && !credentials.accessToken->empty()}};
  devLog("Google Desktop Sign-In: success", kComponent, {.payload = std::move(facts)});
  co_return credentials;
}

// The strings are taken by value so that they live in this coroutine's own frame across its
// suspensions and can be moved into the form.
engine::Task<GoogleCredentials> GoogleDesktopAuth::exchangeCode(std::string code, std::string verifier,
                                                                std::string redirectUri) {
  const std::string tokenUrl = settings_.tokenOrigin + "/token";
  if (!isAllowedTokenUrl(tokenUrl))
    throw OAuthError("Google token exchange refused: the endpoint is not https");

  engine::http::QueryParameters fields;
  fields.emplace_back("client_id", settings_.clientId);
  fields.emplace_back("code", std::move(code));
  fields.emplace_back("code_verifier", std::move(verifier));
  fields.emplace_back("redirect_uri", std::move(redirectUri));
  fields.emplace_back("grant_type", "authorization_code");
  fields.emplace_back("client_secret", settings_.clientSecret);

  // A client of its own for one exchange; it goes with this frame, which aborts whatever it still sends.
  engine::http::HttpClient client({.connectTimeout = kConnectTimeout});
  engine::http::HttpOptions options;
  // Every status is accepted here so that a refusal comes back as a response and reaches the check
  // below: a 400 becomes "Google token exchange failed (400)".
  options.validateStatus = [](int) { return true; };
  options.responseType = engine::http::ResponseType::json;
  // A form body, which like every body never reaches a log line; the error of a failed exchange quotes only
  // its status.
  engine::Task<engine::http::HttpResponse> post =
      client.post(tokenUrl, engine::http::FormBody{std::move(fields)}, std::move(options));
  // This limit of 30 s covers the whole exchange, while the client's 15 s covers connecting alone.
  const engine::http::HttpResponse response = co_await engine::withTimeout(std::move(post), kExchangeTimeout);

  // Google's error body is not quoted: it is the peer's text, and the sign-in screen shows this error.
  if (response.statusCode != 200) {
    throw OAuthError("Google token exchange failed (" + std::to_string(response.statusCode) + ")");
  }
  const nlohmann::json& body = response.json();
  // find() on a JSON value that is not an object just returns end(), so without this check an
  // array would pass for an answer with no tokens.
  if (!body.is_object()) throw OAuthError("Google token exchange failed: the answer is not a JSON object");
  co_return GoogleCredentials{textMember(body, "id_token"), textMember(body, "access_token")};
}

}  // namespace velmora::oauth
