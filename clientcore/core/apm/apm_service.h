#pragma once

// APMService: the process-wide telemetry object, created on first use and never destroyed. It holds the
// identity that joins one run's telemetry on the service side (TelemetrySessionIdentity: the device id given
// at start and the telemetry session id), and it is the app's one facade over the error and performance
// reporting client (ReportingClient): it sets the client up once at start, keeps the scope's user and
// identity tags in step with sign-in and sign-out, applies the telemetry policy in the client's hooks, starts
// the transactions that link a call's telemetry to one trace, and records navigation breadcrumbs.
//
//   APMService& apm = APMService::instance();
//   apm.setDeviceId(deviceId);
//   apm.ensureSession();
//   co_await apm.initialize({.appVersion = version, .apiBaseUrl = base, .dsn = Env::sentryDsn(), ...});
//   auto [traceId, span] = apm.startLinkedTransaction("outbound call");   // the caller finishes the span
//   request.headers.set("baggage", apm.currentBaggage());                 // "session_id=...,device_id=..."
//
// What leaves the process (the hooks): while a user is signed in, events are stamped with the capture
// identity and redacted (telemetry_policy.h) before any transport sees them, transactions likewise; while
// nobody is, only crashes leave, anonymised and only to the external ingest (they carry no capture tags, so
// the service side drops them), and transactions not at all. Everything runs on the main loop; nothing here
// locks, waits on the caller's behalf or fails into the app.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "clientcore/core/apm/reporting_client.h"
#include "clientcore/core/apm/telemetry_auth.h"
#include "clientcore/core/apm/telemetry_session_identity.h"
#include "engine/async/task.h"
#include "engine/http/headers.h"

namespace velmora {

// The W3C trace identifiers of a span: 32 and 16 lower-case hexadecimal digits.
struct TraceContext {
  std::string traceId;
  std::string spanId;
};

// What the reporting client is set up with, once, at start.
struct ReportingSetup {
  std::string appVersion;
  // The REST base (origin and "/api/v1") the service's documents go to.
  std::string apiBaseUrl;
  // The error-report DSN (Env::sentryDsn()); empty or unusable: no external ingest.
  std::string dsn;
  // The stored session's access token and user id.
  StoredAccessToken accessToken;
  std::function<engine::Task<std::optional<std::string>>()> storedUserId;
  // Replaces the transports the setup would build (tests).
  std::shared_ptr<ReportingTransport> transport;
};

class APMService {
 public:
  static APMService& instance();

  APMService(const APMService&) = delete;
  APMService& operator=(const APMService&) = delete;

  // The device id given at start; none before, and none for an empty one.
  std::optional<std::string> deviceId() const { return identity_.deviceId(); }
  void setDeviceId(std::optional<std::string> deviceId) { identity_.setDeviceId(std::move(deviceId)); }

  // The telemetry session id; none until the first ensureSession() or rotateSession().
  std::optional<std::string> sessionId() const { return identity_.sessionId(); }
  std::string ensureSession() { return identity_.ensureSession(); }
  // A new session id, written into the reporting scope's tags once the client runs.
  std::string rotateSession();

  // "session_id=<id>" and "device_id=<id>" (each URI-component encoded, each only when known), joined by
  // ","; empty when neither is known.
  std::string currentBaggage() const { return identity_.currentBaggage(); }

  // The trace and span id of the active span, else those of the scope's propagation context (one random
  // trace id and span id per process, so every request carries a well-formed "traceparent").
  std::optional<TraceContext> currentTraceContext() const;
  // Its W3C "traceparent", "00-<trace id>-<span id>-01", built in one piece for a request's header; nothing
  // when either id is empty.
  std::optional<std::string> currentTraceparent() const;
  // The trace id of the "traceparent" among `headers` (its second part), a view into the header; nothing
  // without one.
  static std::optional<std::string_view> traceIdOf(const engine::http::Headers& headers);

  // Sets the reporting client up (a second call does nothing): the capture identity from the stored session
  // (a user id without an access token counts as signed out), the transports (the dual write to the service
  // and the ingest, or the service alone without a usable DSN), the hooks, the identity tags, and the
  // handler that reports failures escaping background tasks.
  engine::Task<void> initialize(ReportingSetup setup);
  bool initialized() const { return static_cast<bool>(client_); }
  // The running client; null before initialize().
  ReportingClient* client() { return client_.get(); }

  // Sign-in (after the session is stored) and sign-out (after it is gone); each starts a new telemetry
  // session.
  void setUserContext(const std::optional<std::string>& email, const std::string& userId);
  void clearUserContext();
  const std::optional<std::string>& userId() const { return userId_; }

  // A child span "call" of the active span when there is one, else a new always-sampled transaction of
  // operation "call" (which becomes the active span). The trace id (32 hexadecimal digits) and the span,
  // which the caller finishes. Before initialize() the span is empty and the id the propagation context's.
  std::pair<std::string, ReportingSpan> startLinkedTransaction(const std::string& name);
  // A navigation breadcrumb ({"from": ..., "to": ...}).
  void addBreadcrumb(ReportJson data, const std::string& message);

  // The hooks installed in the reporting client.
  std::optional<ReportJson> beforeSend(ReportJson event) const;
  std::optional<ReportJson> beforeSendTransaction(ReportJson transaction) const;
  std::optional<ReportingBreadcrumb> beforeBreadcrumb(std::optional<ReportingBreadcrumb> breadcrumb) const;
  double tracesSampler() const { return userId_ ? 1.0 : 0.0; }

  // Tests only: back to the state of a new process (no client, no user, no identity).
  void resetForTesting();

 private:
  APMService();
  void applyIdentityTags();

  TelemetrySessionIdentity identity_;
  TraceContext propagationContext_;
  std::optional<std::string> userId_;
  std::unique_ptr<ReportingClient> client_;
};

}  // namespace velmora
