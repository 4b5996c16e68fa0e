#include "engine/router/route_location.h"

#include <glib.h>

#include <memory>

namespace velmora::engine {
namespace {

struct GFreeDeleter {
  void operator()(char* text) const { g_free(text); }
};
using GString = std::unique_ptr<char, GFreeDeleter>;

// Decodes one percent-encoded part. GLib refuses bad escapes and an encoded NUL; we also refuse text that is
// not UTF-8 once decoded, so that no screen ever receives bytes it cannot show.
std::string decodePart(std::string_view raw, bool plusIsSpace) {
  std::string text(raw);
  if (plusIsSpace) {
    for (char& c : text) {
      if (c == '+') c = ' ';
    }
  }
  GString decoded(g_uri_unescape_segment(text.data(), text.data() + text.size(), nullptr));
  if (!decoded) throw LocationError("The location holds a malformed percent escape");
  std::string result(decoded.get());
  if (!g_utf8_validate(result.data(), static_cast<gssize>(result.size()), nullptr)) {
    throw LocationError("The location is not valid UTF-8 text");
  }
  return result;
}

std::string encode(std::string_view text, const char* allowed) {
  // GLib would stop at the NUL and give out the text before it as if it were the whole value; a location can
  // never hold one anyway (reading one back refuses "%00"), so the value is refused.
  if (text.find('\0') != std::string_view::npos) throw LocationError("A location part holds a NUL character");
  std::string copy(text);
  GString encoded(g_uri_escape_string(copy.c_str(), allowed, FALSE));
  return std::string(encoded.get());
}

// Sub-delimiters and ":" "@" may stand in a path segment unencoded.
constexpr const char* kSegmentAllowed = "!$&'()*+,;=:@";
// In a query part "&", "=", "+" and "#" carry structure and are encoded.
constexpr const char* kQueryAllowed = "!$'()*,;:@/?";
constexpr const char* kFragmentAllowed = "!$&'()*+,;=:@/?";

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

}  // namespace

RouteLocation::RouteLocation(std::vector<std::string> segments, QueryParameters query, std::string fragment)
    : segments_(std::move(segments)), query_(std::move(query)), fragment_(std::move(fragment)) {}

RouteLocation RouteLocation::parse(std::string_view text) {
  if (text.size() > kMaxLength) throw LocationError("The location is too long");
  if (text.find('\0') != std::string_view::npos) throw LocationError("The location holds a NUL character");
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    throw LocationError("The location is not valid UTF-8 text");
  }

  std::string_view rest = text;
  std::string fragment;
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    fragment = decodePart(rest.substr(hash + 1), false);
    rest = rest.substr(0, hash);
  }
  std::string_view rawQuery;
  bool hasQuery = false;
  if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
    rawQuery = rest.substr(question + 1);
    hasQuery = true;
    rest = rest.substr(0, question);
  }

  // Dot segments and empty segments are resolved on the raw text, so only literal "." and ".." steer.
  std::vector<std::string_view> rawSegments;
  for (std::string_view part : split(rest, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!rawSegments.empty()) rawSegments.pop_back();
      continue;
    }
    rawSegments.push_back(part);
  }
  std::vector<std::string> segments;
  segments.reserve(rawSegments.size());
  for (std::string_view raw : rawSegments) segments.push_back(decodePart(raw, false));

  QueryParameters query;
  if (hasQuery) {
    for (std::string_view pair : split(rawQuery, '&')) {
      if (pair.empty()) continue;
      const std::size_t equals = pair.find('=');
      std::string key = decodePart(pair.substr(0, equals), true);
      if (key.empty()) continue;
      std::string value =
          equals == std::string_view::npos ? std::string() : decodePart(pair.substr(equals + 1), true);
      query.emplace_back(std::move(key), std::move(value));
    }
  }
  RouteLocation location(std::move(segments), std::move(query), std::move(fragment));
  // The limit holds for the canonical text too: encoding can make a text up to three times longer, and the
  // router re-reads the canonical text of every page (a refresh, the parent pages of a chain), so a location
  // whose canonical text could not be read back must not be accepted in the first place.
  if (location.toString().size() > kMaxLength) throw LocationError("The location is too long");
  return location;
}

std::string RouteLocation::path() const {
  if (segments_.empty()) return "/";
  std::string result;
  for (const std::string& segment : segments_) {
    result += '/';
    result += encodeSegment(segment);
  }
  return result;
}

std::string RouteLocation::toString() const {
  std::string result = path();
  for (std::size_t i = 0; i < query_.size(); ++i) {
    result += i == 0 ? '?' : '&';
    result += encodeQueryComponent(query_[i].first);
    result += '=';
    result += encodeQueryComponent(query_[i].second);
  }
  if (!fragment_.empty()) {
    result += '#';
    result += encode(fragment_, kFragmentAllowed);
  }
  return result;
}

std::string RouteLocation::encodeSegment(std::string_view segment) {
  if (segment == ".") return "%2E";
  if (segment == "..") return "%2E%2E";
  return encode(segment, kSegmentAllowed);
}

std::string RouteLocation::encodeQueryComponent(std::string_view component) {
  return encode(component, kQueryAllowed);
}

}  // namespace velmora::engine
