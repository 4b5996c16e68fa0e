// The development service's log batches: the real remote log service posts to it and it prints the batch's
// line; what is no batch, or comes without a token, is refused with a line that says why.
#include "tests/support/dev_service/dev_log_batches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/remote_log_service.h"
#include "clientcore/core/apm/telemetry_auth_boundary.h"
#include "engine/http/http_client.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

namespace http = engine::http;
using testing::runUntilDone;

// The message carries a password-like text on purpose: the test below looks for it in the printed
// line to show that record contents stay out.
DevLogRecord record(LogLevel level) {
  DevLogRecord r;
  r.level = level;
  r.message = "password=hunter2 in a line";
  r.name = "Tests";
  return r;
}

TEST(DevLogBatches, theAppsBatchArrivesAsOneLine) {
  testing::FakeService service;
  std::vector<std::string> printed;
  testing::serveLogBatches(service, [&](const std::string& line) { printed.push_back(line); });
  // The boundary is reached through static calls and not through an object of this test, so it is
  // cleared at the start and again at the end to keep state from passing between tests.
  TelemetryAuthBoundary::clear();
  // The expected line below dereferences the session id, so a session has to exist before the
  // batch is sent.
  APMService::instance().ensureSession();

  RemoteLogService logs;
  RemoteLogSettings settings;
  settings.apiBaseUrl = service.baseUrl();
  settings.databaseDirectory = testing::makeTempDir("dev-logs");
  RemoteLogAccount account;
  account.accessToken = []() -> engine::Task<std::optional<std::string>> { co_return "access-1"; };
  account.userId = []() -> engine::Task<std::optional<std::string>> { co_return "U-1"; };
  logs.configure(std::move(settings), std::move(account));
  runUntilDone(logs.initialize("1.4.0", "dev-1"));
  // Two debug records, one info and one warn give the counts 2, 1, 1 and 0 in the expected line.
  for (LogLevel level : {LogLevel::debug, LogLevel::debug, LogLevel::info, LogLevel::warn})
    logs.log(record(level));
  // The flush is awaited, so the batch has been answered before the assertions look at what was
  // printed.
  runUntilDone(logs.flush());

  // An assertion that stops the test, since the next lines index printed[0]. One line also means
  // that the four records travelled in a single batch.
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0], "Log batch: 4 records (debug 2, info 1, warn 1, error 0) from user U-1 epoch " +
                            std::to_string(TelemetryAuthBoundary::authEpoch()) + ", session " +
                            *APMService::instance().sessionId());
  EXPECT_EQ(logs.bufferedCount(), 0u) << "accepted";
  EXPECT_EQ(printed[0].find("hunter2"), std::string::npos);
  TelemetryAuthBoundary::clear();
}

TEST(DevLogBatches, whatIsNoBatchIsRefusedWithItsReason) {
  testing::FakeService service;
  std::vector<std::string> printed;
  testing::serveLogBatches(service, [&](const std::string& line) { printed.push_back(line); });
  // Every status counts as valid for this client, so a 401 or 400 comes back as a response whose
  // code can be compared instead of as an exception.
  http::HttpClient client(
      {.baseUrl = service.baseUrl() + "/api/v1", .validateStatus = [](int) { return true; }});
  // An authorization of nullopt sends no header at all, which differs from the "Bearer " case,
  // where the header is there but holds no token.
  struct Case {
    const char* name;
    std::optional<std::string> authorization;
    nlohmann::json body;
    int status;
    std::string line;
  };
  // The byte counts are those of the serialized body: the JSON string "logs" takes 6 with its
  // quotes, and {"logs":{}} takes 11. In the last case neither the number 1 nor the level "loud"
  // is countable, hence unreadable 2, and a null session prints as "-".
  const std::vector<Case> cases = {
      {"no token", std::nullopt, nlohmann::json::parse(R"({"logs":[]})"), 401,
       "Log batch refused: no bearer token"},
      {"an empty bearer", "Bearer ", nlohmann::json::parse(R"({"logs":[]})"), 401,
       "Log batch refused: no bearer token"},
      {"no object", "Bearer t", "logs", 400, "Log batch refused: the body is no batch (6 bytes)"},
      {"no list of logs", "Bearer t", nlohmann::json::parse(R"({"logs":{}})"), 400,
       "Log batch refused: the body is no batch (11 bytes)"},
      {"records of no level", "Bearer t",
       nlohmann::json::parse(R"({"logs":[1,{"level":"loud"}],"session_id":null})"), 200,
       "Log batch: 2 records (debug 0, info 0, warn 0, error 0, unreadable 2) from user - epoch -, session "
       "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so the comparison with a one-element vector also proves that a
    // request prints exactly one line.
    printed.clear();
    http::HttpOptions options;
    if (c.authorization) options.headers.set("Authorization", *c.authorization);
    const http::HttpResponse response =
        runUntilDone(client.post("/logs", http::RequestBody(c.body), std::move(options)));
    EXPECT_EQ(response.statusCode, c.status);
    EXPECT_EQ(printed, std::vector<std::string>{c.line});
  }
}

}  // namespace
}  // namespace velmora
