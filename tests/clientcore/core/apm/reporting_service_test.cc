// The error and performance reporting: the client's scope, events, transactions and envelopes, the hooks
// APMService installs (what may leave while signed in or out), linked transactions, and navigation traced
// from a real router's changes. The envelopes go to a transport that keeps them; they are read back here
// with the test's own envelope reader. Time is a FakeClock, so the automatic finish is exact.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/reporting_client.h"
#include "clientcore/core/apm/reporting_navigation_sink.h"
#include "clientcore/core/apm/route_trace_observer.h"
#include "clientcore/core/apm/telemetry_auth_boundary.h"
#include "engine/async/fake_clock.h"
#include "engine/async/spawn.h"
#include "engine/router/router.h"
#include "engine/router/router_config.h"
#include "tests/clientcore/core/apm/envelope_reader.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::drainMainLoop;
using testing::ReadEnvelope;

// Keeps every envelope it is handed, as the wire would carry it.
struct KeepingTransport final : ReportingTransport {
  engine::Task<std::optional<std::string>> send(ReportingEnvelope envelope) override {
    wire.push_back(serializeEnvelope(envelope));
    co_return envelope.eventId;
  }
  std::vector<ReadEnvelope> read() const {
    std::vector<ReadEnvelope> envelopes;
    for (const std::string& body : wire) envelopes.push_back(testing::readEnvelope(body));
    return envelopes;
  }
  // The payloads of the items of `type`, in order.
  std::vector<nlohmann::json> payloads(const std::string& type) const {
    std::vector<nlohmann::json> found;
    for (const ReadEnvelope& envelope : read()) {
      for (const auto& item : envelope.items) {
        if (item.header.value("type", "") == type) found.push_back(nlohmann::json::parse(item.payload));
      }
    }
    return found;
  }
  std::vector<std::string> wire;
};

engine::Task<std::optional<std::string>> token(std::optional<std::string> value) { co_return value; }

class ReportingServiceTest : public ::testing::Test {
 public:
  ReportingServiceTest() {
    APMService::instance().resetForTesting();
    TelemetryAuthBoundary::clear();
  }
  ~ReportingServiceTest() override {
    RouteTraceObserver::instance().setSink(nullptr);
    APMService::instance().resetForTesting();
    TelemetryAuthBoundary::clear();
  }

  // The service set up with a stored session (access token and user id) or none.
  void start(std::optional<std::string> accessToken, std::optional<std::string> userId) {
    APMService& apm = APMService::instance();
    apm.setDeviceId("device-1");
    testing::runUntilDone(apm.initialize(ReportingSetup{
        .appVersion = "2.3.4",
        .apiBaseUrl = "http://127.0.0.1:1/api/v1",
        .dsn = "",
        .accessToken = [accessToken] { return token(accessToken); },
        .storedUserId = [userId] { return token(userId); },
        .transport = transport,
    }));
  }

  ReportingClient& client() { return *APMService::instance().client(); }

  velmora::testing::FakeTime clock;
  std::shared_ptr<KeepingTransport> transport = std::make_shared<KeepingTransport>();
};

nlohmann::json crash(const std::string& value) {
  return {{"exception", {{"values", {{{"type", "std::runtime_error"}, {"value", value}}}}}}};
}

TEST_F(ReportingServiceTest, StartsSignedInOnlyWithATokenAndAUserAndWritesTheIdentityTags) {
  struct Case {
    const char* name;
    std::optional<std::string> token;
    std::optional<std::string> user;
    bool signedIn;
  };
  for (const Case& row : std::vector<Case>{{"token and user", "tok", "  U-1 ", true},
                                           {"a user without a token", std::nullopt, "U-1", false},
                                           {"a blank token", "  ", "U-1", false},
                                           {"a token without a user", "tok", std::nullopt, false},
                                           {"a blank user", "tok", "   ", false}}) {
    SCOPED_TRACE(row.name);
    APMService::instance().resetForTesting();
    TelemetryAuthBoundary::clear();
    transport->wire.clear();
    start(row.token, row.user);
    APMService& apm = APMService::instance();
    EXPECT_TRUE(apm.initialized());
    EXPECT_EQ(apm.userId().has_value(), row.signedIn);
    EXPECT_EQ(apm.tracesSampler(), row.signedIn ? 1.0 : 0.0);
    EXPECT_EQ(TelemetryAuthBoundary::authenticatedSnapshot().has_value(), row.signedIn);
    if (row.signedIn) {
      EXPECT_EQ(*apm.userId(), "U-1");
    }

    client().captureEvent(crash("boom"));
    drainMainLoop();
    const std::vector<nlohmann::json> events = transport->payloads("event");
    ASSERT_EQ(events.size(), 1u);
    const nlohmann::json& event = events.front();
    EXPECT_EQ(event["release"], "velmora@2.3.4");
    EXPECT_EQ(event["environment"], "prod");
    if (row.signedIn) {
      EXPECT_EQ(event["tags"]["session_id"], *apm.sessionId());
      EXPECT_EQ(event["tags"]["device_id"], "device-1");
      EXPECT_EQ(event["tags"]["user_id"], "U-1");
      EXPECT_EQ(event["tags"]["velmora.telemetry_capture_user"], "U-1");
    } else {
      // The anonymised crash: no tags and no user at all.
      EXPECT_FALSE(event.contains("tags")) << event.dump();
      EXPECT_FALSE(event.contains("user"));
    }
  }
}

TEST_F(ReportingServiceTest, ASecondInitialisationChangesNothing) {
  start("tok", "U-1");
  ReportingClient* first = APMService::instance().client();
  const std::optional<std::string> session = APMService::instance().sessionId();
  start(std::nullopt, std::nullopt);
  EXPECT_EQ(APMService::instance().client(), first);
  EXPECT_EQ(APMService::instance().sessionId(), session);
  EXPECT_EQ(APMService::instance().userId(), "U-1");
}

TEST_F(ReportingServiceTest, WhatLeavesFollowsWhoIsSignedIn) {
  start(std::nullopt, std::nullopt);
  APMService& apm = APMService::instance();
  const std::string atStart = *apm.sessionId();

  // Signed out: a message event is dropped, a crash leaves anonymised, a transaction not at all.
  EXPECT_FALSE(client().captureEvent({{"message", "a plain message"}, {"extra", {{"k", "v"}}}}));
  EXPECT_TRUE(client().captureEvent(crash("while signed out")));
  apm.startLinkedTransaction("signed-out call").second.finish();
  drainMainLoop();
  EXPECT_EQ(transport->payloads("event").size(), 1u);
  EXPECT_TRUE(transport->payloads("transaction").empty());

  apm.setUserContext("ann@example.com", "U-7");
  const std::string afterSignIn = *apm.sessionId();
  transport->wire.clear();
  ASSERT_TRUE(client().captureEvent({{"message", "a plain message"}, {"extra", {{"k", "v"}}}}));
  apm.startLinkedTransaction("signed-in call").second.finish("ok");
  drainMainLoop();
  const std::vector<nlohmann::json> events = transport->payloads("event");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["message"], "a plain message");
  EXPECT_EQ(events[0]["extra"]["k"], "v");
  EXPECT_EQ(events[0]["user"]["id"], "U-7");
  EXPECT_EQ(events[0]["tags"]["velmora.telemetry_capture_user"], "U-7");
  EXPECT_EQ(events[0]["tags"]["velmora.telemetry_auth_epoch"],
            std::to_string(TelemetryAuthBoundary::authEpoch()));
  const std::vector<nlohmann::json> transactions = transport->payloads("transaction");
  ASSERT_EQ(transactions.size(), 1u);
  EXPECT_EQ(transactions[0]["transaction"], "signed-in call");
  EXPECT_EQ(transactions[0]["contexts"]["trace"]["op"], "call");
  EXPECT_EQ(transactions[0]["contexts"]["trace"]["status"], "ok");
  EXPECT_EQ(transactions[0]["tags"]["velmora.telemetry_capture_user"], "U-7");

  apm.clearUserContext();
  EXPECT_FALSE(apm.userId());
  EXPECT_EQ(apm.tracesSampler(), 0.0);
  const std::set<std::string> sessions{atStart, afterSignIn, *apm.sessionId()};
  EXPECT_EQ(sessions.size(), 3u) << "start-up, sign-in and sign-out each have their own session";
  transport->wire.clear();
  client().captureEvent(crash("after sign-out"));
  drainMainLoop();
  ASSERT_EQ(transport->payloads("event").size(), 1u);
  EXPECT_FALSE(transport->payloads("event")[0].contains("user"));
}

TEST_F(ReportingServiceTest, BreadcrumbsAreFilteredReducedAndKeptToTheLastHundred) {
  start("tok", "U-1");
  struct Case {
    const char* name;
    ReportingBreadcrumb breadcrumb;
    std::optional<nlohmann::json> data;  // none: dropped
  };
  const std::vector<Case> cases = {
      {"the log transport's own request",
       {.category = "http", .data = {{"url", "https://api.test/api/v1/logs"}}},
       std::nullopt},
      {"a metric request",
       {.category = "http", .data = {{"url", "https://api.test/api/v1/apm/metrics"}}},
       std::nullopt},
      {"another request keeps its data but not its absent entries",
       {.category = "http", .data = {{"url", "https://api.test/api/v1/me"}, {"status_code", nullptr}}},
       nlohmann::json{{"url", "https://api.test/api/v1/me"}}},
      {"a navigation without a destination",
       {.category = "navigation", .data = {{"from", "/settings?tab=2#x"}, {"to", nullptr}}},
       nlohmann::json{{"from", "/settings"}, {"to", "unnamed_route"}}},
      {"a navigation from nowhere",
       {.category = "navigation", .data = {{"to", "/jobs"}}},
       nlohmann::json{{"to", "/jobs"}, {"from", "app_root"}}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const std::size_t before = client().breadcrumbs().size();
    client().addBreadcrumb(row.breadcrumb);
    if (!row.data) {
      EXPECT_EQ(client().breadcrumbs().size(), before);
      continue;
    }
    ASSERT_EQ(client().breadcrumbs().size(), before + 1);
    EXPECT_EQ(nlohmann::json::parse(client().breadcrumbs().back()["data"].dump()), *row.data);
  }

  for (int i = 0; i < 130; ++i) APMService::instance().addBreadcrumb({{"to", "/r" + std::to_string(i)}}, "n");
  ASSERT_EQ(client().breadcrumbs().size(), 100u);
  EXPECT_EQ(client().breadcrumbs().front()["data"]["to"], "/r30") << "the oldest go first";
  EXPECT_EQ(client().breadcrumbs().back()["category"], "navigation");
  EXPECT_EQ(client().breadcrumbs().back()["level"], "info");
}

TEST_F(ReportingServiceTest, ALinkedTransactionJoinsTheActiveSpanAndFeedsTheTraceContext) {
  start("tok", "U-1");
  APMService& apm = APMService::instance();
  const std::optional<TraceContext> idle = apm.currentTraceContext();
  ASSERT_TRUE(idle);
  EXPECT_EQ(idle->traceId.size(), 32u);
  EXPECT_EQ(idle->spanId.size(), 16u);

  auto [traceId, call] = apm.startLinkedTransaction("outbound call");
  EXPECT_EQ(traceId.size(), 32u);
  EXPECT_NE(traceId, idle->traceId);
  EXPECT_EQ(call.op(), "call");
  EXPECT_EQ(apm.currentTraceContext()->traceId, traceId) << "requests made during the call carry its trace";
  EXPECT_EQ(apm.currentTraceContext()->spanId, call.spanId());

  auto [innerTrace, inner] = apm.startLinkedTransaction("second leg");
  EXPECT_EQ(innerTrace, traceId) << "a call placed while a span is active joins its trace";
  inner.finish("internal_error");
  call.finish("ok");
  EXPECT_EQ(apm.currentTraceContext()->traceId, idle->traceId) << "back to the propagation context";
  drainMainLoop();
  const std::vector<nlohmann::json> transactions = transport->payloads("transaction");
  ASSERT_EQ(transactions.size(), 1u);
  ASSERT_EQ(transactions[0]["spans"].size(), 1u);
  EXPECT_EQ(transactions[0]["spans"][0]["description"], "second leg");
  EXPECT_EQ(transactions[0]["spans"][0]["parent_span_id"], transactions[0]["contexts"]["trace"]["span_id"]);
  EXPECT_EQ(transactions[0]["spans"][0]["status"], "internal_error");
}

engine::RouterConfig routes() {
  auto screen = std::make_shared<engine::ScreenFactory>();
  engine::RouterConfig config;
  config.routes = {engine::GoRoute{.path = "/splash", .screen = screen},
                   engine::GoRoute{.path = "/calls", .screen = screen},
                   engine::GoRoute{.path = "/job/:id", .screen = screen}};
  config.initialLocation = "/splash";
  return config;
}

TEST_F(ReportingServiceTest, NavigationBecomesBreadcrumbsAndTransactionsSentOnlyWithAChildSpan) {
  start("tok", "U-1");
  APMService& apm = APMService::instance();
  engine::Router router(routes());
  RouteTraceObserver observer;
  observer.setSink(std::make_shared<ReportingNavigationSink>());
  observer.attach(router);
  router.go("/calls");
  router.go("/calls");  // the same route again: nothing new

  // A call placed within three seconds of the change becomes a child of the navigation.
  clock.advance(1s);
  auto [traceId, call] = apm.startLinkedTransaction("outbound call");
  EXPECT_EQ(call.op(), "call");
  clock.advance(500ms);
  call.finish("ok");
  clock.advance(2s);  // the navigation finishes by itself and is sent
  router.go("/job/J-1");
  clock.advance(4s);  // without a child span: discarded
  router.go("/splash");
  observer.detach();  // cancelled, and without a child span: discarded too
  router.go("/calls");
  drainMainLoop();

  std::vector<std::string> crumbs;
  for (const ReportJson& crumb : client().breadcrumbs()) {
    crumbs.push_back(crumb["message"].get<std::string>() + " " + crumb["data"]["from"].get<std::string>() +
                     " -> " + crumb["data"]["to"].get<std::string>());
  }
  EXPECT_EQ(crumbs,
            (std::vector<std::string>{
                "Navigate to /splash app_root -> /splash", "Navigate to /calls /splash -> /calls",
                "Navigate to /job/:id /calls -> /job/:id", "Navigate to /splash /job/:id -> /splash"}));
  const std::vector<nlohmann::json> transactions = transport->payloads("transaction");
  ASSERT_EQ(transactions.size(), 1u);
  const nlohmann::json& navigation = transactions[0];
  EXPECT_EQ(navigation["transaction"], "/calls");
  EXPECT_EQ(navigation["contexts"]["trace"]["op"], "navigation");
  EXPECT_EQ(navigation["contexts"]["trace"]["trace_id"], traceId);
  EXPECT_EQ(navigation["contexts"]["trace"]["status"], "ok");
  EXPECT_NEAR(navigation["timestamp"].get<double>() - navigation["start_timestamp"].get<double>(), 3.0, 1e-3);
  ASSERT_EQ(navigation["spans"].size(), 1u);
  EXPECT_EQ(navigation["spans"][0]["op"], "call");
  EXPECT_EQ(navigation["spans"][0]["description"], "outbound call");
}

TEST_F(ReportingServiceTest, DetachCancelsARunningNavigationThatHasAChild) {
  start("tok", "U-1");
  engine::Router router(routes());
  RouteTraceObserver observer;
  observer.setSink(std::make_shared<ReportingNavigationSink>());
  observer.attach(router);
  APMService::instance().startLinkedTransaction("call").second.finish("ok");
  observer.detach();
  drainMainLoop();
  const std::vector<nlohmann::json> transactions = transport->payloads("transaction");
  ASSERT_EQ(transactions.size(), 1u);
  EXPECT_EQ(transactions[0]["transaction"], "/splash");
  EXPECT_EQ(transactions[0]["contexts"]["trace"]["status"], "cancelled");
}

TEST_F(ReportingServiceTest, AFailureThatEscapesABackgroundTaskIsReported) {
  start("tok", "U-1");
  engine::spawn(
      []() -> engine::Task<void> {
        throw std::runtime_error("the disk is full");
        co_return;
      }(),
      "save recording");
  drainMainLoop();
  const std::vector<nlohmann::json> events = transport->payloads("event");
  ASSERT_EQ(events.size(), 1u);
  const nlohmann::json& exception = events[0]["exception"]["values"][0];
  EXPECT_EQ(exception["value"], "the disk is full");
  EXPECT_EQ(exception["mechanism"]["type"], "engine.task");
  EXPECT_EQ(exception["mechanism"]["handled"], false);
  EXPECT_EQ(events[0]["level"], "fatal");
  engine::setTaskFailureHandler(nullptr);
}

TEST_F(ReportingServiceTest, APayloadTooLargeForAnEnvelopeIsShrunkOrDropped) {
  start("tok", "U-1");
  nlohmann::json big = crash(std::string(600 * 1024, 'x'));
  ASSERT_TRUE(client().captureEvent(big));
  nlohmann::ordered_json wide = nlohmann::ordered_json::object();
  for (int i = 0; i < 2000; ++i) wide["k" + std::to_string(i)] = std::string(1000, 'y');
  // Thousands of short texts in a shape the shrinking does not touch: nothing is sent.
  EXPECT_FALSE(client().captureEvent(
      {{"exception", {{"values", {{{"type", "T"}, {"value", "v"}}}}}}, {"contexts", {{"app", wide}}}}));
  drainMainLoop();
  ASSERT_EQ(transport->wire.size(), 1u);
  EXPECT_LE(transport->wire[0].size(), kMaxEnvelopeBytes);
  const nlohmann::json event = transport->payloads("event").at(0);
  EXPECT_TRUE(event["exception"]["values"][0]["value"].get<std::string>().ends_with("...[TRUNCATED]"));
}

}  // namespace
}  // namespace velmora
