/*
 * Turns an accepted update address into a stream of body chunks. linuxUpdateOpener binds a service
 * and a client by reference; each call checks the address, sends its path to the client's base URL
 * and wraps the body, which is closed when the wrapper goes.
 */
#include "clientcore/core/updates/linux_update_request.h"

#include <glib.h>

#include <chrono>

#include "engine/http/http_body_stream.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

class HttpUpdateByteStream : public UpdateByteStream {
 public:
  explicit HttpUpdateByteStream(std::shared_ptr<engine::http::HttpBodyStream> body)
      : body_(std::move(body)) {}
  // A stream left early is closed by cancel() and then again here, so close() has to bear a second
  // call.
  ~HttpUpdateByteStream() override { body_->close(); }
  engine::Task<std::optional<std::string>> next() override { return body_->nextChunk(); }
  void cancel() override { body_->close(); }

 private:
  std::shared_ptr<engine::http::HttpBodyStream> body_;
};

std::string pathOf(const std::string& uri) {
  GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  // The path belongs to the parsed address and must be copied before the unref. The encoded flag
  // keeps percent escapes as written.
  std::string path = parsed ? g_uri_get_path(parsed) : "";
  if (parsed) g_uri_unref(parsed);
  return path;
}

}  // namespace

std::unique_ptr<engine::http::HttpClient> makeUpdateHttpClient(const LinuxUpdateSettings& settings) {
  return std::make_unique<engine::http::HttpClient>(engine::http::HttpClientOptions{
      .baseUrl = "https://" + settings.downloadHost,
      .connectTimeout = 15s,
      .receiveTimeout = 30s,
      .followRedirects = false,
      .decompress = false,
  });
}

engine::Task<std::unique_ptr<UpdateByteStream>> requestLinuxUpdate(const LinuxUpdateService& service,
                                                                   engine::http::HttpClient& client,
                                                                   std::string uri) {
  service.checkAddress(uri);
  engine::http::HttpOptions options;
  options.headers.set("accept-encoding", "identity");
  // The limits are set again on the request, so they hold for a client built with other defaults
  // too.
  options.connectTimeout = 15s;
  options.receiveTimeout = 30s;
  options.idleTimeout = 30s;
  options.followRedirects = false;
  options.decompress = false;
  options.responseType = engine::http::ResponseType::stream;
  // Lets every status through to the test below, which closes the body before it throws. A 302
  // arrives here as well, since redirects are not followed.
  options.validateStatus = [](int) { return true; };
  engine::http::HttpResponse response = co_await client.get(pathOf(uri), std::move(options));
  if (response.statusCode != 200) {
    if (response.stream) response.stream->close();
    throw LinuxUpdateHttpError(response.statusCode);
  }
  co_return std::make_unique<HttpUpdateByteStream>(response.stream);
}

UpdateOpener linuxUpdateOpener(const LinuxUpdateService& service, engine::http::HttpClient& client) {
  return [&service, &client](std::string uri) { return requestLinuxUpdate(service, client, std::move(uri)); };
}

}  // namespace velmora
