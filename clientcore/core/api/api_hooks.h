#pragma once

// ApiHooks: the interceptor ApiTransport puts on its HttpClient, holding what every request to the service
// has in common. Before a request: the wait for the start-up gate, the trace context, the locale, platform
// and client-version headers and the bearer token (a request outside "/auth/" without a token is refused
// before it is sent). After an answer: the token-version check, which signs out a session the service has
// moved past. After a failure: the 401 ladder (up to four attempts, the later three each after a shared
// session refresh), the three 403 codes that concern the session, and the service's "error" text as the
// failure's message. It shares an ApiHookState with its transport and acts only while the transport is open.

#include <memory>
#include <string>

#include "clientcore/core/api/api_session.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"
#include "engine/state/provider_container.h"

namespace velmora {

// What the hooks share with the transport. The hooks may still run for a moment after the transport went (a
// request's chain finishing its last hook), so they check `container` after every wait.
struct ApiHookState {
  engine::ProviderContainer* container = nullptr;
  std::shared_ptr<ApiSession> session;
  engine::http::HttpClient* client = nullptr;
  std::string baseUrl;
  // Owns the work the hooks start without waiting (a forced sign-out, the deletion notice).
  engine::AliveToken alive;

  // Throws a cancellation once the transport is closed.
  void ensureOpen(const engine::http::HttpRequest& request) const;
};

class ApiHooks final : public engine::http::HttpInterceptor {
 public:
  explicit ApiHooks(std::shared_ptr<ApiHookState> shared) : shared_(std::move(shared)) {}

  engine::Task<engine::http::RequestStep> onRequest(engine::http::HttpRequest request) override;
  engine::Task<engine::http::ResponseStep> onResponse(engine::http::HttpResponse response) override;
  engine::Task<engine::http::ErrorStep> onError(engine::http::HttpError error) override;

 private:
  // Up to four attempts after a 401, the later three each after a shared session refresh.
  static engine::Task<engine::http::ErrorStep> retryAfterUnauthorized(std::shared_ptr<ApiHookState> shared,
                                                                      engine::http::HttpError error);

  std::shared_ptr<ApiHookState> shared_;
};

}  // namespace velmora
