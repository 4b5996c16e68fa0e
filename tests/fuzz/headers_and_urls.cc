// Reads header fields and URL parts that come from outside (tokens, file names, server-given paths and ids)
// through the HTTP client's request building. The input is a list of fields (see fuzz_input.h): the first is
// a request path, the others are taken in pairs as header names and values and as query names and values.
//
// Properties: a header name or value that could add a header line of its own is refused, and what is kept is
// found again by name; an encoded path segment or query holds only unreserved characters and escapes and
// decodes to exactly what went in; a request URL keeps its base URL unless the path is an absolute http or
// https URL (the scheme in any letter case), and ends with the encoded query.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/http/headers.h"
#include "engine/http/http_request.h"
#include "engine/http/uri_encoding.h"
#include "tests/fuzz/fuzz_input.h"

namespace http = velmora::engine::http;
using velmora::fuzz::require;

namespace {

bool isUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes text that must consist of unreserved characters and "%XX" escapes with upper-case hex digits;
// nothing for anything else.
std::optional<std::string> decodeStrict(std::string_view encoded) {
  std::string out;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (isUnreserved(c)) {
      out += c;
      continue;
    }
    if (c != '%' || i + 2 >= encoded.size() || hexValue(encoded[i + 1]) < 0 || hexValue(encoded[i + 2]) < 0) {
      return std::nullopt;
    }
    out += static_cast<char>(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2]));
    i += 2;
  }
  return out;
}

bool holdsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

bool isToken(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return isUnreserved(c) || std::string_view("!#$%&'*+^`|").find(c) != std::string_view::npos;
  });
}

bool isSafeValue(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
           return p == (t >= 'A' && t <= 'Z' ? static_cast<char>(t + 32) : t);
         });
}

void checkHeaders(const std::vector<std::pair<std::string, std::string>>& pairs) {
  http::Headers headers;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const auto& [name, value] = pairs[i];
    const bool replace = i % 2 == 0;
    try {
      if (replace) {
        headers.set(name, value);
      } else {
        headers.add(name, value);
      }
    } catch (const std::invalid_argument&) {
      require(!isToken(name) || !isSafeValue(value), "only a bad header name or value is refused");
      continue;
    }
    require(isToken(name) && isSafeValue(value), "a bad header name or value is refused");
    const std::vector<std::string> values = headers.getAll(name);
    require(!values.empty() && values.back() == value, "a header is found again by its name");
    if (replace) require(values.size() == 1, "set leaves one field of its name");
  }
  for (const auto& [name, value] : headers.fields()) {
    require(isToken(name) && isSafeValue(value), "every kept header field is a token and a safe value");
  }
  http::Headers merged;
  merged.merge(headers);
  require(merged.fields() == headers.fields(), "merging into empty headers copies every field in order");
  for (const auto& [name, value] : headers.fields()) merged.remove(name);
  require(merged.empty(), "removing every name leaves no field");
}

void checkSegment(const std::string& segment) {
  std::string encoded;
  try {
    encoded = http::encodePathSegment(segment);
  } catch (const std::invalid_argument&) {
    require(holdsNul(segment), "only a segment with a NUL may be refused");
    return;
  }
  const std::optional<std::string> decoded = decodeStrict(encoded);
  require(decoded.has_value(), "an encoded segment holds only unreserved characters and escapes");
  require(*decoded == segment, "an encoded segment decodes to the segment");
  require(encoded.find_first_not_of('.') != std::string::npos || encoded.empty(),
          "an encoded segment is never a dot segment");
}

// The decoded pairs of "name=value&name=value".
std::optional<http::QueryParameters> decodeQuery(std::string_view encoded) {
  http::QueryParameters pairs;
  if (encoded.empty()) return pairs;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(encoded.find('&', start), encoded.size());
    const std::string_view pair = encoded.substr(start, end - start);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::optional<std::string> name = decodeStrict(pair.substr(0, equals));
    std::optional<std::string> value = decodeStrict(pair.substr(equals + 1));
    if (!name || !value) return std::nullopt;
    pairs.emplace_back(std::move(*name), std::move(*value));
    if (end == encoded.size()) return pairs;
    start = end + 1;
  }
}

bool queryHoldsNul(const http::QueryParameters& query) {
  return std::any_of(query.begin(), query.end(),
                     [](const auto& p) { return holdsNul(p.first) || holdsNul(p.second); });
}

void checkQuery(const http::QueryParameters& query) {
  std::string encoded;
  try {
    encoded = http::encodeQuery(query);
  } catch (const std::invalid_argument&) {
    require(queryHoldsNul(query), "only a query with a NUL may be refused");
    return;
  }
  const std::optional<http::QueryParameters> decoded = decodeQuery(encoded);
  require(decoded.has_value(), "an encoded query is name=value pairs of unreserved characters and escapes");
  require(*decoded == query, "an encoded query decodes to the query");
}

void checkUrl(const std::string& path, const http::QueryParameters& query) {
  for (const char* base : {"https://api.example.com/api/v1", "https://api.example.com/api/v1/"}) {
    http::HttpRequest request;
    request.baseUrl = base;
    request.path = path;
    request.query = query;
    std::string url;
    try {
      url = request.url();
    } catch (const std::invalid_argument&) {
      // Refusing a URL that cannot be built safely is always allowed; building a wrong one is not.
      continue;
    }
    const bool absolute = startsWithNoCase(path, "http://") || startsWithNoCase(path, "https://");
    if (absolute) {
      require(url.starts_with(path), "an absolute http or https path replaces the base URL");
    } else {
      require(url.starts_with("https://api.example.com/api/v1"), "a relative path keeps the base URL");
      require(url.find("v1//") == std::string::npos || path.find("//") != std::string::npos,
              "the base URL and the path are joined with one slash");
    }
    if (!query.empty()) {
      require(url.ends_with(http::encodeQuery(query)), "the URL ends with the encoded query");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> fields = velmora::fuzz::splitFields(velmora::fuzz::asText(data, size));
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t i = 1; i + 1 < fields.size(); i += 2) pairs.emplace_back(fields[i], fields[i + 1]);

  checkHeaders(pairs);
  for (const std::string& field : fields) checkSegment(field);
  const http::QueryParameters query(pairs.begin(), pairs.end());
  checkQuery(query);
  checkUrl(fields[0], query);
  return 0;
}
