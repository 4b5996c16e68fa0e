#pragma once

// The stores' subscriptions pages on the web, which the subscription managers open in the browser for a plan
// billed by that store. A link the service sends is used only when it is https on the store's own web host
// and names that page exactly; anything else falls back to the store's default page.

#include <optional>
#include <string>

namespace velmora::billing {

inline constexpr const char* kAppStoreWebHost = "apps.apple.com";
inline constexpr const char* kGooglePlayWebHost = "play.google.com";

// The App Store's subscriptions page: `url` when, trimmed, it is https on the App Store's web host (any
// case), with no user information, port 443 (or none) and the path "/account/subscriptions"; else the
// default page.
std::string appleSubscriptionsPageUrl(const std::optional<std::string>& url);
// `url` when, trimmed, it is https on Google Play's web host with the path "/store/account/subscriptions"
// (one trailing "/" allowed); else none.
std::optional<std::string> googlePlayManageUrl(const std::optional<std::string>& url);
// Google Play's default subscriptions page.
std::string googlePlayManageSubscriptionsUri();

}  // namespace velmora::billing
