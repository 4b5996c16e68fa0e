/*
 * Drives a real router with an observer attached and compares everything the observer reports with
 * one expected list. Breadcrumbs, starts and ends of transactions go into the same vector, so the
 * list also proves their order across the sink and the transactions it hands out. The sink is set
 * before attaching, because attaching reports the current route at once. Detaching cancels the
 * transaction still open and stops the reports, but the observer keeps the last route for the next
 * attachment.
 */
#include "clientcore/core/apm/route_trace_observer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/router/router_config.h"

namespace velmora {
namespace {

// The reporting client's side, recorded.
struct RecordingSink final : NavigationTraceSink {
  // Writes into the sink it came from through a reference, so the sink must outlive it.
  struct Transaction final : NavigationTransaction {
    Transaction(RecordingSink& sink, std::string name) : sink(sink), name(std::move(name)) {}
    void finish(bool cancelled) override {
      sink.events.push_back((cancelled ? "cancel " : "finish ") + name);
    }
    RecordingSink& sink;
    std::string name;
  };
  void addBreadcrumb(const std::string& message, const std::string& from, const std::string& to) override {
    events.push_back(message + " (" + from + " -> " + to + ")");
  }
  // The delay is only recorded and no timer runs here, so a "finish" in the list comes from a call
  // to finish() and not from the time running out.
  std::unique_ptr<NavigationTransaction> startTransaction(const std::string& name,
                                                          std::chrono::milliseconds autoFinish) override {
    events.push_back("start " + name + " " + std::to_string(autoFinish.count()) + "ms");
    return std::make_unique<Transaction>(*this, name);
  }
  std::vector<std::string> events;
};

// The initial location need not match a route; one test relies on that to start with nothing to
// trace.
engine::RouterConfig routes(std::string initial) {
  auto screen = std::make_shared<engine::ScreenFactory>();
  engine::RouterConfig config;
  config.routes = {engine::GoRoute{.path = "/splash", .screen = screen},
                   engine::GoRoute{.path = "/build", .screen = screen},
                   engine::GoRoute{.path = "/job/:id", .screen = screen}};
  config.initialLocation = std::move(initial);
  return config;
}

TEST(RouteTraceObserver, TracesEachNewRouteByItsPatternAndEndsTheTransactionBefore) {
  engine::Router router(routes("/splash"));
  auto sink = std::make_shared<RecordingSink>();
  RouteTraceObserver observer;
  observer.setSink(sink);
  observer.attach(router);
  router.go("/job/J-42");
  router.go("/job/J-43");  // the same route: traced once
  router.go("/build");
  observer.detach();
  router.go("/splash");  // detached: nothing
  EXPECT_EQ(sink->events, (std::vector<std::string>{
                              "Navigate to /splash (app_root -> /splash)",
                              "start /splash 3000ms",
                              "finish /splash",
                              "Navigate to /job/:id (/splash -> /job/:id)",
                              "start /job/:id 3000ms",
                              "finish /job/:id",
                              "Navigate to /build (/job/:id -> /build)",
                              "start /build 3000ms",
                              "cancel /build",
                          }));
  // Still the last route that was traced, not the /splash visited after detaching.
  EXPECT_EQ(observer.lastPath(), "/build");
}

TEST(RouteTraceObserver, AnUnmatchedStartIsNotTracedAndTheLastRouteSurvivesReattaching) {
  engine::Router router(routes("/nowhere"));
  auto sink = std::make_shared<RecordingSink>();
  RouteTraceObserver observer;
  observer.setSink(sink);
  observer.attach(router);
  EXPECT_TRUE(sink->events.empty());
  router.go("/build");
  observer.detach();
  // Drops the first visit to /build and its cancellation, so the list below holds the second
  // attachment alone. Its "from" is /build rather than app_root, because the observer remembered
  // the route.
  sink->events.clear();
  // The initial route is traced on attaching even when it is the last one traced.
  observer.attach(router);
  EXPECT_EQ(sink->events,
            (std::vector<std::string>{"Navigate to /build (/build -> /build)", "start /build 3000ms"}));
  observer.detach();
}

}  // namespace
}  // namespace velmora
