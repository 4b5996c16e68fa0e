#include "clientcore/core/auth/oauth/apple_desktop_auth.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "clientcore/core/auth/oauth/authorization_page.h"
#include "clientcore/core/auth/oauth/browser_loopback_server.h"
#include "clientcore/core/auth/oauth/oauth_log_text.h"
#include "clientcore/core/auth/oauth/random_url_safe_token.h"
#include "clientcore/core/config/env.h"
#include "clientcore/core/errors/oauth_error.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/utils/sha256.h"
#include "engine/http/http_response.h"
#include "engine/json/bounded_parse.h"

namespace velmora::oauth {
namespace {

constexpr const char* kComponent = "AppleDesktopAuth";
// The user record Apple sends holds a name and an e-mail address; anything much longer is not one.
constexpr std::size_t kMaxUserParameterBytes = 4096;

}  // namespace

AppleDesktopAuthSettings AppleDesktopAuthSettings::fromEnv() {
  AppleDesktopAuthSettings settings;
  settings.clientId = Env::appleWebClientId();
  settings.apiBaseUrl = Env::serviceApiBaseUrl();
  return settings;
}

AppleDesktopAuth::AppleDesktopAuth(std::shared_ptr<engine::platform::UrlLauncher> launcher,
                                   AppleDesktopAuthSettings settings)
    : launcher_(std::move(launcher)), settings_(std::move(settings)) {
  // The REST client's rule, so that Apple's answer reaches the same "/api/v1" routes as every other request.
  settings_.apiBaseUrl = Env::serviceApiBaseUrl(settings_.apiBaseUrl);
}

std::optional<std::string> AppleDesktopAuth::nameFromUserParameter(std::string_view user) {
  if (user.empty() || user.size() > kMaxUserParameterBytes) return std::nullopt;
  const nlohmann::json parsed = engine::parseJsonWithin(user, engine::http::kMaxJsonDepth).value;
  if (!parsed.is_object()) return std::nullopt;
  const auto name = parsed.find("name");
  if (name == parsed.end() || !name->is_object()) return std::nullopt;
  std::string joined;
  for (const char* part : {"firstName", "lastName"}) {
    const auto value = name->find(part);
    if (value == name->end() || !value->is_string()) continue;
    const auto& text = value->get_ref<const std::string&>();
    if (text.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += text;
  }
  if (joined.empty()) return std::nullopt;
  return joined;
}

engine::Task<std::optional<AppleCredentials>> AppleDesktopAuth::signIn() {
  if (settings_.clientId.empty()) throw OAuthNotConfiguredError("apple");
  const std::string rawNonce = randomUrlSafeToken();
  // Closed when this frame ends, however the attempt ends.
  const std::unique_ptr<BrowserLoopbackServer> server = BrowserLoopbackServer::bind();
  const std::string state = "dt." + std::to_string(server->port()) + "." + randomUrlSafeToken();
  server->expectState(state);

  engine::http::QueryParameters query;
  query.emplace_back("client_id", settings_.clientId);
  query.emplace_back("redirect_uri", settings_.apiBaseUrl + "/auth/apple/callback/desktop");
  query.emplace_back("response_type", "code id_token");
  query.emplace_back("response_mode", "form_post");
  query.emplace_back("scope", "name email");
  query.emplace_back("state", state);
  query.emplace_back("nonce", utils::sha256Hex(rawNonce));
  std::string url = authorizationUrl(settings_.authorizationOrigin + "/auth/authorize", query);

  engine::Task<std::optional<BrowserLoopbackServer::Parameters>> leg =
      awaitProviderAnswer(launcher_, std::move(url), *server, state, "Apple", kComponent);
  const std::optional<BrowserLoopbackServer::Parameters> reply = co_await std::move(leg);
  if (!reply) co_return std::nullopt;
  const BrowserLoopbackServer::Parameters& answer = *reply;
  const auto idToken = answer.find("id_token");
  if (idToken == answer.end() || idToken->second.empty()) co_return std::nullopt;

  std::optional<std::string> name;
  if (const auto user = answer.find("user"); user != answer.end()) name = nameFromUserParameter(user->second);
  LogPayload facts{{"hasName", name.has_value()}};
  devLog("Apple Desktop Sign-In: success", kComponent, {.payload = std::move(facts)});
  co_return AppleCredentials{idToken->second, std::move(name), rawNonce};
}

}  // namespace velmora::oauth
