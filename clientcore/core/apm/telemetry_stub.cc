// Placeholder implementations; the telemetry work replaces this file.
#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/http_timing_interceptor.h"
#include "clientcore/core/apm/telemetry_api_path.h"

namespace velmora {

std::string telemetryApiPath(std::string_view path) { return std::string(path); }

// The service is made on the first call, and a function-local static is initialised once even when
// threads race for it. It is never deleted, so code that runs during static destruction can still
// call it.
APMService& APMService::instance() {
  static APMService* service = new APMService();
  return *service;
}
std::optional<std::string> APMService::deviceId() const { return deviceId_; }
void APMService::setDeviceId(std::optional<std::string> deviceId) { deviceId_ = std::move(deviceId); }
std::string APMService::currentBaggage() const { return {}; }
std::optional<TraceContext> APMService::currentTraceContext() const { return std::nullopt; }

// Keeps the callable itself and does not run it here, so building the interceptor reads no device
// id.
HTTPTimingInterceptor::HTTPTimingInterceptor(std::string apiBaseUrl,
                                             std::function<std::optional<std::string>()> deviceId)
    : apiBaseUrl_(std::move(apiBaseUrl)), deviceId_(std::move(deviceId)) {}

}  // namespace velmora
