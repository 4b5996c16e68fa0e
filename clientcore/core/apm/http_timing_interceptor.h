#pragma once

// HTTPTimingInterceptor: times every request of the REST client and posts the duration to the service as the
// histogram metric "http.client.request.duration", tagged with the method, the telemetry form of the path,
// the status code and the failure kind.
//
// The REST client installs it after its own hooks, so the measured time leaves out the client's own
// preparation (token, trace headers). The request hook notes the start on the monotonic clock, the capture
// identity and the trace id in the request's extras; the response and error hooks compute the duration and
// start the send without waiting for it. A metric is only produced for a request that started while a
// telemetry user was signed in and ended under that same identity, never for telemetry's own requests
// ("/apm/" paths), and it is sent under the identity it was captured for (bound headers), after checking the
// identity again around the wait for the credential. The hooks never change or hold up what they pass on.
// At most kMaxMetricsPerSecond metrics are sent in a second of the clock: under a flood of requests the
// rest of that second's are dropped (one debug line per second that dropped some), so the metrics never
// cost a POST per request without bound.
//
// Who owns what: the REST client's HttpClient owns the interceptor. The interceptor owns its own HttpClient
// (5 s connect and receive time-outs, no interceptors, so metric sends are neither timed nor retried) and
// every metric send it started: they are torn down with it. A failed send is a debug line on this machine
// only ("HTTPTimingInterceptor: Failed to send metric: ..."), so that telemetry never feeds itself.
//
//   client.addInterceptor(std::make_shared<HTTPTimingInterceptor>(
//       apiBaseUrl, [] { return APMService::instance().deviceId(); },
//       [session] { return session->accessToken(); }));

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/apm/telemetry_auth.h"
#include "clientcore/core/apm/telemetry_auth_boundary.h"
#include "engine/async/alive_token.h"
#include "engine/async/clock.h"
#include "engine/http/http_client.h"
#include "engine/http/http_interceptor.h"

namespace velmora {

class HTTPTimingInterceptor : public engine::http::HttpInterceptor {
 public:
  // What the request hook notes for its answer, carried through the chain in one extra (kTimingExtra): the
  // start, the capture identity and the trace id of its "traceparent" (when one was found).
  struct RequestTiming {
    engine::Clock::TimePoint start;
    std::optional<TelemetryAuthSnapshot> snapshot;
    std::optional<std::string> traceId;
  };
  static constexpr std::string_view kTimingExtra = "_apm_timing";

  static constexpr std::string_view kMetricName = "http.client.request.duration";
  static constexpr std::chrono::seconds kSendTimeout{5};
  static constexpr int kMaxMetricsPerSecond = 5;

  using DeviceIdGetter = std::function<std::optional<std::string>()>;

  // `apiBaseUrl` is the REST base (origin and "/api/v1"); metrics go to it followed by "/apm/metrics".
  // `deviceId` is asked when a metric is sent, `accessToken` for the token each send is authorised with;
  // without it no credential can be read, so nothing is sent.
  HTTPTimingInterceptor(std::string apiBaseUrl, DeviceIdGetter deviceId, StoredAccessToken accessToken = {});
  ~HTTPTimingInterceptor() override;

  engine::Task<engine::http::RequestStep> onRequest(engine::http::HttpRequest request) override;
  engine::Task<engine::http::ResponseStep> onResponse(engine::http::HttpResponse response) override;
  engine::Task<engine::http::ErrorStep> onError(engine::http::HttpError error) override;

  // The metric's "error_type" for a failure kind: its name, with "cancel" for a cancelled request and
  // "unknown" for a body past its size cap (the service knows no such kind).
  static std::string_view errorTypeName(engine::http::HttpErrorKind kind);

 private:
  // One finished request, ready to be sent.
  struct Measurement {
    TelemetryAuthSnapshot snapshot;
    std::int64_t durationMs = 0;
    bool failed = false;
    std::optional<std::string> errorType;
    std::string method;
    std::string path;
    int statusCode = 0;
    std::optional<std::string> traceId;
  };

  void recordTiming(const engine::http::HttpRequest& request, bool hasErrorMessage,
                    std::optional<int> statusCode, std::optional<std::string_view> errorType);
  engine::Task<void> sendMetric(Measurement measurement);
  engine::Task<void> postMetric(Measurement measurement);
  // Whether one more metric fits in the current second.
  bool withinPace();

  std::string apiBaseUrl_;
  DeviceIdGetter deviceId_;
  StoredAccessToken accessToken_;
  engine::http::HttpClient client_;
  // The second the metrics sent lately were counted in, and how many of them.
  std::optional<engine::Clock::TimePoint> paceStart_;
  int pacedSends_ = 0;
  int pacedDrops_ = 0;
  engine::AliveToken alive_;  // last: the sends go before the client they use
};

}  // namespace velmora
