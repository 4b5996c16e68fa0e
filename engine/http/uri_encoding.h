#pragma once

// Percent-encoding of URL parts. Everything but the unreserved characters (letters, digits, "-", ".", "_",
// "~") is encoded, UTF-8 byte by byte, so that a value holding "/", "?", "#", "&" or "=" reaches the server
// as data and never as URL structure.

#include <string>
#include <string_view>

#include "engine/http/http_options.h"

namespace velmora::engine::http {

// One path segment: "a/b" becomes "a%2Fb", ".." becomes "%2E%2E".
std::string encodePathSegment(std::string_view segment);

// "name=value&name=value" in the given order.
std::string encodeQuery(const QueryParameters& query);

}  // namespace velmora::engine::http
