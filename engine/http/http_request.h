#pragma once

// HttpRequest: one request as interceptors see and change it, with the client's defaults and the caller's
// options already merged. Request hooks may change any field; an error hook that sends a request again hands
// it (possibly changed) back with ErrorStep::retry. A request moves through the chain, so its body is never
// copied on the way out; large bodies are shared (SharedBytes) or read from files as they are sent.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "engine/http/http_options.h"
#include "engine/http/multipart_body.h"

namespace velmora::engine::http {

// A request body read from a file as it is sent (an upload of a recording), never loaded whole. The file's
// size when the request starts is its length; a file that shrinks meanwhile fails the request.
struct FileBody {
  std::string path;
  std::string contentType{};  // empty: "application/octet-stream"
};

// An application/x-www-form-urlencoded body (an OAuth token request): the fields in their order, each name
// and value percent-encoded. Like every body it is never logged.
struct FormBody {
  QueryParameters fields;
};

// Bytes sent exactly as they are, under their own content type (a framed document that is not JSON).
struct BytesBody {
  std::string bytes;
  std::string contentType{};  // empty: "application/octet-stream"
};

// No body, a JSON body, a multipart/form-data body, a file, a form, or bytes. A JSON body is sent as
// "application/json" (unless the request names another Content-Type); an nlohmann::ordered_json one keeps
// its members in the order they were added, for services that read a document whose key order is fixed.
using RequestBody = std::variant<std::monostate, nlohmann::json, MultipartBody, FileBody, FormBody,
                                 nlohmann::ordered_json, BytesBody>;

struct HttpRequest {
  std::string method = "GET";
  std::string baseUrl;
  // Appended to baseUrl; an absolute http or https URL (the scheme in any case) replaces it.
  std::string path;
  QueryParameters query;
  Headers headers;
  RequestBody body;
  Extras extras;
  Timeout connectTimeout;
  Timeout sendTimeout;
  Timeout receiveTimeout;
  Timeout idleTimeout;
  StatusRule validateStatus = isSuccessStatus;
  ResponseType responseType = ResponseType::json;
  bool followRedirects = true;
  bool decompress = true;
  std::optional<CancelToken> cancelToken;
  ProgressCallback onReceiveProgress;
  std::uint64_t maxResponseBytes = 32 * 1024 * 1024;
  Timeout bodyTimeout;
  ProgressCallback onSendProgress;
  std::optional<std::string> downloadPath;

  // The full URL: base URL and path joined with one "/", then the percent-encoded query.
  std::string url() const;

  bool hasExtra(std::string_view key) const { return extras.contains(key); }
  // The extra's value when it is present and of type T.
  template <typename T>
  std::optional<T> extra(std::string_view key) const {
    auto it = extras.find(key);
    if (it == extras.end()) return std::nullopt;
    if (const T* value = std::any_cast<T>(&it->second)) return *value;
    return std::nullopt;
  }
  // The same without a copy: the extra in place when it is present and of type T, or null.
  template <typename T>
  const T* findExtra(std::string_view key) const {
    auto it = extras.find(key);
    return it == extras.end() ? nullptr : std::any_cast<T>(&it->second);
  }
};

}  // namespace velmora::engine::http
