#pragma once

// The options of HTTP requests: HttpOptions is what a caller passes with one request, HttpClientOptions what
// an HttpClient applies to all of its requests unless a request says otherwise.

#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/cancel_token.h"
#include "engine/http/headers.h"

namespace velmora::engine::http {

// Query parameters in the order they are sent; names and values are percent-encoded by the client.
using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// Request-scoped values for interceptors (a retry marker, a trace span); carried by the request into its
// response and error. Looked up by any string (std::less<>), so that a hook reading its own extra builds no
// key.
using Extras = std::map<std::string, std::any, std::less<>>;

// Which statuses count as success; any other status fails the request with a badResponse error.
using StatusRule = std::function<bool(int status)>;

// How the response body is handed over. json: decoded as JSON when it parses, else kept as text. stream: the
// body is not read; the response carries an HttpBodyStream to read it chunk by chunk or line by line.
enum class ResponseType { json, text, bytes, stream };

// Called after every chunk of a body with the bytes moved so far and the total when it is known: for
// downloads the bytes received (decoded) and the length the server announced, for uploads the body bytes
// written and the body's length.
using ProgressCallback = std::function<void(std::uint64_t done, std::optional<std::uint64_t> total)>;

using Timeout = std::optional<std::chrono::milliseconds>;

struct HttpOptions {
  Headers headers{};  // over the client's default headers
  QueryParameters query{};
  Extras extras{};
  // Until the connection is ready to carry the request.
  Timeout connectTimeout{};
  // Until the request (head and body) is written.
  Timeout sendTimeout{};
  // From the written request until the response head arrives.
  Timeout receiveTimeout{};
  // The longest gap without body bytes; fails with receiveTimeout. Buffered responses default to the receive
  // timeout; streams default to none, because their owners decide what silence means.
  Timeout idleTimeout{};
  std::optional<StatusRule> validateStatus{};
  std::optional<ResponseType> responseType{};
  std::optional<bool> followRedirects{};
  // false: no Accept-Encoding is sent and the body arrives exactly as the server sent it.
  std::optional<bool> decompress{};
  // Cancelling it aborts the request (and its body stream) with a cancelled error.
  std::optional<CancelToken> cancelToken{};
  ProgressCallback onReceiveProgress{};
  // The most body bytes a response may have, counted after decompression; past it the request fails with
  // responseTooLarge. Streams have no such cap (their lines are bounded instead).
  std::optional<std::uint64_t> maxResponseBytes{};
  // The longest the whole body may take to arrive, from the response head to its last byte, however steadily
  // it trickles in; fails with receiveTimeout. Streams have none.
  Timeout bodyTimeout{};
  // Called while the request body is written, with the body bytes written so far and the body's length; it
  // starts again from 0 when libsoup sends the request anew on another connection. It runs inside libsoup's
  // write, so it must not destroy the client; a callback that throws fails the request.
  ProgressCallback onSendProgress{};
  // Writes an accepted response's body to this file instead of into the response (whose data stays empty):
  // into a temporary file beside it, renamed to this path once the whole body arrived and removed when the
  // request fails. The size cap and deadlines hold as for any body. A refused status still decodes its body
  // into the error.
  std::optional<std::string> downloadPath{};
};

// 2xx.
bool isSuccessStatus(int status);

struct HttpClientOptions {
  std::string baseUrl{};
  Headers headers{};
  std::string userAgent{};  // empty: libsoup's own
  Timeout connectTimeout = std::chrono::seconds(15);
  Timeout sendTimeout{};
  Timeout receiveTimeout = std::chrono::seconds(60);
  StatusRule validateStatus = isSuccessStatus;
  ResponseType responseType = ResponseType::json;
  bool followRedirects = true;
  bool decompress = true;
  // Caps of every buffered or downloaded body (see HttpOptions), unless a request sets its own.
  std::uint64_t maxResponseBytes = 32 * 1024 * 1024;
  Timeout bodyTimeout = std::chrono::minutes(5);
};

}  // namespace velmora::engine::http
