/*
 * Reduces a recording's address to a path below the service's base address, and places a playback
 * position in the transcript. For the address, both URLs are parsed into the same normalised form
 * and compared part by part, and a mismatch yields nothing. For the position, each turn's offset
 * text is turned into milliseconds and the turns are scanned in order. The functions keep no
 * state, and unusable input gives an empty optional.
 */
#include "clientcore/features/conversations/records/recording_address.h"

#include <glib.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "clientcore/features/conversations/records/conversation_record.h"

namespace velmora::conversations {
namespace {

using nlohmann::json;

// The parts of an address that recordingPathFor compares. Scheme and host are in lower case, port
// -1 means that none is known, and hasQueryOrUser is set from the user info alone.
struct Origin {
  std::string scheme;
  std::string host;
  int port = -1;
  std::string path;
  bool hasQueryOrUser = false;
};

std::optional<Origin> originOf(std::string_view text) {
  // The view need not end in a null character, so it is copied into a string for GLib; a null
  // result means the text did not parse.
  GUri* uri = g_uri_parse(std::string(text).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  Origin origin;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const auto lowered = [](const char* text) {
    if (!text) return std::string();
    gchar* down = g_ascii_strdown(text, -1);
    std::string out = down;
    g_free(down);
    return out;
  };
  origin.scheme = lowered(scheme);
  origin.host = lowered(host);
  origin.port = g_uri_get_port(uri);
  if (origin.port < 0) origin.port = origin.scheme == "https" ? 443 : origin.scheme == "http" ? 80 : -1;
  origin.path = g_uri_get_path(uri);
  origin.hasQueryOrUser = g_uri_get_userinfo(uri) != nullptr;
  // The getters return strings owned by the GUri, so everything kept has to be copied before this
  // release.
  g_uri_unref(uri);
  // An address without a host ("http:/recordings/1") names no server, so it can never be the service's own.
  if (origin.host.empty()) return std::nullopt;
  return origin;
}

}  // namespace

std::optional<std::string> recordingPathFor(std::string_view url, std::string_view baseUrl) {
  const std::optional<Origin> target = originOf(url);
  const std::optional<Origin> service = originOf(baseUrl);
  if (!target || !service || target->hasQueryOrUser) return std::nullopt;
  // https, or the service's own plain http on loopback (which the client's origin guard alone allows).
  if (target->scheme != "https" && !(target->scheme == "http" && service->scheme == "http"))
    return std::nullopt;
  if (target->scheme != service->scheme || target->host != service->host || target->port != service->port)
    return std::nullopt;
  std::string base = service->path;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // With a base path of "/api/", base is now "/api" and the test asks for "/api/": "/api/rec/1"
  // passes and "/apix/1" does not. Cutting base off then leaves "/rec/1" with its leading slash.
  if (target->path.rfind(base + "/", 0) != 0) return std::nullopt;
  std::string path = target->path.substr(base.size());
  // Parsing without G_URI_FLAGS_ENCODED has already decoded percent escapes, so "/%2e%2e/" is
  // caught here as "/../".
  if (path.find("/../") != std::string::npos || path.find("/./") != std::string::npos ||
      path.ends_with("/..") || path.ends_with("/."))
    return std::nullopt;
  // The rest of the address (its query) is the service's to read; the path alone is asked for.
  const auto query = std::string(url).find('?');
  if (query != std::string::npos) path += std::string(url).substr(query);
  return path;
}

// Needs exactly one colon, so "1:02:03" gives nothing. "2:05" becomes 2 * 60 + 5 = 125 seconds, or
// 125000 ms. Seconds are not capped at 59: "0:90" gives 90000 ms.
std::optional<std::chrono::milliseconds> playbackOffsetOf(const std::string& offset) {
  const auto colon = offset.find(':');
  if (colon == std::string::npos || offset.find(':', colon + 1) != std::string::npos) return std::nullopt;
  char* end = nullptr;
  // strtol sets errno on overflow but does not reset it on success, so an older ERANGE would
  // otherwise refuse a good offset.
  errno = 0;
  const long minutes = std::strtol(offset.c_str(), &end, 10);
  // The number has to end right at the colon, so "5x:10" is refused.
  if (end != offset.c_str() + colon || errno == ERANGE) return std::nullopt;
  const long seconds = std::strtol(offset.c_str() + colon + 1, &end, 10);
  if (*end != '\0' || errno == ERANGE) return std::nullopt;
  // An offset past what milliseconds hold is no place in a recording.
  std::int64_t ms = 0;
  if (__builtin_mul_overflow(static_cast<std::int64_t>(minutes), 60, &ms) ||
      __builtin_add_overflow(ms, static_cast<std::int64_t>(seconds), &ms) ||
      __builtin_mul_overflow(ms, 1000, &ms))
    return std::nullopt;
  return std::chrono::milliseconds(ms);
}

// With turns at 0:00, 0:10 and 0:25, a position of 12000 ms gives index 1. A position before the
// first readable offset gives nothing.
std::optional<std::size_t> currentTurnFor(const json& record, std::chrono::milliseconds position) {
  if (!record.is_object() || !record.contains("Transcript") || !record["Transcript"].is_array())
    return std::nullopt;
  std::optional<std::size_t> current;
  const json& turns = record["Transcript"];
  for (std::size_t i = 0; i < turns.size(); ++i) {
    const std::optional<std::string> offset = textAt(turns[i], "Offset");
    const std::optional<std::chrono::milliseconds> at = offset ? playbackOffsetOf(*offset) : std::nullopt;
    if (!at) continue;
    // Stops at the first later turn, which relies on the transcript's offsets being in ascending
    // order.
    if (*at > position) break;
    current = i;
  }
  return current;
}

}  // namespace velmora::conversations
