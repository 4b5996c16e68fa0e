#include "clientcore/core/config/env.h"

#include <cctype>
#include <cstdlib>

#include "clientcore/core/config/env_settings.h"
#include "clientcore/core/errors/linux_update_error.h"
#include "clientcore/core/utils/canonical_base64.h"
#include "clientcore/core/utils/sha256.h"

namespace velmora {

std::string Env::apiBaseUrl() {
  if constexpr (settings::kApiBaseUrlFromEnvironment) {
    const char* fromEnvironment = std::getenv("VELMORA_API_BASE_URL");
    if (fromEnvironment && *fromEnvironment) return fromEnvironment;
  }
  return settings::kApiBaseUrl;
}

std::string Env::serviceApiBaseUrl(std::string_view configured) {
  constexpr std::string_view kApiSuffix = "/api/v1";
  std::string base = configured.empty() ? apiBaseUrl() : std::string(configured);
  while (base.ends_with('/')) base.pop_back();
  if (base.ends_with(kApiSuffix)) base.resize(base.size() - kApiSuffix.size());
  while (base.ends_with('/')) base.pop_back();
  return base + std::string(kApiSuffix);
}

std::optional<std::string> Env::serviceUrlRefusal(std::string_view url) {
  const auto schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return "The service address has no scheme";
  std::string scheme(url.substr(0, schemeEnd));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme == "https") return std::nullopt;
  if (scheme != "http") return "The service address must use https";
  std::string_view rest = url.substr(schemeEnd + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (rest.find('@') != std::string_view::npos) return "The service address must not carry a user name";
  std::string_view host = rest;
  if (host.starts_with("[")) {
    host = host.substr(0, host.find(']') == std::string_view::npos ? host.size() : host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  std::string lower(host);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "127.0.0.1" || lower == "[::1]" || lower == "localhost") return std::nullopt;
  return "Plain http is accepted only for a loopback host (127.0.0.1, ::1, localhost)";
}
std::string Env::sentryDsn() {
  if constexpr (settings::kApiBaseUrlFromEnvironment) {
    const char* fromEnvironment = std::getenv("VELMORA_SENTRY_DSN");
    if (fromEnvironment && *fromEnvironment) return fromEnvironment;
  }
  return settings::kSentryDsn;
}
std::string Env::googleDesktopClientId() { return settings::kGoogleDesktopClientId; }
std::string Env::googleDesktopClientSecret() { return settings::kGoogleDesktopClientSecret; }
std::string Env::appleWebClientId() { return settings::kAppleWebClientId; }
std::string Env::linuxDesktopFileId() { return std::string(settings::kAppId) + ".desktop"; }
std::string Env::desktopDeepLinkScheme() { return settings::kDeepLinkScheme; }
std::string Env::appId() { return settings::kAppId; }
std::string Env::downloadHost() { return settings::kDownloadHost; }
std::string Env::webAppHost() { return settings::kWebAppHost; }
std::string Env::webAppDevHost() { return settings::kWebAppDevHost; }
std::string Env::webOrigin() { return settings::kWebOrigin; }
std::string Env::contentOrigin() { return settings::kContentOrigin; }
std::string Env::supportEmail() { return settings::kSupportEmail; }
std::string Env::appVersion() { return settings::kAppVersion; }
std::int64_t Env::appBuild() { return settings::kAppBuild; }
std::string Env::updateRing() { return settings::kUpdateRing; }
std::string Env::updateFirstPublicKey() { return settings::kUpdateFirstPublicKey; }
std::string Env::updateSecondPublicKey() { return settings::kUpdateSecondPublicKey; }
std::string Env::updateSigningContext() { return settings::kUpdateSigningContext; }

std::string Env::linuxUpdateFeedUri(std::string_view publicKey) {
  return linuxUpdateFeedUri(publicKey, settings::kDownloadHost, settings::kUpdateRing);
}

std::string Env::linuxUpdateFeedUri(std::string_view publicKey, std::string_view downloadHost,
                                    std::string_view ring) {
  const auto key = utils::decodeCanonicalBase64(publicKey);
  if (!key || key->size() != 32) throw LinuxUpdateError("Unenrolled Linux updater");
  return "https://" + std::string(downloadHost) + "/downloads/" + std::string(ring) +
         "-main-latest/linux/v1/" + utils::sha256Hex(key->data(), key->size()) + ".json";
}

}  // namespace velmora
