/*
 * Listens to the router and keeps at most one navigation transaction, in current_. Both attach()
 * and later route changes lead to handleNavigation(), which ends the old transaction, remembers
 * the path and then calls the sink. After detach() lastPath_ remains, so the next attach() reports
 * it as the previous route.
 */
#include "clientcore/core/apm/route_trace_observer.h"

#include "clientcore/core/logging/dev_logger.h"

namespace velmora {
namespace {

constexpr std::string_view kLogger = "APMNavigation";

void trace(const std::string& message) { devLog(message, kLogger, {.level = LogLevel::debug}); }

}  // namespace

RouteTraceObserver& RouteTraceObserver::instance() {
  // Never deleted, so the `this` that its route listener holds stays valid until the process ends.
  static RouteTraceObserver* observer = new RouteTraceObserver();
  return *observer;
}

void RouteTraceObserver::attach(engine::Router& router) {
  router_ = &router;
  changes_ = router.locationChanges().listen([this](const std::string&) { onRouteChange(); });
  trace("RouteTraceObserver attached to router");
  const std::string path = router.state().fullPath;
  if (!path.empty()) {
    trace("RouteTraceObserver tracking initial route: " + path);
    handleNavigation(path);
  }
}

void RouteTraceObserver::onRouteChange() {
  if (!router_) return;
  const std::string path = router_->state().fullPath;
  // Going from one job to another under "/job/:id" gives the same path, so the running transaction
  // goes on.
  if (path.empty() || path == lastPath_) return;
  handleNavigation(path);
}

void RouteTraceObserver::handleNavigation(const std::string& path) {
  const std::string previous = lastPath_.value_or("app_root");
  finishCurrentTransaction(false);
  lastPath_ = path;
  if (sink_) {
    sink_->addBreadcrumb("Navigate to " + path, previous, path);
    current_ = sink_->startTransaction(path, kAutoFinish);
  }
  trace("Started navigation transaction: " + path);
}

void RouteTraceObserver::finishCurrentTransaction(bool cancelled) {
  // current_ is emptied before finish() runs, so the same transaction is not finished from here
  // twice.
  std::unique_ptr<NavigationTransaction> running = std::move(current_);
  if (running) running->finish(cancelled);
}

void RouteTraceObserver::detach() {
  // Unsubscribing comes first, so no route change can start a new transaction during the teardown.
  changes_ = {};
  router_ = nullptr;
  finishCurrentTransaction(true);
  trace("RouteTraceObserver detached");
}

}  // namespace velmora
