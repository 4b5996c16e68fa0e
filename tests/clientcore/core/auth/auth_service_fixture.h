#pragma once

// A real AuthService against the fake service on loopback, with the in-memory keyring, real preferences in
// a fresh folder, a real router with the few routes the session steps lead to and the shell's routes of the
// session events on it (so a test sees where the user ends up), and a log capture that lets tests check that
// no secret reaches a log line.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/app/session_event_routes.h"
#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "engine/router/router.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/platform_fakes/memory_secure_store.h"
#include "tests/support/platform_fakes/platform_fakes.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora::testing {

inline engine::RouterConfig authRoutes() {
  auto screen = std::make_shared<engine::ScreenFactory>();
  std::vector<engine::Route> routes;
  for (const char* path :
       {"/splash", "/login", "/signup", "/forgot-password", "/mfa-verify", "/device-challenge",
        "/device-management", "/account-deletion", "/build", "/settings/security"}) {
    routes.push_back(engine::GoRoute{.path = path, .screen = screen});
  }
  return engine::RouterConfig{.routes = std::move(routes), .initialLocation = "/build"};
}

// Records every session user context call in order.
class RecordingUserContext : public SessionUserContext {
 public:
  void setAuthenticatedUser(const std::string& userId) override {
    calls.push_back("authenticated " + userId);
  }
  void clearAuthenticatedUser() override { calls.push_back("authenticated cleared"); }
  void setUserContext(const std::optional<std::string>& email, const std::string& userId) override {
    calls.push_back("context " + email.value_or("-") + " " + userId);
  }
  void clearUserContext() override { calls.push_back("context cleared"); }
  std::vector<std::string> calls;
};

class AuthServiceTest : public ::testing::Test {
 protected:
  AuthServiceTest() {
    setLocalDevLogSink([this](const LocalDevLogEntry& entry) {
      logLines.emplace_back(entry.line);
      if (entry.error) logLines.push_back(*entry.error);
    });
    service.onPost("/api/v1/auth/signin", [](const RecordedRequest&, FakeReply& reply) {
      reply.json(sessionBody("U-1", "access-1", "refresh-1"));
    });
  }
  ~AuthServiceTest() override { setLocalDevLogSink({}); }

  static nlohmann::json sessionBody(const std::string& userId, const std::string& access,
                                    const std::string& refresh, const std::string& scope = "full") {
    return {{"access_token", access}, {"refresh_token", refresh}, {"user_id", userId},
            {"scope", scope},         {"device_limit", 2},        {"token_version", 4}};
  }

  // Starts the service over (a restart): new preferences on the same folder, new session store and service.
  void restart() {
    auth.reset();
    tokens.reset();
    runUntilDone(preferences->flush());
    preferences = std::make_shared<engine::platform::JsonPreferences>(preferencesFolder);
    tokens = std::make_unique<AuthTokens>(keyring, preferences);
    auth = makeService();
  }

  // `baseUrl` empty: the fake service's origin followed by "/api/v1".
  std::unique_ptr<AuthService> makeService(std::string baseUrl = {}) {
    return std::make_unique<AuthService>(
        AuthServiceContext{.tokens = *tokens,
                           .deviceIds = deviceIds,
                           .presence = presence,
                           .gate = gate,
                           .events = events,
                           .userContexts = {userContext},
                           .baseUrl = baseUrl.empty() ? service.baseUrl() + "/api/v1" : baseUrl,
                           .deviceCountry = [] { return std::string("DE"); }});
  }

  // The requests the service received for one path.
  std::vector<RecordedRequest> requestsTo(const std::string& path) const {
    std::vector<RecordedRequest> found;
    for (const auto& request : service.requests()) {
      if (request.path == path) found.push_back(request);
    }
    return found;
  }

  // True when no captured log line holds any of the texts.
  ::testing::AssertionResult logsHoldNone(std::initializer_list<std::string> secrets) const {
    for (const auto& line : logLines) {
      for (const auto& secret : secrets) {
        if (line.find(secret) != std::string::npos)
          return ::testing::AssertionFailure() << "logged: " << line;
      }
    }
    return ::testing::AssertionSuccess();
  }

  FakeService service;
  std::vector<std::string> logLines;
  std::shared_ptr<MemorySecureStore> keyring = std::make_shared<MemorySecureStore>();
  std::string preferencesFolder = makeTempDir("auth-preferences");
  std::shared_ptr<engine::platform::JsonPreferences> preferences =
      std::make_shared<engine::platform::JsonPreferences>(preferencesFolder);
  std::unique_ptr<AuthTokens> tokens = std::make_unique<AuthTokens>(keyring, preferences);
  MemorySecureStore deviceKeyring;
  DeviceIdManager deviceIds{deviceKeyring, makeTempDir("device") + "/device_id"};
  SessionPresence presence;
  PostAuthGate gate;
  engine::Router router{authRoutes()};
  SessionEvents events;
  SessionEventRoutes routes{events, router};
  std::shared_ptr<RecordingUserContext> userContext = std::make_shared<RecordingUserContext>();
  std::unique_ptr<AuthService> auth = makeService();
};

}  // namespace velmora::testing
