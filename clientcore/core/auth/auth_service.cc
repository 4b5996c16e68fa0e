// The account service's client, its bearer header and the mapping of HTTP failures to account exceptions.
#include "clientcore/core/auth/auth_service.h"

#include <utility>

#include "clientcore/core/api/client_version.h"
#include "clientcore/core/auth/auth_log.h"
#include "clientcore/core/auth/device_challenge_exception.h"
#include "clientcore/core/auth/mfa_required_exception.h"
#include "clientcore/core/config/env.h"
#include "clientcore/core/config/service_origin_guard.h"
#include "clientcore/core/errors/account_locked_exception.h"
#include "clientcore/core/utils/platform_utils.h"
#include "engine/async/errors.h"
#include "engine/http/function_interceptor.h"

namespace velmora {

namespace http = engine::http;

namespace {

http::HttpClientOptions clientOptions(const std::string& baseUrl) {
  http::HttpClientOptions options;
  // The REST client's rule: the bare origin and the origin with "/api/v1" both reach the sign-in routes.
  options.baseUrl = Env::serviceApiBaseUrl(baseUrl);
  // The engine's connect (15 s) and receive (60 s) time-outs stay: one hung sign-in must not block the
  // next attempt for ever.
  return options;
}

}  // namespace

AuthService::AuthService(AuthServiceContext context)
    : SignInCalls(*this),
      AccountSecurityCalls(*this),
      tokens_(context.tokens),
      deviceIds_(context.deviceIds),
      presence_(context.presence),
      gate_(context.gate),
      events_(context.events),
      userContexts_(std::move(context.userContexts)),
      deviceCountry_(std::move(context.deviceCountry)),
      client_(clientOptions(context.baseUrl)) {
  client_.addInterceptor(makeServiceOriginGuard(client_.options().baseUrl, "AuthService"));
  client_.addInterceptor(std::make_shared<http::FunctionInterceptor>(
      [started = std::move(context.started)](http::HttpRequest request) -> engine::Task<http::RequestStep> {
        // A sign-in submitted on the first screen waits for the start-up to identify the device, and goes
        // out with the client-version header (and to error reporting and the remote log when it fails).
        if (started) co_await started->wait();
        ClientVersion::attach(request.headers);
        co_return http::RequestStep::next(std::move(request));
      }));
}

AuthService::~AuthService() = default;

std::string AuthService::deviceCountry() const {
  return deviceCountry_ ? deviceCountry_() : PlatformUtils::deviceCountry();
}

engine::Task<http::Headers> AuthService::authHeaders() {
  std::optional<std::string> token = co_await tokens_.getAccessToken();
  if (!token || token->empty()) throw AuthException("invalid_token");
  http::Headers headers;
  headers.set("Authorization", "Bearer " + *token);
  co_return headers;
}

AuthException AuthService::handleHttpError(const http::HttpError& error,
                                           const std::optional<std::string>& email) {
  const nlohmann::json* body = nullptr;
  if (error.response() && error.response()->isJson() && error.response()->json().is_object()) {
    body = &error.response()->json();
  }
  if (!body) {
    auth_log::debug("Auth error (non-structured)", {{"error", error.message()}});
    return AuthException("auth_request_failed");
  }
  const engine::JsonReader in(*body);
  const std::string code = in.optionalOr<std::string>("code", "auth_request_failed");
  if (code == "recent_auth_required" && error.statusCode() == 403) requestRecentAuthentication();
  if (code == "mfa_required") throw MFARequiredException(MFARequiredResponse::fromJson(in));
  if (code == "account_locked") {
    throw AccountLockedException(in.optionalOr<std::int64_t>("retry_after", 60),
                                 in.optionalOr<std::string>("error", "account_locked"));
  }
  if (code == "device_challenge_required") {
    DeviceChallengeResponse challenge = DeviceChallengeResponse::fromJson(in);
    auth_log::debug("Device challenge required", {{"email_hint", challenge.emailHint}});
    throw DeviceChallengeException(std::move(challenge), email);
  }
  std::string message = in.optional<std::string>("error").value_or(code);
  auth_log::debug("Auth error", {{"error", message}, {"code", code}});
  return AuthException(std::move(message), code);
}

engine::Task<http::HttpResponse> AuthService::send(std::string method, std::string path,
                                                   http::RequestBody body, http::HttpOptions options,
                                                   std::optional<std::string> email) {
  std::optional<AuthException> mapped;
  try {
    co_return co_await client_.request(std::move(method), std::move(path), std::move(options),
                                       std::move(body));
  } catch (const engine::CancelledError&) {
    throw;  // a cancelled request is an HttpError too: it goes on up as a cancellation
  } catch (const http::HttpError& error) {
    mapped.emplace(handleHttpError(error, email));
  }
  throw *mapped;
}

engine::Task<http::HttpResponse> AuthService::sendSignedIn(std::string method, std::string path,
                                                           http::RequestBody body,
                                                           http::HttpOptions options) {
  http::Headers bearer = co_await authHeaders();
  options.headers.merge(bearer);
  co_return co_await send(std::move(method), std::move(path), std::move(body), std::move(options));
}

engine::Task<AuthTokenResponse> AuthService::storeSession(http::HttpResponse response,
                                                          std::optional<std::string> email) {
  AuthTokenResponse session = AuthTokenResponse::fromJson(engine::JsonReader(response.json()));
  co_await persistTokens(session, std::move(email));
  co_return session;
}

}  // namespace velmora
