#pragma once

// Opening a provider's authorization page in the user's browser, shared by the Google and Apple flows. The
// page is opened through the platform's URL launcher and only over https: a sign-in page that could be read
// or changed on the way would hand the account to whoever sits there.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/auth/oauth/browser_loopback_server.h"
#include "engine/async/task.h"
#include "engine/http/http_options.h"
#include "engine/platform/url_launcher.h"

namespace velmora::oauth {

// `endpoint` followed by "?" and the percent-encoded query in the given order.
std::string authorizationUrl(std::string_view endpoint, const engine::http::QueryParameters& query);

// Whether `url` parses as an https URL with a host.
bool isHttpsUrl(std::string_view url);

// Opens `url` in the browser. Throws OAuthError with `failure` when the URL is not https, when there is no
// launcher, or when the launcher cannot open it; the reason goes to the log line of `component`, never into
// the error.
engine::Task<void> openAuthorizationPage(std::shared_ptr<engine::platform::UrlLauncher> launcher,
                                         std::string url, std::string failure, std::string component);

// The browser leg of a provider's flow: opens `url` (as openAuthorizationPage), waits for the redirect to
// `server` and closes the server. Gives the redirect's parameters, or nullopt when the provider answered with
// an error, which is logged as "<provider> Desktop Sign-In: <error>". Throws OAuthError "<provider> Sign-In
// state mismatch" for an answer of another state (the server refuses those already; this guards the flow).
engine::Task<std::optional<BrowserLoopbackServer::Parameters>> awaitProviderAnswer(
    std::shared_ptr<engine::platform::UrlLauncher> launcher, std::string url, BrowserLoopbackServer& server,
    std::string state, std::string provider, std::string component);

}  // namespace velmora::oauth
