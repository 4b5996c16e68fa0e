#include "engine/http/uri_encoding.h"

#include <glib.h>

namespace velmora::engine::http {
namespace {

std::string escape(std::string_view text) {
  const std::string copy(text);
  gchar* escaped = g_uri_escape_string(copy.c_str(), nullptr, FALSE);
  std::string result(escaped);
  g_free(escaped);
  return result;
}

}  // namespace

std::string encodePathSegment(std::string_view segment) {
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

}  // namespace velmora::engine::http
