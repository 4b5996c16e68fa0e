// The capture identity and the telemetry session as the real account service moves them: sign-in, a token
// refresh, sign-out, the same user again and a change of account.
#include "clientcore/core/apm/telemetry_capture_user_context.h"

#include <gtest/gtest.h>

#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/telemetry_auth_boundary.h"
#include "tests/clientcore/core/auth/auth_service_fixture.h"

namespace velmora {
namespace {

using testing::FakeReply;
using testing::RecordedRequest;
using testing::runUntilDone;

// Connects a real account service to the static identity and lets the fake service decide who
// signs in. Both handlers read nextUser when a request arrives, so a test picks the account by
// setting it before the call.
class TelemetryCaptureUserContextTest : public testing::AuthServiceTest {
 protected:
  TelemetryCaptureUserContextTest() {
    TelemetryAuthBoundary::clear();
    service.onPost("/api/v1/auth/signin", [this](const RecordedRequest&, FakeReply& reply) {
      reply.json(sessionBody(nextUser, "access-" + nextUser, "refresh-" + nextUser));
    });
    service.onPost("/api/v1/auth/refresh", [this](const RecordedRequest&, FakeReply& reply) {
      reply.json(sessionBody(nextUser, "access-again", "refresh-again"));
    });
  }
  ~TelemetryCaptureUserContextTest() override { TelemetryAuthBoundary::clear(); }

  std::string nextUser = "U-1";
  // A separate account service whose single user context is the one under test, so each move of
  // the identity seen here has gone through that context.
  std::unique_ptr<AuthService> telemetryAuth = std::make_unique<AuthService>(
      AuthServiceContext{.tokens = *tokens,
                         .deviceIds = deviceIds,
                         .presence = presence,
                         .gate = gate,
                         .events = events,
                         .userContexts = {std::make_shared<TelemetryCaptureUserContext>()},
                         .baseUrl = service.baseUrl() + "/api/v1",
                         .deviceCountry = [] { return std::string("DE"); }});
};

// Walks one account service through a chain of session changes, where each step starts from the
// state the last one left. The epoch moves by one for each change of identity and stays put for a
// refresh: changing straight from U-1 to U-2 takes it from 3 to 4, not to 5.
TEST_F(TelemetryCaptureUserContextTest, everySessionChangeMovesTheIdentityAndStartsANewTelemetrySession) {
  enum class Action { signIn, refresh, signOut };
  struct Step {
    const char* name;
    Action action;
    std::string user;  // who the service signs in
    std::optional<std::string> captureUser;
    // Counted from the value at the start of the test, because the epoch is static and may already
    // have been moved by earlier tests.
    std::int64_t epochSinceStart;
    // The first snapshot is U-1 at epoch 1. It outlives the refresh, but not the sign-out, and it
    // stays stale when U-1 returns at epoch 3.
    bool firstSnapshotMatches;
  };
  const std::vector<Step> steps = {
      {"sign-in", Action::signIn, "U-1", "U-1", 1, true},
      {"a token refresh of the same user", Action::refresh, "U-1", "U-1", 1, true},
      {"sign-out", Action::signOut, "", std::nullopt, 2, false},
      {"the same user signs in again", Action::signIn, "U-1", "U-1", 3, false},
      {"another account signs in without signing out", Action::signIn, "U-2", "U-2", 4, false},
      {"sign-out of the second account", Action::signOut, "", std::nullopt, 5, false},
  };
  const std::int64_t start = TelemetryAuthBoundary::authEpoch();
  EXPECT_EQ(TelemetryAuthBoundary::authenticatedSnapshot(), std::nullopt);
  // Makes sure a telemetry session exists, so that the first sign-in has one to replace.
  std::string session = APMService::instance().ensureSession();
  std::optional<TelemetryAuthSnapshot> first;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    nextUser = step.user;
    switch (step.action) {
      case Action::signIn:
        runUntilDone(telemetryAuth->signIn("ann@example.com", "pw"));
        break;
      case Action::refresh:
        ASSERT_TRUE(runUntilDone(telemetryAuth->refreshSession()).has_value());
        break;
      case Action::signOut:
        runUntilDone(telemetryAuth->clearLocalSession());
        break;
    }
    EXPECT_EQ(TelemetryAuthBoundary::captureUserId(), step.captureUser);
    EXPECT_EQ(TelemetryAuthBoundary::authEpoch() - start, step.epochSinceStart);
    const std::optional<TelemetryAuthSnapshot> now = TelemetryAuthBoundary::authenticatedSnapshot();
    EXPECT_EQ(now.has_value(), step.captureUser.has_value());
    // Taken once, after the first sign-in, and kept for all later steps. The assertion below
    // guards the dereference that follows.
    if (!first) first = now;
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(TelemetryAuthBoundary::stillMatches(*first), step.firstSnapshotMatches);
    // The account service reports every stored session, a refresh too, and every sign-out.
    const std::optional<std::string> rotated = APMService::instance().sessionId();
    // Compared with the session of the step before. The refresh has to replace it as well, though
    // it leaves the user and the epoch as they were.
    EXPECT_NE(rotated, session) << "the telemetry session was not replaced";
    session = rotated.value_or("");
  }
}

}  // namespace
}  // namespace velmora
