/*
 * Default hooks that await nothing: each moves its by-value argument into a next step, so a
 * subclass overrides just what it needs.
 */
#include "engine/http/http_interceptor.h"

namespace velmora::engine::http {

Task<RequestStep> HttpInterceptor::onRequest(HttpRequest request) {
  co_return RequestStep::next(std::move(request));
}

Task<ResponseStep> HttpInterceptor::onResponse(HttpResponse response) {
  co_return ResponseStep::next(std::move(response));
}

Task<ErrorStep> HttpInterceptor::onError(HttpError error) { co_return ErrorStep::next(std::move(error)); }

}  // namespace velmora::engine::http
