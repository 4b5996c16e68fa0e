#pragma once

// Env: the build-time settings of the client. There is no configuration file: the endpoints, the identifiers
// registered with outside services and the desktop integration names are CMake cache settings
// (cmake/Settings.cmake) compiled into a generated header, so a test build points the same code at a local
// service by overriding them at configure time. Client ids, secrets and keys are never shown or logged.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

class Env {
 public:
  // "https://" + API host + "/api/v1" (or the test service's origin in a test build).
  // A test build (VELMORA_API_BASE_URL_FROM_ENV) takes the environment variable VELMORA_API_BASE_URL instead
  // when it is set.
  static std::string apiBaseUrl();
  // The REST base of the service, the one rule of every client of it (REST, account, sign-in, event stream,
  // telemetry): `configured` (empty: apiBaseUrl()) without trailing "/", ending in exactly one "/api/v1", so
  // that the bare origin and the origin with "/api/v1" both work.
  static std::string serviceApiBaseUrl(std::string_view configured = {});
  // Why a service address may not be used, or nothing when it may: https, or plain http to a loopback host
  // (127.0.0.1, ::1, localhost) so that a build can be pointed at a local service.
  static std::optional<std::string> serviceUrlRefusal(std::string_view url);
  // The error-report DSN (VELMORA_SENTRY_DSN, empty by default: no external ingest). A test build takes the
  // environment variable VELMORA_SENTRY_DSN instead when it is set, so a dev run can point it at the dev
  // service.
  static std::string sentryDsn();
  static std::string googleDesktopClientId();
  static std::string googleDesktopClientSecret();
  static std::string appleWebClientId();
  // The launcher's application id followed by ".desktop".
  static std::string linuxDesktopFileId();
  static std::string desktopDeepLinkScheme();

  static std::string appId();
  static std::string downloadHost();
  // The web application's host and that of its development deployment: links to either open in the app.
  static std::string webAppHost();
  static std::string webAppDevHost();
  // The public web origin of the legal pages, without a trailing "/".
  static std::string webOrigin();
  // The origin of the service's content host (voice samples), without a trailing "/".
  static std::string contentOrigin();
  // The address that mail to the service's support goes to.
  static std::string supportEmail();

  // The running build's identity.
  static std::string appVersion();
  static std::int64_t appBuild();

  // The updater's compiled-in ring, pinned keys and signing context line (without its line feed).
  static std::string updateRing();
  static std::string updateFirstPublicKey();
  static std::string updateSecondPublicKey();
  static std::string updateSigningContext();

  // The address of the signed update feed that belongs to one update-signing public key (canonical Base64 of
  // 32 bytes): https://<download host>/downloads/<ring>-main-latest/linux/v1/<sha256 hex of the key>.json.
  // Throws LinuxUpdateError "Unenrolled Linux updater" for any other key text.
  static std::string linuxUpdateFeedUri(std::string_view publicKey);
  static std::string linuxUpdateFeedUri(std::string_view publicKey, std::string_view downloadHost,
                                        std::string_view ring);
};

}  // namespace velmora
