#include "clientcore/core/api/api_hooks.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "clientcore/core/api/api_transport.h"
#include "clientcore/core/api/client_version.h"
#include "clientcore/core/api/startup_gate.h"
#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/telemetry_api_path.h"
#include "clientcore/core/i18n/locale_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"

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

template <typename T>
void dropBackoffMarker(T& carrier) {
  carrier.extras.erase(std::string(ApiTransport::kBackoffActiveExtra));
}

}  // namespace

void ApiHookState::ensureOpen(const http::HttpRequest& request) const {
  if (!container) throw http::HttpError(http::HttpErrorKind::cancelled, "The API client was closed", request);
}

engine::Task<http::RequestStep> ApiHooks::onRequest(http::HttpRequest request) {
  const std::shared_ptr<ApiHookState> shared = shared_;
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

engine::Task<http::ResponseStep> ApiHooks::onResponse(http::HttpResponse response) {
  const std::shared_ptr<ApiHookState> shared = shared_;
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

engine::Task<http::ErrorStep> ApiHooks::onError(http::HttpError error) {
  const std::shared_ptr<ApiHookState> shared = shared_;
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
  if (error.request().extra<bool>(std::string(ApiTransport::kBackoffActiveExtra)).value_or(false)) {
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

engine::Task<http::ErrorStep> ApiHooks::retryAfterUnauthorized(std::shared_ptr<ApiHookState> shared,
                                                               http::HttpError error) {
  using std::chrono::milliseconds;
  static constexpr std::array<milliseconds, 4> kWaits{milliseconds(0), milliseconds(0), milliseconds(500),
                                                      milliseconds(1000)};
  http::HttpRequest again = error.request();
  again.extras[std::string(ApiTransport::kBackoffActiveExtra)] = true;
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

}  // namespace velmora
