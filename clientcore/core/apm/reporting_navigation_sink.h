#pragma once

// ReportingNavigationSink: the reporting client as RouteTraceObserver's NavigationTraceSink. Each traced
// route becomes a navigation breadcrumb of APMService ({"from", "to"}, reduced by its before-breadcrumb
// hook) and a navigation transaction of its client: always sampled, finishing by itself after the given
// delay, and the active span meanwhile, so a call placed within it becomes its child span. A navigation
// transaction without any child span is discarded when it ends; one ended by the observer's detach is
// "cancelled". Before the client runs, nothing is recorded.
//
//   RouteTraceObserver::instance().setSink(std::make_shared<ReportingNavigationSink>());

#include <chrono>
#include <memory>
#include <string>

#include "clientcore/core/apm/route_trace_observer.h"

namespace velmora {

class ReportingNavigationSink final : public NavigationTraceSink {
 public:
  void addBreadcrumb(const std::string& message, const std::string& from, const std::string& to) override;
  std::unique_ptr<NavigationTransaction> startTransaction(const std::string& name,
                                                          std::chrono::milliseconds autoFinish) override;
};

}  // namespace velmora
