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
//                  retry(request)  the chain sends this request again: every request hook runs on it
//                                  (so a refreshed token is applied), then the response or error hooks
//
// A retried request runs through every hook again, the retrying one included, so that hook bounds how often
// it retries, with a marker in the request's extras:
//
//   [&tokens](HttpError error) -> Task<ErrorStep> {
//     if (error.statusCode() != 401 || error.request().hasExtra("retried")) {
//       co_return ErrorStep::next(std::move(error));
//     }
//     co_await tokens.refresh();        // the client may close meanwhile: the chain then fails cancelled
//     HttpRequest again = std::move(error.request());
//     again.extras["retried"] = true;   // the request hooks set the new token on it
//     co_return ErrorStep::retry(std::move(again));
//   }
//
// The hook needs no reference to the client: the chain holds what it sends with, and after every hook it
// checks that its client is still open, failing with cancelled ("The HTTP client was closed") otherwise.
// The client keeps its interceptors alive while a request that runs through them is in flight.

#include <concepts>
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
  enum class Action { next, resolve, reject, retry };

  // Each takes what it passes on by reference and moves it once: a request goes through every hook of the
  // chain twice (its request and its response), and each move of it is a few dozen members.
  static InterceptorStep next(T&& value) {
    InterceptorStep step(Action::next);
    step.value_.emplace(std::move(value));
    return step;
  }
  static InterceptorStep next(const T& value) { return next(T(value)); }
  static InterceptorStep resolve(HttpResponse&& response) {
    InterceptorStep step(Action::resolve);
    step.response_.emplace(std::move(response));
    return step;
  }
  static InterceptorStep resolve(const HttpResponse& response) { return resolve(HttpResponse(response)); }
  static InterceptorStep reject(HttpError&& error) {
    InterceptorStep step(Action::reject);
    step.error_.emplace(std::move(error));
    return step;
  }
  static InterceptorStep reject(const HttpError& error) { return reject(HttpError(error)); }

  // Error hooks only: send `request` again through the whole chain.
  static InterceptorStep retry(HttpRequest request) requires std::same_as<T, HttpError> {
    InterceptorStep step(Action::retry);
    step.request_.emplace(std::move(request));
    return step;
  }

  Action action() const { return action_; }
  T& value() { return *value_; }
  HttpResponse& response() { return *response_; }
  HttpError& error() { return *error_; }
  HttpRequest& request() { return *request_; }

 private:
  explicit InterceptorStep(Action action) : action_(action) {}
  Action action_;
  std::optional<T> value_;
  std::optional<HttpResponse> response_;
  std::optional<HttpError> error_;
  std::optional<HttpRequest> request_;
};

using RequestStep = InterceptorStep<HttpRequest>;
using ResponseStep = InterceptorStep<HttpResponse>;
using ErrorStep = InterceptorStep<HttpError>;

class HttpInterceptor {
 public:
  // The hooks an interceptor has. The chain calls only those, so that a hook left to its default costs a
  // request nothing (each call moves the request or answer in and out a few times). An interceptor that
  // names none has all three.
  enum Hook : unsigned { requestHook = 1U, responseHook = 2U, errorHook = 4U, allHooks = 7U };

  HttpInterceptor() = default;
  explicit HttpInterceptor(unsigned hooks) : hooks_(hooks) {}
  virtual ~HttpInterceptor() = default;

  bool has(Hook hook) const { return (hooks_ & hook) != 0; }

  // Each default passes its argument on unchanged.
  virtual Task<RequestStep> onRequest(HttpRequest request);
  virtual Task<ResponseStep> onResponse(HttpResponse response);
  virtual Task<ErrorStep> onError(HttpError error);

 private:
  unsigned hooks_ = allHooks;
};

}  // namespace velmora::engine::http
