#pragma once

// RemoteImageLoader: pictures from the web that the app shows (account avatars, catalog logos), fetched,
// decoded and kept in memory. One loader serves the whole process (remoteImageLoaderProvider); widgets ask it
// for a picture by address and show a drawn fallback (initials, a glyph) until, or instead of, the picture.
//
//   std::shared_ptr<RemoteImageLoader> loader = container.read(remoteImageLoaderProvider);
//   if (images::ImagePixels cached = loader->cached(url)) show(cached);        // no request at all
//   images::ImagePixels picture = co_await loader->load(url);                  // throws RemoteImageError
//
// A value "asset://<name>" is one of the application's own pictures (assetPath), read and decoded on the
// worker as well; a name that would leave the assets folder is refused.
//
// What an address from outside may do:
// - only https is fetched; plain http only on the one loopback origin the options name (the development
//   service on this machine), so that a picture address can never reach another service on the machine;
// - the client is of its own: no interceptor of the service's clients, no token, no cookie reaches the
//   picture's host; redirects are followed by hand, at most a few, each hop checked by the same rules;
// - the body is capped in bytes and time, only PNG, JPEG, GIF and WebP are decoded (recognised by their
//   first bytes, never by the server's word), pictures larger than the pixel limit are refused before their
//   pixels are allocated, and every picture is scaled down to the largest side a widget asks for;
// - decoding runs on a worker thread, never on the main loop.
// Loads of one address while its picture is on the way share one fetch. A refused or failed address is
// logged once and remembered for the loader's life, so that a broken logo
// in a list costs one request and one log line, however often its row is built.
//
// The cache keeps decoded pictures, most recently used first, bounded by their pixel bytes. Pictures are
// shared: a widget holding one keeps it alive after the cache has let it go.

#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/async/task.h"

typedef struct _GdkPixbuf GdkPixbuf;

namespace velmora::images {

// A decoded picture; never null where a loader hands one out.
using ImagePixels = std::shared_ptr<GdkPixbuf>;

// Why a picture is not shown. The message is our own text: it never carries the peer's bytes.
class RemoteImageError : public std::runtime_error {
 public:
  enum class Kind { refused, failed, tooLarge, undecodable };
  RemoteImageError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

struct RemoteImageOptions {
  // The decoded pictures kept, counted in pixel bytes.
  std::uint64_t cacheBytes = 24u << 20;
  // The most bytes a picture's body may have (after decompression).
  std::uint64_t maxBodyBytes = 4u << 20;
  // The most pixels a picture may have before scaling; larger ones are refused unread.
  std::uint64_t maxSourcePixels = 24'000'000;
  // The largest side of a kept picture: larger ones are scaled down (keeping their shape) as they decode.
  int maxSide = 256;
  // The one plain-http origin that may be fetched ("http://127.0.0.1:8080"), or none.
  std::optional<std::string> plainHttpOrigin;
  std::chrono::milliseconds timeout = std::chrono::seconds(20);
  int maxRedirects = 3;
};

class RemoteImageLoader {
 public:
  explicit RemoteImageLoader(RemoteImageOptions options = {});
  ~RemoteImageLoader();
  RemoteImageLoader(const RemoteImageLoader&) = delete;
  RemoteImageLoader& operator=(const RemoteImageLoader&) = delete;

  // Why `url` is not fetched, or nothing when it may be.
  std::optional<std::string> refusal(std::string_view url) const;

  // The cached picture of `url` (now the most recently used), or null.
  ImagePixels cached(const std::string& url);
  // Whether `url` was refused or failed before (then load() fails at once, without a request).
  bool failedBefore(const std::string& url) const;

  // The picture of `url`, from the cache or fetched and decoded. Fails with RemoteImageError; a cancelled
  // chain ends with the engine's cancellation.
  engine::Task<ImagePixels> load(std::string url);

  std::uint64_t cachedBytes() const;
  std::size_t cachedCount() const;

  struct State;

 private:
  static engine::Task<ImagePixels> loadWith(std::shared_ptr<State> state, std::string url);
  static engine::Task<ImagePixels> fetch(std::shared_ptr<State> state, std::string url);

  std::shared_ptr<State> state_;
};

// Decodes `bytes` (PNG, JPEG, GIF or WebP) on a worker thread, scaled down so that neither side exceeds
// `maxSide`. Fails with RemoteImageError (undecodable, or tooLarge past `maxSourcePixels`).
engine::Task<ImagePixels> decodeImageBytes(std::string bytes, int maxSide, std::uint64_t maxSourcePixels);

}  // namespace velmora::images
