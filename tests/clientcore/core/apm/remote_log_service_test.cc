// The remote log service against the fake service, on a fake clock: what it captures, the batch it posts
// to "/logs" and its headers, when it posts, how it answers each status, and the capture identity checked
// again after every wait. The local log database is a real file in a temporary folder.
#include "clientcore/core/apm/remote_log_service.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/telemetry_auth_boundary.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/utils/uuid.h"
#include "engine/async/fake_clock.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/fake_time.h"
#include "tests/support/platform_fakes/fake_connectivity.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using engine::platform::ConnectivityState;
using testing::drainMainLoop;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;
using Json = nlohmann::ordered_json;

// The fake answers on this exact path and posts() filters on it, so a request to another path,
// such as the redirect target /elsewhere, never counts as a posted batch.
constexpr const char* kLogsPath = "/api/v1/logs";

// A null payload leaves the record's payload unset. An empty object is not null, so it is set; the
// batch test uses that to show that an empty payload adds no metadata key.
DevLogRecord record(std::string message, LogLevel level = LogLevel::info, LogPayload payload = nullptr) {
  DevLogRecord r;
  r.level = level;
  r.message = std::move(message);
  r.name = "Tests";
  if (!payload.is_null()) r.payload = std::move(payload);
  return r;
}

// Json is ordered_json, so the keys come back in the order they were written and a comparison with
// a list checks their order as well as their presence.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

class RemoteLogServiceTest : public ::testing::Test {
 public:
  // The boundary, the local log sink and the APM session live outside the fixture, so each test
  // begins by clearing or setting them. The session must exist before any record is captured,
  // because tests dereference its session id and trace context.
  RemoteLogServiceTest() {
    TelemetryAuthBoundary::clear();
    setLocalDevLogSink([this](const LocalDevLogEntry& entry) { lines.emplace_back(entry.line); });
    service.onPost(kLogsPath, [this](const RecordedRequest&, FakeReply& reply) {
      // The answer is chosen when the request arrives, one entry per post, so a test can queue
      // {401, 200} for a post and its retry. An empty queue answers 200.
      const int status = answers.empty() ? 200 : answers.front();
      if (!answers.empty()) answers.pop_front();
      if (status == 0) {
        reply.drop();
      } else if (status == 302) {
        reply.redirect(302, service.baseUrl() + "/elsewhere");
      } else {
        reply.json({{"accepted", status < 300}}, status);
      }
    });
    APMService::instance().ensureSession();
  }
  // The service goes first, while the sink and the boundary are still in place. The sink captures
  // this and writes to lines, so it must be gone before the members are destroyed.
  ~RemoteLogServiceTest() override {
    logs.reset();
    setLocalDevLogSink({});
    TelemetryAuthBoundary::clear();
  }

  RemoteLogSettings settings() {
    RemoteLogSettings s;
    s.apiBaseUrl = service.baseUrl();
    s.connectivity = connectivity;
    s.databaseDirectory = databaseDirectory;
    s.backoff.random = [] { return 0.5; };  // no jitter: the waits are exact
    return s;
  }

  // The callbacks capture the fixture and read its members when they are called, so a test can
  // change token or storedUser after configure() and the next call sees it.
  RemoteLogAccount account() {
    RemoteLogAccount a;
    a.accessToken = [this]() -> engine::Task<std::optional<std::string>> {
      // The hook runs before token is returned, so a hook that resets token makes this same read
      // come back empty.
      if (onTokenRead) onTokenRead();
      co_return token;
    };
    a.userId = [this]() -> engine::Task<std::optional<std::string>> { co_return storedUser; };
    a.refreshSession = [this]() -> engine::Task<bool> {
      ++refreshes;
      // A refresh succeeds only if the test has set refreshedToken; the new token is stored before
      // the caller resumes, so a retry that reads the token again gets it.
      if (refreshedToken) token = refreshedToken;
      co_return refreshedToken.has_value();
    };
    a.handleUnauthorized = [this]() -> engine::Task<void> {
      ++unauthorizedHandled;
      co_return;
    };
    return a;
  }

  // A service made, configured and initialised for the stored user.
  void start(std::string deviceId = "dev-1", bool handOver = true) {
    // Any service from an earlier call is replaced, but only once the new one has been
    // constructed. Loops that want no overlap reset logs themselves.
    logs = std::make_unique<RemoteLogService>();
    if (handOver) {
      logs->configure(settings(), account());
    } else {
      // Emptying these two functions gives a service that can read a token but can neither refresh
      // it nor report a failed session, as the 401 case without a refresh needs.
      RemoteLogAccount partial = account();
      partial.refreshSession = {};
      partial.handleUnauthorized = {};
      logs->configure(settings(), std::move(partial));
    }
    runUntilDone(logs->initialize("1.4.0", std::move(deviceId)));
  }

  // Numbering starts at zero on every call, so capture(2, "old") logs old0 and old1. Capturing
  // does not run the main loop; sends that it triggers need the loop to be driven afterwards.
  void capture(std::size_t count, const std::string& prefix = "m") {
    for (std::size_t i = 0; i < count; ++i) logs->log(record(prefix + std::to_string(i)));
  }

  std::vector<RecordedRequest> posts() const {
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& request : service.requests()) {
      if (request.path == kLogsPath) found.push_back(request);
    }
    return found;
  }
  std::vector<std::string> messagesOf(const RecordedRequest& request) const {
    std::vector<std::string> messages;
    // The body is const, and operator[] on a const json value requires the key to exist, so these
    // helpers are meant for posts that carry a logs array.
    const nlohmann::json body = request.json();
    for (const auto& entry : body["logs"]) messages.push_back(entry["message"]);
    return messages;
  }
  std::vector<std::string> idsOf(const RecordedRequest& request) const {
    std::vector<std::string> ids;
    const nlohmann::json body = request.json();
    for (const auto& entry : body["logs"]) ids.push_back(entry["log_id"]);
    return ids;
  }
  bool printed(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Runs the timer's tick `interval` from now and waits until the posts it starts have their answers.
  void tick(engine::Clock::Duration interval = RemoteLogService::kFlushInterval) {
    // Moving the fake clock makes timers due, and draining the loop lets their work run. Tests
    // that depend on a post arriving still wait for it with runMainLoopUntil.
    clock.advance(interval);
    drainMainLoop();
  }

  velmora::testing::FakeTime clock;
  testing::FakeService service;
  std::shared_ptr<testing::FakeConnectivity> connectivity = std::make_shared<testing::FakeConnectivity>();
  std::string databaseDirectory = testing::makeTempDir("remote-logs") + "/databases";
  std::optional<std::string> token = "access-1";
  // Empty means that a refresh fails.
  std::optional<std::string> refreshedToken;
  std::optional<std::string> storedUser = "U-1";
  std::function<void()> onTokenRead;
  std::deque<int> answers;  // 0 drops the connection
  int refreshes = 0;
  int unauthorizedHandled = 0;
  std::vector<std::string> lines;
  // Declared last and so destroyed before the clock, the fake service and the state its callbacks
  // reach through the fixture, even without the explicit reset in the destructor.
  std::unique_ptr<RemoteLogService> logs;
};

TEST_F(RemoteLogServiceTest, aBatchCarriesTheRecordsTheirIdentityAndNoSecret) {
  start();
  // Read after start(), because initialising names the stored user to the boundary and the header
  // must carry the epoch in force when the records are captured.
  const std::int64_t epoch = TelemetryAuthBoundary::authEpoch();
  // Each text field hides a different kind of secret: a query token and an email address in the
  // message, a phone link in the payload, a client secret in the error and a mail link in the
  // stack trace.
  DevLogRecord full = record("GET https://api.example.com/v1/me?token=tok3n-xyz failed for alice@example.com",
                             LogLevel::warn, LogPayload{{"statusCode", 500}, {"link", "sms:+15551234567"}});
  full.error = "client_secret=cl13nt in response";
  full.stackTrace = "#0 frame mailto:bob@corp.example";
  logs->log(full);
  logs->log(record("plain", LogLevel::debug, LogPayload::object()));
  runUntilDone(logs->flush());

  const std::vector<RecordedRequest> sent = posts();
  ASSERT_EQ(sent.size(), 1u);
  const RecordedRequest& post = sent[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.headers.get("Authorization"), "Bearer access-1");
  EXPECT_EQ(post.headers.get("X-Telemetry-Capture-User"), "U-1");
  EXPECT_EQ(post.headers.get("X-Telemetry-Capture-Epoch"), std::to_string(epoch));
  // The prefix test accepts parameters after the media type, such as a charset, and a missing
  // header becomes an empty string that fails it.
  EXPECT_EQ(post.headers.get("Content-Type").value_or("").rfind("application/json", 0), 0u);

  // Parsed from the raw body into ordered_json to keep the order on the wire; plain nlohmann::json
  // would sort the keys by name and hide it.
  const Json body = Json::parse(post.body);
  EXPECT_EQ(keysOf(body),
            (std::vector<std::string>{"device_id", "session_id", "app_version", "platform", "logs"}));
  EXPECT_EQ(body["device_id"], "dev-1");
  EXPECT_EQ(body["session_id"], *APMService::instance().sessionId());
  EXPECT_EQ(body["app_version"], "1.4.0");
  EXPECT_EQ(body["platform"], "linux");
  ASSERT_EQ(body["logs"].size(), 2u);

  const Json& first = body["logs"][0];
  EXPECT_EQ(keysOf(first),
            (std::vector<std::string>{"log_id", "timestamp", "level", "message", "logger_name", "trace_id",
                                      "span_id", "metadata", "error_message", "stack_trace"}));
  EXPECT_TRUE(utils::isCanonicalUuidV4(first["log_id"].get<std::string>())) << first["log_id"];
  // The time is UTC with three or six digits of fraction, so both milliseconds and microseconds
  // are accepted.
  EXPECT_TRUE(std::regex_match(first["timestamp"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?Z)")))
      << first["timestamp"];
  EXPECT_EQ(first["level"], "warn");
  // The URL keeps its host and path and loses the whole query, while the email address is replaced
  // by a marker.
  EXPECT_EQ(first["message"], "GET https://api.example.com/v1/me failed for [REDACTED_EMAIL]");
  EXPECT_EQ(first["logger_name"], "Tests");
  // This compares with the context current now, so the test relies on no new trace having begun
  // since the record was logged.
  EXPECT_EQ(first["trace_id"], APMService::instance().currentTraceContext()->traceId);
  EXPECT_EQ(first["span_id"], APMService::instance().currentTraceContext()->spanId);
  EXPECT_EQ(first["metadata"], (Json{{"statusCode", 500}, {"link", "[REDACTED_URL]"}}));
  // The search covers the whole body, so a leak in any field fails, including the error and stack
  // trace, whose redacted wording is not checked elsewhere.
  for (const char* secret : {"tok3n-xyz", "cl13nt", "alice@", "bob@", "+1555"}) {
    EXPECT_EQ(post.body.find(secret), std::string::npos) << secret << " in " << post.body;
  }

  const Json& second = body["logs"][1];
  EXPECT_EQ(second["level"], "debug");
  EXPECT_EQ(keysOf(second), (std::vector<std::string>{"log_id", "timestamp", "level", "message",
                                                      "logger_name", "trace_id", "span_id"}))
      << "an empty payload, no error and no stack trace add nothing";
  EXPECT_EQ(logs->bufferedCount(), 0u);
}

TEST_F(RemoteLogServiceTest, recordsAreKeptOnlyOnceInitialisedAndWhileATelemetryUserIsSignedIn) {
  logs = std::make_unique<RemoteLogService>();
  logs->configure(settings(), account());
  // This record is dropped, not held for later: after initialize() one more record brings the
  // count to one, not two.
  logs->log(record("before initialize"));
  EXPECT_EQ(logs->bufferedCount(), 0u);
  runUntilDone(logs->initialize("1.4.0", "dev-1"));
  EXPECT_EQ(logs->userId(), "U-1");
  EXPECT_EQ(TelemetryAuthBoundary::captureUserId(), "U-1");
  logs->log(record("debug is kept once initialised", LogLevel::debug));
  EXPECT_EQ(logs->bufferedCount(), 1u);
  logs->clearUserContext();
  logs->log(record("after sign-out"));
  // Zero covers both effects of the sign-out: the debug record already buffered is discarded and
  // the new one is refused.
  EXPECT_EQ(logs->bufferedCount(), 0u);
  EXPECT_EQ(TelemetryAuthBoundary::authenticatedSnapshot(), std::nullopt);

  // A stored user without a token, or a blank stored user, is nobody.
  struct Case {
    const char* name;
    std::optional<std::string> token;
    std::optional<std::string> user;
  };
  for (const Case& c : {Case{"no token", std::nullopt, "U-1"}, Case{"a blank user", "access-1", "  "}}) {
    SCOPED_TRACE(c.name);
    // A leftover user is planted first, so an empty snapshot after start() proves that
    // initialising clears the boundary and does not merely leave it alone.
    TelemetryAuthBoundary::setAuthenticatedUser("U-stale");
    token = c.token;
    storedUser = c.user;
    start();
    EXPECT_EQ(logs->userId(), std::nullopt);
    EXPECT_EQ(TelemetryAuthBoundary::authenticatedSnapshot(), std::nullopt);
    logs->log(record("x"));
    EXPECT_EQ(logs->bufferedCount(), 0u);
  }
}

TEST_F(RemoteLogServiceTest, sendsStartEveryFiveSecondsAtFiftyRecordsAndWhenTheNetworkReturns) {
  start();
  capture(1);
  // Four seconds and then one more make exactly the five-second interval, which shows that the
  // send comes at the tick and not before.
  tick(4s);
  EXPECT_TRUE(posts().empty());
  tick(1s);
  ASSERT_TRUE(runMainLoopUntil([&] { return posts().size() == 1; }));
  EXPECT_EQ(messagesOf(posts()[0]), std::vector<std::string>{"m0"});

  // The fiftieth record starts a send at once.
  capture(49, "a");
  drainMainLoop();
  EXPECT_EQ(posts().size(), 1u);
  capture(1, "b");
  ASSERT_TRUE(runMainLoopUntil([&] { return posts().size() == 2; }));
  EXPECT_EQ(posts()[1].json()["logs"].size(), 50u);
  // The buffer must be empty before the network goes, so that the count of 1,000 below is made up
  // only of records captured offline.
  ASSERT_TRUE(runMainLoopUntil([&] { return logs->bufferedCount() == 0; }));

  // Offline: capture goes on, nothing is sent, the buffer keeps the newest 1,000.
  connectivity->set(ConnectivityState::none);
  EXPECT_FALSE(logs->online());
  // Records o0 to o1000 overflow the limit by one, so o0 is lost. They also pass the fifty-record
  // mark and meet a tick without causing a post.
  capture(1001, "o");
  tick();
  drainMainLoop();
  EXPECT_EQ(posts().size(), 2u);
  ASSERT_EQ(logs->bufferedCount(), 1000u);
  // Any connection at all counts; its return sends at once, without waiting for the tick.
  connectivity->set(ConnectivityState::local);
  ASSERT_TRUE(runMainLoopUntil([&] { return posts().size() == 3; }));
  const std::vector<std::string> sent = messagesOf(posts()[2]);
  // Fifty is only the mark that starts a send, not the largest batch: all 1,000 records go out in
  // one post.
  ASSERT_EQ(sent.size(), 1000u);
  EXPECT_EQ(sent.front(), "o1") << "the oldest record went";
  EXPECT_EQ(sent.back(), "o1000");
}

TEST_F(RemoteLogServiceTest, withoutADeviceIdNothingIsSent) {
  start("");
  // Sixty records pass the fifty-record mark and the tick follows, so both triggers are tried, and
  // the records stay buffered rather than being dropped.
  capture(60);
  tick();
  drainMainLoop();
  EXPECT_TRUE(posts().empty());
  EXPECT_EQ(logs->bufferedCount(), 60u);
}

TEST_F(RemoteLogServiceTest, eachAnswerDeliversDropsOrKeepsTheBatch) {
  struct Case {
    const char* name;
    std::vector<int> answers;  // per post, in order
    std::optional<std::string> refreshedToken;
    bool handOver;
    std::size_t records;
    // The number of records in each post, in order, counting the retry after a 401 and the halves
    // after a 413.
    std::vector<std::size_t> postSizes;
    // True means that the buffer holds the whole batch after the flush, false that it holds
    // nothing; there is no partial outcome.
    bool kept;
    int refreshes;
    int unauthorizedHandled;
    std::optional<std::string> line;
  };
  // In the 413 rows, five records split into two and three, since the first half is rounded down.
  // With four records and answers 413, 500 and 200, the second half is still posted after the
  // first fails, and all four stay buffered although two were accepted.
  const std::vector<Case> cases = {
      {"200", {200}, {}, true, 3, {3}, false, 0, 0, {}},
      {"201 counts as delivered", {201}, {}, true, 3, {3}, false, 0, 0, {}},
      {"204 counts as delivered", {204}, {}, true, 3, {3}, false, 0, 0, {}},
      {"400 drops", {400}, {}, true, 3, {3}, false, 0, 0, "RemoteLogService: dropping rejected log batch"},
      {"403 drops", {403}, {}, true, 3, {3}, false, 0, 0, "RemoteLogService: dropping rejected log batch"},
      {"500 keeps", {500}, {}, true, 3, {3}, true, 0, 0, {}},
      {"a redirect keeps", {302}, {}, true, 3, {3}, true, 0, 0, {}},
      {"no answer keeps", {0}, {}, true, 3, {3}, true, 0, 0, {}},
      {"401, a refresh and a retry", {401, 200}, "access-2", true, 3, {3, 3}, false, 1, 0, {}},
      {"401 twice keeps after one refresh", {401, 401}, "access-2", true, 3, {3, 3}, true, 1, 0, {}},
      {"401 and a failed refresh",
       {401},
       {},
       true,
       3,
       {3},
       true,
       1,
       1,
       "RemoteLogService: refresh failed, triggering logout"},
      {"401 without the account's refresh",
       {401},
       {},
       false,
       3,
       {3},
       true,
       0,
       0,
       "RemoteLogService: no ProviderContainer wired up \u2014 skipping refresh"},
      {"413 halves five records into two and three",
       {413, 200, 200},
       {},
       true,
       5,
       {5, 2, 3},
       false,
       0,
       0,
       {}},
      {"413 to a single record drops it",
       {413},
       {},
       true,
       1,
       {1},
       false,
       0,
       0,
       "RemoteLogService: dropping one oversized log entry"},
      {"413, then a half kept keeps the whole", {413, 500, 200}, {}, true, 4, {4, 2, 2}, true, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, so recorded requests, printed lines, counters and the token are
    // put back before each one; otherwise a count would include the previous case.
    service.clearRequests();
    lines.clear();
    refreshes = 0;
    unauthorizedHandled = 0;
    token = "access-1";
    refreshedToken = c.refreshedToken;
    answers.assign(c.answers.begin(), c.answers.end());
    start("dev-1", c.handOver);
    capture(c.records);
    // One flush covers the refresh, the retry and the halves. The clock is not advanced here, so
    // none of these posts waits for a timer.
    runUntilDone(logs->flush());

    const std::vector<RecordedRequest> sent = posts();
    std::vector<std::size_t> sizes;
    for (const RecordedRequest& post : sent) sizes.push_back(post.json()["logs"].size());
    EXPECT_EQ(sizes, c.postSizes);
    EXPECT_EQ(logs->bufferedCount(), c.kept ? c.records : 0u);
    EXPECT_EQ(refreshes, c.refreshes);
    EXPECT_EQ(unauthorizedHandled, c.unauthorizedHandled);
    if (c.line) {
      EXPECT_TRUE(printed(*c.line)) << *c.line;
    }
    // Only the successful-refresh rows come here. The retry must use the new token and carry the
    // same log ids, so it is the same batch and not a fresh capture.
    if (c.refreshedToken && sent.size() == 2) {
      EXPECT_EQ(sent[1].headers.get("Authorization"), "Bearer " + *c.refreshedToken);
      EXPECT_EQ(idsOf(sent[1]), idsOf(sent[0]));
    }
    logs.reset();
    TelemetryAuthBoundary::clear();
  }
}

TEST_F(RemoteLogServiceTest, aKeptBatchGoesAgainAheadOfNewerRecordsOnTheBackoff) {
  start();
  // Two failures are queued, and the third post finds the queue empty and gets the default 200.
  answers = {500, 500};
  capture(2, "old");
  tick();
  // A recorded post does not mean that its answer has been handled, so the wait also asks for the
  // buffer count expected after the failure.
  ASSERT_TRUE(runMainLoopUntil([&] { return posts().size() == 1 && logs->bufferedCount() == 2; }));
  const std::vector<std::string> firstIds = idsOf(posts()[0]);
  capture(1, "new");

  // The second attempt comes 5 s after the first failure, the third 10 s after the second.
  tick();
  ASSERT_TRUE(runMainLoopUntil([&] { return posts().size() == 2 && logs->bufferedCount() == 3; }));
  // The kept records come before new0, so a failure does not change the order of capture.
  EXPECT_EQ(messagesOf(posts()[1]), (std::vector<std::string>{"old0", "old1", "new0"}));
  const std::vector<std::string> secondIds = idsOf(posts()[1]);
  EXPECT_EQ(std::vector<std::string>(secondIds.begin(), secondIds.begin() + 2), firstIds)
      << "the same log ids";
  // On the fake clock the posts fall at 5 and 10 seconds. This tick is at 15, only five seconds
  // into the ten-second wait; the one at 20 meets its end and sends.
  tick();
  drainMainLoop();
  EXPECT_EQ(posts().size(), 2u) << "still inside the doubled wait";
  tick();
  ASSERT_TRUE(runMainLoopUntil([&] { return posts().size() == 3 && logs->bufferedCount() == 0; }));

  // A success ends the backoff: the next tick sends.
  capture(1, "after");
  tick();
  ASSERT_TRUE(runMainLoopUntil([&] { return posts().size() == 4; }));
}

TEST_F(RemoteLogServiceTest, theIdentityIsCheckedAgainAfterEveryWait) {
  struct Case {
    const char* name;
    // Runs inside the flush, between the start of the token read and its result, which is the wait
    // where the identity can change.
    std::function<void(RemoteLogServiceTest&)> duringTokenRead;
    bool sent;
    bool captureContinues;
  };
  const std::vector<Case> cases = {
      {"signed out while the token is read", [](RemoteLogServiceTest& t) { t.logs->clearUserContext(); },
       false, false},
      {"another user while the token is read",
       [](RemoteLogServiceTest&) { TelemetryAuthBoundary::setAuthenticatedUser("U-2"); }, false, false},
      {"no token at sending time", [](RemoteLogServiceTest& t) { t.token.reset(); }, false, false},
      {"nothing changes", [](RemoteLogServiceTest&) {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.clearRequests();
    token = "access-1";
    // Cleared before start(), because initialising reads the token too and a hook left from the
    // previous case must not run there.
    onTokenRead = {};
    start();
    capture(3);
    onTokenRead = [this, &c] {
      onTokenRead = {};
      c.duringTokenRead(*this);
    };
    runUntilDone(logs->flush());
    EXPECT_EQ(posts().size(), c.sent ? 1u : 0u);
    EXPECT_EQ(logs->bufferedCount(), 0u) << "neither sent later nor kept";
    // The boundary and the token are restored without telling the service, so the next capture
    // shows the service's own state. In the first three cases it has stopped capturing and stays
    // stopped until it is given a user again.
    TelemetryAuthBoundary::setAuthenticatedUser("U-1");
    token = "access-1";
    capture(1);
    EXPECT_EQ(logs->bufferedCount(), c.captureContinues ? 1u : 0u);
    logs.reset();
    TelemetryAuthBoundary::clear();
  }
}

TEST_F(RemoteLogServiceTest, aSignOutWhileTheAnswerIsAwaitedDropsTheBatch) {
  std::shared_ptr<testing::FakeStream> held;
  // The first post gets a status but its body stays open, which holds the flush in its wait for
  // the answer; later posts are accepted at once.
  service.onPost(kLogsPath, [&](const RecordedRequest&, FakeReply& reply) {
    if (held) {
      reply.json({{"accepted", true}});
      return;
    }
    // In the answer table a 500 keeps the batch. With a server error here too, the disappearance
    // of the three records comes from the changed identity and not from a delivery.
    reply.status(503);
    held = reply.stream("application/json");
  });
  start();
  capture(3);
  bool flushed = false;
  // The flush is spawned so that the test can act while it is suspended. The service and the flag
  // are passed as parameters, because a coroutine's parameters live in its frame, whereas captures
  // would end with the temporary lambda.
  engine::spawn(
      [](RemoteLogService& service, bool& done) -> engine::Task<void> {
        co_await service.flush();
        done = true;
      }(*logs, flushed),
      "flush");
  ASSERT_TRUE(runMainLoopUntil([&] { return held != nullptr; }));
  // Out and in again as the same user: the epoch moved twice, the batch belongs to neither session.
  logs->clearUserContext();
  TelemetryAuthBoundary::setAuthenticatedUser("U-1");
  // Naming the user to the boundary is not enough after clearUserContext(); the service must be
  // given the user too before it accepts new0.
  logs->updateUserContext("U-1");
  capture(1, "new");
  // Only now does the old answer complete, with the new session's record already buffered, so
  // dropping the old batch must leave that record alone.
  held->end();
  ASSERT_TRUE(runMainLoopUntil([&] { return flushed; }));
  EXPECT_EQ(logs->bufferedIds().size(), 1u) << "only the record of the new session";
  runUntilDone(logs->flush());
  ASSERT_EQ(posts().size(), 2u);
  EXPECT_EQ(messagesOf(posts()[1]), std::vector<std::string>{"new0"});
}

TEST_F(RemoteLogServiceTest, recordsOfTwoIdentitiesAreNeverSentTogether) {
  start();
  capture(2, "u1-");
  // The account service names the next user to the boundary before this service hears of it.
  TelemetryAuthBoundary::setAuthenticatedUser("U-2");
  capture(2, "u2-");
  EXPECT_EQ(logs->bufferedCount(), 4u);
  runUntilDone(logs->flush());
  EXPECT_TRUE(posts().empty());
  EXPECT_EQ(logs->bufferedCount(), 0u);

  // The same user again keeps the buffer; another one empties it.
  logs->updateUserContext("U-2");
  capture(2);
  // The id is trimmed before it is compared, so the padded form is the same user and the two
  // records survive.
  logs->updateUserContext(" U-2 ");
  EXPECT_EQ(logs->bufferedCount(), 2u);
  logs->updateUserContext("U-3");
  EXPECT_EQ(logs->bufferedCount(), 0u);
  EXPECT_EQ(logs->userId(), "U-3");
  // A blank id counts as a sign-out and clears the boundary as well.
  logs->updateUserContext("");
  EXPECT_EQ(TelemetryAuthBoundary::authenticatedSnapshot(), std::nullopt);
}

TEST_F(RemoteLogServiceTest, aDatabaseThatCannotOpenCostsOneLineAndNothingElse) {
  const std::string root = testing::makeTempDir("remote-logs");
  // The temporary stream is closed at the end of this statement, so the file exists before
  // start(). A folder cannot be made beneath a regular file, so opening the database fails.
  std::ofstream(root + "/file") << "x";
  databaseDirectory = root + "/file/databases";
  start();
  // Exactly one line is expected; only its prefix is compared, as the reason after it is free to
  // vary.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.rfind("RemoteLogService: local log database unavailable: ", 0) == 0;
                          }),
            1);
  EXPECT_TRUE(logs->initialized());
  // Capture and delivery work without the local database, so its failure must not stop
  // initialisation or the post.
  capture(2);
  runUntilDone(logs->flush());
  EXPECT_EQ(posts().size(), 1u);
}

TEST_F(RemoteLogServiceTest, theSessionContextReachesTheService) {
  start();
  const std::shared_ptr<SessionUserContext> context = logs->userContext();
  capture(1);
  // Switching to another user would empty the buffer, so the surviving record shows that this call
  // does not change the user, and that the next one, with the same id, does not either.
  context->setAuthenticatedUser("ignored");
  context->setUserContext("a@example.com", "U-1");
  EXPECT_EQ(logs->bufferedCount(), 1u);
  // This leaves the buffer as it is. Of the two clearing calls, only clearUserContext() below
  // discards the record and forgets the user.
  context->clearAuthenticatedUser();
  EXPECT_EQ(logs->bufferedCount(), 1u);
  context->clearUserContext();
  EXPECT_EQ(logs->bufferedCount(), 0u);
  EXPECT_EQ(logs->userId(), std::nullopt);
}

}  // namespace
}  // namespace velmora
