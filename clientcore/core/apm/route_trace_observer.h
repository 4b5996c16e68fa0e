#pragma once

// RouteTraceObserver: turns the router's changes into navigation telemetry. For every new route it records a
// breadcrumb ("Navigate to <route>", from the previous route or "app_root") and starts a navigation
// transaction named after the route, which ends at the next route, after 3 s, or as cancelled when the
// observer detaches. Routes are traced by their pattern ("/job/:id"), never by the location with its ids.
//
// The reporting client that keeps breadcrumbs and transactions is a NavigationTraceSink; until one is set
// the observer only writes its log lines. The root screen attaches the one instance after its first frame
// and detaches it when it goes:
//
//   RouteTraceObserver::instance().attach(router);

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/async/subscription.h"
#include "engine/async/timer.h"
#include "engine/router/router.h"

namespace velmora {

// One running navigation transaction of the reporting client.
class NavigationTransaction {
 public:
  virtual ~NavigationTransaction() = default;
  // Finishing twice, or after the automatic finish, has no effect.
  virtual void finish(bool cancelled) = 0;
};

class NavigationTraceSink {
 public:
  virtual ~NavigationTraceSink() = default;
  virtual void addBreadcrumb(const std::string& message, const std::string& from, const std::string& to) = 0;
  // A transaction of operation "navigation", always sampled, finishing by itself after `autoFinish`.
  virtual std::unique_ptr<NavigationTransaction> startTransaction(const std::string& name,
                                                                  std::chrono::milliseconds autoFinish) = 0;
};

class RouteTraceObserver {
 public:
  static constexpr std::chrono::milliseconds kAutoFinish{3000};

  static RouteTraceObserver& instance();
  RouteTraceObserver() = default;
  RouteTraceObserver(const RouteTraceObserver&) = delete;
  RouteTraceObserver& operator=(const RouteTraceObserver&) = delete;

  // The reporting client; none keeps nothing but the log.
  void setSink(std::shared_ptr<NavigationTraceSink> sink) { sink_ = std::move(sink); }

  void attach(engine::Router& router);
  void detach();

  const std::optional<std::string>& lastPath() const { return lastPath_; }

 private:
  void onRouteChange();
  void handleNavigation(const std::string& path);
  void finishCurrentTransaction(bool cancelled);

  engine::Router* router_ = nullptr;
  std::optional<std::string> lastPath_;
  std::shared_ptr<NavigationTraceSink> sink_;
  std::unique_ptr<NavigationTransaction> current_;
  engine::Subscription changes_;
};

}  // namespace velmora
