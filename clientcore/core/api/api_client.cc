#include "clientcore/core/api/api_client.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "clientcore/core/api/client_version.h"
#include "clientcore/core/api/startup_gate.h"
#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/http_timing_interceptor.h"
#include "clientcore/core/apm/telemetry_api_path.h"
#include "clientcore/core/config/env.h"
#include "clientcore/core/config/service_origin_guard.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/locale_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "engine/http/uri_encoding.h"

namespace velmora {

namespace http = engine::http;

namespace {

constexpr std::string_view kComponent = "ApiClient";

void logDebug(std::string_view message, LogPayload payload) {
  devLog(message, kComponent, {.level = LogLevel::debug, .payload = std::move(payload)});
}

// The request's path relative to the API base URL (an absolute URL under it is made relative).
std::string_view relativePath(const http::HttpRequest& request, const std::string& baseUrl) {
  std::string_view path = request.path;
  if (path.starts_with(baseUrl)) path.remove_prefix(baseUrl.size());
  return path;
}

// The trace id of the request's "traceparent", for its log line; null without one.
nlohmann::json traceIdOf(const http::HttpRequest& request) {
  const std::optional<std::string_view> traceId = APMService::traceIdOf(request.headers);
  return traceId ? nlohmann::json(std::string(*traceId)) : nlohmann::json(nullptr);
}

// The integer of a whole header value; nothing for anything else.
std::optional<std::int64_t> parseInteger(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

const nlohmann::json* jsonObjectBody(const http::HttpError& error) {
  if (!error.response() || !error.response()->isJson()) return nullptr;
  const nlohmann::json& body = error.response()->json();
  return body.is_object() ? &body : nullptr;
}

std::optional<std::string> textMember(const nlohmann::json& object, std::string_view name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// The token of a client that is closed: none, so nothing more is sent in its name.
engine::Task<std::optional<std::string>> noAccessToken() { co_return std::nullopt; }

template <typename T>
void dropBackoffMarker(T& carrier) {
  carrier.extras.erase(std::string(ApiClient::kBackoffActiveExtra));
}

}  // namespace

// What the hooks share with the client. The hooks may still run for a moment after the client went (a
// request's chain finishing its last hook), so they check `container` after every wait.
struct ApiClient::Shared {
  engine::ProviderContainer* container = nullptr;
  std::shared_ptr<ApiSession> session;
  http::HttpClient* client = nullptr;
  std::string baseUrl;
  // Owns the work the hooks start without waiting (a forced sign-out, the deletion notice).
  engine::AliveToken alive;

  void ensureOpen(const http::HttpRequest& request) const {
    if (!container)
      throw http::HttpError(http::HttpErrorKind::cancelled, "The API client was closed", request);
  }
};

namespace {

class ApiHooks final : public http::HttpInterceptor {
 public:
  explicit ApiHooks(std::shared_ptr<ApiClient::Shared> shared) : shared_(std::move(shared)) {}

  engine::Task<http::RequestStep> onRequest(http::HttpRequest request) override {
    const std::shared_ptr<ApiClient::Shared> shared = shared_;
    shared->ensureOpen(request);
    // Nothing goes out before the start-up has identified the device: the client-version header, and the
    // error reports and remote log that a failed request ends in, are in place from then on.
    engine::Task<void> started = shared->container->read(startupGateProvider).wait();
    co_await std::move(started);
    shared->ensureOpen(request);
    engine::ProviderContainer& container = *shared->container;
    // A view into the request's own path, which this hook does not change.
    const std::string_view path = relativePath(request, shared->baseUrl);

    // Room for what this hook adds, so that the fields are not moved as the list grows.
    request.headers.reserve(request.headers.size() + 8);
    if (std::optional<std::string> traceparent = APMService::instance().currentTraceparent()) {
      request.headers.set("traceparent", std::move(*traceparent));
      std::string baggage = APMService::instance().currentBaggage();
      if (!baggage.empty()) request.headers.set("baggage", std::move(baggage));
    }

    const std::string locale = container.read(i18n::effectiveLocaleProvider).tag();
    request.headers.set("Accept-Language", locale);
    request.headers.set("X-App-Locale", locale);
    request.headers.set("X-Client-Platform", "linux");
    ClientVersion::attach(request.headers);

    const std::shared_ptr<ApiSession> session = shared->session;
    const std::optional<std::string> token = co_await session->accessToken();
    shared->ensureOpen(request);
    if (token && !token->empty()) {
      request.headers.set("Authorization", "Bearer " + *token);
    } else if (!path.starts_with("/auth/")) {
      if (devLogEnabled(LogLevel::debug)) {
        logDebug("API request blocked - no auth token", {{"path", telemetryApiPath(path)}});
      }
      co_return http::RequestStep::reject(
          http::HttpError(http::HttpErrorKind::cancelled, "No auth token available", std::move(request)));
    }

    // The record and its payload are made only when a log takes them: a release build drops them.
    if (devLogEnabled(LogLevel::debug)) {
      logDebug(
          "API Request",
          {{"method", request.method}, {"path", telemetryApiPath(path)}, {"trace_id", traceIdOf(request)}});
    }
    co_return http::RequestStep::next(std::move(request));
  }

  engine::Task<http::ResponseStep> onResponse(http::HttpResponse response) override {
    const std::shared_ptr<ApiClient::Shared> shared = shared_;
    shared->ensureOpen(response.request);
    if (devLogEnabled(LogLevel::debug)) {
      const std::string logPath = telemetryApiPath(relativePath(response.request, shared->baseUrl));
      logDebug("API Response",
               {{"method", response.request.method}, {"path", logPath}, {"statusCode", response.statusCode}});
    }

    if (const std::optional<std::string> header = response.headers.get("x-token-version")) {
      if (const std::optional<std::int64_t> server = parseInteger(*header)) {
        const std::int64_t local = shared->session->tokenVersion();
        if (local > 0 && local < *server) {
          logDebug("Token version mismatch: local=" + std::to_string(local) +
                       " server=" + std::to_string(*server) + " — forcing logout",
                   nullptr);
          engine::spawn(shared->session->signOut("token_version_mismatch"), shared->alive,
                        "ApiClient.forceLogout");
        }
      }
    }
    co_return http::ResponseStep::next(std::move(response));
  }

  engine::Task<http::ErrorStep> onError(http::HttpError error) override {
    const std::shared_ptr<ApiClient::Shared> shared = shared_;
    const std::optional<int> status = error.statusCode();
    const std::string logPath = telemetryApiPath(relativePath(error.request(), shared->baseUrl));
    devLog("API Error", kComponent,
           {.level = LogLevel::warn,
            .payload = {{"method", error.request().method},
                        {"path", logPath},
                        {"statusCode", status ? nlohmann::json(*status) : nlohmann::json(nullptr)},
                        {"errorType", std::string(http::kindName(error.kind()))}},
            .error = error.message()});

    // A retry of the ladder below: only the outer run of this hook acts.
    if (error.request().extra<bool>(std::string(ApiClient::kBackoffActiveExtra)).value_or(false)) {
      co_return http::ErrorStep::next(std::move(error));
    }
    shared->ensureOpen(error.request());

    if (status == 401) co_return co_await retryAfterUnauthorized(shared, std::move(error));

    const nlohmann::json* body = jsonObjectBody(error);
    if (status == 403 && body) {
      const std::optional<std::string> code = textMember(*body, "code");
      if (code == "recent_auth_required") {
        shared->session->recentAuthenticationRequired();
        co_return http::ErrorStep::next(std::move(error));
      }
      if (code == "device_limit_exceeded") {
        logDebug("Device limit exceeded, redirecting to device management", nullptr);
        shared->session->deviceManagementRequired();
        co_return http::ErrorStep::next(std::move(error));
      }
      if (code == "account_pending_deletion") {
        logDebug("Account pending deletion, redirecting to deletion screen", nullptr);
        engine::spawn(shared->session->deletionPending(), shared->alive, "ApiClient.accountPendingDeletion");
        co_return http::ErrorStep::next(std::move(error));
      }
    }

    if (body) {
      if (std::optional<std::string> text = textMember(*body, "error")) {
        co_return http::ErrorStep::next(error.withMessage(std::move(*text)));
      }
    }
    co_return http::ErrorStep::next(std::move(error));
  }

 private:
  // Up to four attempts after a 401, the later three each after a shared session refresh.
  static engine::Task<http::ErrorStep> retryAfterUnauthorized(std::shared_ptr<ApiClient::Shared> shared,
                                                              http::HttpError error) {
    using std::chrono::milliseconds;
    static constexpr std::array<milliseconds, 4> kWaits{milliseconds(0), milliseconds(0), milliseconds(500),
                                                        milliseconds(1000)};
    http::HttpRequest again = error.request();
    again.extras[std::string(ApiClient::kBackoffActiveExtra)] = true;
    http::HttpError last = std::move(error);
    const auto passOn = [](http::HttpError failure) {
      dropBackoffMarker(failure.request());
      return http::ErrorStep::next(std::move(failure));
    };

    for (int attempt = 1; attempt <= static_cast<int>(kWaits.size()); ++attempt) {
      const milliseconds wait = kWaits[static_cast<std::size_t>(attempt - 1)];
      if (wait.count() > 0) {
        logDebug("401 backoff before retry", {{"attempt", attempt}, {"delay_ms", wait.count()}});
        co_await engine::sleepFor(wait);
        shared->ensureOpen(again);
      }
      if (attempt > 1) {
        logDebug("Attempting token refresh before retry", {{"attempt", attempt}});
        const std::shared_ptr<ApiSession> session = shared->session;
        const bool refreshed = co_await session->refresh();
        shared->ensureOpen(again);
        if (refreshed && session->limitedToDeviceManagement()) {
          logDebug("Scope changed to device_mgmt_only, redirecting", nullptr);
          session->deviceManagementRequired();
          co_return passOn(std::move(last));
        }
      }
      try {
        http::HttpResponse response = co_await shared->client->fetch(again);
        dropBackoffMarker(response.request);
        co_return http::ErrorStep::resolve(std::move(response));
      } catch (http::HttpError& failure) {
        if (failure.statusCode() != 401) co_return passOn(std::move(failure));
        last = std::move(failure);
      }
      shared->ensureOpen(again);
    }

    logDebug("401 retry budget exhausted", {{"attempts", static_cast<int>(kWaits.size())}});
    const std::shared_ptr<ApiSession> session = shared->session;
    co_await session->unauthorized();
    co_return passOn(std::move(last));
  }

  std::shared_ptr<ApiClient::Shared> shared_;
};

}  // namespace

std::string ApiClient::apiBaseUrl(std::string_view configured) { return Env::serviceApiBaseUrl(configured); }

ApiClient::ApiClient(engine::ProviderContainer& container, std::shared_ptr<ApiSession> session,
                     ApiClientSettings settings)
    : baseUrl_(Env::serviceApiBaseUrl(settings.baseUrl)),
      shared_(std::make_shared<Shared>()),
      client_(std::make_unique<http::HttpClient>(http::HttpClientOptions{.baseUrl = baseUrl_})) {
  if (!session) throw std::invalid_argument("The API client needs a session");
  shared_->container = &container;
  shared_->session = std::move(session);
  shared_->client = client_.get();
  shared_->baseUrl = baseUrl_;
  client_->addInterceptor(makeServiceOriginGuard(baseUrl_, kComponent));
  client_->addInterceptor(std::make_shared<ApiHooks>(shared_));
  client_->addInterceptor(std::make_shared<HTTPTimingInterceptor>(
      baseUrl_, [] { return APMService::instance().deviceId(); },
      [shared = shared_] { return shared->container ? shared->session->accessToken() : noAccessToken(); }));
}

ApiClient::~ApiClient() {
  close();
  shared_->client = nullptr;
}

void ApiClient::close() {
  shared_->container = nullptr;
  shared_->alive.end();
  client_->close();
}

engine::ProviderContainer& ApiClient::container() const { return *shared_->container; }

engine::Task<http::HttpResponse> ApiClient::send(std::string method, std::string path, http::RequestBody body,
                                                 http::HttpOptions options) {
  return client_->request(std::move(method), std::move(path), std::move(options), std::move(body));
}

engine::Task<http::HttpResponse> ApiClient::get(std::string path, http::QueryParameters query) {
  return client_->get(std::move(path), {.query = std::move(query)});
}

engine::Task<http::HttpResponse> ApiClient::post(std::string path, nlohmann::json body) {
  return client_->post(std::move(path), std::move(body));
}

engine::Task<http::HttpResponse> ApiClient::put(std::string path, nlohmann::json body) {
  return client_->put(std::move(path), std::move(body));
}

engine::Task<http::HttpResponse> ApiClient::post(std::string path) { return client_->post(std::move(path)); }

engine::Task<http::HttpResponse> ApiClient::put(std::string path) { return client_->put(std::move(path)); }

engine::Task<http::HttpResponse> ApiClient::del(std::string path, http::QueryParameters query) {
  return client_->del(std::move(path), {}, {.query = std::move(query)});
}

std::string ApiClient::segment(std::string_view id) {
  // An empty identifier would turn "/me/jobs/<id>" into the collection itself.
  if (id.empty()) throw ArgumentError("id", "An identifier in a path must not be empty", "");
  return http::encodePathSegment(id);
}

std::shared_ptr<engine::platform::Preferences> ApiClient::preferences() const {
  return shared_->container->read(preferencesProvider);
}

nlohmann::json ApiClient::object(const http::HttpResponse& response) {
  const nlohmann::json& body = response.json();
  if (!response.isJson() || !body.is_object()) throw JsonTypeError("a JSON object");
  return body;
}

nlohmann::json ApiClient::list(const http::HttpResponse& response) {
  const nlohmann::json& body = response.json();
  if (!response.isJson() || !body.is_array()) throw JsonTypeError("a JSON array");
  return body;
}

nlohmann::json ApiClient::memberList(const http::HttpResponse& response, std::string_view member) {
  const nlohmann::json body = object(response);
  const auto found = body.find(member);
  if (found == body.end() || found->is_null()) return nlohmann::json::array();
  if (!found->is_array()) throw JsonTypeError("a JSON array");
  return *found;
}

}  // namespace velmora
