#include "clientcore/core/auth/oauth/authorization_page.h"

#include <glib.h>

#include "clientcore/core/auth/oauth/oauth_log_text.h"
#include "clientcore/core/errors/oauth_error.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/http/uri_encoding.h"

namespace velmora::oauth {

std::string authorizationUrl(std::string_view endpoint, const engine::http::QueryParameters& query) {
  return std::string(endpoint) + "?" + engine::http::encodeQuery(query);
}

bool isHttpsUrl(std::string_view url) {
  const std::string text(url);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return false;
  const char* host = g_uri_get_host(uri);
  const bool https = g_ascii_strcasecmp(g_uri_get_scheme(uri), "https") == 0 && host && *host;
  g_uri_unref(uri);
  return https;
}

engine::Task<void> openAuthorizationPage(std::shared_ptr<engine::platform::UrlLauncher> launcher,
                                         std::string url, std::string failure, std::string component) {
  if (!isHttpsUrl(url)) {
    devWarn("Refused to open an authorization page that is not https", component);
    throw OAuthError(failure);
  }
  if (!launcher) {
    devWarn("No URL launcher is available to open the authorization page", component);
    throw OAuthError(failure);
  }
  try {
    co_await launcher->launch(std::move(url));
  } catch (const engine::platform::UrlLauncherError& error) {
    devWarn("The browser could not be opened", component, nullptr, std::string(error.what()));
    throw OAuthError(failure);
  }
}

engine::Task<std::optional<BrowserLoopbackServer::Parameters>> awaitProviderAnswer(
    std::shared_ptr<engine::platform::UrlLauncher> launcher, std::string url, BrowserLoopbackServer& server,
    std::string state, std::string provider, std::string component) {
  devLog(provider + " Desktop Sign-In: opening browser", component);
  engine::Task<void> open =
      openAuthorizationPage(std::move(launcher), std::move(url),
                            "Could not open the system browser for " + provider + " Sign-In", component);
  co_await std::move(open);

  BrowserLoopbackServer::Parameters answer = co_await server.waitForRedirect();
  server.close();

  if (const auto error = answer.find("error"); error != answer.end()) {
    devLog(provider + " Desktop Sign-In: " + providerErrorForLog(error->second), component);
    co_return std::nullopt;
  }
  if (const auto returned = answer.find("state"); returned == answer.end() || returned->second != state) {
    throw OAuthError(provider + " Sign-In state mismatch");
  }
  co_return answer;
}

}  // namespace velmora::oauth
