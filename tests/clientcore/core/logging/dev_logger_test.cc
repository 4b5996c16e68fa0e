#include "clientcore/core/logging/dev_logger.h"

#include <gtest/gtest.h>

#include "clientcore/core/logging/log_redaction.h"
#include "clientcore/core/logging/task_failure_logging.h"
#include "engine/async/spawn.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

struct LocalLine {
  std::string line, name;
  int severity;
  std::optional<std::string> error, stackTrace;
};

// Installs capturing sinks for one test and restores the defaults afterwards.
class DevLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setLocalDevLogSink([this](const LocalDevLogEntry& e) {
      local.push_back({std::string(e.line), std::string(e.name), e.severity, e.error, e.stackTrace});
    });
    setRemoteDevLogSink([this](const DevLogRecord& record) { remote.push_back(record); });
  }
  void TearDown() override {
    setLocalDevLogSink({});
    setRemoteDevLogSink({});
    engine::setTaskFailureHandler({});
  }
  std::vector<LocalLine> local;
  std::vector<DevLogRecord> remote;
};

TEST_F(DevLoggerTest, lineFormat) {
  struct Case {
    const char* label;
    std::string message;
    LogPayload payload;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"the example", "API Response",
       LogPayload{{"method", "GET"}, {"path", "/me/profile"}, {"statusCode", 200}},
       "API Response | method=GET; path=/me/profile; statusCode=200;"},
      {"no payload", "  Plain message  ", nullptr, "Plain message"},
      {"empty payload", "Plain ", LogPayload::object(), "Plain"},
      {"trailing blanks stay before the bar", "  Msg  ", LogPayload{{"a", 1}}, "Msg   | a=1;"},
      {"null, truth values and numbers", "M",
       LogPayload{{"n", nullptr}, {"t", true}, {"f", false}, {"x", -3}, {"d", 0.5}},
       "M | n=null; t=true; f=false; x=-3; d=0.5;"},
      {"text unquoted", "M", LogPayload{{"s", "two words"}}, "M | s=two words;"},
      {"list and map as compact JSON", "M",
       LogPayload{{"list", {1, "a", nullptr}}, {"map", LogPayload{{"k", "v"}, {"n", 2}}}},
       "M | list=[1,\"a\",null]; map={\"k\":\"v\",\"n\":2};"},
      {"insertion order kept", "M", LogPayload{{"z", 1}, {"a", 2}, {"m", 3}}, "M | z=1; a=2; m=3;"},
      {"nested value without a JSON form falls back to its text", "M",
       LogPayload{{"list", {std::string("bad \xff byte")}}}, "M | list=[\"bad \xef\xbf\xbd byte\"];"},
  };
  for (const auto& c : cases) {
    local.clear();
    devLog(c.message, "ApiClient", {.payload = c.payload});
    ASSERT_EQ(local.size(), 1u) << c.label;
    EXPECT_EQ(local[0].line, c.line) << c.label;
    EXPECT_EQ(local[0].name, "ApiClient");
  }
}

TEST_F(DevLoggerTest, secretsNeverReachALine) {
  const LogPayload payload = {{"access_token", "tok-1"},
                              {"refreshToken", "tok-2"},
                              {"Password", "hunter2"},
                              {"code", "123456"},
                              {"otp", "654321"},
                              {"api-key", "sk_live"},
                              {"Authorization", "Bearer abc"},
                              {"cookie", "sid=1"},
                              {"code_verifier", "pkce"},
                              {"client_secret", "cs"},
                              {"nested", {{"idToken", "tok-3"}, {"ok", 1}}},
                              {"list", {LogPayload{{"backupCodes", {"a1", "b2"}}}}},
                              {"statusCode", 401},
                              {"countryCode", "DE"}};
  devLog("Signing in", "AuthService", {.payload = payload});
  const std::string& line = local.at(0).line;
  for (const char* secret : {"tok-1", "tok-2", "tok-3", "hunter2", "123456", "654321", "sk_live", "Bearer",
                             "sid=1", "pkce", "cs\"", "a1", "b2"}) {
    EXPECT_EQ(line.find(secret), std::string::npos) << secret << " leaked: " << line;
  }
  EXPECT_NE(line.find("statusCode=401;"), std::string::npos) << line;
  EXPECT_NE(line.find("countryCode=DE;"), std::string::npos) << line;
  EXPECT_NE(line.find("access_token=[REDACTED];"), std::string::npos) << line;
  ASSERT_EQ(remote.size(), 1u);
  EXPECT_EQ(remote[0].payload->at("refreshToken"), "[REDACTED]");
  EXPECT_EQ(remote[0].payload->at("nested").at("idToken"), "[REDACTED]");
  EXPECT_EQ(remote[0].payload->at("nested").at("ok"), 1);
  EXPECT_EQ(remote[0].payload->at("statusCode"), 401);
}

TEST_F(DevLoggerTest, remoteGetsTheRecordNotTheLine) {
  devLog("  API Error", "ApiClient",
         {.level = LogLevel::warn, .payload = {{"path", "/x"}}, .error = "boom", .stackTrace = "#0 main"});
  ASSERT_EQ(remote.size(), 1u);
  EXPECT_EQ(remote[0].message, "  API Error");
  EXPECT_EQ(remote[0].level, LogLevel::warn);
  EXPECT_EQ(remote[0].name, "ApiClient");
  EXPECT_EQ(remote[0].error, "boom");
  EXPECT_EQ(remote[0].stackTrace, "#0 main");
  EXPECT_EQ(*remote[0].payload, (LogPayload{{"path", "/x"}}));
  EXPECT_EQ(local.at(0).severity, 0);
  EXPECT_EQ(local.at(0).error, "boom");
}

TEST_F(DevLoggerTest, shorthandsLevelsNamesAndOptingOut) {
  devDebug("d", "A");
  devInfo("i", "B", {{"k", 1}});
  devWarn("w", "C", nullptr, "e");
  devError("x");
  devError("y", {.name = "Main", .error = "bad"});
  devLog("quiet", "CallAudio", {.sendRemote = false});
  ASSERT_EQ(remote.size(), 5u) << "sendRemote false reached the remote side";
  EXPECT_EQ(local.size(), 6u);
  const std::vector<std::pair<LogLevel, std::string>> expected = {{LogLevel::debug, "A"},
                                                                  {LogLevel::info, "B"},
                                                                  {LogLevel::warn, "C"},
                                                                  {LogLevel::error, "VelmoraClient"},
                                                                  {LogLevel::error, "Main"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(remote[i].level, expected[i].first) << i;
    EXPECT_EQ(remote[i].name, expected[i].second) << i;
  }
  EXPECT_EQ(remote[2].error, "e");
  EXPECT_FALSE(remote[0].payload) << "no payload is not an empty payload";
  for (const auto& l : local) EXPECT_EQ(l.severity, 0);
}

TEST_F(DevLoggerTest, withoutARemoteSinkOnlyTheLocalLineIsWritten) {
  setRemoteDevLogSink({});
  devLog("early", "Main");
  EXPECT_EQ(local.size(), 1u);
  EXPECT_TRUE(remote.empty());
}

TEST_F(DevLoggerTest, theRemoteSideTakesRecordsFromItsMinimumLevelOn) {
  const struct {
    LogLevel minimum;
    std::vector<LogLevel> taken;
  } cases[] = {
      {LogLevel::debug, {LogLevel::debug, LogLevel::info, LogLevel::warn, LogLevel::error}},
      {LogLevel::info, {LogLevel::info, LogLevel::warn, LogLevel::error}},
      {LogLevel::warn, {LogLevel::warn, LogLevel::error}},
      {LogLevel::error, {LogLevel::error}},
  };
  for (const auto& c : cases) {
    remote.clear();
    local.clear();
    setRemoteDevLogSink([this](const DevLogRecord& record) { remote.push_back(record); }, c.minimum);
    for (LogLevel level : {LogLevel::debug, LogLevel::info, LogLevel::warn, LogLevel::error}) {
      devLog("m", "A", {.level = level, .payload = {{"token", "secret-value"}}});
      EXPECT_TRUE(devLogEnabled(level)) << "the local sink takes every line";
    }
    std::vector<LogLevel> taken;
    for (const DevLogRecord& record : remote) taken.push_back(record.level);
    EXPECT_EQ(taken, c.taken) << logLevelText(c.minimum);
    EXPECT_EQ(local.size(), 4u) << logLevelText(c.minimum);
  }
}

TEST_F(DevLoggerTest, spawnedTaskFailuresReachTheLogger) {
  installDevLoggerAsTaskFailureHandler();
  auto failing = []() -> engine::Task<void> {
    co_await std::suspend_never{};
    throw std::runtime_error("disk on fire");
  };
  engine::spawn(failing(), "journal flush");
  testing::drainMainLoop();
  ASSERT_EQ(remote.size(), 1u);
  EXPECT_EQ(remote[0].level, LogLevel::error);
  EXPECT_EQ(remote[0].error, "disk on fire");
  EXPECT_EQ(remote[0].payload->at("task"), "journal flush");
}

TEST(LogLevel, orderNamesAndText) {
  EXPECT_TRUE(isAtLeast(LogLevel::warn, LogLevel::info));
  EXPECT_TRUE(isAtLeast(LogLevel::warn, LogLevel::warn));
  EXPECT_FALSE(isAtLeast(LogLevel::warn, LogLevel::error));
  EXPECT_EQ(logLevelName(LogLevel::warn), "warn");
  EXPECT_EQ(logLevelValue(LogLevel::debug), 1);
  EXPECT_EQ(logLevelValue(LogLevel::error), 4);
  EXPECT_EQ(logLevelText(LogLevel::info), "LogLevel.info");
}

TEST(LogRedaction, secretKeys) {
  for (const char* key : {"token",
                          "access_token",
                          "X-Refresh-Token",
                          "password",
                          "newPassword",
                          "code",
                          "OTP",
                          "totp",
                          "secret",
                          "totpSecret",
                          "apiKey",
                          "api_key",
                          "authorization",
                          "Cookie",
                          "set-cookie",
                          "codeVerifier",
                          "sdp",
                          "credential",
                          "backup_codes",
                          "verification_code"}) {
    EXPECT_TRUE(isSecretLogKey(key)) << key;
  }
  for (const char* key : {"statusCode", "countryCode", "path", "method", "trace_id", "callId", "delay_ms",
                          "prefix", "footprint"}) {
    EXPECT_FALSE(isSecretLogKey(key)) << key;
  }
}

}  // namespace
}  // namespace velmora
