#include "clientcore/core/auth/oauth/authorization_page.h"

#include <glib.h>

#include "clientcore/core/auth/oauth/oauth_error.h"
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

}  // namespace velmora::oauth
