#pragma once

// HttpError: the one failure of the HTTP layer. It carries the request as it was sent, the response when one
// arrived (its body decoded: JSON when it parses, else text), a kind that callers branch on, and a message
// fit for a log line (never a header or body value).

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "engine/http/http_request.h"
#include "engine/http/http_response.h"

namespace velmora::engine::http {

enum class HttpErrorKind {
  connectionTimeout,  // no connection within the connect timeout
  sendTimeout,        // the request was not written within the send timeout
  receiveTimeout,     // no response head within the receive timeout, the body went idle or took too long
  badResponse,        // a response whose status the status rule refused
  cancelled,          // cancelled through a token, the owner going, or the client closing
  connectionError,    // refused, unreachable, name not found, TLS failure, connection dropped, a body cut
  responseTooLarge,   // a response body past the size cap (counted after decompression)
  unknown,            // anything else (a malformed URL, an undecodable body)
};

// "connectionTimeout", "badResponse", ...
std::string_view kindName(HttpErrorKind kind);

class HttpError : public std::exception {
 public:
  HttpError(HttpErrorKind kind, std::string message, HttpRequest request,
            std::optional<HttpResponse> response = std::nullopt);

  HttpErrorKind kind() const { return kind_; }
  const std::string& message() const { return message_; }
  const HttpRequest& request() const { return request_; }
  HttpRequest& request() { return request_; }
  const std::optional<HttpResponse>& response() const { return response_; }
  // The response's status, when there was a response.
  std::optional<int> statusCode() const;

  // A copy with another message (kind, request and response kept), e.g. the service's own error text.
  HttpError withMessage(std::string message) const;

  const char* what() const noexcept override { return message_.c_str(); }

 private:
  HttpErrorKind kind_;
  std::string message_;
  HttpRequest request_;
  std::optional<HttpResponse> response_;
};

}  // namespace velmora::engine::http
