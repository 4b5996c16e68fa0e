#pragma once

// ServiceAvailability: which paid services the account can use now, as the prepaid wallet reports them
// ("service_availability": {"sms": false, "job_call": {"available": true, "reason": "..."}}). An empty report
// means unknown, and unknown never blocks: a service the report does not name is available; only an explicit
// "not available" hides an action.
//
//   ServiceAvailability services = ServiceAvailability::fromWalletJson(wallet);
//   if (!services.isAvailable("sms")) showUnavailableNotice();
//
// ServiceAvailabilityResumeRefresh re-reads the report when the app returns to the foreground, at most once
// a minute.

#include <chrono>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace velmora {

struct ServiceStatus {
  bool available = true;
  bool operator==(const ServiceStatus&) const = default;
};

class ServiceAvailability {
 public:
  // The report that names nothing.
  ServiceAvailability() = default;
  explicit ServiceAvailability(std::map<std::string, ServiceStatus, std::less<>> services)
      : services_(std::move(services)) {}

  // fromJson of the wallet answer's "service_availability"; empty for an answer that is no object.
  static ServiceAvailability fromWalletJson(const nlohmann::json& answer);
  // An object of service ids: a boolean, or an object whose "available" is a boolean, gives the status; an
  // empty id or any other value is skipped.
  static ServiceAvailability fromJson(const nlohmann::json& value);

  // The reported flag; true for a service that is not reported.
  bool isAvailable(std::string_view service) const;
  bool isReported(std::string_view service) const { return services_.find(service) != services_.end(); }
  bool isUnknown() const { return services_.empty(); }
  const std::map<std::string, ServiceStatus, std::less<>>& services() const { return services_; }

  bool operator==(const ServiceAvailability&) const = default;

 private:
  std::map<std::string, ServiceStatus, std::less<>> services_;
};

// Refreshes the availability on a resume when a minute or more has passed since the last refresh (or since
// it was made, so that the first resume right after start-up does not refresh). Time is the engine's steady
// clock, so that a change of the wall clock neither holds a refresh back nor brings one early.
class ServiceAvailabilityResumeRefresh {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::seconds kInterval{60};

  // Without a clock, the engine's (engine::Clock::current()).
  explicit ServiceAvailabilityResumeRefresh(Clock clock = {});

  // Calls `invalidate` and answers true when a refresh is due; else changes nothing and answers false.
  bool onResumed(const std::function<void()>& invalidate);

 private:
  Clock clock_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace velmora
