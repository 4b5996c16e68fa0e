/*
 * Turns a stored avatar string into an image source, or into none when a check fails.
 * profileAvatarImageProvider() tests for emptiness, then length, then the asset prefix, and treats
 * whatever remains as a web address. Only the text is judged: nothing is opened or fetched here.
 */
#include "clientcore/core/views/profile_avatar_image.h"

#include <glib.h>

#include "clientcore/core/logging/dev_logger.h"

namespace velmora::widgets {
namespace {

constexpr std::string_view kAssetScheme = "asset://";
// Counted in bytes, prefix included, and checked before the kind of value is known: 2048 passes,
// 2049 does not.
constexpr std::size_t kMaxValueLength = 2048;

// A name inside the image folder: relative, made of non-empty segments that are neither "." nor "..", with
// no backslash or control character.
bool safeAssetName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  std::size_t start = 0;
  // The bound is inclusive to catch a trailing slash: for "a/" the second pass starts at 2, finds
  // an empty segment and refuses. For "a" start becomes 2, past the size of 1, and the loop ends.
  while (start <= name.size()) {
    const std::size_t slash = std::min(name.find('/', start), name.size());
    const std::string_view segment = name.substr(start, slash - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = slash + 1;
  }
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '\\') return false;
  }
  return true;
}

bool httpsAddress(std::string_view value) {
  // GLib parses only absolute URIs here, so text without a scheme gives null. The host string
  // belongs to the GUri, so it is read before the unref.
  GUri* uri = g_uri_parse(std::string(value).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const bool ok = g_ascii_strcasecmp(g_uri_get_scheme(uri), "https") == 0 && g_uri_get_host(uri) &&
                  *g_uri_get_host(uri) != '\0';
  g_uri_unref(uri);
  return ok;
}

}  // namespace

std::optional<ImageSource> profileAvatarImageProvider(std::string_view value) {
  if (value.empty()) return std::nullopt;
  if (value.size() > kMaxValueLength) {
    devWarn("An avatar value is too long to be a picture", "ProfileAvatar", {{"length", value.size()}});
    return std::nullopt;
  }
  if (value.starts_with(kAssetScheme)) {
    std::string_view name = value.substr(kAssetScheme.size());
    if (!safeAssetName(name)) {
      devWarn("An avatar asset name leaves the image folder", "ProfileAvatar");
      return std::nullopt;
    }
    return AssetImage{std::string(name)};
  }
  if (!httpsAddress(value)) {
    devWarn("An avatar address is not https", "ProfileAvatar");
    return std::nullopt;
  }
  return NetworkImage{std::string(value), 1};
}

}  // namespace velmora::widgets
