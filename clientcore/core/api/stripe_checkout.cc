/*
 * Builds the return address handed to Stripe and decides which billing links may be opened. Links
 * are first split by linkParts, and the checks then compare its lower-cased scheme and host, its
 * user information and its port. StripeLinkSettings carries the origins and hosts the checks
 * compare with, so callers can pass their own or take those of the build. A page of the configured
 * loopback service is accepted ahead of the Stripe rules. An intro-priced checkout also has its
 * amounts compared with those shown to the user before its link is given out.
 */
#include "clientcore/core/api/stripe_checkout.h"

#include <glib.h>

#include <cctype>
#include <exception>
#include <memory>

#include "clientcore/core/config/env.h"
#include "clientcore/core/config/env_settings.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/billing/billing_json.h"

namespace velmora::billing {
namespace {

constexpr std::string_view kBilling = "Billing";

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 0x7F can be.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The parts of an absolute link that the checks read.
struct LinkParts {
  std::string scheme;
  std::string host;
  bool hasUserInfo = false;
  int port = -1;
};

std::optional<LinkParts> linkParts(std::string_view link) {
  const std::string text(link);
  // g_uri_parse reads a C string and would stop at an embedded NUL, so the checks would judge a
  // shorter link than the one handed on.
  if (text.empty() || text.find('\0') != std::string::npos) return std::nullopt;
  GError* error = nullptr;
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NON_DNS, &error);
  if (!uri) {
    g_clear_error(&error);
    return std::nullopt;
  }
  LinkParts parts;
  parts.scheme = lowered(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
  parts.host = lowered(g_uri_get_host(uri) ? g_uri_get_host(uri) : "");
  parts.hasUserInfo = g_uri_get_userinfo(uri) != nullptr;
  // GLib reports -1 when the link names no port; securePort therefore accepts -1 as well as 443.
  parts.port = g_uri_get_port(uri);
  g_uri_unref(uri);
  return parts;
}

bool securePort(const LinkParts& parts) { return parts.port == -1 || parts.port == 443; }

// The link is a page of the loopback service that a test build talks to.
bool isLocalServicePage(const LinkParts& link, const StripeLinkSettings& settings) {
  // Without a configured origin no link counts as local, and the Stripe rules alone decide.
  if (!settings.localServiceOrigin) return false;
  const std::optional<LinkParts> origin = linkParts(*settings.localServiceOrigin);
  return origin && !link.hasUserInfo && link.scheme == origin->scheme && link.host == origin->host &&
         link.port == origin->port;
}

// Used only by test builds, which talk to a service on this machine.
[[maybe_unused]] bool isLoopbackHost(std::string_view host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

void appendFormComponent(std::string& out, std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // The limit of 0x80 keeps a locale in which std::isalnum accepts high bytes from letting them
    // through unescaped; each byte of a UTF-8 character is escaped by itself, so "é" becomes
    // %C3%A9.
    if (std::isalnum(byte) && byte < 0x80) {
      out += c;
    } else if (c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      // The high four bits give the first digit and the low four the second: "/" is 0x2F, so 2 and
      // 15 give %2F.
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
}

}  // namespace

StripeLinkSettings stripeLinkSettings() {
  StripeLinkSettings settings{.webAppOrigin = "https://" + Env::webAppHost(),
                              .scheme = Env::desktopDeepLinkScheme()};
  // Only a build that takes its service address from the environment can fill localServiceOrigin,
  // and then only for plain http on a loopback host with an explicit port. In other builds it
  // stays empty, which turns isLocalServicePage off.
  if constexpr (settings::kApiBaseUrlFromEnvironment) {
    if (const std::optional<LinkParts> api = linkParts(Env::apiBaseUrl());
        api && api->scheme == "http" && isLoopbackHost(api->host) && api->port > 0) {
      settings.localServiceOrigin = "http://" + api->host + ":" + std::to_string(api->port);
    }
  }
  return settings;
}

std::string stripeReturnUrl(std::string_view route, const StripeLinkSettings& settings) {
  std::string path(route);
  // The slash is added before either use of the path, so "profile" gives the route "/profile" and
  // a fallback ending in "/#/profile".
  if (!path.starts_with('/')) path.insert(0, "/");
  std::string url = settings.webAppOrigin + std::string(kStripeReturnPath) + "?scheme=";
  appendFormComponent(url, settings.scheme);
  url += "&route=";
  appendFormComponent(url, path);
  url += "&fallback=";
  // The whole fallback address is encoded as one value; a bare "#" or "&" in it would otherwise
  // end the query or start another parameter.
  appendFormComponent(url, settings.webAppOrigin + "/#" + path);
  return url;
}

std::string stripeReturnUrl(std::string_view route) { return stripeReturnUrl(route, stripeLinkSettings()); }

std::optional<std::string> stripeUrlFor(const std::optional<std::string>& link, PlanChangePlatform platform,
                                        const StripeLinkSettings& settings) {
  if (!link || !allowsStripeRoutes(platform)) return std::nullopt;
  // The trimmed copy is both what is checked and what is returned, so the caller opens exactly the
  // text that passed.
  const std::string text(trimmed(*link));
  const std::optional<LinkParts> parts = linkParts(text);
  if (!parts) return std::nullopt;
  // This has to come before the Stripe checks, since a loopback page is plain http and would fail
  // them.
  if (isLocalServicePage(*parts, settings)) return text;
  if (!billing_json::isStripeUrl(text)) return std::nullopt;
  if (parts->scheme != "https" || parts->hasUserInfo || !securePort(*parts)) return std::nullopt;
  return text;
}

std::optional<std::string> stripeUrlFor(const std::optional<std::string>& link, PlanChangePlatform platform) {
  return stripeUrlFor(link, platform, stripeLinkSettings());
}

bool isStripeCheckoutUrl(std::string_view url, const StripeLinkSettings& settings) {
  const std::optional<LinkParts> parts = linkParts(url);
  if (!parts) return false;
  if (isLocalServicePage(*parts, settings)) return true;
  return parts->scheme == "https" && parts->host == lowered(settings.checkoutHost) && !parts->hasUserInfo &&
         securePort(*parts);
}

bool isStripeOnlyBundle(std::string_view planId) {
  const std::string id = lowered(planId);
  return id == "pro_max" || id == "ultra";
}

std::string checkedIntroCheckoutUrl(const nlohmann::json& answer, const IntroCheckoutPrice& price,
                                    const StripeLinkSettings& settings) {
  const nlohmann::json* object = billing_json::map(answer);
  if (!object) throw FormatError("The Checkout price changed");
  const nlohmann::json& currency = billing_json::member(*object, "currency");
  const std::optional<std::int64_t> subtotal =
      billing_json::integer(billing_json::member(*object, "amount_subtotal"));
  const std::optional<std::int64_t> discount =
      billing_json::integer(billing_json::member(*object, "discount_minor"));
  const std::optional<std::int64_t> total =
      billing_json::integer(billing_json::member(*object, "amount_total"));
  // For a list amount of 2000 and an offer of 1760 the answer must state a subtotal of 2000, a
  // discount of 240 and a total of 1760 or more. A missing subtotal or discount is an empty
  // optional, which never equals a number; the total needs its own test before it is dereferenced.
  const bool priced = currency.is_string() && currency.get_ref<const std::string&>() == "usd" &&
                      subtotal == price.listAmountMinor &&
                      discount == price.listAmountMinor - price.offerAmountMinor && total &&
                      *total >= price.offerAmountMinor;
  if (!priced) throw FormatError("The Checkout price changed");
  const std::optional<std::string> url = billing_json::string(billing_json::member(*object, "checkout_url"));
  // The link is looked at only once the price has passed, so an answer wrong in both reports the
  // price.
  if (!url || !isStripeCheckoutUrl(*url, settings)) throw FormatError("Invalid Stripe Checkout URL");
  return *url;
}

std::optional<std::string> storeSubscriptionsPage(BillingProvider provider) {
  switch (provider) {
    case BillingProvider::apple:
      return "https://" + std::string(kAppStoreHost) + "/account/subscriptions";
    case BillingProvider::google:
      return "https://" + std::string(kPlayStoreHost) + "/store/account/subscriptions";
    case BillingProvider::stripe:
      break;
  }
  return std::nullopt;
}

engine::Task<bool> launchHostedBillingLink(engine::platform::UrlLauncher& launcher, std::string uri) {
  try {
    // Only UrlLauncherError becomes false; any other exception reaches the caller.
    co_await launcher.launch(std::move(uri));
    co_return true;
  } catch (const engine::platform::UrlLauncherError& error) {
    // The link stays out of the log: a hosted page's address identifies the payment.
    devWarn(std::string("Could not open a hosted billing page: ") + error.what(), kBilling);
  }
  co_return false;
}

}  // namespace velmora::billing
