#pragma once

// RouteLocation: an in-app location ("/job/J-42?tab=1#top") parsed into decoded path segments, ordered query
// parameters and a fragment, with one canonical text form.
//
// Parsing resolves "." and ".." segments and drops empty ones (double slashes) on the raw text, before any
// decoding, so an encoded "%2E%2E" or "%2F" stays data inside its segment and is never read as path
// structure. Each segment and query part is percent-decoded exactly once ("+" is a space in the query, as in
// form encoding). The canonical text encodes every segment again, so parsing the canonical text gives the
// same segments back; that text is what the router compares, stores and reports. Both the text given and its
// canonical text must fit in kMaxLength, so the canonical text of every location that parse() accepts is
// accepted again and reads back to the same location.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::engine {

using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// Raised for a location that cannot be read: bad percent escapes, text that is not UTF-8, a NUL character,
// or a text (or its canonical text) longer than RouteLocation::kMaxLength.
class LocationError : public std::runtime_error {
 public:
  explicit LocationError(const std::string& what) : std::runtime_error(what) {}
};

class RouteLocation {
 public:
  // Longer locations are refused: no screen needs one, and a hostile link must not make every later copy,
  // comparison and log line of the location expensive.
  static constexpr std::size_t kMaxLength = 8192;

  RouteLocation() = default;
  RouteLocation(std::vector<std::string> segments, QueryParameters query, std::string fragment = {});

  // Throws LocationError. An empty text, or one without a leading "/", is read as if it had one.
  static RouteLocation parse(std::string_view text);

  const std::vector<std::string>& segments() const { return segments_; }
  const QueryParameters& query() const { return query_; }
  const std::string& fragment() const { return fragment_; }

  // The canonical path ("/" for the root) and the whole canonical text with query and fragment.
  std::string path() const;
  std::string toString() const;

  // Percent-encodes one path segment ("/" and "?" become data; "." and ".." are encoded so that they are not
  // read as path structure again). Both throw LocationError for a value with a NUL character, which no
  // location can carry.
  static std::string encodeSegment(std::string_view segment);
  static std::string encodeQueryComponent(std::string_view component);

 private:
  std::vector<std::string> segments_;
  QueryParameters query_;
  std::string fragment_;
};

}  // namespace velmora::engine
