#pragma once

// APMService: the process-wide telemetry object, created on first use and never destroyed. It holds the
// identity that joins one run's telemetry on the service side (TelemetrySessionIdentity: the device id given
// at start and the telemetry session id) and the trace context that outgoing requests propagate. Everything
// that sends telemetry reads these values at the moment it sends; the start-up gives the device id once and
// makes the first session, and every sign-in and sign-out starts a new session.
//
//   APMService& apm = APMService::instance();
//   apm.setDeviceId(deviceId);
//   apm.ensureSession();
//   request.headers.set("baggage", apm.currentBaggage());   // "session_id=...,device_id=..."
//
// All of it runs on the main loop; nothing here locks.

#include <optional>
#include <string>

#include "clientcore/core/apm/telemetry_session_identity.h"

namespace velmora {

// The W3C trace identifiers of a span: 32 and 16 lower-case hexadecimal digits.
struct TraceContext {
  std::string traceId;
  std::string spanId;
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
  std::string rotateSession() { return identity_.rotateSession(); }

  // "session_id=<id>" and "device_id=<id>" (each URI-component encoded, each only when known), joined by
  // ","; empty when neither is known.
  std::string currentBaggage() const { return identity_.currentBaggage(); }

  // The trace and span id of the active span, else those of the current scope's propagation context. No
  // reporting client keeps spans yet, so this is always the propagation context, which for now is one random
  // trace id and span id made once per process: every request carries a well-formed "traceparent", and the
  // requests of one run share its trace id.
  std::optional<TraceContext> currentTraceContext() const { return propagationContext_; }

 private:
  APMService();

  TelemetrySessionIdentity identity_;
  TraceContext propagationContext_;
};

}  // namespace velmora
