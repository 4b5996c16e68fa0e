#pragma once

// APMService: the process-wide telemetry object, created on first use and never destroyed. It holds the
// identity that joins one run's telemetry on the service side (the device id given at start and the
// telemetry session id) and the trace context that outgoing requests propagate.

#include <optional>
#include <string>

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

  // The device id given at start; none before.
  std::optional<std::string> deviceId() const;
  void setDeviceId(std::optional<std::string> deviceId);

  // "session_id=<id>" and "device_id=<id>" (each percent-encoded, each only when known), joined by ",";
  // empty when neither is known.
  std::string currentBaggage() const;

  // The trace and span id of the active span, else those of the current scope's propagation context.
  std::optional<TraceContext> currentTraceContext() const;

 private:
  APMService() = default;
  std::optional<std::string> deviceId_;
};

}  // namespace velmora
