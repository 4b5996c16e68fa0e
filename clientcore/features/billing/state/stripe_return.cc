/*
 * Maps a return link to an in-app route by way of externalLinkRoute and lets three routes through;
 * a separate call, left to the caller, invalidates the subscriptions.
 */
#include "clientcore/features/billing/state/stripe_return.h"

#include "clientcore/core/navigation/external_link_route.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/billing_providers.h"

namespace velmora::billing {

std::optional<std::string> stripeReturnRoute(std::string_view uri, std::optional<bool> signedIn) {
  // An unknown session, nullopt, differs from true and is refused just like a signed-out one.
  if (signedIn != true) return std::nullopt;
  std::optional<std::string> route = externalLinkRoute(uri, signedIn);
  if (!route) return std::nullopt;
  if (*route == routes::profile.str() || *route == routes::profileTab(1) ||
      *route == routes::settingsBilling.str()) {
    return route;
  }
  return std::nullopt;
}

void refreshAfterStripeReturn(engine::ProviderContainer& container) {
  // The wallet's availability is read again with the subscriptions.
  container.invalidate(subscriptionsProvider);
}

}  // namespace velmora::billing
