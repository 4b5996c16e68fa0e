#include "engine/platform/url_launch_policy.h"

#include <glib.h>

#include <memory>

namespace velmora::engine::platform {

std::optional<std::string> urlLaunchRefusal(std::string_view url) {
  if (url.empty()) return std::string("The URL is empty");
  for (unsigned char c : url) {
    // Spaces and control characters are never part of a well-formed URL; a desktop handler may split or
    // misread a URL that carries them.
    if (c <= 0x20 || c == 0x7f) return std::string("The URL contains spaces or control characters");
  }
  const std::string text(url);
  GError* error = nullptr;
  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, &error),
                                                    &g_uri_unref);
  if (!uri) {
    std::string reason = std::string("The URL does not parse: ") + (error ? error->message : "unknown error");
    g_clear_error(&error);
    return reason;
  }
  const char* scheme = g_uri_get_scheme(uri.get());
  const char* host = g_uri_get_host(uri.get());
  const char* path = g_uri_get_path(uri.get());
  if (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0) {
    if (!host || !*host) return std::string("A web URL needs a host");
    return std::nullopt;
  }
  if (g_ascii_strcasecmp(scheme, "mailto") == 0) {
    // A message without an address (the composer asks for one) still needs something to write.
    const char* query = g_uri_get_query(uri.get());
    if ((!path || !*path) && (!query || !*query)) return std::string("A mailto URL needs an address");
    return std::nullopt;
  }
  return std::string("The scheme \"") + scheme + "\" may not be opened; only http, https and mailto may";
}

}  // namespace velmora::engine::platform
