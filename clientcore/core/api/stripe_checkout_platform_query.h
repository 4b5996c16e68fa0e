#pragma once

// The query of a Stripe hosted checkout request: the service knows the desktop as the web platform, so the
// client's own platform name "linux" travels as "web"; any other name travels as it is.

#include <string_view>

#include "engine/http/http_options.h"

namespace velmora {

// {"platform": "web"} for "linux", else {"platform": platform}.
engine::http::QueryParameters stripeCheckoutPlatformQuery(std::string_view platform);

}  // namespace velmora
