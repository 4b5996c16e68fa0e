#include "clientcore/core/config/service_origin_guard.h"

#include <utility>

#include "clientcore/core/config/env.h"
#include "clientcore/core/logging/dev_logger.h"

namespace velmora {

namespace {

class ServiceOriginGuard final : public engine::http::HttpInterceptor {
 public:
  explicit ServiceOriginGuard(std::string reason) : reason_(std::move(reason)) {}

  engine::Task<engine::http::RequestStep> onRequest(engine::http::HttpRequest request) override {
    co_return engine::http::RequestStep::reject(
        engine::http::HttpError(engine::http::HttpErrorKind::unknown,
                                "The service address was refused: " + reason_, std::move(request)));
  }

 private:
  std::string reason_;
};

}  // namespace

std::shared_ptr<engine::http::HttpInterceptor> makeServiceOriginGuard(const std::string& baseUrl,
                                                                      std::string_view component) {
  std::optional<std::string> refusal = Env::serviceUrlRefusal(baseUrl);
  if (!refusal) return nullptr;
  devError("The service address was refused; no request will be sent",
           {.name = std::string(component), .payload = {{"base_url", baseUrl}, {"reason", *refusal}}});
  return std::make_shared<ServiceOriginGuard>(std::move(*refusal));
}

}  // namespace velmora
