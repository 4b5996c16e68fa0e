// Reads what a picture address and a picture body from the web can be: the whole input is a picture's body,
// decoded as the picture loader does (its format from the first bytes, scaled down, refused past a pixel
// limit), and its first line is an address judged by the loader's rules.
//
// Properties: a body either decodes to a picture no larger than the largest side asked for, or fails with the
// loader's own error, never another; an address is taken only when it is https or on the one plain-http
// origin allowed, and never when it carries credentials.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "clientcore/core/images/remote_image_loader.h"
#include "engine/async/spawn.h"
#include "tests/fuzz/fuzz_input.h"

namespace images = velmora::images;
using velmora::fuzz::require;

namespace {

constexpr int kMaxSide = 64;
constexpr const char* kPlainOrigin = "http://127.0.0.1:8080";

void checkBody(std::string bytes) {
  bool done = false;
  bool failedOwnWay = false;
  images::ImagePixels pixels;
  velmora::engine::spawn(
      [](std::string body, bool& finished, bool& ownFailure,
         images::ImagePixels& out) -> velmora::engine::Task<void> {
        try {
          velmora::engine::Task<images::ImagePixels> decoding =
              images::decodeImageBytes(std::move(body), kMaxSide, 1'000'000);
          out = co_await std::move(decoding);
        } catch (const images::RemoteImageError&) {
          ownFailure = true;
        } catch (...) {
        }
        finished = true;
      }(std::move(bytes), done, failedOwnWay, pixels),
      "fuzz decode");
  while (!done) g_main_context_iteration(nullptr, true);
  require(pixels || failedOwnWay, "a body decodes or fails with the loader's own error");
  if (pixels) {
    const int width = gdk_pixbuf_get_width(pixels.get()), height = gdk_pixbuf_get_height(pixels.get());
    require(width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide,
            "a decoded picture fits the largest side asked for");
  }
}

bool startsNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

void checkAddress(std::string_view address) {
  static images::RemoteImageLoader* loader = [] {
    images::RemoteImageOptions options;
    options.plainHttpOrigin = kPlainOrigin;
    return new images::RemoteImageLoader(options);
  }();
  if (loader->refusal(address)) return;
  require(startsNoCase(address, "https://") || startsNoCase(address, "http://"),
          "an accepted address is a web address");
  GUri* uri = g_uri_parse(std::string(address).c_str(), G_URI_FLAGS_ENCODED, nullptr);
  require(uri != nullptr, "an accepted address parses");
  require(g_uri_get_userinfo(uri) == nullptr, "an accepted address carries no credentials");
  if (startsNoCase(address, "http://"))
    require(g_ascii_strcasecmp(g_uri_get_host(uri), "127.0.0.1") == 0 && g_uri_get_port(uri) == 8080,
            "plain http only on the allowed origin");
  g_uri_unref(uri);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = velmora::fuzz::asText(data, size);
  checkAddress(input.substr(0, input.find('\n')));
  checkBody(std::string(input));
  return 0;
}
