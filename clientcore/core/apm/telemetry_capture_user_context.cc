#include "clientcore/core/apm/telemetry_capture_user_context.h"

#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/telemetry_auth_boundary.h"

namespace velmora {

void TelemetryCaptureUserContext::setAuthenticatedUser(const std::string& userId) {
  TelemetryAuthBoundary::setAuthenticatedUser(userId);
}

void TelemetryCaptureUserContext::clearAuthenticatedUser() { TelemetryAuthBoundary::clear(); }

void TelemetryCaptureUserContext::setUserContext(const std::optional<std::string>& /*email*/,
                                                 const std::string& userId) {
  // The e-mail address belongs to the error reporter's user record, not to the capture identity.
  TelemetryAuthBoundary::setAuthenticatedUser(userId);
  APMService::instance().rotateSession();
}

void TelemetryCaptureUserContext::clearUserContext() {
  TelemetryAuthBoundary::clear();
  APMService::instance().rotateSession();
}

}  // namespace velmora
