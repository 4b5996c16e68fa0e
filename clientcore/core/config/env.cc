#include "clientcore/core/config/env.h"

#include "clientcore/core/config/env_settings.h"
#include "clientcore/core/services/linux_update_error.h"
#include "clientcore/core/utils/canonical_base64.h"
#include "clientcore/core/utils/sha256.h"

namespace velmora {

std::string Env::apiBaseUrl() { return settings::kApiBaseUrl; }
std::string Env::sentryDsn() { return settings::kSentryDsn; }
std::string Env::googleDesktopClientId() { return settings::kGoogleDesktopClientId; }
std::string Env::googleDesktopClientSecret() { return settings::kGoogleDesktopClientSecret; }
std::string Env::appleWebClientId() { return settings::kAppleWebClientId; }
std::string Env::linuxDesktopFileId() { return std::string(settings::kAppId) + ".desktop"; }
std::string Env::desktopDeepLinkScheme() { return settings::kDeepLinkScheme; }
std::string Env::appId() { return settings::kAppId; }
std::string Env::downloadHost() { return settings::kDownloadHost; }
std::string Env::webAppHost() { return settings::kWebAppHost; }
std::string Env::webOrigin() { return settings::kWebOrigin; }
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
