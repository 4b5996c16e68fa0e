/*
 * Builds the HTTP layer's error value and chooses the type it is thrown as. The kind set at
 * construction decides both the printed name and, in throwHttpError, the exception type.
 */
#include "engine/http/http_error.h"

#include <utility>

namespace velmora::engine::http {

std::string_view kindName(HttpErrorKind kind) {
  switch (kind) {
    case HttpErrorKind::connectionTimeout:
      return "connectionTimeout";
    case HttpErrorKind::sendTimeout:
      return "sendTimeout";
    case HttpErrorKind::receiveTimeout:
      return "receiveTimeout";
    case HttpErrorKind::badResponse:
      return "badResponse";
    case HttpErrorKind::cancelled:
      return "cancelled";
    case HttpErrorKind::connectionError:
      return "connectionError";
    case HttpErrorKind::responseTooLarge:
      return "responseTooLarge";
    case HttpErrorKind::unknown:
      return "unknown";
  }
  // Reached only by a value outside the enumerators.
  return "unknown";
}

HttpError::HttpError(HttpErrorKind kind, std::string message, HttpRequest request,
                     std::optional<HttpResponse> response)
    : kind_(kind),
      message_(std::move(message)),
      request_(std::move(request)),
      response_(std::move(response)) {}

std::optional<int> HttpError::statusCode() const {
  if (response_) return response_->statusCode;
  return std::nullopt;
}

// Request and response are copied, so this error stays intact.
HttpError HttpError::withMessage(std::string message) const {
  return HttpError(kind_, std::move(message), request_, response_);
}

void throwHttpError(HttpError error) {
  // A throw uses the static type, here HttpError, so a cancelled error must be wrapped first for
  // CancelledError handlers to match it.
  if (error.kind() == HttpErrorKind::cancelled) throw HttpCancelledError(std::move(error));
  throw std::move(error);
}

}  // namespace velmora::engine::http
