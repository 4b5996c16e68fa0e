// The remote log service beside the real account service, registered as the start-up registers it (before
// the capture identity's own context): sign-in starts capture, a token refresh keeps the buffer, a 401 on
// "/logs" goes through the account's refresh, sign-out drops what waited, and the next account's batch
// carries its own identity.
#include <gtest/gtest.h>

#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/remote_log_service.h"
#include "clientcore/core/apm/telemetry_auth_boundary.h"
#include "clientcore/core/apm/telemetry_capture_user_context.h"
#include "tests/clientcore/core/auth/auth_service_fixture.h"

namespace velmora {
namespace {

using testing::FakeReply;
using testing::RecordedRequest;
using testing::runUntilDone;

class RemoteLogSessionTest : public testing::AuthServiceTest {
 protected:
  RemoteLogSessionTest() {
    TelemetryAuthBoundary::clear();
    service.onPost("/api/v1/auth/signin", [this](const RecordedRequest&, FakeReply& reply) {
      reply.json(sessionBody(nextUser, "access-" + nextUser, "refresh-" + nextUser));
    });
    service.onPost("/api/v1/auth/refresh", [this](const RecordedRequest&, FakeReply& reply) {
      reply.json(sessionBody(nextUser, "access-again", "refresh-again"));
    });
    service.onPost("/api/v1/logs", [this](const RecordedRequest&, FakeReply& reply) {
      const int status = logAnswers.empty() ? 200 : logAnswers.front();
      if (!logAnswers.empty()) logAnswers.erase(logAnswers.begin());
      reply.json({{"ok", status == 200}}, status);
    });
    RemoteLogSettings settings;
    settings.apiBaseUrl = service.baseUrl();
    settings.databaseDirectory = testing::makeTempDir("remote-log-session");
    RemoteLogAccount account;
    account.accessToken = [this] { return tokens->getAccessToken(); };
    account.userId = [this] { return tokens->getUserId(); };
    account.refreshSession = [this]() -> engine::Task<bool> {
      const std::optional<AuthTokenResponse> refreshed = co_await auth->refreshSession();
      co_return refreshed.has_value();
    };
    account.handleUnauthorized = [this] { return auth->handleUnauthorized(); };
    logs.configure(std::move(settings), std::move(account));
    runUntilDone(logs.initialize("1.4.0", "dev-1"));
  }
  ~RemoteLogSessionTest() override { TelemetryAuthBoundary::clear(); }

  void capture(const std::string& message) {
    DevLogRecord record;
    record.level = LogLevel::info;
    record.message = message;
    record.name = "Tests";
    logs.log(record);
  }
  std::vector<RecordedRequest> posts() const {
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& request : service.requests()) {
      if (request.path == "/api/v1/logs") found.push_back(request);
    }
    return found;
  }

  std::string nextUser = "U-1";
  std::vector<int> logAnswers;
  RemoteLogService logs;
  std::unique_ptr<AuthService> auth = std::make_unique<AuthService>(AuthServiceContext{
      .tokens = *tokens,
      .deviceIds = deviceIds,
      .presence = presence,
      .gate = gate,
      .events = events,
      .userContexts = {logs.userContext(), std::make_shared<TelemetryCaptureUserContext>()},
      .baseUrl = service.baseUrl() + "/api/v1",
      .deviceCountry = [] { return std::string("DE"); }});
};

TEST_F(RemoteLogSessionTest, signInRefreshAndSignOutMoveCaptureAndEachBatchCarriesItsOwnIdentity) {
  capture("signed out");
  EXPECT_EQ(logs.bufferedCount(), 0u);

  runUntilDone(auth->signIn("ann@example.com", "pw"));
  EXPECT_EQ(logs.userId(), "U-1");
  capture("first");
  ASSERT_TRUE(runUntilDone(auth->refreshSession()).has_value());
  capture("after a refresh");
  EXPECT_EQ(logs.bufferedCount(), 2u) << "a refresh of the same user keeps what waits";

  // A 401 is answered by the account's refresh and one retry with the new token.
  logAnswers = {401, 200};
  runUntilDone(logs.flush());
  std::vector<RecordedRequest> sent = posts();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].headers.get("Authorization"), "Bearer access-again");
  EXPECT_EQ(sent[1].headers.get("Authorization"), "Bearer access-again");
  EXPECT_EQ(sent[1].headers.get("X-Telemetry-Capture-User"), "U-1");
  EXPECT_EQ(logs.bufferedCount(), 0u);

  capture("waiting at sign-out");
  runUntilDone(auth->clearLocalSession());
  EXPECT_EQ(logs.bufferedCount(), 0u);
  EXPECT_EQ(logs.userId(), std::nullopt);
  capture("after sign-out");
  EXPECT_EQ(logs.bufferedCount(), 0u);

  nextUser = "U-2";
  runUntilDone(auth->signIn("bob@example.com", "pw"));
  capture("second account");
  service.clearRequests();
  runUntilDone(logs.flush());
  sent = posts();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].headers.get("X-Telemetry-Capture-User"), "U-2");
  EXPECT_EQ(sent[0].headers.get("X-Telemetry-Capture-Epoch"),
            std::to_string(TelemetryAuthBoundary::authEpoch()));
  EXPECT_EQ(sent[0].json()["logs"].size(), 1u);
  EXPECT_EQ(sent[0].json()["session_id"], *APMService::instance().sessionId());
}

}  // namespace
}  // namespace velmora
