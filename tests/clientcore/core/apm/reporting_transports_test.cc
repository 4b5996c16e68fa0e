// The two reporting transports against the fake service, which plays both the service ("/api/v1/apm/...")
// and the external ingest ("/api/7/envelope/"): the DSN, the envelope on the wire (read back by the test's
// own reader), the service's error and span documents, the identity checked again after every wait, the
// results of each side's failures, and the size bound.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/apm/dual_write_transport.h"
#include "clientcore/core/apm/sentry_opensearch_transport.h"
#include "clientcore/core/apm/telemetry_auth_boundary.h"
#include "clientcore/core/apm/telemetry_capture_snapshot.h"
#include "clientcore/core/logging/dev_logger.h"
#include "tests/clientcore/core/apm/envelope_reader.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using testing::FakeReply;
using testing::RecordedRequest;
using testing::runUntilDone;

constexpr const char* kIngestPath = "/api/7/envelope/";
constexpr const char* kErrorsPath = "/api/v1/apm/errors";
constexpr const char* kTracesPath = "/api/v1/apm/traces";

// A coroutine, because the transport's access token callback has to return a task. The value is
// taken by copy, so it lives in the coroutine's frame and a test may change its own variable
// before the task is run.
engine::Task<std::optional<std::string>> answer(std::optional<std::string> value) { co_return value; }

// Binds the payload to whoever is signed in at the moment of the call, so the order of calls
// matters: a payload stamped before a change of user carries the old identity. Somebody must be
// signed in, because the snapshot is dereferenced unchecked; the fixture's constructor sees to
// that with U-1.
ReportJson stamped(ReportJson payload) {
  return bindSentryEventToAuthenticatedSession(payload, *TelemetryAuthBoundary::authenticatedSnapshot());
}

// Builds an envelope from pairs of item type and payload text. The payload is plain text rather
// than JSON so that a test can also send something that does not parse. The default event id is
// the one the tests expect back from send() when an envelope counts as delivered.
ReportingEnvelope envelopeOf(std::vector<std::pair<std::string, std::string>> items,
                             std::optional<std::string> eventId = "e1d2c3b4a5968778695a4b3c2d1e0f00") {
  ReportingEnvelope envelope;
  envelope.eventId = std::move(eventId);
  envelope.sdk = {{"name", "velmora.native"}, {"version", "1.0.0"}};
  envelope.trace = ReportJson{{"trace_id", "0af7651916cd43dd8448eb211c80319c"}};
  envelope.sentAt = "2026-12-27T10:00:00.000Z";
  for (auto& [type, payload] : items) {
    // The items were passed by value, so their payloads can be moved out of the pairs without
    // touching anything the caller still holds.
    envelope.items.push_back(
        {.type = type, .contentType = "application/json", .itemCount = {}, .payload = std::move(payload)});
  }
  return envelope;
}

// The order of the members matters here, because they are initialized in the order they are
// declared. The service must exist before the backend and the DSN ask for its base URL, and the
// dual transport needs both of those. The transport callbacks and the log sink capture this
// fixture and read its fields when called, so a test steers them by assigning to a field.
class ReportingTransportsTest : public ::testing::Test {
 public:
  ReportingTransportsTest() {
    TelemetryAuthBoundary::clear();
    TelemetryAuthBoundary::setAuthenticatedUser("U-1");
    // Each line is copied into a string of the fixture's own, so the checks can read it after the
    // log entry is gone. The sink is set in the constructor's body, when logLines, the last
    // member, already exists.
    setLocalDevLogSink([this](const LocalDevLogEntry& entry) { logLines.emplace_back(entry.line); });
    for (const char* path : {kErrorsPath, kTracesPath}) {
      service.onPost(path, [](const RecordedRequest&, FakeReply& reply) { reply.json({{"ok", true}}); });
    }
    // The status is read for each request, not when the handler is registered, so a test can
    // change ingestStatus between two sends.
    service.onPost(kIngestPath, [this](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"id", "x"}}, ingestStatus);
    });
  }
  ~ReportingTransportsTest() override {
    // The sink captured this fixture, so it has to go before the members are destroyed; a line
    // logged later would otherwise be written into a dead vector. The identity is static state,
    // and clearing it keeps U-1 from reaching the next test.
    setLocalDevLogSink({});
    TelemetryAuthBoundary::clear();
  }

  // Returns copies, so the result stays valid after clearRequests(). The path must match exactly,
  // which means a request sent to a prefixed path is not found here.
  std::vector<RecordedRequest> requestsTo(const std::string& path) const {
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& request : service.requests()) {
      if (request.path == path) found.push_back(request);
    }
    return found;
  }
  // Looks for the text anywhere in a line, so a test can name the stable part of a message and
  // leave out the rest.
  bool logged(const std::string& text) const {
    for (const std::string& line : logLines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  testing::FakeService service;
  int ingestStatus = 200;
  std::optional<std::string> accessToken = "access-1";
  // Runs inside the access token callback, between the transport's decision to send and the
  // token's arrival. Tests use it to change the identity at exactly that point. Left empty, it
  // does nothing.
  std::function<void()> duringTokenRead;
  std::shared_ptr<OpenSearchSentryTransport> backend =
      std::make_shared<OpenSearchSentryTransport>(OpenSearchSentryTransport::Setup{
          .baseUrl = service.baseUrl() + "/api/v1",
          .deviceId = [] { return std::optional<std::string>("device-1"); },
          .sessionId = [] { return std::optional<std::string>("session-1"); },
          .accessToken =
              [this] {
                // The hook runs before the token is copied into the answer, so whatever it changes
                // is already in effect when the transport resumes with the token.
                if (duringTokenRead) duringTokenRead();
                return answer(accessToken);
              },
      });
  std::string dsn = "http://pub-key@" + service.baseUrl().substr(7) + "/prefix/7";
  // create() returns null for a DSN it cannot use, which is why the tests that send through this
  // transport first assert that it exists.
  std::shared_ptr<DualWriteTransport> dual = DualWriteTransport::create(backend, dsn);
  std::vector<std::string> logLines;
};

// Parsing and being usable are separate questions. A DSN needs a scheme, a key and a project id to
// parse; the project id is the last path segment, so /a/b/42 gives 42 and the segments before it
// are dropped, while a port stays in the base URL. Plain http parses for every host in the table,
// but create() accepts it only for the loopback address.
TEST_F(ReportingTransportsTest, TheDsnNamesTheIngestOrNothing) {
  struct Case {
    const char* dsn;
    std::optional<ReportingDsn> parsed;
    bool usable;
  };
  const std::vector<Case> cases = {
      {"https://abc123@o1.ingest.test/42", ReportingDsn{"https://o1.ingest.test", "abc123", "42"}, true},
      {"https://abc123@o1.ingest.test:8443/a/b/42",
       ReportingDsn{"https://o1.ingest.test:8443", "abc123", "42"}, true},
      {"http://abc123@127.0.0.1:9000/5", ReportingDsn{"http://127.0.0.1:9000", "abc123", "5"}, true},
      // Plain http to another machine would carry the reports in the clear.
      {"http://abc123@ingest.test/5", ReportingDsn{"http://ingest.test", "abc123", "5"}, false},
      {"https://@o1.ingest.test/42", std::nullopt, false},
      {"https://o1.ingest.test/42", std::nullopt, false},
      {"https://abc123@o1.ingest.test/", std::nullopt, false},
      {"https://abc123@o1.ingest.test", std::nullopt, false},
      {"abc123@o1.ingest.test/42", std::nullopt, false},
      {"not a dsn at all", std::nullopt, false},
      {"", std::nullopt, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.dsn);
    const std::optional<ReportingDsn> parsed = ReportingDsn::parse(row.dsn);
    // This has to be an assertion that stops the test: the comparisons below dereference
    // row.parsed on the strength of parsed alone.
    ASSERT_EQ(parsed.has_value(), row.parsed.has_value());
    if (parsed) {
      EXPECT_EQ(parsed->ingestBaseUrl, row.parsed->ingestBaseUrl);
      EXPECT_EQ(parsed->publicKey, row.parsed->publicKey);
      EXPECT_EQ(parsed->projectId, row.parsed->projectId);
    }
    // Cleared after parse() and before create(), so the count below covers the lines of create()
    // alone.
    logLines.clear();
    EXPECT_EQ(DualWriteTransport::create(backend, row.dsn) != nullptr, row.usable);
    // A set DSN that cannot be used is one line, which never shows the key.
    const std::size_t expectedLines = row.usable || std::string_view(row.dsn).empty() ? 0 : 1;
    EXPECT_EQ(logLines.size(), expectedLines);
    for (const std::string& line : logLines) EXPECT_EQ(line.find("abc123"), std::string::npos) << line;
  }
}

// Sends one envelope with two items and follows it to both receivers. The ingest gets both items
// byte for byte, while the service gets only the event, rebuilt as an error document; the client
// report makes no request to the errors path.
TEST_F(ReportingTransportsTest, BothSidesGetTheEnvelopeTheIngestExactlyAsBuilt) {
  ASSERT_TRUE(dual);
  // Kept as the dumped text, not as JSON, because the ingest's copy is later compared with it as a
  // string. A payload that was parsed and written again could differ in spacing or key order.
  const std::string event = stamped({{"event_id", "e1"}, {"message", "hello"}, {"level", "warning"}}).dump();
  const std::string report = R"({"discarded_events":[{"reason":"sample_rate","category":"transaction"}]})";
  const std::optional<std::string> result =
      runUntilDone(dual->send(envelopeOf({{"event", event}, {"client_report", report}})));
  // The result is the id of the envelope, not the "e1" inside the event's payload.
  EXPECT_EQ(result, "e1d2c3b4a5968778695a4b3c2d1e0f00");

  const std::vector<RecordedRequest> ingest = requestsTo(kIngestPath);
  ASSERT_EQ(ingest.size(), 1u) << "the path prefix of the DSN is not used";
  EXPECT_EQ(ingest[0].headers.get("Content-Type"), "application/x-sentry-envelope");
  EXPECT_EQ(ingest[0].headers.get("X-Sentry-Auth"), "Sentry sentry_version=7, sentry_key=pub-key");
  // The length counts the bytes of the whole body, including the header lines and line feeds
  // around the payloads.
  EXPECT_EQ(ingest[0].headers.get("Content-Length"), std::to_string(ingest[0].body.size()));
  const testing::ReadEnvelope read = testing::readEnvelope(ingest[0].body);
  EXPECT_EQ(read.header["event_id"], "e1d2c3b4a5968778695a4b3c2d1e0f00");
  EXPECT_EQ(read.header["sdk"]["name"], "velmora.native");
  EXPECT_EQ(read.header["trace"]["trace_id"], "0af7651916cd43dd8448eb211c80319c");
  EXPECT_EQ(read.header["sent_at"], "2026-12-27T10:00:00.000Z");
  ASSERT_EQ(read.items.size(), 2u);
  EXPECT_EQ(read.items[0].header["type"], "event");
  EXPECT_EQ(read.items[0].header["content_type"], "application/json");
  EXPECT_EQ(read.items[0].payload, event);
  EXPECT_EQ(read.items[1].header["type"], "client_report");
  EXPECT_EQ(read.items[1].payload, report);
  // Two items give 1 + 2 * 2 = 5. The last payload is followed by a line feed as well, which the
  // check below pins down.
  EXPECT_EQ(read.framingLineFeeds, 5) << "one after the header, two per item";
  EXPECT_TRUE(ingest[0].body.ends_with(report + "\n"));

  // The service side: the event alone, as its own document, under the identity it was captured for.
  const std::vector<RecordedRequest> errors = requestsTo(kErrorsPath);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].headers.get("Authorization"), "Bearer access-1");
  EXPECT_EQ(errors[0].headers.get("X-Telemetry-Capture-User"), "U-1");
  // The identity has not changed since the event was stamped, so the current epoch equals the
  // captured one and can serve as the expected value.
  EXPECT_EQ(errors[0].headers.get("X-Telemetry-Capture-Epoch"),
            std::to_string(TelemetryAuthBoundary::authEpoch()));
  EXPECT_EQ(errors[0].json()["message"], "hello");
  EXPECT_EQ(errors[0].json()["level"], "warning");
  EXPECT_TRUE(logged("Forwarded envelope to Sentry"));
}

// An id comes back when at least one side delivered, and nothing when both failed. The two sides
// are made to fail independently: the ingest through its status, the service side through a
// payload that is not JSON.
TEST_F(ReportingTransportsTest, EachSideFailsAloneAndTheResultFollowsWhoDelivered) {
  ASSERT_TRUE(dual);
  struct Case {
    const char* name;
    bool decodable;  // an event payload the service side can read
    int ingestStatus;
    bool delivered;
    bool forwardFailureLogged;
  };
  const std::vector<Case> cases = {
      {"both deliver", true, 200, true, false},
      {"another 2xx of the ingest is delivered", false, 202, true, false},
      {"the ingest refuses: the service side's id", true, 429, true, true},
      {"the ingest fails: the service side's id", true, 500, true, true},
      {"the service side cannot read it: the ingest's id", false, 200, true, false},
      {"neither", false, 503, false, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    ingestStatus = row.ingestStatus;
    logLines.clear();
    // The broken text stops only the service side, which has to parse the event. The ingest
    // receives payloads as they are, so with a status of 200 or 202 the envelope still counts as
    // delivered.
    const std::string payload = row.decodable ? stamped({{"message", "m"}}).dump() : std::string("{not json");
    const std::optional<std::string> result = runUntilDone(dual->send(envelopeOf({{"event", payload}})));
    EXPECT_EQ(result.has_value(), row.delivered);
    EXPECT_EQ(logged("Failed to forward to Sentry"), row.forwardFailureLogged);
    // "Failed to send" is not part of "Failed to forward to Sentry", so the two log checks cannot
    // be satisfied by each other's line.
    EXPECT_EQ(logged("Failed to send"), !row.decodable);
  }
}

// The message alone is kMaxEnvelopeBytes long, so the JSON around it is enough to push the
// envelope over the bound. Each side reports its own failure, and the result is empty because
// neither delivered.
TEST_F(ReportingTransportsTest, AnEnvelopePastTheBoundLeavesForNeitherSide) {
  ASSERT_TRUE(dual);
  const std::string huge = stamped({{"message", std::string(kMaxEnvelopeBytes, 'z')}}).dump();
  EXPECT_EQ(runUntilDone(dual->send(envelopeOf({{"event", huge}}))), std::nullopt);
  // Looks at all requests rather than at one path, so a request to either side would fail the
  // test.
  EXPECT_TRUE(service.requests().empty());
  EXPECT_TRUE(logged("Failed to forward to Sentry"));
  EXPECT_TRUE(logged("Failed to send"));
}

// Covers the service side alone. An event may be posted only if it carries both a capture user and
// an epoch, a token is available, and the identity after the token read is still the captured one.
TEST_F(ReportingTransportsTest, TheIdentityIsCheckedAgainAfterEveryWait) {
  struct Case {
    const char* name;
    // A function instead of a finished payload, because stamping has to happen after the loop has
    // signed U-1 in for this row. A payload built together with the table would carry an epoch
    // from before that.
    std::function<ReportJson()> payload;
    std::optional<std::string> token;
    std::function<void()> duringTokenRead;
    bool posted;
  };
  const auto event = [] { return stamped({{"message", "m"}}); };
  const std::vector<Case> cases = {
      {"the session still matches", event, "access-1", nullptr, true},
      {"captured while signed out (no capture tags)",
       [] {
         return ReportJson{{"message", "m"}};
       },
       "access-1", nullptr, false},
      {"tags without the epoch",
       [] {
         return ReportJson{{"message", "m"}, {"tags", {{"velmora.telemetry_capture_user", "U-1"}}}};
       },
       "access-1", nullptr, false},
      {"no access token", event, std::nullopt, nullptr, false},
      {"signed out while the token is read", event, "access-1", [] { TelemetryAuthBoundary::clear(); },
       false},
      {"another user signed in while the token is read", event, "access-1",
       [] { TelemetryAuthBoundary::setAuthenticatedUser("U-2"); }, false},
      {"signed out and in again as the same user", event, "access-1",
       [] {
         TelemetryAuthBoundary::clear();
         TelemetryAuthBoundary::setAuthenticatedUser("U-1");
       },
       false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Clearing first gives each row a fresh sign-in, whatever the hook of the row before left
    // behind: nobody, U-2, or U-1 under a later epoch.
    TelemetryAuthBoundary::clear();
    TelemetryAuthBoundary::setAuthenticatedUser("U-1");
    service.clearRequests();
    accessToken = row.token;
    duringTokenRead = row.duringTokenRead;
    const std::optional<std::string> result =
        runUntilDone(backend->send(envelopeOf({{"event", row.payload().dump()}})));
    duringTokenRead = nullptr;
    EXPECT_EQ(result, "e1d2c3b4a5968778695a4b3c2d1e0f00") << "a skipped item is no failure";
    // A skipped event and a posted one return the same id, so only the count of requests tells
    // them apart. It holds for one row because the requests are cleared before each send.
    EXPECT_EQ(requestsTo(kErrorsPath).size(), row.posted ? 1u : 0u);
  }
}

// Turns one event with nearly every source field into a document and checks where each column
// comes from, then does the same with an almost empty event to pin down the defaults.
TEST_F(ReportingTransportsTest, AnErrorDocumentHasItsColumnsInOrder) {
  const ReportJson event = stamped({
      {"event_id", "ev-1"},
      {"timestamp", "2026-12-27T09:00:00.250Z"},
      {"platform", "native"},
      {"level", "fatal"},
      {"exception",
       {{"values",
         {{{"type", "std::out_of_range"},
           {"value", "index 9"},
           {"mechanism", {{"type", "engine.task"}}},
           {"stacktrace",
            {{"frames",
              {{{"function", "main"}, {"filename", "main.cc"}, {"lineno", 10}},
               {{"function", "run"}, {"filename", "loop.cc"}},
               {{"filename", "deep.cc"}, {"lineno", 3}}}}}}}}}}},
      {"contexts",
       {{"trace", {{"trace_id", "t-1"}, {"span_id", "s-1"}}},
        {"device", {{"model", "ThinkPad"}}},
        {"os", {{"name", "Linux"}, {"version", "6.1"}}},
        {"app", {{"app_version", "2.3.4"}}},
        {"extra", {{"a", 1}, {"b", 1}}}}},
      {"user", {{"id", "U-1"}}},
      {"breadcrumbs", {{{"message", "Navigate to /calls"}}}},
      {"extra", {{"b", 2}, {"c", 3}}},
  });
  const ReportJson document = backend->errorDocument(event);
  std::vector<std::string> keys;
  // The expected list is not alphabetical, so this holds only as long as ReportJson keeps its keys
  // in the order they were inserted. A sorting JSON type would fail here.
  for (const auto& [key, value] : document.items()) keys.push_back(key);
  EXPECT_EQ(
      keys,
      (std::vector<std::string>{
          "error_id", "type",       "timestamp",      "platform", "level",       "device_id", "session_id",
          "trace_id", "span_id",    "exception_type", "message",  "stacktrace",  "mechanism", "device_model",
          "os_name",  "os_version", "app_version",    "user_id",  "breadcrumbs", "tags",      "extra"}));
  EXPECT_EQ(document["error_id"], "ev-1");
  EXPECT_EQ(document["type"], "crash");
  EXPECT_EQ(document["device_id"], "device-1");
  EXPECT_EQ(document["session_id"], "session-1");
  EXPECT_EQ(document["exception_type"], "std::out_of_range");
  EXPECT_EQ(document["message"], "index 9");
  // Frames arrive with the outermost call first and are printed in reverse, so deep.cc leads and
  // main comes last. A frame without a function prints "unknown", and one without a line number
  // prints "?".
  EXPECT_EQ(document["stacktrace"], "  at unknown (deep.cc:3)\n  at run (loop.cc:?)\n  at main (main.cc:10)");
  EXPECT_EQ(document["mechanism"], "engine.task");
  EXPECT_EQ(document["os_version"], "6.1");
  // The event above lists no tags of its own; this one was added by stamped() and has to survive
  // into the document.
  EXPECT_EQ(document["tags"]["velmora.telemetry_capture_user"], "U-1");
  // Merged from two places: the extra context gives a = 1 and b = 1, then the event's own extra
  // sets b = 2 and adds c = 3. For an equal key the event's own value wins.
  EXPECT_EQ(document["extra"], (ReportJson{{"a", 1}, {"b", 2}, {"c", 3}}));

  // Without contexts: no trace keys at all, the context columns null; the defaults of the rest.
  const ReportJson bare = backend->errorDocument({{"message", {{"formatted", "formatted text"}}}});
  EXPECT_FALSE(bare.contains("trace_id"));
  EXPECT_FALSE(bare.contains("span_id"));
  EXPECT_TRUE(bare["device_model"].is_null());
  EXPECT_TRUE(bare["breadcrumbs"].is_null());
  EXPECT_EQ(bare["type"], "error");
  EXPECT_EQ(bare["platform"], "unknown");
  EXPECT_EQ(bare["level"], "error");
  EXPECT_EQ(bare["message"], "formatted text");
  EXPECT_EQ(bare["extra"], ReportJson::object());
  // This event has no event_id, so the document gets a generated one instead of a null column.
  EXPECT_EQ(bare["error_id"].get<std::string>().size(), 36u);
}

// No exception, or an empty list of them, is an "error". An exception is a "crash" unless its
// mechanism names a hang or an ANR, each accepted in the two spellings listed; a missing mechanism
// counts as a crash too.
TEST_F(ReportingTransportsTest, TheEventTypeComesFromTheFirstExceptionsMechanism) {
  struct Case {
    ReportJson exception;
    const char* type;
  };
  const std::vector<Case> cases = {
      {nullptr, "error"},
      {ReportJson{{"values", ReportJson::array()}}, "error"},
      {ReportJson{{"values", {{{"type", "E"}}}}}, "crash"},
      {ReportJson{{"values", {{{"mechanism", {{"type", "AppHang"}}}}}}}, "hang"},
      {ReportJson{{"values", {{{"mechanism", {{"type", "app_hang"}}}}}}}, "hang"},
      {ReportJson{{"values", {{{"mechanism", {{"type", "ANR"}}}}}}}, "anr"},
      {ReportJson{{"values", {{{"mechanism", {{"type", "anr"}}}}}}}, "anr"},
      {ReportJson{{"values", {{{"mechanism", {{"type", "engine.task"}}}}}}}, "crash"},
  };
  for (const Case& row : cases) {
    ReportJson event = ReportJson::object();
    // A null in the table stands for an event without the key at all, not for one whose exception
    // is null.
    if (!row.exception.is_null()) event["exception"] = row.exception;
    EXPECT_EQ(OpenSearchSentryTransport::eventType(event), row.type) << event.dump();
  }
}

TEST_F(ReportingTransportsTest, ATransactionBecomesItsSpanAndItsChildren) {
  const ReportJson transaction = stamped({
      {"type", "transaction"},
      {"transaction", "/calls"},
      {"platform", "native"},
      {"start_timestamp", 1.5},
      {"timestamp", "2026-12-27T10:00:03.123456Z"},
      {"contexts",
       {{"trace", {{"trace_id", "t-1"}, {"span_id", "root"}}}, {"app", {{"app_version", "2.3.4"}}}}},
      {"user", {{"id", "U-1"}}},
      {"tags", {{"platform", "from-tags"}}},
      {"spans",
       {{{"span_id", "c1"},
         {"op", "http.client"},
         {"start_timestamp", 2},
         {"timestamp", "2.25"},
         {"status", "ok"},
         {"data", {{"method", "GET"}, {"url", "https://api.test/me"}, {"status_code", nullptr}}}},
        {{"span_id", "c2"},
         {"parent_span_id", "c1"},
         {"op", "db.query"},
         {"description", "select"},
         {"start_timestamp", 2},
         {"timestamp", 3}},
        {{"span_id", "c3"}, {"op", "call"}, {"start_timestamp", "yesterday"}, {"timestamp", 3}},
        "not a span"}},
  });
  const ReportJson spans = backend->spanDocuments(transaction);
  // Five candidates give three documents: the transaction, c1 and c2. The start of c3 does not
  // parse and the last entry is not an object, so both are dropped without costing the others.
  ASSERT_EQ(spans.size(), 3u) << spans.dump();
  EXPECT_EQ(spans[0]["span_id"], "root");
  EXPECT_TRUE(spans[0]["parent_span_id"].is_null());
  EXPECT_EQ(spans[0]["name"], "/calls");
  EXPECT_EQ(spans[0]["kind"], "INTERNAL");
  EXPECT_EQ(spans[0]["start_time_unix_nano"], 1500000000);
  // An ISO-8601 text keeps only its whole milliseconds; seconds times 1e9 carries the product's error.
  EXPECT_EQ(spans[0]["end_time_unix_nano"],
            static_cast<std::int64_t>(std::trunc(1798365603123 / 1000.0 * 1e9)));
  // The transaction has no status either, yet it reads as OK, while the child c2 below becomes
  // ERROR. The two defaults differ.
  EXPECT_EQ(spans[0]["status"], "OK");
  EXPECT_EQ(spans[0]["attributes"]["service.name"], "velmora-mobile");
  EXPECT_EQ(spans[0]["attributes"]["platform"], "from-tags") << "tags overwrite equal attributes";
  EXPECT_EQ(spans[0]["attributes"]["session.id"], "session-1");
  EXPECT_EQ(spans[0]["attributes"]["user.id"], "U-1");
  EXPECT_EQ(spans[0]["attributes"]["app.version"], "2.3.4");

  EXPECT_EQ(spans[1]["parent_span_id"], "root") << "a child without a parent hangs under the transaction";
  EXPECT_EQ(spans[1]["name"], "http.client");
  EXPECT_EQ(spans[1]["kind"], "CLIENT");
  EXPECT_EQ(spans[1]["status"], "OK");
  EXPECT_EQ(spans[1]["end_time_unix_nano"], 2250000000);
  // Compared as a whole, so it also shows what a child lacks: the null status_code gives no
  // attribute, and the session, user and tags stay on the transaction's span.
  EXPECT_EQ(spans[1]["attributes"], (ReportJson{{"service.name", "velmora-mobile"},
                                                {"device.id", "device-1"},
                                                {"span.op", "http.client"},
                                                {"http.method", "GET"},
                                                {"http.url", "https://api.test/me"}}));
  EXPECT_EQ(spans[2]["parent_span_id"], "c1");
  EXPECT_EQ(spans[2]["name"], "select");
  EXPECT_EQ(spans[2]["kind"], "CLIENT");
  EXPECT_EQ(spans[2]["status"], "ERROR") << "a child without a status";

  // Posted as one batch; a transaction whose start does not parse still sends its children.
  ReportJson unstarted = transaction;
  unstarted["start_timestamp"] = "not a time";
  EXPECT_TRUE(runUntilDone(backend->send(envelopeOf({{"transaction", unstarted.dump()}}))));
  const std::vector<RecordedRequest> traces = requestsTo(kTracesPath);
  ASSERT_EQ(traces.size(), 1u);
  // Without a usable start the transaction's own span is gone, which leaves c1 and c2; c3 is still
  // dropped for its own start.
  EXPECT_EQ(traces[0].json()["spans"].size(), 2u);
  EXPECT_EQ(traces[0].headers.get("X-Telemetry-Capture-User"), "U-1");

  // Without the transaction's span id there is nothing to send.
  ReportJson unnamed = transaction;
  unnamed["contexts"]["trace"].erase("span_id");
  EXPECT_TRUE(backend->spanDocuments(unnamed).empty());
  service.clearRequests();
  runUntilDone(backend->send(envelopeOf({{"transaction", unnamed.dump()}})));
  EXPECT_TRUE(requestsTo(kTracesPath).empty());
  EXPECT_TRUE(logged("No spans to send for \"/calls\", skipping"));
}

TEST_F(ReportingTransportsTest, SpanKindsAndTimestamps) {
  for (const auto& [op, kind] :
       std::vector<std::pair<std::string, std::string>>{{"http.server", "SERVER"},
                                                        {"http.client", "CLIENT"},
                                                        {"http", "CLIENT"},
                                                        {"db", "CLIENT"},
                                                        {"db.query", "CLIENT"},
                                                        {"dbx", "INTERNAL"},
                                                        {"ui.load", "INTERNAL"},
                                                        {"navigation", "INTERNAL"}}) {
    EXPECT_EQ(OpenSearchSentryTransport::spanKind(op), kind) << op;
  }
  struct Case {
    ReportJson value;
    std::optional<double> seconds;
  };
  for (const Case& row : std::vector<Case>{{1.5, 1.5},
                                           {"1.5", 1.5},
                                           {"1970-01-01T00:00:01.500999Z", 1.5},
                                           {"1970-01-01T00:00:02Z", 2.0},
                                           {"soon", std::nullopt},
                                           {"", std::nullopt},
                                           {true, std::nullopt},
                                           {nullptr, std::nullopt}}) {
    EXPECT_EQ(OpenSearchSentryTransport::parseTimestamp(row.value), row.seconds) << row.value.dump();
  }
}

// A post the service refuses is not treated like a payload that cannot be read: send() still
// returns the envelope's id, and the failure shows only in the local log.
TEST_F(ReportingTransportsTest, AFailedPostIsOneLocalLineAndNothingElse) {
  std::vector<std::string> remote;
  setRemoteDevLogSink([&remote](const DevLogRecord& record) { remote.push_back(record.message); });
  service.onPost(kErrorsPath, [](const RecordedRequest&, FakeReply& reply) { reply.json({}, 500); });
  EXPECT_TRUE(runUntilDone(backend->send(envelopeOf({{"event", stamped({{"message", "m"}}).dump()}}))));
  // The sink holds a reference to the local vector, so it must be removed before the test returns.
  setRemoteDevLogSink({});
  EXPECT_TRUE(logged("Failed to send error"));
  EXPECT_TRUE(remote.empty()) << "telemetry never feeds itself";
}

}  // namespace
}  // namespace velmora
