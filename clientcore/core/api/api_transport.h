#pragma once

// ApiTransport: the part of ApiClient every request goes through. It owns the one HttpClient and the hooks
// on it (ApiHooks: trace context, locale, platform and client-version headers, the bearer token; the
// token-version check; the 401 retries with a shared session refresh, the three 403 codes that concern the
// session and the service's "error" text) and the request timing of the telemetry side. The session comes
// in as an ApiSession: the hooks read its token per request and tell it what the service said about it, and
// never navigate themselves. The token, the locale and the client version are read per request, so the
// transport lives as long as the provider container and survives every sign-in and sign-out.
//
// Besides the generic operations by path it holds what the endpoint groups share: send(), segment() and the
// unwrappings of an answer.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "clientcore/core/api/api_session.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"
#include "engine/platform/preferences.h"
#include "engine/state/provider.h"
#include "engine/state/provider_container.h"

namespace velmora {

struct ApiHookState;

// Where the client sends its requests; an empty base URL takes the build's (Env::apiBaseUrl()).
struct ApiClientSettings {
  std::string baseUrl{};
};

inline const engine::Provider<std::shared_ptr<const ApiClientSettings>> apiClientSettingsProvider{
    "apiClientSettingsProvider", [](engine::Ref&) { return std::make_shared<const ApiClientSettings>(); }};

class ApiTransport {
 public:
  // The request extra that marks a request the error hook is retrying after a 401.
  static constexpr std::string_view kBackoffActiveExtra = "_401_backoff_active";

  // Reads the locale and the preferences store from `container` whenever it needs them, until close().
  // `session` (required: std::invalid_argument without one) is the client's own.
  ApiTransport(engine::ProviderContainer& container, std::shared_ptr<ApiSession> session,
               ApiClientSettings settings = {});
  ~ApiTransport();

  // Cuts the client off its container: the requests in flight end cancelled, later ones are refused before
  // anything is sent, and no hook reaches the container again. The container's provider of the client does
  // this when it lets the client go, so work that still holds the object never outlives the container
  // through it.
  void close();
  ApiTransport(const ApiTransport&) = delete;
  ApiTransport& operator=(const ApiTransport&) = delete;

  // The compiled-in (or given) URL with exactly one trailing "/api/v1" (Env::serviceApiBaseUrl).
  static std::string apiBaseUrl(std::string_view configured);
  const std::string& baseUrl() const { return baseUrl_; }

  // The client every request goes through; the call signalling and the plan switch send their own
  // requests on it, so those pass the same hooks.
  engine::http::HttpClient& httpClient() { return *client_; }
  // The container the client was made with; an operation that needs another service (the desktop's time
  // zone) reads it there at call time.
  engine::ProviderContainer& container() const;
  // The preferences store of the client's container.
  std::shared_ptr<engine::platform::Preferences> preferences() const;

  // --- Generic operations by path: the raw response, not unwrapped ------------------------------------
  engine::Task<engine::http::HttpResponse> get(std::string path, engine::http::QueryParameters query = {});
  engine::Task<engine::http::HttpResponse> post(std::string path, nlohmann::json body);
  engine::Task<engine::http::HttpResponse> put(std::string path, nlohmann::json body);
  // A POST or PUT without a body: nothing follows the headers, and no Content-Type goes with them.
  engine::Task<engine::http::HttpResponse> post(std::string path);
  engine::Task<engine::http::HttpResponse> put(std::string path);
  engine::Task<engine::http::HttpResponse> del(std::string path, engine::http::QueryParameters query = {});

  // --- Helpers of the endpoint operations (public for the typed wrappers) -----------------------------

  // One request through the client.
  engine::Task<engine::http::HttpResponse> send(std::string method, std::string path,
                                                engine::http::RequestBody body = {},
                                                engine::http::HttpOptions options = {});
  // `id` as one percent-encoded path segment ("/", "?", "#", "%", ".." and the rest stay data). Throws
  // ArgumentError for an empty id (the path would name the collection), std::invalid_argument for a NUL.
  static std::string segment(std::string_view id);
  // The unwrappings; JsonTypeError when the body is not of the named type.
  static nlohmann::json object(const engine::http::HttpResponse& response);
  static nlohmann::json list(const engine::http::HttpResponse& response);
  static nlohmann::json memberList(const engine::http::HttpResponse& response, std::string_view member);

 private:
  std::string baseUrl_;
  std::shared_ptr<ApiHookState> shared_;
  std::unique_ptr<engine::http::HttpClient> client_;
};

}  // namespace velmora
