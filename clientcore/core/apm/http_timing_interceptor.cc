/*
 * Measures how long the requests of another HTTP client take and posts the durations through a
 * client of its own. onRequest leaves the start time, the identity and the trace id in the
 * request's extras; onResponse and onError pass that request to recordTiming, which filters,
 * applies the pace and starts a send in the background. sendMetric wraps postMetric so that a
 * failed post ends as a debug line. The identity travels with the measurement and is compared with
 * the current one when the request ends and again around the token read.
 */
#include "clientcore/core/apm/http_timing_interceptor.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/telemetry_api_path.h"
#include "clientcore/core/apm/telemetry_auth.h"
#include "clientcore/core/apm/telemetry_timestamp.h"
#include "clientcore/core/config/service_origin_guard.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora {

namespace http = engine::http;

namespace {

constexpr std::string_view kComponent = "HTTPTimingInterceptor";
// The answer is never read; what little a misbehaving peer sends back is bounded all the same.
constexpr std::uint64_t kMaxAnswerBytes = 64 * 1024;

// Connecting, receiving and reading the body each get kSendTimeout, so a stalled service holds a
// send for a bounded time.
http::HttpClientOptions metricClientOptions(const std::string& apiBaseUrl) {
  return http::HttpClientOptions{
      .baseUrl = apiBaseUrl,
      .connectTimeout = HTTPTimingInterceptor::kSendTimeout,
      .receiveTimeout = HTTPTimingInterceptor::kSendTimeout,
      .responseType = http::ResponseType::text,
      // A bearer token never follows a redirect to wherever it points.
      .followRedirects = false,
      .maxResponseBytes = kMaxAnswerBytes,
      .bodyTimeout = HTTPTimingInterceptor::kSendTimeout,
  };
}

}  // namespace

// Members are initialised in the order of their declaration, so apiBaseUrl_ must stay declared
// before client_, which is built from it.
HTTPTimingInterceptor::HTTPTimingInterceptor(std::string apiBaseUrl, DeviceIdGetter deviceId,
                                             StoredAccessToken accessToken)
    : apiBaseUrl_(std::move(apiBaseUrl)),
      deviceId_(std::move(deviceId)),
      accessToken_(std::move(accessToken)),
      client_(metricClientOptions(apiBaseUrl_)) {
  // The metrics carry the bearer token: they go through the service's one origin guard.
  client_.addInterceptor(makeServiceOriginGuard(apiBaseUrl_, kComponent));
}

HTTPTimingInterceptor::~HTTPTimingInterceptor() = default;

std::string_view HTTPTimingInterceptor::errorTypeName(http::HttpErrorKind kind) {
  switch (kind) {
    case http::HttpErrorKind::cancelled:
      return "cancel";
    case http::HttpErrorKind::responseTooLarge:
      return "unknown";
    default:
      return http::kindName(kind);
  }
}

engine::Task<http::RequestStep> HTTPTimingInterceptor::onRequest(http::HttpRequest request) {
  // With nobody signed in the snapshot is empty; the request is still timed here and recordTiming
  // drops it at the end.
  RequestTiming timing{.start = engine::Clock::current().now(),
                       .snapshot = TelemetryAuthBoundary::authenticatedSnapshot()};
  if (const std::optional<std::string_view> traceId = APMService::traceIdOf(request.headers)) {
    // traceIdOf gives a view, so the text is copied before the request and its headers are moved
    // on.
    timing.traceId = std::string(*traceId);
  }
  request.extras.insert_or_assign(std::string(kTimingExtra), std::move(timing));
  co_return http::RequestStep::next(std::move(request));
}

engine::Task<http::ResponseStep> HTTPTimingInterceptor::onResponse(http::HttpResponse response) {
  // This has to come before the move below, because recordTiming reads the extras, method and path
  // of the request inside the response.
  recordTiming(response.request, false, response.statusCode, std::nullopt);
  co_return http::ResponseStep::next(std::move(response));
}

engine::Task<http::ErrorStep> HTTPTimingInterceptor::onError(http::HttpError error) {
  std::optional<int> statusCode = error.statusCode();
  // A status that the peer sent is kept, and a failure without an answer becomes 0. A cancelled
  // request or a badResponse without a status stays empty, and recordTiming then produces no
  // metric for it.
  if (!statusCode && error.kind() != http::HttpErrorKind::badResponse &&
      error.kind() != http::HttpErrorKind::cancelled) {
    statusCode = 0;  // no answer at all: a time-out, a refused connection
  }
  recordTiming(error.request(), !error.message().empty(), statusCode, errorTypeName(error.kind()));
  co_return http::ErrorStep::next(std::move(error));
}

void HTTPTimingInterceptor::recordTiming(const http::HttpRequest& request, bool hasErrorMessage,
                                         std::optional<int> statusCode,
                                         std::optional<std::string_view> errorType) {
  const RequestTiming* timing = request.findExtra<RequestTiming>(kTimingExtra);
  if (!timing) return;
  const engine::Clock::Duration duration = engine::Clock::current().now() - timing->start;
  const std::optional<TelemetryAuthSnapshot>& snapshot = timing->snapshot;
  // The match is on "/apm/" anywhere in the path, which keeps the metric posts themselves from
  // being measured should they pass through here.
  if (request.path.find("/apm/") != std::string::npos || !statusCode || !snapshot) return;
  if (!TelemetryAuthBoundary::stillMatches(*snapshot)) return;
  // The pace comes last because withinPace() uses up a slot: a request ruled out above must not
  // take one from a metric that could be sent.
  if (!withinPace()) return;

  // Everything is copied out of the request, which moves on while the send is still running. The
  // duration is cut to whole milliseconds, so 12,999 microseconds become 12.
  Measurement measurement{
      .snapshot = *snapshot,
      .durationMs = std::chrono::duration_cast<std::chrono::microseconds>(duration).count() / 1000,
      .failed = hasErrorMessage,
      .errorType = errorType ? std::optional<std::string>(*errorType) : std::nullopt,
      .method = request.method,
      .path = request.path,
      .statusCode = *statusCode,
      .traceId = timing->traceId,
  };
  engine::spawn(sendMetric(std::move(measurement)), alive_, "HTTPTimingInterceptor.sendMetric");
}

bool HTTPTimingInterceptor::withinPace() {
  const engine::Clock::TimePoint now = engine::Clock::current().now();
  // The window opens with the first metric after the previous one ran out, not on a full second.
  // With a limit of 5, five metrics by 0.2 s pass, a sixth at 0.5 s is dropped, and one at 1.0 s
  // opens a new window if the first came at 0 s.
  if (!paceStart_ || now - *paceStart_ >= std::chrono::seconds(1)) {
    if (pacedDrops_ > 0) {
      devLog("HTTPTimingInterceptor: Dropped " + std::to_string(pacedDrops_) + " metrics past the pace",
             kComponent, {.level = LogLevel::debug, .sendRemote = false});
    }
    paceStart_ = now;
    pacedSends_ = 0;
    pacedDrops_ = 0;
  }
  if (pacedSends_ >= kMaxMetricsPerSecond) {
    ++pacedDrops_;
    return false;
  }
  ++pacedSends_;
  return true;
}

engine::Task<void> HTTPTimingInterceptor::sendMetric(Measurement measurement) {
  // Nobody awaits this task, so settle turns an exception from the post into an outcome that can
  // be logged here.
  const engine::JobOutcome<void> sent = co_await engine::settle(postMetric(std::move(measurement)));
  if (sent.failed()) {
    devLog("HTTPTimingInterceptor: Failed to send metric: " + engine::describeException(sent.error()),
           kComponent, {.level = LogLevel::debug, .sendRemote = false});
  }
}

engine::Task<void> HTTPTimingInterceptor::postMetric(Measurement measurement) {
  // The reference stays valid across the waits because measurement is a by-value parameter and
  // lives in the coroutine's frame.
  const TelemetryAuthSnapshot& snapshot = measurement.snapshot;
  if (!TelemetryAuthBoundary::stillMatches(snapshot)) co_return;
  const TelemetryAuth auth = co_await loadTelemetryAuth(accessToken_);
  // The user may have changed while the token was being read, hence the second comparison.
  if (!auth.available() || !TelemetryAuthBoundary::stillMatches(snapshot)) co_return;

  // Calling an empty std::function would throw, so a missing getter counts as no device id and is
  // sent as null.
  const std::optional<std::string> deviceId = deviceId_ ? deviceId_() : std::nullopt;
  nlohmann::ordered_json dimensions{
      {"method", measurement.method},
      {"path", telemetryApiPath(measurement.path)},
      {"status_code", std::to_string(measurement.statusCode)},
      {"platform", "linux"},
      {"error", measurement.failed},
  };
  if (measurement.errorType) dimensions["error_type"] = *measurement.errorType;
  nlohmann::ordered_json body{
      {"metric_name", std::string(kMetricName)},
      {"metric_type", "histogram"},
      {"value", static_cast<double>(measurement.durationMs)},
      {"service", "velmora-client"},
      {"device_id", deviceId ? nlohmann::ordered_json(*deviceId) : nlohmann::ordered_json(nullptr)},
      {"dimensions", std::move(dimensions)},
  };
  if (measurement.traceId) body["trace_id"] = *measurement.traceId;
  // This is the time of sending, not the time at which the request ended.
  body["timestamp"] = formatTelemetryTimestamp(telemetryNow());

  http::HttpOptions options;
  options.extras = auth.requestExtra();
  for (const auto& [name, value] : boundTelemetryHeaders(auth, snapshot)) options.headers.set(name, value);
  // The task is made before the co_await: GCC 12 mishandles temporaries inside a co_await expression.
  engine::Task<http::HttpResponse> post =
      client_.post("/apm/metrics", http::RequestBody(std::move(body)), std::move(options));
  (void)co_await std::move(post);
}

}  // namespace velmora
