/*
 * Passes navigation breadcrumbs to APMService and wraps the reporting client's span in a
 * NavigationTransaction, which owns it and turns the cancelled flag into a span status.
 */
#include "clientcore/core/apm/reporting_navigation_sink.h"

#include <utility>

#include "clientcore/core/apm/apm_service.h"

namespace velmora {

namespace {

class ReportingNavigationTransaction final : public NavigationTransaction {
 public:
  explicit ReportingNavigationTransaction(ReportingSpan span) : span_(std::move(span)) {}
  void finish(bool cancelled) override {
    // A normal end passes no status at all; only a cancelled one names it.
    span_.finish(cancelled ? std::optional<std::string>("cancelled") : std::nullopt);
  }

 private:
  ReportingSpan span_;
};

}  // namespace

void ReportingNavigationSink::addBreadcrumb(const std::string& message, const std::string& from,
                                            const std::string& to) {
  APMService::instance().addBreadcrumb({{"from", from}, {"to", to}}, message);
}

std::unique_ptr<NavigationTransaction> ReportingNavigationSink::startTransaction(
    const std::string& name, std::chrono::milliseconds autoFinish) {
  ReportingClient* client = APMService::instance().client();
  // Null is a valid answer here: RouteTraceObserver checks its transaction before finishing it.
  if (!client) return nullptr;
  return std::make_unique<ReportingNavigationTransaction>(client->startTransaction(
      {.name = name, .op = "navigation", .sampled = true, .autoFinish = autoFinish}));
}

}  // namespace velmora
