#include "clientcore/core/apm/telemetry_capture_user_context.h"

#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/telemetry_auth_boundary.h"

namespace velmora {

void TelemetryCaptureUserContext::setAuthenticatedUser(const std::string& userId) {
  TelemetryAuthBoundary::setAuthenticatedUser(userId);
}

void TelemetryCaptureUserContext::clearAuthenticatedUser() { TelemetryAuthBoundary::clear(); }

void TelemetryCaptureUserContext::setUserContext(const std::optional<std::string>& email,
                                                 const std::string& userId) {
  // The same user again for the boundary (the epoch stays), the reporting scope's user and a new session.
  APMService::instance().setUserContext(email, userId);
}

void TelemetryCaptureUserContext::clearUserContext() { APMService::instance().clearUserContext(); }

}  // namespace velmora
