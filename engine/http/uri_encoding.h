#pragma once

// Percent-encoding of URL parts. Everything but the unreserved characters (letters, digits, "-", ".", "_",
// "~") is encoded, UTF-8 byte by byte, so that a value holding "/", "?", "#", "&" or "=" reaches the server
// as data and never as URL structure. Values are taken whole: an embedded NUL never cuts one short.

#include <string>
#include <string_view>

#include "engine/http/http_options.h"

namespace velmora::engine::http {

// One path segment: "a/b" becomes "a%2Fb", ".." becomes "%2E%2E". A segment with a NUL byte throws
// std::invalid_argument: no identifier holds one, and a server that decodes "%00" may cut the path there.
std::string encodePathSegment(std::string_view segment);

// "name=value&name=value" in the given order; a NUL in a name or value is sent as "%00".
std::string encodeQuery(const QueryParameters& query);

// Whether `url` starts with an http or https scheme, in any case ("HTTPS://host" is absolute too).
bool hasHttpScheme(std::string_view url);

}  // namespace velmora::engine::http
