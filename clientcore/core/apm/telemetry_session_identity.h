#pragma once

// TelemetrySessionIdentity: the device id and the telemetry session id that join the telemetry of one run
// on the service side (log batches, error documents, spans and API requests), and the "baggage" value that
// carries both on every REST request. APMService holds the one of the process; the value itself is plain, so
// that every state it can be in can be built and checked on its own.

#include <optional>
#include <string>

namespace velmora {

class TelemetrySessionIdentity {
 public:
  // None until given, and none for an empty id.
  const std::optional<std::string>& deviceId() const { return deviceId_; }
  void setDeviceId(std::optional<std::string> deviceId);

  // A random (version 4) UUID in its 36-character form; none until ensureSession() or rotateSession().
  const std::optional<std::string>& sessionId() const { return sessionId_; }
  // The session id, made when there is none yet.
  std::string ensureSession();
  // A new session id, whatever was there (every sign-in and sign-out starts a new telemetry session).
  std::string rotateSession();

  // "session_id=" and the URI-component encoded session id when there is one, then "device_id=" and the
  // encoded device id when there is one, joined by ","; empty when neither is known.
  std::string currentBaggage() const;

 private:
  std::optional<std::string> deviceId_;
  std::optional<std::string> sessionId_;
};

}  // namespace velmora
