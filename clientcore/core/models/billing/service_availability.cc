/*
 * Reads the availability report into a map and decides when it is due for another reading. Entries
 * that cannot be read are left out of the map, and a lookup treats a service not in the map as
 * available, so bad data never hides a service. The resume helper keeps only the time of its last
 * refresh and leaves the refresh itself to the callback.
 */
#include "clientcore/core/models/billing/service_availability.h"

#include <utility>

#include "engine/async/clock.h"

namespace velmora {

ServiceAvailability ServiceAvailability::fromWalletJson(const nlohmann::json& answer) {
  if (!answer.is_object()) return {};
  const auto found = answer.find("service_availability");
  return found == answer.end() ? ServiceAvailability{} : fromJson(*found);
}

ServiceAvailability ServiceAvailability::fromJson(const nlohmann::json& value) {
  if (!value.is_object()) return {};
  std::map<std::string, ServiceStatus, std::less<>> services;
  for (const auto& [service, entry] : value.items()) {
    if (service.empty()) continue;
    if (entry.is_boolean()) {
      services[service] = ServiceStatus{entry.get<bool>()};
    } else if (entry.is_object()) {
      const auto available = entry.find("available");
      if (available != entry.end() && available->is_boolean())
        services[service] = ServiceStatus{available->get<bool>()};
    }
  }
  return ServiceAvailability(std::move(services));
}

bool ServiceAvailability::isAvailable(std::string_view service) const {
  const auto found = services_.find(service);
  return found == services_.end() || found->second.available;
}

// `last_` is set by calling `clock_`, so `clock_` must stay declared before it in the class.
ServiceAvailabilityResumeRefresh::ServiceAvailabilityResumeRefresh(Clock clock)
    : clock_(clock ? std::move(clock) : Clock([] { return engine::Clock::current().now(); })),
      last_(clock_()) {}

bool ServiceAvailabilityResumeRefresh::onResumed(const std::function<void()>& invalidate) {
  const auto now = clock_();
  // The difference is cut to whole microseconds before comparing; exactly 60 seconds is already
  // due.
  if (std::chrono::duration_cast<std::chrono::microseconds>(now - last_) < kInterval) return false;
  // Stored before the callback runs, so a resume reported from inside it, or a callback that
  // throws, does not lead to a second refresh within the minute.
  last_ = now;
  invalidate();
  return true;
}

}  // namespace velmora
