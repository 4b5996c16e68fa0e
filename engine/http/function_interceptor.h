#pragma once

// FunctionInterceptor: an HttpInterceptor made of up to three functions, for hooks that need no class of
// their own. An empty function passes its argument on. The functions live as long as the interceptor, so a
// capturing coroutine lambda may be given here (its captures stay valid while its coroutine runs).

#include <functional>

#include "engine/http/http_interceptor.h"

namespace velmora::engine::http {

class FunctionInterceptor : public HttpInterceptor {
 public:
  using RequestHook = std::function<Task<RequestStep>(HttpRequest)>;
  using ResponseHook = std::function<Task<ResponseStep>(HttpResponse)>;
  using ErrorHook = std::function<Task<ErrorStep>(HttpError)>;

  explicit FunctionInterceptor(RequestHook onRequest = {}, ResponseHook onResponse = {},
                               ErrorHook onError = {})
      : HttpInterceptor((onRequest ? requestHook : 0U) | (onResponse ? responseHook : 0U) |
                        (onError ? errorHook : 0U)),
        request_(std::move(onRequest)),
        response_(std::move(onResponse)),
        error_(std::move(onError)) {}

  Task<RequestStep> onRequest(HttpRequest request) override {
    return request_ ? request_(std::move(request)) : HttpInterceptor::onRequest(std::move(request));
  }
  Task<ResponseStep> onResponse(HttpResponse response) override {
    return response_ ? response_(std::move(response)) : HttpInterceptor::onResponse(std::move(response));
  }
  Task<ErrorStep> onError(HttpError error) override {
    return error_ ? error_(std::move(error)) : HttpInterceptor::onError(std::move(error));
  }

 private:
  RequestHook request_;
  ResponseHook response_;
  ErrorHook error_;
};

}  // namespace velmora::engine::http
