// Request timing metrics: a real HttpClient with the interceptor installed, against the fake service, which
// also takes the metrics at "/api/v1/apm/metrics". Time is a FakeClock, so durations are exact.
#include "clientcore/core/apm/http_timing_interceptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "clientcore/core/apm/telemetry_auth_boundary.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/cancel_token.h"
#include "engine/async/fake_clock.h"
#include "engine/async/sleep_for.h"
#include "engine/http/function_interceptor.h"
#include "engine/platform/json_preferences.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/fake_time.h"
#include "tests/support/platform_fakes/memory_secure_store.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

namespace http = engine::http;
using namespace std::chrono_literals;
using testing::drainMainLoop;
using testing::FakeReply;
using testing::FakeStream;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;

// This is the full path as the service records it. Paths given to the client leave out "/api/v1",
// which is part of its base URL.
constexpr const char* kMetricsPath = "/api/v1/apm/metrics";

// A keyring during whose read the user signs out, as a sign-out may complete while a sender waits for the
// access token.
class KeyringThatSignsOutWhileReading final : public testing::MemorySecureStore {
 public:
  // This is a plain function, not a coroutine, so the sign-out happens as soon as it is called,
  // before the returned task is awaited. The token is still delivered, which leaves the changed
  // identity as the only reason not to send.
  engine::Task<std::optional<std::string>> read(std::string key) override {
    TelemetryAuthBoundary::clear();
    return MemorySecureStore::read(std::move(key));
  }
};

// Public, so that the table rows below can drive the fixture they are given.
// What the session store answers when there is no session to read.
engine::Task<std::optional<std::string>> noStoredSession() { co_return std::nullopt; }

// Joins a real client and the interceptor to the fake service, a keyring in memory and a fake
// clock. A test sends a request through the client and then calls onlyMetric or expectNoMetric to
// judge what reached the metrics route.
class HttpTimingTest : public ::testing::Test {
 public:
  // The telemetry boundary is static state, so it is cleared before this test's user is set. The
  // sentinel route exists for expectNoMetric.
  HttpTimingTest() {
    TelemetryAuthBoundary::clear();
    setLocalDevLogSink([this](const LocalDevLogEntry& entry) { logLines.emplace_back(entry.line); });
    setRemoteDevLogSink([this](const DevLogRecord& record) { remoteMessages.push_back(record.message); });
    service.onPost(kMetricsPath, [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"ok", true}});
    });
    service.onGet("/api/v1/sentinel", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
    client->addInterceptor(timing);
    storeToken("access-1");
    TelemetryAuthBoundary::setAuthenticatedUser("U-1");
  }
  // Both sinks capture this fixture; left installed, they would write into vectors that no longer
  // exist.
  ~HttpTimingTest() override {
    setLocalDevLogSink({});
    setRemoteDevLogSink({});
    TelemetryAuthBoundary::clear();
  }

  // The keyring changed behind the session store's back, so a session store that has not read it yet
  // takes the place of the one that may have.
  void storeToken(const std::string& token) {
    runUntilDone(keyring->write(std::string(AuthTokens::kAccessTokenKey), token));
    rereadKeyring();
  }
  void removeToken() {
    runUntilDone(keyring->remove(std::string(AuthTokens::kAccessTokenKey)));
    rereadKeyring();
  }
  void rereadKeyring() {
    // The interceptor's closure looks at this field on each call, so the new store takes effect at
    // once. A null field stays null, which keeps a test without a session store as it is.
    if (tokens) tokens = std::make_shared<AuthTokens>(keyring, preferences);
  }

  std::vector<RecordedRequest> metrics() const {
    std::vector<RecordedRequest> found;
    for (const auto& request : service.requests()) {
      if (request.path == kMetricsPath) found.push_back(request);
    }
    return found;
  }

  // The one metric the measured request produced.
  RecordedRequest onlyMetric() {
    // The function returns a value, so it cannot use ASSERT_TRUE, which returns without one. When
    // nothing arrived, an empty request is returned below instead of calling front() on an empty
    // vector.
    EXPECT_TRUE(runMainLoopUntil([&] { return !metrics().empty(); })) << "no metric arrived";
    drainMainLoop();
    const std::vector<RecordedRequest> sent = metrics();
    EXPECT_EQ(sent.size(), 1u) << "the metric send was measured, or sent twice";
    return sent.empty() ? RecordedRequest{} : sent.front();
  }

  // Shows that the measured request produced no metric: a later request that is measured, under a
  // signed-in user with a token, gets there alone. The measured request's send (if there were one) starts
  // before the later request does.
  void expectNoMetric() {
    // Draining comes first so that a send still under way runs into the identity and token the
    // test left behind. Supplying the missing ones earlier could let that send through or change
    // why it stopped.
    drainMainLoop();
    // A user is set only when there is none, so a row that ended under another account, such as
    // U-2, keeps it.
    if (!TelemetryAuthBoundary::authenticatedSnapshot())
      TelemetryAuthBoundary::setAuthenticatedUser("U-later");
    if (!keyring->entries().contains(std::string(AuthTokens::kAccessTokenKey))) storeToken("access-later");
    // A second of its own, so that the metrics' pace cannot be what keeps the sentinel's metric back.
    clock.advance(std::chrono::seconds(1));
    runUntilDone(client->get("/sentinel"));
    ASSERT_TRUE(runMainLoopUntil([&] { return !metrics().empty(); })) << "the later request was not measured";
    drainMainLoop();
    // A metric that should not exist would carry the measured request's path, such as "/me/x", and
    // fail here.
    for (const RecordedRequest& metric : metrics()) {
      EXPECT_EQ(metric.json()["dimensions"]["path"], "/sentinel") << metric.body;
    }
  }

  // Holds the answer of `path` open until release() (the head is sent, the body follows).
  void holdAnswer(const std::string& path) {
    service.onGet("/api/v1" + path, [this](const RecordedRequest&, FakeReply& reply) {
      // The stream is kept in the fixture, so a non-null held also tells a test that the request
      // has reached the service.
      held = reply.stream("application/json");
    });
  }
  void release(const std::string& body) {
    // A failed ASSERT_TRUE leaves only this function, not the test that called it.
    ASSERT_TRUE(runMainLoopUntil([&] { return held != nullptr; }));
    held->push(body);
    held->end();
  }

  // Members are built in this order and destroyed in reverse, so the fake time is in place before
  // the service, the interceptor and the client exist and outlives them all.
  velmora::testing::FakeTime clock;
  testing::FakeService service;
  std::shared_ptr<testing::MemorySecureStore> keyring = std::make_shared<testing::MemorySecureStore>();
  std::shared_ptr<engine::platform::JsonPreferences> preferences =
      std::make_shared<engine::platform::JsonPreferences>(testing::makeTempDir("timing"));
  std::shared_ptr<AuthTokens> tokens = std::make_shared<AuthTokens>(keyring, preferences);
  std::optional<std::string> deviceId = "dev-1";
  // Both closures read the fixture's fields when they are called, not when they are made. A test
  // can therefore change deviceId or swap tokens after construction.
  std::shared_ptr<HTTPTimingInterceptor> timing = std::make_shared<HTTPTimingInterceptor>(
      service.baseUrl() + "/api/v1", [this] { return deviceId; },
      [this] { return tokens ? tokens->getAccessToken() : noStoredSession(); });
  std::unique_ptr<http::HttpClient> client =
      std::make_unique<http::HttpClient>(http::HttpClientOptions{.baseUrl = service.baseUrl() + "/api/v1"});
  std::shared_ptr<FakeStream> held;
  std::vector<std::string> logLines;
  std::vector<std::string> remoteMessages;
};

// An ordered_json keeps the keys in the order they were sent, whereas a plain json sorts them, so
// the result can be compared with an exact list.
std::vector<std::string> keysOf(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

TEST_F(HttpTimingTest, aRequestBecomesOneMetricSentUnderItsCaptureIdentity) {
  // Taken before the request starts, because the metric must carry the epoch that held at that
  // moment.
  const TelemetryAuthSnapshot captured = *TelemetryAuthBoundary::authenticatedSnapshot();
  holdAnswer("/me/jobs/4f1c2a7e-9b2d-4c1e-8f3a-0d5e6b7c8d9e/attempts");
  http::HttpOptions options;
  options.headers.set("traceparent", "00-0af7651916cd43dd8448eb211c80319c-b7ad6b7169203331-01");
  engine::Task<http::HttpResponse> request =
      client->get("/me/jobs/4f1c2a7e-9b2d-4c1e-8f3a-0d5e6b7c8d9e/attempts", std::move(options));
  std::optional<http::HttpResponse> response;
  // The request runs beside the test, which has to move the clock before the answer ends. The task
  // and the output are parameters, not captures: parameters live in the coroutine's frame, while
  // the closure is a temporary that is gone once this statement ends.
  engine::spawn([](engine::Task<http::HttpResponse> task, std::optional<http::HttpResponse>& out)
                    -> engine::Task<void> { out = co_await std::move(task); }(std::move(request), response),
                "request");
  ASSERT_TRUE(runMainLoopUntil([&] { return held != nullptr; }));
  // The clock moves after the request has arrived and before the body is released, so the time
  // spent waiting for the body counts. 1,999 µs is cut down to 1 ms; rounding would give 2.
  clock.advance(1999us);
  release(R"({"attempts":[]})");
  ASSERT_TRUE(runMainLoopUntil([&] { return response.has_value(); }));
  EXPECT_EQ(response->json(), nlohmann::json({{"attempts", nlohmann::json::array()}}))
      << "the answer changed";

  const RecordedRequest metric = onlyMetric();
  EXPECT_EQ(metric.method, "POST");
  EXPECT_EQ(metric.headers.get("Content-Type"), "application/json");
  EXPECT_EQ(metric.headers.get("Authorization"), "Bearer access-1");
  EXPECT_EQ(metric.headers.get("X-Telemetry-Capture-User"), "U-1");
  EXPECT_EQ(metric.headers.get("X-Telemetry-Capture-Epoch"), std::to_string(captured.authEpoch));
  // The metric is a request of its own and must not pass on the trace header of the request it
  // describes.
  EXPECT_FALSE(metric.headers.contains("traceparent"));
  EXPECT_FALSE(metric.headers.contains("Cookie"));

  const nlohmann::ordered_json body = nlohmann::ordered_json::parse(metric.body);
  EXPECT_EQ(keysOf(body), (std::vector<std::string>{"metric_name", "metric_type", "value", "service",
                                                    "device_id", "dimensions", "trace_id", "timestamp"}));
  EXPECT_EQ(body["metric_name"], "http.client.request.duration");
  EXPECT_EQ(body["metric_type"], "histogram");
  // The raw text is searched because a parsed 1 and 1.0 compare equal. The comma in the pattern
  // rules out longer fractions such as 1.05.
  EXPECT_NE(metric.body.find(R"("value":1.0,)"), std::string::npos) << "1,999 µs is 1 ms, sent as a float";
  EXPECT_EQ(body["service"], "velmora-client");
  EXPECT_EQ(body["device_id"], "dev-1");
  EXPECT_EQ(body["trace_id"], "0af7651916cd43dd8448eb211c80319c");
  // The fraction may have three or six digits, and the time must be in UTC, marked by Z.
  EXPECT_TRUE(std::regex_match(body["timestamp"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?Z)")))
      << body["timestamp"];
  const nlohmann::ordered_json& dimensions = body["dimensions"];
  // The list is exact, so it also shows that a successful request has no error_type.
  EXPECT_EQ(keysOf(dimensions),
            (std::vector<std::string>{"method", "path", "status_code", "platform", "error"}));
  EXPECT_EQ(dimensions["method"], "GET");
  // Only the UUID is replaced; the words around it stay, so requests for different jobs share one
  // path.
  EXPECT_EQ(dimensions["path"], "/me/jobs/:id/attempts");
  EXPECT_EQ(dimensions["status_code"], "200");
  EXPECT_EQ(dimensions["platform"], "linux");
  EXPECT_EQ(dimensions["error"], false);
}

TEST_F(HttpTimingTest, eachOutcomeIsTaggedWithItsStatusAndFailureKind) {
  struct Case {
    const char* name;
    // Null means that no route is registered, as for the refused connection, which never reaches
    // the service.
    std::function<void(FakeReply&)> answer;
    std::string url;  // relative to the client's base URL, or absolute
    // How far the clock moves once the request has reached the service; unset where the answer or
    // failure comes by itself.
    std::optional<engine::Clock::Duration> waitBeforeTheAnswer;
    std::optional<std::uint64_t> maxResponseBytes;
    std::string statusCode;
    bool error;
    std::optional<std::string> errorType;
    double value;
  };
  const auto answerJson = [](nlohmann::json body, int status) {
    return [body, status](FakeReply& reply) { reply.json(body, status); };
  };
  // Without a usable response the status is "0". The time-out row delays its answer by an hour and
  // moves the clock 60 s, giving 60000.0 ms. The size row is answered with 200, but its blob of
  // 4,096 characters exceeds the cap of 64 bytes, so it too is tagged "0", with the kind
  // "unknown".
  const std::vector<Case> cases = {
      {"an answer", answerJson({{"ok", true}}, 200), "/me/a", std::nullopt, std::nullopt, "200", false,
       std::nullopt, 0.0},
      {"a refusal with the service's text", answerJson({{"error", "missing"}}, 404), "/me/b", std::nullopt,
       std::nullopt, "404", true, "badResponse", 0.0},
      {"a server failure", answerJson({}, 500), "/me/c", std::nullopt, std::nullopt, "500", true,
       "badResponse", 0.0},
      {"no answer within the receive time-out", [](FakeReply& reply) { reply.json({}).delay(1h); }, "/me/d",
       60s, std::nullopt, "0", true, "receiveTimeout", 60000.0},
      {"a refused connection", nullptr, testing::FakeService::refusedBaseUrl() + "/me/e", std::nullopt,
       std::nullopt, "0", true, "connectionError", 0.0},
      {"a body past its size cap", answerJson({{"blob", std::string(4096, 'x')}}, 200), "/me/f", std::nullopt,
       64u, "0", true, "unknown", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // onlyMetric counts everything recorded, so metrics of earlier rows have to go first.
    service.clearRequests();
    if (c.answer) {
      service.onGet("/api/v1" + c.url,
                    [answer = c.answer](const RecordedRequest&, FakeReply& reply) { answer(reply); });
    }
    http::HttpOptions options;
    options.maxResponseBytes = c.maxResponseBytes;
    std::optional<http::HttpErrorKind> failed;
    bool done = false;
    // An HttpError is stored and the flag is set either way. An exception of another type would
    // skip the flag, and the wait for it below would fail.
    engine::spawn(
        [](engine::Task<http::HttpResponse> task, std::optional<http::HttpErrorKind>& kind,
           bool& finished) -> engine::Task<void> {
          try {
            (void)co_await std::move(task);
          } catch (const http::HttpError& error) {
            kind = error.kind();
          }
          finished = true;
        }(client->get(c.url, std::move(options)), failed, done),
        "request");
    if (c.waitBeforeTheAnswer) {
      // The clock must not move before the request is recorded, so that the 60 s fall into the
      // wait for the answer.
      ASSERT_TRUE(runMainLoopUntil([&] { return !service.requests().empty(); }));
      clock.advance(*c.waitBeforeTheAnswer);
    }
    ASSERT_TRUE(runMainLoopUntil([&] { return done; }));
    // The caller must still see the failure, or the success, that the metric describes.
    EXPECT_EQ(failed.has_value(), c.error) << "the caller's outcome changed";

    const nlohmann::ordered_json body = nlohmann::ordered_json::parse(onlyMetric().body);
    EXPECT_EQ(body["value"], c.value);
    const nlohmann::ordered_json& dimensions = body["dimensions"];
    EXPECT_EQ(dimensions["status_code"], c.statusCode);
    EXPECT_EQ(dimensions["error"], c.error);
    if (c.errorType) {
      // The kind is added after the fixed dimensions, so it has to be the last key.
      EXPECT_EQ(keysOf(dimensions).back(), "error_type");
      EXPECT_EQ(dimensions["error_type"], *c.errorType);
    } else {
      EXPECT_FALSE(dimensions.contains("error_type"));
    }
  }
}

TEST_F(HttpTimingTest, whatIsNotMeasuredProducesNoMetric) {
  struct Case {
    const char* name;
    std::function<void(HttpTimingTest&)> run;
  };
  // A GET of `path` whose handler runs `during` while the request is in flight.
  const auto requestWith = [](const std::string& path, std::function<void()> during) {
    // The path and the callback are copied because the returned function runs later, from the
    // table loop, and its handler later still. The callback runs after the request has started and
    // before its answer, which is where the sign-in rows change the identity.
    return [path, during](HttpTimingTest& t) {
      t.service.onGet("/api/v1" + path, [during](const RecordedRequest&, FakeReply& reply) {
        if (during) during();
        reply.json({});
      });
      runUntilDone(t.client->get(path));
    };
  };
  // The rows about accounts change the identity between the start of a request and the end of its
  // send. Signing out and in again as U-1 brings back the same user id and must still count as a
  // change, so comparing the user alone would not be enough.
  const std::vector<Case> cases = {
      {"telemetry's own path", requestWith("/apm/traces", nullptr)},
      {"a request cancelled before any answer",
       [](HttpTimingTest& t) {
         // The hour never passes on the fake clock, so the cancellation is what ends this request.
         t.service.onGet("/api/v1/slow",
                         [](const RecordedRequest&, FakeReply& reply) { reply.json({}).delay(1h); });
         engine::CancelToken cancel;
         http::HttpOptions options;
         options.cancelToken = cancel;
         engine::Task<http::HttpResponse> request = t.client->get("/slow", std::move(options));
         bool done = false;
         engine::spawn(
             [](engine::Task<http::HttpResponse> task, bool& finished) -> engine::Task<void> {
               try {
                 (void)co_await std::move(task);
               } catch (const engine::CancelledError&) {
               }
               finished = true;
             }(std::move(request), done),
             "request");
         // Waiting for the recorded request makes sure that the cancellation meets a request in
         // flight and not one that was never sent.
         ASSERT_TRUE(runMainLoopUntil([&] { return !t.service.requests().empty(); }));
         cancel.cancel();
         ASSERT_TRUE(runMainLoopUntil([&] { return done; }));
       }},
      {"a refused answer that carries no response",
       [](HttpTimingTest& t) {
         // A client whose own response hook refuses before the timing hooks: the error has no response.
         http::HttpClient refusing({.baseUrl = t.service.baseUrl() + "/api/v1"});
         refusing.addInterceptor(std::make_shared<http::FunctionInterceptor>(
             nullptr, [](http::HttpResponse response) -> engine::Task<http::ResponseStep> {
               co_return http::ResponseStep::reject(
                   http::HttpError(http::HttpErrorKind::badResponse, "refused", std::move(response.request)));
             }));
         // The order of the two calls matters: the refusing hook has to come first, or the timing
         // hook would see the ordinary answer before it is refused.
         refusing.addInterceptor(t.timing);
         t.service.onGet("/api/v1/refused", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
         EXPECT_THROW(runUntilDone(refusing.get("/refused")), http::HttpError);
       }},
      {"started while nobody was signed in, ended signed in",
       [requestWith](HttpTimingTest& t) {
         TelemetryAuthBoundary::clear();
         requestWith("/me/x", [] { TelemetryAuthBoundary::setAuthenticatedUser("U-1"); })(t);
       }},
      {"signed out while in flight", requestWith("/me/x", [] { TelemetryAuthBoundary::clear(); })},
      {"another account while in flight",
       requestWith("/me/x", [] { TelemetryAuthBoundary::setAuthenticatedUser("U-2"); })},
      {"signed out and in again as the same user while in flight",
       requestWith("/me/x",
                   [] {
                     TelemetryAuthBoundary::clear();
                     TelemetryAuthBoundary::setAuthenticatedUser("U-1");
                   })},
      {"no access token",
       [requestWith](HttpTimingTest& t) {
         t.removeToken();
         requestWith("/me/x", nullptr)(t);
       }},
      {"a blank access token",
       [requestWith](HttpTimingTest& t) {
         // A token of blanks must be treated like a missing one and not sent as an empty Bearer
         // value.
         t.storeToken("  \t");
         requestWith("/me/x", nullptr)(t);
         // The send has to meet the blank token before a good one takes its place; without the
         // drain it might read access-1 instead.
         drainMainLoop();
         t.storeToken("access-1");
       }},
      {"signed out while the credential is read",
       [requestWith](HttpTimingTest& t) {
         auto signingOut = std::make_shared<KeyringThatSignsOutWhileReading>();
         runUntilDone(signingOut->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
         // The fixture's own store is set aside and put back at the end, because expectNoMetric
         // needs a store that does not sign the user out on reading.
         const std::shared_ptr<AuthTokens> kept = std::exchange(
             t.tokens,
             std::make_shared<AuthTokens>(signingOut, std::make_shared<engine::platform::JsonPreferences>(
                                                          testing::makeTempDir("signing-out"))));
         requestWith("/me/x", nullptr)(t);
         // The send must read its credential from the swapped store, so the old one returns only
         // after the drain.
         drainMainLoop();
         t.tokens = kept;
       }},
      {"no stored session to read",
       [requestWith](HttpTimingTest& t) {
         // With the field null, the interceptor's closure falls back to noStoredSession, which
         // yields no token at all.
         const std::shared_ptr<AuthTokens> kept = std::exchange(t.tokens, nullptr);
         requestWith("/me/x", nullptr)(t);
         drainMainLoop();
         t.tokens = kept;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.clearRequests();
    held.reset();
    // Rows leave different tokens and users behind, such as U-2 or access-later, so each one
    // starts again from the same pair.
    storeToken("access-1");
    TelemetryAuthBoundary::setAuthenticatedUser("U-1");
    c.run(*this);
    expectNoMetric();
  }
}

TEST_F(HttpTimingTest, theTraceIdAndTheDeviceIdAreSentWhenKnown) {
  struct Case {
    const char* name;
    std::optional<std::string> traceparent;
    std::optional<std::string> deviceId;
    std::optional<std::string> traceId;
  };
  // The trace id is the second part between dashes: "00-abc-def-01" and "00-abc" both give "abc",
  // while "abc" alone has no second part. The parts are not held to the lengths of a real trace
  // header.
  const std::vector<Case> cases = {
      {"both", "00-abc-def-01", "dev-1", "abc"},
      {"a value with only two parts", "00-abc", "dev-1", "abc"},
      {"a value that does not split", "abc", "dev-1", std::nullopt},
      {"no traceparent and no device id", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.clearRequests();
    service.onGet("/api/v1/me/t", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
    deviceId = c.deviceId;
    http::HttpOptions options;
    if (c.traceparent) options.headers.set("traceparent", *c.traceparent);
    runUntilDone(client->get("/me/t", std::move(options)));
    const nlohmann::ordered_json body = nlohmann::ordered_json::parse(onlyMetric().body);
    EXPECT_EQ(body.contains("trace_id"), c.traceId.has_value());
    if (c.traceId) {
      EXPECT_EQ(body["trace_id"], *c.traceId);
    }
    // The two ids differ when unknown: trace_id is left out, whereas device_id stays in the body
    // as null.
    ASSERT_TRUE(body.contains("device_id"));
    EXPECT_EQ(body["device_id"], c.deviceId ? nlohmann::ordered_json(*c.deviceId) : nlohmann::ordered_json());
  }
}

TEST_F(HttpTimingTest, aFailedSendIsOneLocalDebugLineAndTheRequestIsUntouched) {
  // Takes the place of the fixture's accepting handler, so the measured request succeeds while its
  // metric is refused.
  service.onPost(kMetricsPath, [](const RecordedRequest&, FakeReply& reply) { reply.json({}, 503); });
  service.onGet("/api/v1/me/x", [](const RecordedRequest&, FakeReply& reply) { reply.json({{"ok", true}}); });
  EXPECT_EQ(runUntilDone(client->get("/me/x")).json()["ok"], true);
  const std::string line = "HTTPTimingInterceptor: Failed to send metric: The request failed with status 503";
  ASSERT_TRUE(runMainLoopUntil([&] {
    return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
  })) << "no line for the failed send";
  EXPECT_EQ(metrics().size(), 1u) << "a failed send was tried again";
  // The failure may be logged locally but not remotely, since a remote log record is itself
  // something to send.
  for (const std::string& message : remoteMessages) {
    EXPECT_EQ(message.find("Failed to send metric"), std::string::npos) << "telemetry fed itself";
  }
  // The access token travels in the metric's header and must not appear in what is logged about
  // the failure.
  for (const std::string& logged : logLines) {
    EXPECT_EQ(logged.find("access-1"), std::string::npos) << logged;
  }
}

TEST_F(HttpTimingTest, aSendInFlightGoesWithTheInterceptor) {
  // The delay keeps the send open for as long as the test runs, as the clock is never moved.
  service.onPost(kMetricsPath, [](const RecordedRequest&, FakeReply& reply) { reply.json({}).delay(1h); });
  service.onGet("/api/v1/me/x", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
  runUntilDone(client->get("/me/x"));
  ASSERT_TRUE(runMainLoopUntil([&] { return metrics().size() == 1; }));
  // The client shares ownership of the interceptor, so it has to go first; otherwise the next
  // reset would not release the last reference.
  client.reset();
  timing.reset();  // the last owner: its send is torn down and its own client closes the connection
  ASSERT_TRUE(runMainLoopUntil([&] { return service.abortedCount() == 1; })) << "the send outlived its owner";
  drainMainLoop();
  // Being torn down is not a failed send, so it must leave no failure line.
  EXPECT_TRUE(std::none_of(logLines.begin(), logLines.end(), [](const std::string& line) {
    return line.find("Failed to send metric") != std::string::npos;
  })) << "a torn-down send reported a failure";
}

TEST_F(HttpTimingTest, aSendWaitingForItsCredentialGoesWithTheInterceptor) {
  // A keyring that answers a second later: the send is suspended inside the credential's read when its
  // owner goes, and must never resume into it (under ASan, resuming is a use after free).
  class SlowKeyring final : public testing::MemorySecureStore {
   public:
    // The sleep follows the fake clock, so the read stays suspended until the test moves the time.
    engine::Task<std::optional<std::string>> read(std::string key) override {
      co_await engine::sleepFor(1s);
      co_return co_await MemorySecureStore::read(std::move(key));
    }
  };
  auto slow = std::make_shared<SlowKeyring>();
  // Only read() is slowed, so this write finishes without moving the clock.
  runUntilDone(slow->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
  tokens = std::make_shared<AuthTokens>(
      slow, std::make_shared<engine::platform::JsonPreferences>(testing::makeTempDir("slow-keyring")));
  service.onGet("/api/v1/me/x", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
  // The request completes although the keyring has not answered: the send does not hold up the
  // caller.
  runUntilDone(client->get("/me/x"));
  client.reset();
  timing.reset();
  // Two seconds is past the keyring's one, so a send that was still alive would wake up here and
  // post its metric.
  clock.advance(2s);
  drainMainLoop();
  EXPECT_TRUE(metrics().empty()) << "a send went on after its owner";
}

// A flood of requests (a hundred in one second) costs a handful of metric posts in that second; the next
// second sends again.
TEST_F(HttpTimingTest, aFloodOfRequestsSendsAtMostAFewMetricsASecond) {
  // The clock stands still during the loop, so all hundred requests fall into the same second.
  for (int i = 0; i < 100; ++i) runUntilDone(client->get("/sentinel"));
  const auto sent = static_cast<std::size_t>(HTTPTimingInterceptor::kMaxMetricsPerSecond);
  ASSERT_TRUE(runMainLoopUntil([&] { return metrics().size() >= sent; }));
  // Waiting ends as soon as the limit is reached; the drain lets any post beyond it arrive before
  // the exact count.
  drainMainLoop();
  EXPECT_EQ(metrics().size(), sent) << "a metric post per request";
  clock.advance(1s);
  runUntilDone(client->get("/sentinel"));
  ASSERT_TRUE(runMainLoopUntil([&] { return metrics().size() == sent + 1; })) << "the next second sent none";
  // The drops are summed up in one line and not logged one by one. Of 100 requests 5 were sent and
  // 95 dropped; the 95 is written out, so a change of kMaxMetricsPerSecond has to be followed
  // here.
  EXPECT_EQ(std::count_if(logLines.begin(), logLines.end(),
                          [](const std::string& line) {
                            return line.find("Dropped 95 metrics past the pace") != std::string::npos;
                          }),
            1);
}

}  // namespace
}  // namespace velmora
