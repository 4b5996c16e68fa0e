/*
 * Builds the one-entry platform query; the match is exact, so "Linux" would travel unchanged.
 */
#include "clientcore/core/api/stripe_checkout_platform_query.h"

#include <string>

namespace velmora {

engine::http::QueryParameters stripeCheckoutPlatformQuery(std::string_view platform) {
  return {{"platform", platform == "linux" ? std::string("web") : std::string(platform)}};
}

}  // namespace velmora
