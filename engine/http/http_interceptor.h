#pragma once

// HttpInterceptor: hooks that an HttpClient runs around every request, in the order the interceptors were
// added, for requests, responses and errors alike. Each hook is asynchronous and says what happens next:
//
//   request hook   next(request)   the (possibly changed) request goes on to the next hook, then out
//                  resolve(resp)   not sent; the caller gets this response
//                  reject(error)   not sent; the caller gets this error (no error hook sees it)
//   response hook  next(resp)      on to the next response hook, then to the caller
//                  resolve(resp)   the caller gets this response; later response hooks are skipped
//                  reject(error)   the answer becomes a failure, which the error hooks see
//   error hook     next(error)     on to the next error hook, then to the caller
//                  resolve(resp)   the request succeeds with this response
//                  reject(error)   the caller gets this error; later error hooks are skipped
//
// An error hook that wants to send the request again (after a token refresh) calls HttpClient::fetch with a
// copy of error.request(), possibly changed; that request runs through every hook again, this one included,
// so the hook itself bounds how often it retries (a marker in the request's extras, for instance).
// The client keeps its interceptors alive while a request that runs through them is in flight.

#include <optional>
#include <utility>

#include "engine/async/task.h"
#include "engine/http/http_error.h"
#include "engine/http/http_request.h"
#include "engine/http/http_response.h"

namespace velmora::engine::http {

// The decision of one hook. T is what the hook passes on: the request, the response or the error.
template <typename T>
class InterceptorStep {
 public:
  enum class Action { next, resolve, reject };

  static InterceptorStep next(T value) {
    InterceptorStep step(Action::next);
    step.value_.emplace(std::move(value));
    return step;
  }
  static InterceptorStep resolve(HttpResponse response) {
    InterceptorStep step(Action::resolve);
    step.response_.emplace(std::move(response));
    return step;
  }
  static InterceptorStep reject(HttpError error) {
    InterceptorStep step(Action::reject);
    step.error_.emplace(std::move(error));
    return step;
  }

  Action action() const { return action_; }
  T& value() { return *value_; }
  HttpResponse& response() { return *response_; }
  HttpError& error() { return *error_; }

 private:
  explicit InterceptorStep(Action action) : action_(action) {}
  Action action_;
  std::optional<T> value_;
  std::optional<HttpResponse> response_;
  std::optional<HttpError> error_;
};

using RequestStep = InterceptorStep<HttpRequest>;
using ResponseStep = InterceptorStep<HttpResponse>;
using ErrorStep = InterceptorStep<HttpError>;

class HttpInterceptor {
 public:
  virtual ~HttpInterceptor() = default;

  // Each default passes its argument on unchanged.
  virtual Task<RequestStep> onRequest(HttpRequest request);
  virtual Task<ResponseStep> onResponse(HttpResponse response);
  virtual Task<ErrorStep> onError(HttpError error);
};

}  // namespace velmora::engine::http
