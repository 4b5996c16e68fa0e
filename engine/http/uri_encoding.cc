#include "engine/http/uri_encoding.h"

#include <glib.h>

#include <stdexcept>

namespace velmora::engine::http {
namespace {

std::string escape(std::string_view text) {
  if (text.empty()) return {};
  // By length, not as a C string, so that bytes after a NUL are encoded as well.
  gchar* escaped = g_uri_escape_bytes(reinterpret_cast<const guint8*>(text.data()), text.size(), nullptr);
  std::string result(escaped);
  g_free(escaped);
  return result;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

std::string encodePathSegment(std::string_view segment) {
  if (segment.find('\0') != std::string_view::npos) {
    throw std::invalid_argument("a path segment holds a NUL byte");
  }
  std::string result = escape(segment);
  // Dots are unreserved, but a segment of only dots would still be read as "this" or "parent" folder.
  if (!result.empty() && result.find_first_not_of('.') == std::string::npos) {
    std::string dots;
    for (std::size_t i = 0; i < result.size(); ++i) dots += "%2E";
    return dots;
  }
  return result;
}

std::string encodeQuery(const QueryParameters& query) {
  std::string result;
  for (const auto& [name, value] : query) {
    if (!result.empty()) result += '&';
    result += escape(name);
    result += '=';
    result += escape(value);
  }
  return result;
}

bool hasHttpScheme(std::string_view url) {
  return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

}  // namespace velmora::engine::http
