#pragma once

// HttpError: the one failure of the HTTP layer. It carries the request as it was sent, the response when one
// arrived (its body decoded: JSON when it parses, else text), a kind that callers branch on, and a message
// fit for a log line (never a header or body value).

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "engine/async/errors.h"
#include "engine/async/task.h"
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

// Thrown as HttpCancelledError when its kind is cancelled (see throwHttpError). The std::exception base is
// virtual for that.
class HttpError : public virtual std::exception {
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

// A cancelled request: both the HTTP layer's failure (kind cancelled, with the request) and the engine's one
// cancellation type, so that `catch (const CancelledError&)` in a caller, retry() and spawn() all see it.
class HttpCancelledError final : public HttpError, public CancelledError {
 public:
  explicit HttpCancelledError(HttpError error) : HttpError(std::move(error)), CancelledError(message()) {}
  const char* what() const noexcept override { return HttpError::what(); }
};

// Throws `error` as what it is: HttpCancelledError for the cancelled kind, HttpError otherwise. Everything
// the client hands out goes through it.
[[noreturn]] void throwHttpError(HttpError error);

// `task` with its HttpError thrown again through throwHttpError, for the edges where failures leave the
// client (a request's chain, a body stream's read).
template <typename T>
Task<T> withHttpErrorTypes(Task<T> task) {
  try {
    co_return co_await std::move(task);
  } catch (HttpError& error) {
    throwHttpError(std::move(error));
  }
}

}  // namespace velmora::engine::http
