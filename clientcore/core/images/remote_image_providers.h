#pragma once

// The process's one picture loader. Its plain-http origin is the REST client's own when the service runs on
// this machine (the development service, a test's fake service), and none otherwise, so a release build
// fetches pictures over https only. Tests override it with a loader of their own options.

#include <memory>

#include "clientcore/core/auth/user_scoped_resets.h"
#include "clientcore/core/images/remote_image_loader.h"
#include "engine/state/provider.h"

namespace velmora {

namespace detail {
std::shared_ptr<images::RemoteImageLoader> makeRemoteImageLoader(engine::Ref& ref);
}

inline const engine::Provider<std::shared_ptr<images::RemoteImageLoader>> remoteImageLoaderProvider{
    "remoteImageLoaderProvider", detail::makeRemoteImageLoader};

void registerRemoteImageResets(UserScopedResets& resets);

}  // namespace velmora
