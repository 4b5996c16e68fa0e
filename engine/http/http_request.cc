/*
 * Holds the default success rule and builds the URL afresh on each call, so hooks' field changes
 * show.
 */
#include "engine/http/http_request.h"

#include "engine/http/uri_encoding.h"

namespace velmora::engine::http {

bool isSuccessStatus(int status) { return status >= 200 && status <= 299; }

std::string HttpRequest::url() const {
  std::string result;
  if (hasHttpScheme(path)) {
    result = path;
  } else if (path.empty()) {
    result = baseUrl;
  } else {
    const bool baseSlash = !baseUrl.empty() && baseUrl.back() == '/';
    const bool pathSlash = path.front() == '/';
    if (baseSlash && pathSlash) {
      result = baseUrl + path.substr(1);
    } else if (!baseSlash && !pathSlash && !baseUrl.empty()) {
      // Neither side has the slash: "host/v1" and "jobs" give "host/v1/jobs".
      result = baseUrl + "/" + path;
    } else {
      result = baseUrl + path;
    }
  }
  if (!query.empty()) {
    // The path may already carry a query: "/a?x=1" with y=2 becomes "/a?x=1&y=2".
    result += result.find('?') == std::string::npos ? '?' : '&';
    result += encodeQuery(query);
  }
  return result;
}

}  // namespace velmora::engine::http
