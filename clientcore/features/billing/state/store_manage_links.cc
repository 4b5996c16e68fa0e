/*
 * Checks store links by their parsed parts rather than as plain text, and builds the default pages
 * from the same host and path constants that the checks use. Both checks go through httpsLink,
 * which yields nothing for an absent, unreadable or non-https link. An accepted link is returned
 * as it was sent, only trimmed.
 */
#include "clientcore/features/billing/state/store_manage_links.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "clientcore/core/utils/text_trim.h"

namespace velmora::billing {

namespace {

constexpr std::string_view kApplePath = "/account/subscriptions";
constexpr std::string_view kGooglePath = "/store/account/subscriptions";

struct ParsedLink {
  std::string host;
  std::string path;
  // -1 is GLib's value for a link that names no port.
  int port = -1;
  bool userInfo = false;
};

// The https link's parts; none for anything that is not an https URL.
std::optional<ParsedLink> httpsLink(const std::optional<std::string>& url) {
  if (!url) return std::nullopt;
  const std::string text = utils::trimmedCopy(*url);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  std::optional<ParsedLink> link;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (scheme && g_ascii_strcasecmp(scheme, "https") == 0 && host) {
    // The strings belong to `uri`, so they are copied before g_uri_unref releases it. The host is
    // lowered because the callers compare it with lower-case constants; the path keeps its case.
    ParsedLink parts{.host = host,
                     .path = g_uri_get_path(uri),
                     .port = g_uri_get_port(uri),
                     .userInfo = g_uri_get_userinfo(uri) != nullptr};
    std::transform(parts.host.begin(), parts.host.end(), parts.host.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    link = std::move(parts);
  }
  g_uri_unref(uri);
  return link;
}

}  // namespace

std::string appleSubscriptionsPageUrl(const std::optional<std::string>& url) {
  const std::optional<ParsedLink> link = httpsLink(url);
  // A written-out 443 is the https default and means the same as no port. The path must match
  // exactly, so "/account/subscriptions/" gives the default page.
  if (link && link->host == kAppStoreWebHost && !link->userInfo && (link->port == -1 || link->port == 443) &&
      link->path == kApplePath)
    return utils::trimmedCopy(*url);
  return std::string("https://") + kAppStoreWebHost + std::string(kApplePath);
}

std::optional<std::string> googlePlayManageUrl(const std::optional<std::string>& url) {
  const std::optional<ParsedLink> link = httpsLink(url);
  if (!link || link->host != kGooglePlayWebHost) return std::nullopt;
  std::string_view path = link->path;
  // One slash is dropped, so a path ending in "//" still fails. `path` is a view into `link`,
  // which must stay alive until the comparison.
  if (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path != kGooglePath) return std::nullopt;
  return utils::trimmedCopy(*url);
}

std::string googlePlayManageSubscriptionsUri() {
  return std::string("https://") + kGooglePlayWebHost + std::string(kGooglePath);
}

}  // namespace velmora::billing
