/*
 * Reads the service's export status and decides whether a download link belongs to the service.
 * Both addresses go through the same parser and lower-casing, so the comparison does not depend on
 * letter case.
 */
#include "clientcore/features/settings/state/data_export_rules.h"

#include <glib.h>

#include "clientcore/core/errors/contract_errors.h"

namespace velmora::settings {

namespace {

struct Address {
  std::string scheme;
  std::string host;
};

// Scheme and host in lower case; nothing for a URL without a host or with user information.
std::optional<Address> addressOf(std::string_view url) {
  const std::string text(url);
  // The encoded flag leaves percent-escapes as they are. An address that cannot be parsed gives
  // null and so no Address.
  GUri* uri = g_uri_parse(
      text.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE), nullptr);
  if (!uri) return std::nullopt;
  std::optional<Address> address;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (scheme && host && *host && !g_uri_get_userinfo(uri)) {
    // GLib allocates both copies; Address takes its own strings from them before they are freed.
    gchar* lowerScheme = g_ascii_strdown(scheme, -1);
    gchar* lowerHost = g_ascii_strdown(host, -1);
    address = Address{lowerScheme, lowerHost};
    g_free(lowerScheme);
    g_free(lowerHost);
  }
  g_uri_unref(uri);
  return address;
}

}  // namespace

ExportStatus exportStatusOf(const nlohmann::json& answer) {
  if (!answer.is_object()) return ExportStatus::none;
  const auto found = answer.find("status");
  // A missing or non-text status matches no name below and ends in the throw, unlike a body that
  // is not an object.
  const std::string status = found != answer.end() && found->is_string() ? found->get<std::string>() : "";
  if (status == "none") return ExportStatus::none;
  if (status == "processing") return ExportStatus::processing;
  if (status == "ready") return ExportStatus::ready;
  if (status == "failed") return ExportStatus::failed;
  if (status == "expired") return ExportStatus::expired;
  throw FormatError("Unknown export status");
}

bool isServiceDownloadLink(std::string_view url, std::string_view serviceBaseUrl) {
  const std::optional<Address> link = addressOf(url);
  const std::optional<Address> service = addressOf(serviceBaseUrl);
  // Hosts must be equal as a whole, so a subdomain of the service's host does not match. The link
  // needs https whatever scheme the base URL has.
  return link && service && link->scheme == "https" && link->host == service->host;
}

}  // namespace velmora::settings
