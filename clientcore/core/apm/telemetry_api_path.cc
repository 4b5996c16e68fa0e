#include "clientcore/core/apm/telemetry_api_path.h"

#include <glib.h>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

namespace {

constexpr std::string_view kUnknown = "/:unknown";

template <typename T>
using GPointer = std::unique_ptr<T, decltype(&g_free)>;

// The path of a URI reference in its encoded form (GLib normalises it: blanks and non-ASCII bytes come back
// percent-encoded, as any URI parser hands a path over); nothing when the text is no URI reference.
std::optional<std::string> encodedPathOf(std::string_view text) {
  // A C string ends at a NUL, which no URI reference holds anyway.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string zeroTerminated(text);
  gchar* path = nullptr;
  if (!g_uri_split(zeroTerminated.c_str(), G_URI_FLAGS_ENCODED, nullptr, nullptr, nullptr, nullptr, &path,
                   nullptr, nullptr, nullptr)) {
    return std::nullopt;
  }
  const GPointer<gchar> owned(path, &g_free);
  return std::string(path ? path : "");
}

// One segment percent-decoded; nothing when the bytes are not UTF-8 (a NUL counts as not UTF-8 here).
std::optional<std::string> decodeSegment(std::string_view encoded) {
  GBytes* bytes = g_uri_unescape_bytes(encoded.data(), static_cast<gssize>(encoded.size()), nullptr, nullptr);
  if (!bytes) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::optional<std::string> decoded;
  if (size == 0 || g_utf8_validate_len(data, size, nullptr)) decoded.emplace(data ? data : "", size);
  g_bytes_unref(bytes);
  return decoded;
}

bool looksLikeIdentifier(std::string_view segment) {
  if (segment == "v1" || segment == "v2") return false;
  return segment.find_first_of("0123456789@+#*%;") != std::string_view::npos;
}

}  // namespace

std::string telemetryApiPath(std::string_view path) {
  const std::optional<std::string> encoded = encodedPathOf(path);
  if (!encoded) return std::string(kUnknown);

  std::string_view rest = *encoded;
  if (rest.starts_with('/')) rest.remove_prefix(1);
  std::string result = "/";
  if (rest.empty()) return result;
  bool first = true;
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::optional<std::string> segment = decodeSegment(rest.substr(0, slash));
    if (!segment) return std::string(kUnknown);
    if (!first) result += '/';
    first = false;
    result += looksLikeIdentifier(*segment) ? std::string(":id") : *segment;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return result;
}

}  // namespace velmora
