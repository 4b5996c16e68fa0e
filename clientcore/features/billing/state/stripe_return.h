#pragma once

// Coming back from a Stripe hosted page. The return address of every Stripe page (stripeReturnUrl) leads the
// browser to the web app's return page, which opens the app by its deep link on the route the flow started
// from ("velmora://app/profile?tab=1"), or falls back to the same place in the web app
// ("https://<web app>/#/profile?tab=1"). The app learns the outcome of the payment only by reloading, so a
// return link both opens its screen and refreshes the billing state.
//
// Only the places a Stripe flow returns to count as returns: the profile, its plan tab and the billing
// settings. Every other link, and a return link that is malformed or hostile, is not one (the root link
// handler reads it as any other link).
//
//   if (auto route = billing::stripeReturnRoute(uri, signedIn)) { refreshBilling(); router.go(*route); }

#include <optional>
#include <string>
#include <string_view>

#include "engine/state/provider_container.h"

namespace velmora::billing {

// The in-app location of a Stripe return link: "/profile", "/profile?tab=1" or "/settings/billing";
// nothing for any other link or while the session is not known to be signed in.
std::optional<std::string> stripeReturnRoute(std::string_view uri, std::optional<bool> signedIn);

// Drops the billing state the payment may have changed, so that the screens read it again from the service.
void refreshAfterStripeReturn(engine::ProviderContainer& container);

}  // namespace velmora::billing
