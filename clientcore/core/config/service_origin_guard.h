#pragma once

// The guard every HTTP client of the service puts first on its chain: when the service address may not be
// used (plain http to a host other than loopback, see Env::serviceUrlRefusal), it logs that once when the
// client is made and refuses every request before anything is sent, so that no token or account data ever
// crosses the network in the clear.

#include <memory>
#include <string>
#include <string_view>

#include "engine/http/http_interceptor.h"

namespace velmora {

// The guard for a client whose base URL is `baseUrl`, or null when the address is fine (nothing to add).
// `component` names the client in the log line.
std::shared_ptr<engine::http::HttpInterceptor> makeServiceOriginGuard(const std::string& baseUrl,
                                                                      std::string_view component);

}  // namespace velmora
