/*
 * Derives the picture loader's options from the REST client's base address: a plain-http base that
 * Env does not refuse becomes the one http origin allowed, and otherwise plainHttpOrigin stays
 * empty.
 */
#include "clientcore/core/images/remote_image_providers.h"

#include <glib.h>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/config/env.h"

namespace velmora::detail {

std::shared_ptr<images::RemoteImageLoader> makeRemoteImageLoader(engine::Ref& ref) {
  images::RemoteImageOptions options;
  // The address the REST client itself uses.
  const std::string base = Env::serviceApiBaseUrl(ref.read(apiClientSettingsProvider)->baseUrl);
  if (GUri* uri = g_uri_parse(base.c_str(), G_URI_FLAGS_NONE, nullptr)) {
    if (g_ascii_strcasecmp(g_uri_get_scheme(uri), "http") == 0 && !Env::serviceUrlRefusal(base)) {
      const int port = g_uri_get_port(uri);
      std::string host = g_uri_get_host(uri);
      if (host.find(':') != std::string::npos) host = "[" + host + "]";
      // Without a port in the address g_uri_get_port gives -1, and the origin then names none.
      options.plainHttpOrigin = "http://" + host + (port > 0 ? ":" + std::to_string(port) : "");
    }
    g_uri_unref(uri);
  }
  return std::make_shared<images::RemoteImageLoader>(std::move(options));
}

}  // namespace velmora::detail

namespace velmora {

void registerRemoteImageResets(UserScopedResets& resets) {
  resets.add(UserScopeSlot::accountState, {remoteImageLoaderProvider});
}

}  // namespace velmora
