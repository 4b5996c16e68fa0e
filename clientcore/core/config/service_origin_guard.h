#pragma once

// The guard every HTTP client of the service puts first on its chain. When the service address may not be
// used (plain http to a host other than loopback, see Env::serviceUrlRefusal), it logs that once when the
// client is made and refuses every request before anything is sent, so that no token or account data ever
// crosses the network in the clear. With a good address it still refuses, before anything is sent, every
// request that would leave the service's origin: an absolute URL given as a path ("https://elsewhere/...",
// "//elsewhere/...", any scheme in any case) or a URL that resolves to another scheme, host or port than
// the base URL's. Whatever a feature forwards from an answer, the session's bearer token goes only to the
// service.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/http/http_interceptor.h"
#include "engine/http/http_request.h"

namespace velmora {

// The guard for a client whose base URL is `baseUrl`; never null. `component` names the client in the log.
std::shared_ptr<engine::http::HttpInterceptor> makeServiceOriginGuard(const std::string& baseUrl,
                                                                      std::string_view component);

// Why `request` may not be sent by a client of the service at `baseUrl`, or nothing when it stays on the
// base URL's origin.
std::optional<std::string> serviceRequestRefusal(const engine::http::HttpRequest& request,
                                                 std::string_view baseUrl);

}  // namespace velmora
