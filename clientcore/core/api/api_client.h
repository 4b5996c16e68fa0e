#pragma once

// ApiClient: the one client of the service's JSON REST interface. Every feature reaches the service through
// it: the endpoint operations below, the typed request wrappers built on httpClient(), and the generic
// operations by path.
//
// What every request has in common lives in two interceptors on the one HttpClient: the client's own hooks
// (trace context, locale, platform and client-version headers, the bearer token; the token-version check;
// the 401 retries with a shared session refresh, the routing on three 403 codes and the service's "error"
// text) and the request timing of the telemetry side. The token, the locale and the client version are read
// per request, so the client lives as long as the provider container and survives every sign-in and
// sign-out.
//
//   std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
//   nlohmann::json profile = co_await api->getProfile();
//
// Conventions of the endpoint operations:
//   - each sends exactly one request (a delegating one says so) and returns after the client's hooks;
//     HttpError passes to the caller unless the operation says otherwise;
//   - every identifier placed in a path is one percent-encoded segment (segment()), so that no outside
//     value can reach another endpoint;
//   - the answer is unwrapped as an object (the body must be a JSON object), a list (a JSON array), a
//     member list (an array member of the object body, empty when absent) or not at all; a body of another
//     JSON type fails with JsonTypeError, which carries no service text.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/models/job_budget.h"
#include "clientcore/core/models/receptionist_call_result.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"
#include "engine/state/provider.h"
#include "engine/state/provider_container.h"

namespace velmora {

// Where the client sends its requests; an empty base URL takes the build's (Env::apiBaseUrl()).
struct ApiClientSettings {
  std::string baseUrl{};
};

inline const engine::Provider<std::shared_ptr<const ApiClientSettings>> apiClientSettingsProvider{
    "apiClientSettingsProvider", [](engine::Ref&) { return std::make_shared<const ApiClientSettings>(); }};

class ApiClient {
 public:
  // The request extra that marks a request the error hook is retrying after a 401.
  static constexpr std::string_view kBackoffActiveExtra = "_401_backoff_active";

  // Reads the account service, the session store, the locale, the router, the signed-in flag and the
  // post-sign-in gate from `container` whenever a hook needs them. The container outlives the client.
  explicit ApiClient(engine::ProviderContainer& container, ApiClientSettings settings = {});
  ~ApiClient();
  ApiClient(const ApiClient&) = delete;
  ApiClient& operator=(const ApiClient&) = delete;

  // The compiled-in (or given) URL with exactly one trailing "/api/v1".
  static std::string apiBaseUrl(std::string_view configured);
  const std::string& baseUrl() const { return baseUrl_; }

  // The client every request goes through; the call signalling and the plan switch send their own
  // requests on it, so those pass the same hooks.
  engine::http::HttpClient& httpClient() { return *client_; }

  // --- Generic operations by path: the raw response, not unwrapped ------------------------------------
  engine::Task<engine::http::HttpResponse> get(std::string path, engine::http::QueryParameters query = {});
  engine::Task<engine::http::HttpResponse> post(std::string path, nlohmann::json body);
  engine::Task<engine::http::HttpResponse> put(std::string path, nlohmann::json body);
  engine::Task<engine::http::HttpResponse> del(std::string path, engine::http::QueryParameters query = {});

  // Job creation with a server-chosen job id: jobRequestOptions plus "X-Velmora-Job-Id-Mode: server".
  static engine::http::HttpOptions serverJobIdOptions(std::string_view requestId);

  // --- Account, devices and security ------------------------------------------------------------------

  // --- Voice sample and voicemail greetings -----------------------------------------------------------

  // --- Conversations, history and calls ---------------------------------------------------------------

  // --- Assistant, contacts and SMS --------------------------------------------------------------------

  // --- Actions, events, calendars and reminders -------------------------------------------------------

  // --- Jobs, job templates and do-not-call ------------------------------------------------------------

  // --- Receptionist agents, integrations, MCP, API keys and OAuth grants ------------------------------

  // --- Registered numbers, AI numbers and number search -----------------------------------------------

  // --- Assistant chat -------------------------------------------------------------------------------

  // --- Billing and Stripe -----------------------------------------------------------------------------

  // --- Plan changes -----------------------------------------------------------------------------------

  // --- Job budgets ------------------------------------------------------------------------------------

  // The budget of a job's call to one target: a JobBudgetApi over httpClient() for this one call.
  engine::Task<JobBudgetStatus> getJobBudget(JobBudgetTarget target,
                                             std::optional<engine::CancelToken> cancelToken = std::nullopt);

  // --- Receptionist call results ----------------------------------------------------------------------

  // The saved result of a receptionist preview call: a ReceptionistResultApi over httpClient() for this one
  // call.
  engine::Task<ReceptionistCallResult> getReceptionistCallResult(
      ReceptionistResultTarget target, std::optional<engine::CancelToken> cancelToken = std::nullopt);

  // --- Helpers of the endpoint operations (public for the typed wrappers) -----------------------------

  // One request through the client.
  engine::Task<engine::http::HttpResponse> send(std::string method, std::string path,
                                                engine::http::RequestBody body = {},
                                                engine::http::HttpOptions options = {});
  // `id` as one percent-encoded path segment ("/", "?", "#", "%", ".." and the rest stay data).
  static std::string segment(std::string_view id);
  // The unwrappings; JsonTypeError when the body is not of the named type.
  static nlohmann::json object(const engine::http::HttpResponse& response);
  static nlohmann::json list(const engine::http::HttpResponse& response);
  static nlohmann::json memberList(const engine::http::HttpResponse& response, std::string_view member);

  struct Shared;

 private:
  std::string baseUrl_;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<engine::http::HttpClient> client_;
};

// The one ApiClient of the container, made on first read and kept for the container's life.
inline const engine::Provider<std::shared_ptr<ApiClient>> apiClientProvider{
    "apiClientProvider", [](engine::Ref& ref) {
      const std::shared_ptr<const ApiClientSettings> settings = ref.watch(apiClientSettingsProvider);
      return std::make_shared<ApiClient>(ref.container(), *settings);
    }};

}  // namespace velmora
