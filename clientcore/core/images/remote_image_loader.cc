/*
 * Loads pictures from web addresses or the application's own assets, decodes them on a worker
 * thread no larger than a side limit, and keeps them in a cache limited by bytes. A load looks in
 * the cache, then among the addresses that failed, and then joins the flight for its address or
 * starts one. The flight runs fetch, which checks every hop of a redirect and ends by storing the
 * pixels or remembering the failure. State has no lock: the worker is given only a DecodeJob, and
 * the rest stays with the coroutines that share State.
 */
#include "clientcore/core/images/remote_image_loader.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/utils/asset_path.h"
#include "engine/async/errors.h"
#include "engine/async/gio_async_call.h"
#include "engine/async/signal_stack.h"
#include "engine/async/single_flight.h"
#include "engine/http/http_client.h"
#include "engine/http/http_error.h"

namespace velmora::images {
namespace {

constexpr std::string_view kLog = "RemoteImage";
constexpr std::size_t kMaxUrlLength = 4096;
constexpr std::size_t kMaxRemembered = 512;
constexpr std::size_t kMaxFlights = 32;
// Limits only a file read from disk, to 8,388,608 bytes; a downloaded body is limited by
// options.maxBodyBytes.
constexpr gsize kMaxAssetBytes = 8u << 20;
constexpr std::string_view kAssetScheme = "asset://";

using Kind = RemoteImageError::Kind;

struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriDeleter>;

// The copy supplies the terminating NUL that a string_view may lack. Percent-encoding is kept as
// it came, and text that is no URI gives null, which callers must test.
UriPtr parse(std::string_view text) {
  return UriPtr(g_uri_parse(std::string(text).c_str(), G_URI_FLAGS_ENCODED, nullptr));
}

std::string lower(const char* text) {
  std::string out = text ? text : "";
  for (char& c : out) c = static_cast<char>(g_ascii_tolower(c));
  return out;
}

bool loopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host == "[::1]" || host.starts_with("127.");
}

// The port an address means, its scheme's default when it names none.
int portOf(GUri* uri) {
  // GLib gives -1 when no port is named, so an http address without a port and one with port 80
  // count as the same origin.
  const int port = g_uri_get_port(uri);
  if (port > 0) return port;
  return lower(g_uri_get_scheme(uri)) == "https" ? 443 : 80;
}

// The host of an address for the log: never its path or query, which may carry a signature.
std::string hostOf(std::string_view url) {
  UriPtr uri = parse(url);
  if (!uri || !g_uri_get_host(uri.get())) return "(none)";
  return std::string(g_uri_get_host(uri.get())).substr(0, 80);
}

// The picture's format from its first bytes; the server's content type is not trusted.
const char* sniffFormat(const std::string& bytes) {
  // The length is tested before the comparison, so a body shorter than the signature is simply no
  // match.
  auto starts = [&](std::string_view magic, std::size_t at = 0) {
    return bytes.size() >= at + magic.size() &&
           std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n")) return "png";
  if (starts("\xFF\xD8\xFF")) return "jpeg";
  if (starts("GIF87a") || starts("GIF89a")) return "gif";
  // RIFF is a container for other content too; its four-byte size field comes between the two
  // marks, which puts WEBP at offset 8.
  if (starts("RIFF") && starts("WEBP", 8)) return "webp";
  return nullptr;
}

// The input and limits of one decode, with a flag that the size callback leaves for the worker.
// Once the task has started, only the worker reads or changes it.
struct DecodeJob {
  std::string bytes;
  std::string path;  // when not empty, the bytes are read from this file first (on the worker)
  int maxSide;
  std::uint64_t maxSourcePixels;
  bool tooLarge = false;
};

// Called by the loader once it knows the dimensions, before it decodes into pixels. With maxSide
// 512, a picture of 2048 by 1024 is scaled by 0.25 to 512 by 256; one of 4096 by 2 becomes 512 by
// 1, because the shorter side would otherwise round down to 0. Smaller pictures are never
// enlarged.
void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* job = static_cast<DecodeJob*>(data);
  // Both sides are widened before the multiplication: 100,000 by 100,000 is 10,000,000,000 pixels,
  // which would overflow an int.
  if (width <= 0 || height <= 0 ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > job->maxSourcePixels) {
    job->tooLarge = true;
    // A size of zero makes the loader stop before it allocates any pixels.
    gdk_pixbuf_loader_set_size(loader, 0, 0);
    return;
  }
  const int side = std::max(width, height);
  if (side > job->maxSide) {
    const double scale = static_cast<double>(job->maxSide) / side;
    gdk_pixbuf_loader_set_size(loader, std::max(1, static_cast<int>(width * scale)),
                               std::max(1, static_cast<int>(height * scale)));
  }
}

// Runs on a worker thread: nothing here touches the main loop or the loader's state.
void decodeInThread(GTask* task, gpointer, gpointer data, GCancellable*) {
  // Each path below returns exactly one result or error through the task, and drops the loader
  // first if there is one.
  auto* job = static_cast<DecodeJob*>(data);
  if (!job->path.empty()) {
    gchar* contents = nullptr;
    gsize length = 0;
    // When the read fails, contents is null and g_free accepts it; when the file is too long, the
    // buffer has to be freed here.
    if (!g_file_get_contents(job->path.c_str(), &contents, &length, nullptr) || length > kMaxAssetBytes) {
      g_free(contents);
      g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "the picture file cannot be read");
      return;
    }
    job->bytes.assign(contents, length);
    g_free(contents);
  }
  const char* format = sniffFormat(job->bytes);
  if (!format) {
    g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "not a picture of a known format");
    return;
  }
  GError* error = nullptr;
  // Naming the format restricts decoding to the four that sniffFormat knows, instead of letting
  // the library choose among its installed modules.
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(format, &error);
  if (!loader) {
    g_task_return_error(task, error);
    return;
  }
  // Connected before the first write, because the signal comes while data is being written. The
  // job pointer stays valid, since the task owns a share of the job.
  g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), job);
  const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(job->bytes.data()),
                                               job->bytes.size(), &error);
  // Closing is needed even after a failed write; its own error only matters when the write went well.
  GError* closeError = nullptr;
  // The close has its own error variable because GLib does not allow an error to be stored over
  // one that is already set.
  const bool closed = gdk_pixbuf_loader_close(loader, &closeError);
  // The flag is tested along with the two results, so a picture over the limit is turned down
  // whatever the loader reports about it.
  if (!written || !closed || job->tooLarge) {
    g_clear_error(&error);
    g_clear_error(&closeError);
    g_object_unref(loader);
    if (job->tooLarge)
      g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_MESSAGE_TOO_LARGE, "too many pixels");
    else
      g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "the picture does not decode");
    return;
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  if (!pixbuf) {
    g_object_unref(loader);
    g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "the picture has no pixels");
    return;
  }
  // An animation gives its first frame; the orientation tag of a photo is applied.
  GdkPixbuf* upright = gdk_pixbuf_apply_embedded_orientation(pixbuf);
  // The loader owns the pixbuf it returned, while upright is a reference of its own, so the pixels
  // outlive the loader.
  g_object_unref(loader);
  // The unref function is for a result that nobody collects; otherwise the reference passes to
  // whoever propagates it.
  g_task_return_pointer(task, upright, g_object_unref);
}

// Takes over the caller's reference without adding one; the deleter gives it back.
ImagePixels adopt(GdkPixbuf* pixbuf) {
  return ImagePixels(pixbuf, [](GdkPixbuf* p) { g_object_unref(p); });
}

}  // namespace

namespace {

// Decodes either the given bytes or, when path is not empty, the file at that path, whose contents
// replace the bytes.
engine::Task<ImagePixels> decode(std::string bytes, std::string path, int maxSide,
                                 std::uint64_t maxSourcePixels) {
  // A side limit of zero or less is raised to 1, which keeps the scale in onSizePrepared positive.
  auto job = std::make_shared<DecodeJob>(
      DecodeJob{std::move(bytes), std::move(path), std::max(1, maxSide), maxSourcePixels});
  engine::GioAsyncCall<GdkPixbuf*> call(
      [job](GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
        GTask* task = g_task_new(nullptr, cancellable, done, data);
        // The task holds the job until the worker is done with it, even when the awaiting chain went.
        g_task_set_task_data(task, new std::shared_ptr<DecodeJob>(job),
                             [](gpointer p) { delete static_cast<std::shared_ptr<DecodeJob>*>(p); });
        g_task_run_in_thread(task, [](GTask* t, gpointer source, gpointer data, GCancellable* c) {
          // GLib's pool thread gets a signal stack with the first of our jobs it runs.
          engine::ensureSignalStack();
          decodeInThread(t, source, static_cast<std::shared_ptr<DecodeJob>*>(data)->get(), c);
        });
        // The running thread keeps its own reference to the task, so the one from g_task_new can
        // be dropped at once.
        g_object_unref(task);
      },
      [](GAsyncResult* result, GError** error) {
        return static_cast<GdkPixbuf*>(g_task_propagate_pointer(G_TASK(result), error));
      },
      std::chrono::seconds(30));
  try {
    GdkPixbuf* pixbuf = co_await call;
    co_return adopt(pixbuf);
  } catch (const engine::GioCallError& error) {
    // Only the pixel limit keeps a kind of its own. The other GLib errors become undecodable, so
    // an asset file that cannot be read is reported that way too.
    if (error.matches(G_IO_ERROR, G_IO_ERROR_MESSAGE_TOO_LARGE))
      throw RemoteImageError(Kind::tooLarge, "The picture has too many pixels");
    throw RemoteImageError(Kind::undecodable, "The picture could not be decoded");
  } catch (const engine::TimeoutError&) {
    throw RemoteImageError(Kind::undecodable, "The picture took too long to decode");
  }
}

}  // namespace

// The empty path selects the bytes as the source. Empty bytes match no format and end in an
// undecodable error.
engine::Task<ImagePixels> decodeImageBytes(std::string bytes, int maxSide, std::uint64_t maxSourcePixels) {
  return decode(std::move(bytes), {}, maxSide, maxSourcePixels);
}

// The cache and the bookkeeping of loads. Each entry of the list has exactly one iterator in index
// under the same address, and bytes is the sum of the entries' sizes; a change to one of the three
// must change the others. A list is used because its iterators survive moves and the removal of
// other entries.
struct RemoteImageLoader::State {
  struct Entry {
    std::string url;
    ImagePixels pixels;
    std::uint64_t bytes;
  };

  RemoteImageOptions options;
  std::unique_ptr<engine::http::HttpClient> client;
  std::list<Entry> entries;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index;
  std::uint64_t bytes = 0;
  // Addresses that were refused, could not be fetched or did not decode. load turns them away
  // without a new attempt until remember empties the set.
  std::unordered_set<std::string> failed;
  // A flight stays here after it has finished, until pruneFlights takes it out.
  std::unordered_map<std::string, std::unique_ptr<engine::SingleFlight<ImagePixels>>> flights;

  // Stores a picture as the most recently used, replacing one under the same address. With a limit
  // of 100, entries of 30 (newer) and 60 (older) and a new one of 50, the sum reaches 140;
  // dropping the 60 brings it to 80.
  void put(const std::string& url, ImagePixels pixels) {
    if (auto found = index.find(url); found != index.end()) {
      bytes -= found->second->bytes;
      entries.erase(found->second);
      index.erase(found);
    }
    const std::uint64_t size = gdk_pixbuf_get_byte_length(pixels.get());
    // A picture larger than the whole cache is not kept, since it would push out everything else.
    // This also means that the loop below never removes the entry just added.
    if (size > options.cacheBytes) return;
    entries.push_front(Entry{url, std::move(pixels), size});
    index[url] = entries.begin();
    bytes += size;
    while (bytes > options.cacheBytes && !entries.empty()) {
      bytes -= entries.back().bytes;
      // The index goes first because its key is read from the entry that pop_back destroys.
      index.erase(entries.back().url);
      entries.pop_back();
    }
  }

  // Gives the reason an address may not be fetched, or nothing when it may. The asset scheme is
  // refused here as well: fetch handles assets before it asks, so a redirect cannot lead to one.
  std::optional<std::string> refusal(std::string_view url) const {
    if (url.empty()) return "The picture has no address";
    if (url.size() > kMaxUrlLength) return "The picture's address is too long";
    UriPtr uri = parse(url);
    if (!uri || !g_uri_get_host(uri.get()) || !*g_uri_get_host(uri.get()))
      return "The picture's address is not a web address";
    if (g_uri_get_userinfo(uri.get())) return "The picture's address carries credentials";
    const std::string scheme = lower(g_uri_get_scheme(uri.get()));
    if (scheme == "https") return std::nullopt;
    if (scheme == "http" && options.plainHttpOrigin) {
      // The origin is not tested for null because the constructor has already removed one that
      // does not parse.
      UriPtr origin = parse(*options.plainHttpOrigin);
      if (lower(g_uri_get_host(uri.get())) == lower(g_uri_get_host(origin.get())) &&
          portOf(uri.get()) == portOf(origin.get()))
        return std::nullopt;
    }
    return "The picture's address is not https";
  }

  // Drops the finished flights once there are many. They go from an idle callback: a finished flight may
  // still be on the stack, resuming the callers it served.
  void pruneFlights(const std::string& keep) {
    if (flights.size() < kMaxFlights) return;
    for (auto it = flights.begin(); it != flights.end();) {
      // A flight still under way has callers waiting, and keep names the one just joined. When all
      // are under way nothing is removed, so the map can grow past kMaxFlights.
      if (it->first == keep || it->second->inFlight()) {
        ++it;
        continue;
      }
      g_idle_add_full(
          G_PRIORITY_DEFAULT_IDLE,
          [](gpointer doomed) {
            delete static_cast<engine::SingleFlight<ImagePixels>*>(doomed);
            return G_SOURCE_REMOVE;
          },
          it->second.release(), nullptr);
      // release() has passed the flight to the idle callback, so this erases only an empty
      // pointer.
      it = flights.erase(it);
    }
  }

  // The set is emptied as a whole when it is full, which gives old failures another try. The
  // warning is logged only when the address is new to the set, so a picture asked for repeatedly
  // does not fill the log.
  void remember(const std::string& url, const RemoteImageError& error) {
    if (failed.size() >= kMaxRemembered) failed.clear();
    if (failed.insert(url).second)
      devWarn("A picture is not shown", kLog, {{"host", hostOf(url)}, {"reason", error.what()}});
  }
};

RemoteImageLoader::RemoteImageLoader(RemoteImageOptions options) : state_(std::make_shared<State>()) {
  if (options.plainHttpOrigin) {
    // Checked once here, before the options are stored, because refusal later relies on the origin
    // being readable. An origin without a host is dropped as well, since lower turns a null host
    // into an empty text.
    UriPtr origin = parse(*options.plainHttpOrigin);
    if (!origin || lower(g_uri_get_scheme(origin.get())) != "http" ||
        !loopbackHost(lower(g_uri_get_host(origin.get())))) {
      devWarn("A plain-http picture origin that is not on this machine is ignored", kLog);
      options.plainHttpOrigin.reset();
    }
  }
  engine::http::HttpClientOptions http;
  http.responseType = engine::http::ResponseType::bytes;
  http.maxResponseBytes = options.maxBodyBytes;
  http.followRedirects = false;
  http.receiveTimeout = options.timeout;
  http.bodyTimeout = options.timeout;
  http.headers.set("Accept", "image/png, image/jpeg, image/gif, image/webp");
  // A redirect is answered as it is, so that each hop passes the address rules before it is followed.
  http.validateStatus = [](int status) { return status >= 200 && status < 400; };
  state_->client = std::make_unique<engine::http::HttpClient>(std::move(http));
  // Moved last, because the client's settings above are read from the same options.
  state_->options = std::move(options);
}

RemoteImageLoader::~RemoteImageLoader() = default;

std::optional<std::string> RemoteImageLoader::refusal(std::string_view url) const {
  return state_->refusal(url);
}

ImagePixels RemoteImageLoader::cached(const std::string& url) {
  auto found = state_->index.find(url);
  if (found == state_->index.end()) return nullptr;
  // Being looked up counts as use. The splice moves the entry to the front without invalidating
  // its iterator, so index needs no change.
  state_->entries.splice(state_->entries.begin(), state_->entries, found->second);
  return found->second->pixels;
}

bool RemoteImageLoader::failedBefore(const std::string& url) const { return state_->failed.contains(url); }

std::uint64_t RemoteImageLoader::cachedBytes() const { return state_->bytes; }
std::size_t RemoteImageLoader::cachedCount() const { return state_->entries.size(); }

engine::Task<ImagePixels> RemoteImageLoader::load(std::string url) {
  return loadWith(state_, std::move(url));
}

// The state, not the loader, is what the chain holds: the loader may go while a picture is on its way.
engine::Task<ImagePixels> RemoteImageLoader::loadWith(std::shared_ptr<State> state, std::string url) {
  // The cache is asked before the failures, and a hit needs no flight.
  if (auto found = state->index.find(url); found != state->index.end()) {
    state->entries.splice(state->entries.begin(), state->entries, found->second);
    co_return found->second->pixels;
  }
  if (state->failed.contains(url)) throw RemoteImageError(Kind::failed, "The picture failed before");
  // Every avatar of one address that asks while its picture is on the way shares the one fetch, which goes
  // on for the others when one of them goes.
  std::unique_ptr<engine::SingleFlight<ImagePixels>>& flight = state->flights[url];
  if (!flight) flight = std::make_unique<engine::SingleFlight<ImagePixels>>();
  // The work captures its own copies of the state and the address, so it does not depend on the
  // caller that started it.
  engine::Task<ImagePixels> joined = flight->run([state, url] { return fetch(state, url); });
  state->pruneFlights(url);
  co_return co_await std::move(joined);
}

engine::Task<ImagePixels> RemoteImageLoader::fetch(std::shared_ptr<State> state, std::string url) {
  try {
    if (url.starts_with(kAssetScheme)) {
      const std::string_view name = std::string_view(url).substr(kAssetScheme.size());
      // The name is checked before a path is built from it. An unsuitable name and an asset
      // without a path both end as refused.
      const std::optional<std::string> path = isSafeAssetName(name) ? assetPath(name) : std::nullopt;
      if (!path) throw RemoteImageError(Kind::refused, "The picture is not one of the application's own");
      engine::Task<ImagePixels> decoding =
          decode({}, *path, state->options.maxSide, state->options.maxSourcePixels);
      ImagePixels pixels = co_await std::move(decoding);
      state->put(url, pixels);
      co_return pixels;
    }
    // Only address changes from hop to hop. The cache and the failures are kept under url, the
    // address that callers ask for.
    std::string address = url;
    for (int hop = 0;; ++hop) {
      if (std::optional<std::string> why = state->refusal(address))
        throw RemoteImageError(Kind::refused, *why);
      engine::Task<engine::http::HttpResponse> request = state->client->get(address);
      engine::http::HttpResponse response = co_await std::move(request);
      if (response.statusCode >= 300) {
        const std::optional<std::string> location = response.headers.get("Location");
        // With maxRedirects at 3, hops 0 to 2 may redirect and a redirect at hop 3 fails, so at
        // most four requests are made. A 3xx answer without a Location fails at once.
        if (!location || hop >= state->options.maxRedirects)
          throw RemoteImageError(Kind::failed, "The picture's address redirects too often or nowhere");
        GError* error = nullptr;
        // Location may be relative: "../b.png" against the path /x/y/a.png gives /x/b.png on the
        // same host. The result goes back to the top of the loop and through refusal like the
        // first address.
        gchar* next = g_uri_resolve_relative(address.c_str(), location->c_str(), G_URI_FLAGS_ENCODED, &error);
        if (!next) {
          g_clear_error(&error);
          throw RemoteImageError(Kind::refused, "The picture redirects to an unreadable address");
        }
        address = next;
        g_free(next);
        continue;
      }
      // A response that holds no byte vector is treated as an empty body, which the decoder then
      // reports as undecodable.
      const auto* body = std::get_if<std::vector<std::uint8_t>>(&response.data);
      std::string bytes = body ? std::string(body->begin(), body->end()) : std::string();
      engine::Task<ImagePixels> decoding =
          decode(std::move(bytes), {}, state->options.maxSide, state->options.maxSourcePixels);
      ImagePixels pixels = co_await std::move(decoding);
      state->put(url, pixels);
      co_return pixels;
    }
  } catch (const engine::CancelledError&) {
    // Cancelling says nothing about the picture, so the address is not remembered and can be
    // loaded again.
    throw;
  } catch (const RemoteImageError& error) {
    state->remember(url, error);
    throw;
  } catch (const engine::http::HttpError& error) {
    // Callers of load get one error type for pictures, so the HTTP error is translated. Its text
    // is built from the kind and the status alone and names no address, because remember writes it
    // to the log.
    const RemoteImageError failure(
        error.kind() == engine::http::HttpErrorKind::responseTooLarge ? Kind::tooLarge : Kind::failed,
        "The picture could not be fetched (" + std::string(engine::http::kindName(error.kind())) +
            (error.statusCode() ? ", status " + std::to_string(*error.statusCode()) : std::string()) + ")");
    state->remember(url, failure);
    throw failure;
  }
}

}  // namespace velmora::images
