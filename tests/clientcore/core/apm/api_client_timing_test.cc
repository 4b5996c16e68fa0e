// The REST client as the timing interceptor sees it: the trace headers it sets, the identity it measures
// under, and a 401 settled by a refreshed retry, which is measured once, as the retry.
#include <gtest/gtest.h>

#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/telemetry_auth_boundary.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::testing {
namespace {

// Adds a telemetry user, a device id, a fresh session and a metrics route to the API client
// fixture. No access token is stored here: a test that wants its requests reported calls signIn
// itself.
class ApiClientTimingTest : public ApiClientTest {
 protected:
  // The space in the device id is deliberate test data: it must be encoded in the baggage header
  // and stay as it is in the metric body.
  ApiClientTimingTest() {
    TelemetryAuthBoundary::setAuthenticatedUser("U-7");
    APMService::instance().setDeviceId("dev 9");
    session = APMService::instance().rotateSession();
    service.onPost("/api/v1/apm/metrics", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
  }
  // The signed-in telemetry user is static state, so it would otherwise carry over into the next
  // test.
  ~ApiClientTimingTest() override { TelemetryAuthBoundary::clear(); }

  // The service records metric posts among the ordinary requests, so they are picked out by path,
  // in the order they are held there.
  std::vector<RecordedRequest> metrics() const {
    std::vector<RecordedRequest> found;
    for (const auto& request : service.requests()) {
      if (request.path == "/api/v1/apm/metrics") found.push_back(request);
    }
    return found;
  }

  std::string session;
};

TEST_F(ApiClientTimingTest, aRequestCarriesTheTraceAndIsMeasuredUnderTheSignedInUser) {
  signIn("access-7");
  service.onGet("/api/v1/me/contacts/:id", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
  runUntilDone(api->get("/me/contacts/+4930123456"));
  // The metric may arrive after the caller has its answer, so the test waits for the first one and
  // then drains, which gives a second one the chance to show up in the count.
  ASSERT_TRUE(runMainLoopUntil([&] { return !metrics().empty(); }));
  drainMainLoop();

  const TraceContext trace = *APMService::instance().currentTraceContext();
  const RecordedRequest& call = service.requests().front();
  // The traceparent parts are the version 00, the trace id, the span id and the flags 01, which
  // mark the trace as sampled.
  EXPECT_EQ(call.headers.get("traceparent"), "00-" + trace.traceId + "-" + trace.spanId + "-01");
  EXPECT_EQ(call.headers.get("baggage"), "session_id=" + session + ",device_id=dev%209");

  ASSERT_EQ(metrics().size(), 1u) << "the metric send went through the REST client's own hooks";
  const RecordedRequest metric = metrics().front();
  EXPECT_EQ(metric.headers.get("Authorization"), "Bearer access-7");
  EXPECT_EQ(metric.headers.get("X-Telemetry-Capture-User"), "U-7");
  EXPECT_FALSE(metric.headers.contains("baggage"));
  const nlohmann::json body = metric.json();
  EXPECT_EQ(body["trace_id"], trace.traceId);
  EXPECT_EQ(body["device_id"], "dev 9");
  // The phone number is replaced by a placeholder, so it does not become part of the metric's
  // path.
  EXPECT_EQ(body["dimensions"]["path"], "/me/contacts/:id");
  EXPECT_EQ(body["dimensions"]["status_code"], "200");
}

TEST_F(ApiClientTimingTest, aFirstAttemptSettledByARetryIsNotMeasuredTheRetryIs) {
  signIn("access-7");
  int calls = 0;
  service.onGet("/api/v1/me/profile", [&](const RecordedRequest&, FakeReply& reply) {
    // The first call gets a 401 and the second the profile, so the caller sees only "Ada". Two
    // calls and one metric with status 200 show that the failed attempt left no metric.
    if (++calls == 1) {
      reply.json({{"code", "token_expired"}}, 401);
    } else {
      reply.json({{"name", "Ada"}});
    }
  });
  EXPECT_EQ(runUntilDone(api->get("/me/profile")).json()["name"], "Ada");
  ASSERT_TRUE(runMainLoopUntil([&] { return !metrics().empty(); }));
  drainMainLoop();
  ASSERT_EQ(metrics().size(), 1u);
  EXPECT_EQ(metrics().front().json()["dimensions"]["status_code"], "200");
  EXPECT_EQ(calls, 2);
}

// The constructor has already set a telemetry user, so what is missing here is the token and not
// the identity.
TEST_F(ApiClientTimingTest, withoutATokenNothingIsMeasuredOrReported) {
  service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
  EXPECT_THROW(runUntilDone(api->get("/me/profile")), engine::http::HttpError);  // blocked before it leaves
  service.onGet("/api/v1/auth/api-keys", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
  runUntilDone(api->get("/auth/api-keys"));  // sent without a token: no credential to report it with
  drainMainLoop();
  // A request once a token is stored is reported, and alone.
  signIn("access-7");
  service.onGet("/api/v1/me/later", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
  runUntilDone(api->get("/me/later"));
  ASSERT_TRUE(runMainLoopUntil([&] { return !metrics().empty(); }));
  drainMainLoop();
  // The recorded requests are never cleared in this test, so a late metric from either earlier
  // request would raise this count above one.
  ASSERT_EQ(metrics().size(), 1u);
  EXPECT_EQ(metrics().front().json()["dimensions"]["path"], "/me/later");
  EXPECT_EQ(service.requests().front().path, "/api/v1/auth/api-keys") << "a blocked request was sent";
}

}  // namespace
}  // namespace velmora::testing
