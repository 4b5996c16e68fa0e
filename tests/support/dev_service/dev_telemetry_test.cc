// The dev service's telemetry endpoints: what the client's real transports send arrives, and each batch is
// one line that says what it was; what cannot be read is refused and said so.
#include "tests/support/dev_service/dev_telemetry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/apm/dual_write_transport.h"
#include "engine/http/http_client.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {
namespace {

namespace http = engine::http;

// The sink appends in arrival order, so a test can compare the whole log in one assertion, refused
// requests included.
class DevTelemetryTest : public ::testing::Test {
 public:
  DevTelemetryTest() {
    serveDevTelemetry(service, [this](const std::string& line) { lines.push_back(line); });
  }

  // Accepting every status in validateStatus lets a refusal come back as a plain number, which the
  // 400 case below compares like any other answer.
  int post(const std::string& path, nlohmann::json body) {
    http::HttpClient client(
        {.baseUrl = service.baseUrl() + "/api/v1", .validateStatus = [](int) { return true; }});
    return runUntilDone(client.post(path, http::RequestBody(std::move(body)))).statusCode;
  }

  FakeService service;
  std::vector<std::string> lines;
};

TEST_F(DevTelemetryTest, EachBatchIsOneLine) {
  // The first span has no span.op and is logged as (transaction); the second has the op "call",
  // which is what its brackets show.
  EXPECT_EQ(post("/apm/traces", {{"spans",
                                  {{{"name", "/calls"}, {"attributes", {{"service.name", "velmora-mobile"}}}},
                                   {{"name", "outbound call"}, {"attributes", {{"span.op", "call"}}}}}}}),
            200);
  // The line prints method, path and status ahead of the value, and 12.0 loses its fraction to
  // read "12 ms".
  EXPECT_EQ(
      post("/apm/metrics", {{"metric_name", "http.client.request.duration"},
                            {"value", 12.0},
                            {"dimensions", {{"method", "GET"}, {"path", "/me"}, {"status_code", "200"}}}}),
      200);
  EXPECT_EQ(post("/apm/errors", {{"type", "crash"}, {"exception_type", "std::runtime_error"}}), 200);
  // A JSON array is well-formed but is no report object, so it is refused, yet it still leaves the
  // fourth line expected below.
  EXPECT_EQ(post("/apm/errors", nlohmann::json::array()), 400);

  // The ingest's address, reached by the client's own forwarding transport.
  auto forwarding = DualWriteTransport::create(nullptr, "http://dev@" + service.baseUrl().substr(7) + "/1");
  ASSERT_TRUE(forwarding);
  ReportingEnvelope envelope;
  envelope.eventId = "abc123";
  envelope.items.push_back(
      {.type = "event", .contentType = "application/json", .itemCount = {}, .payload = R"({"message":"m"})"});
  envelope.items.push_back({.type = "client_report", .contentType = {}, .itemCount = {}, .payload = "{}"});
  EXPECT_EQ(runUntilDone(forwarding->send(envelope)), "abc123");

  // An exact match of the whole vector: five readable or refused posts give five lines in the
  // order sent, and an extra or missing line fails too.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Telemetry: trace batch of 2 spans: /calls (transaction), outbound call (call)",
                       "Telemetry: metric http.client.request.duration GET /me 200 12 ms",
                       "Telemetry: error report crash: std::runtime_error",
                       "Telemetry: unreadable error report",
                       "Telemetry: error-report envelope abc123 with items event, client_report",
                   }));
}

TEST_F(DevTelemetryTest, AnEnvelopeThatDoesNotAddUpIsUnreadable) {
  // In turn: a header that is not JSON, an item that claims 99 bytes where only a few remain, an
  // item without a length, and a lone header with no newline after it.
  for (const std::string& body :
       {std::string("not json\n"), std::string("{}\n{\"type\":\"event\",\"length\":99}\n{}\n"),
        std::string("{}\n{\"type\":\"event\"}\n{}\n"), std::string("{}")}) {
    EXPECT_EQ(describeEnvelope(body), "unreadable error-report envelope") << body;
  }
  // No items at all is still readable as long as the header line is complete; the list then reads
  // "(none)".
  EXPECT_EQ(describeEnvelope("{\"event_id\":\"e\"}\n"), "error-report envelope e with items (none)");
}

}  // namespace
}  // namespace velmora::testing
