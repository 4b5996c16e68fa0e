# Compiled-in settings. Every value here is a cache entry so that a build (or a test build) can point the same
# code at another service without a configuration file.
set(VELMORA_APP_ID "app.velmora.Desktop" CACHE STRING "Application identifier (reverse DNS)")

# Service endpoints and client identities (clientcore/core/config). Tests and local runs point a build at the
# fake service by overriding these at configure time.
set(VELMORA_API_BASE_URL "https://api.velmora.app/api/v1" CACHE STRING "Base URL of the service's REST interface")
# Test builds only: the program takes the API base URL from the environment variable VELMORA_API_BASE_URL when
# it is set, so that a launcher-level test can point the real program at the fake service. Never in a release.
option(VELMORA_API_BASE_URL_FROM_ENV "Read the API base URL from the environment (test builds only)" OFF)
if(VELMORA_API_BASE_URL_FROM_ENV AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  message(FATAL_ERROR "VELMORA_API_BASE_URL_FROM_ENV is for test builds; a release build never reads it")
endif()
set(VELMORA_WEB_APP_HOST "app.velmora.app" CACHE STRING "Host of the web application (integration returns, links)")
set(VELMORA_WEB_APP_DEV_HOST "dev.app.velmora.app" CACHE STRING "Host of the web app's development deployment")
set(VELMORA_WEB_ORIGIN "https://velmora.app" CACHE STRING "Public web origin of the legal pages")
set(VELMORA_CONTENT_ORIGIN "https://content.velmora.app" CACHE STRING "HTTPS origin of the service's content host (voice samples)")
set(VELMORA_SUPPORT_EMAIL "support@velmora.app" CACHE STRING "Address of the service's support, for mail from the app")
set(VELMORA_DOWNLOAD_HOST "download.velmora.app" CACHE STRING "Host that serves the signed update feed and packages")
set(VELMORA_SENTRY_DSN "" CACHE STRING "Error-report DSN (https://<32 hex>@<ingest host>/2); empty disables ingest")
set(VELMORA_GOOGLE_DESKTOP_CLIENT_ID "" CACHE STRING "Google OAuth client id of the installed-application type")
set(VELMORA_GOOGLE_DESKTOP_CLIENT_SECRET "" CACHE STRING "Client secret of that Google client")
set(VELMORA_APPLE_WEB_CLIENT_ID "app.velmora.web" CACHE STRING "Apple sign-in web client (service) identifier")
set(VELMORA_APPLE_PRODUCT_NAMESPACE "app.velmora" CACHE STRING "Reverse-domain prefix of the service's App Store product ids")
set(VELMORA_DEEP_LINK_SCHEME "velmora" CACHE STRING "URL scheme of the application's deep links")
# The running build's identity, compared against the update feed.
set(VELMORA_APP_VERSION "1.0.5" CACHE STRING "Version of this build (three dot-separated numbers)")
set(VELMORA_APP_BUILD "173" CACHE STRING "Build number of this build")
# The updater: the release ring, the two pinned Ed25519 public keys (canonical Base64 of 32 bytes; the second
# signs the feed and names its address) and the context text that the feed publisher signs with. A build
# without both keys is not enrolled and never checks for updates.
set(VELMORA_UPDATE_RING "prod" CACHE STRING "Release ring that this build follows")
set(VELMORA_UPDATE_FIRST_PUBLIC_KEY "" CACHE STRING "First pinned update public key (Base64)")
set(VELMORA_UPDATE_SECOND_PUBLIC_KEY "" CACHE STRING "Second pinned update public key (Base64), signs the feed")
set(VELMORA_UPDATE_SIGNING_CONTEXT "velmora-linux-update-feed-v1" CACHE STRING "Context line the feed is signed with")
