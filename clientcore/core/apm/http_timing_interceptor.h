#pragma once

// HTTPTimingInterceptor: times every request of the REST client and posts the duration to the service as the
// metric "http.client.request.duration".

#include <functional>
#include <optional>
#include <string>

#include "engine/http/http_interceptor.h"

namespace velmora {

class HTTPTimingInterceptor : public engine::http::HttpInterceptor {
 public:
  // `apiBaseUrl` is the REST base (origin and "/api/v1"); `deviceId` is asked when a metric is sent.
  HTTPTimingInterceptor(std::string apiBaseUrl, std::function<std::optional<std::string>()> deviceId);

 private:
  std::string apiBaseUrl_;
  std::function<std::optional<std::string>()> deviceId_;
};

}  // namespace velmora
