#pragma once

// The one request function of the updater: every byte it fetches goes through here. The address is checked
// against the feed and the content-addressed package addresses before anything is sent; the request follows
// no redirects, asks for the body as it is ("accept-encoding: identity"), and any status but 200 fails with
// "Linux update returned HTTP <status>". Waits: 15 s for the connection, 30 s for the response head and 30 s
// of silence inside the body.
//
// The request goes to the address's path on the client's base URL. In the app that client comes from
// makeUpdateHttpClient (https on the download host); tests hand a client for their local service.

#include <memory>
#include <string>

#include "clientcore/core/updates/linux_update_service.h"
#include "clientcore/core/updates/update_byte_stream.h"
#include "engine/http/http_client.h"

namespace velmora {

std::unique_ptr<engine::http::HttpClient> makeUpdateHttpClient(const LinuxUpdateSettings& settings);

engine::Task<std::unique_ptr<UpdateByteStream>> requestLinuxUpdate(const LinuxUpdateService& service,
                                                                   engine::http::HttpClient& client,
                                                                   std::string uri);

// An opener for check() and save() over `client`; both must outlive the opener's use.
UpdateOpener linuxUpdateOpener(const LinuxUpdateService& service, engine::http::HttpClient& client);

}  // namespace velmora
