// The identity that telemetry carries: the session id and device id with their baggage value, the trace
// context of outgoing requests, the capture identity with its epoch, the telemetry credential and the bound
// headers, and the time stamp form of telemetry records.
#include <gtest/gtest.h>

#include <regex>

#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/telemetry_auth.h"
#include "clientcore/core/apm/telemetry_auth_boundary.h"
#include "clientcore/core/apm/telemetry_session_identity.h"
#include "clientcore/core/apm/telemetry_timestamp.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/utils/uuid.h"
#include "engine/platform/json_preferences.h"
#include "tests/support/platform_fakes/memory_secure_store.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using testing::runUntilDone;

// Exercises the values that tie a telemetry record to its origin, from the session and device ids
// through the capture user and its epoch to the headers sent and the time text. Session identities
// are built fresh inside their tests, while APMService and TelemetryAuthBoundary hold process-wide
// state that outlives a test. Tests on that shared state therefore set what they need first and
// compare epochs as differences from a value read at the start. Credentials run from a stored
// token through selectTelemetryAuth or loadTelemetryAuth to the header set, where the capture
// identity is added.
TEST(TelemetrySessionIdentity, aSessionIsMadeOnceAndReplacedOnlyByARotation) {
  TelemetrySessionIdentity identity;
  EXPECT_EQ(identity.sessionId(), std::nullopt);
  const std::string first = identity.ensureSession();
  EXPECT_TRUE(utils::isCanonicalUuidV4(first)) << first;
  EXPECT_EQ(first.size(), 36u);
  EXPECT_EQ(identity.ensureSession(), first);
  EXPECT_EQ(identity.sessionId(), first);
  const std::string second = identity.rotateSession();
  EXPECT_TRUE(utils::isCanonicalUuidV4(second)) << second;
  EXPECT_NE(second, first);
  EXPECT_EQ(identity.ensureSession(), second);
}

// Each member appears only when its value is known, with the session ahead of the device id. A
// case without a session never calls ensureSession, which shows that reading the baggage does not
// create one.
TEST(TelemetrySessionIdentity, theBaggageNamesWhatIsKnownEncodedAsOneComponentEach) {
  // "<session>" stands for the random session id the identity made.
  struct Case {
    const char* name;
    bool withSession;
    // Both nullopt and an empty string mean that no device is known, so neither may leave a bare
    // "device_id=" behind.
    std::optional<std::string> deviceId;
    std::string baggage;
  };
  // Device ids are percent-encoded byte by byte. In "a,b=c;d e%" the comma becomes %2C, the equals
  // sign %3D, the semicolon %3B, the space %20 and the percent sign %25, and the two UTF-8 bytes
  // of the accented letter become %C3%A9. A raw comma would start a new baggage member, and a raw
  // CR LF would break the header line. The NUL case passes an explicit length of 3, because a
  // plain literal would end at the NUL.
  const std::vector<Case> cases = {
      {"neither", false, std::nullopt, ""},
      {"an empty device id is none", false, "", ""},
      {"a session and an empty device id", true, "", "session_id=<session>"},
      {"only a device id", false, "dev-1", "device_id=dev-1"},
      {"both", true, "dev-1", "session_id=<session>,device_id=dev-1"},
      {"a device id that would add members of its own", true, "a,b=c;d e%\r\n\xC3\xA9",
       "session_id=<session>,device_id=a%2Cb%3Dc%3Bd%20e%25%0D%0A%C3%A9"},
      {"a NUL inside a device id is encoded, not cut", false, std::string("a\0b", 3), "device_id=a%00b"},
      {"what a URI component keeps", false, "A-z_0.9!~*'()", "device_id=A-z_0.9!~*'()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TelemetrySessionIdentity identity;
    std::string expected = c.baggage;
    // The 9 is the length of "<session>". ensureSession makes the session at this point, so the
    // expected text and the identity under test share one random id.
    if (c.withSession) expected.replace(expected.find("<session>"), 9, identity.ensureSession());
    identity.setDeviceId(c.deviceId);
    EXPECT_EQ(identity.currentBaggage(), expected);
  }
}

// Trace ids are 32 and span ids 16 lowercase hex digits, as in the W3C traceparent header, where
// an id of all zeros is invalid. Reading the context twice must give equal ids, or requests of one
// run could not be joined.
TEST(APMService, everyRequestOfTheRunSharesOneWellFormedTraceContext) {
  const std::optional<TraceContext> trace = APMService::instance().currentTraceContext();
  // An ASSERT stops the test here, since the lines below dereference the optional.
  ASSERT_TRUE(trace.has_value());
  EXPECT_TRUE(std::regex_match(trace->traceId, std::regex("[0-9a-f]{32}"))) << trace->traceId;
  EXPECT_TRUE(std::regex_match(trace->spanId, std::regex("[0-9a-f]{16}"))) << trace->spanId;
  EXPECT_NE(trace->traceId, std::string(32, '0'));
  EXPECT_NE(trace->spanId, std::string(16, '0'));
  const std::optional<TraceContext> again = APMService::instance().currentTraceContext();
  EXPECT_EQ(again->traceId, trace->traceId);
  EXPECT_EQ(again->spanId, trace->spanId);
}

// The singleton keeps its ids after this test, so the test sets its own device id and takes
// whatever session already exists instead of expecting an empty start.
TEST(APMService, theProcessIdentityFeedsTheBaggage) {
  APMService& apm = APMService::instance();
  apm.setDeviceId("dev 7");
  const std::string session = apm.ensureSession();
  EXPECT_EQ(apm.ensureSession(), session);
  EXPECT_EQ(apm.currentBaggage(), "session_id=" + session + ",device_id=dev%207");
  // An empty id removes the device: deviceId() goes back to nullopt and the baggage shrinks to the
  // session member alone.
  apm.setDeviceId(std::string());
  EXPECT_EQ(apm.deviceId(), std::nullopt);
  EXPECT_EQ(apm.currentBaggage(), "session_id=" + session);
  const std::string rotated = apm.rotateSession();
  EXPECT_NE(rotated, session);
  EXPECT_EQ(apm.sessionId(), rotated);
}

// The boundary is static, so the user is cleared before and after each test to stop a signed-in
// user leaking into the next one. Clearing does not rewind the epoch, which goes on counting
// across tests.
class TelemetryAuthBoundaryTest : public ::testing::Test {
 protected:
  TelemetryAuthBoundaryTest() { TelemetryAuthBoundary::clear(); }
  ~TelemetryAuthBoundaryTest() override { TelemetryAuthBoundary::clear(); }
};

// The steps run in order on one shared state, so each expected epoch depends on the rows above it.
// Inserting or moving a row changes the numbers after it.
TEST_F(TelemetryAuthBoundaryTest, theEpochMovesExactlyOncePerChangeOfCaptureUser) {
  struct Step {
    const char* name;
    std::optional<std::string> setUser;  // none: clear
    std::optional<std::string> captureUser;
    // Total number of changes since the start of the test, not the change made by this step.
    std::int64_t epochSinceStart;
  };
  // Ids are compared after trimming, Unicode blanks included, so "  u1\t" moves the epoch to 1 and
  // "u1", "\nu1 " and the no-break-space form leave it there. Going to "u2" gives 2, the blank id
  // gives 3 by signing out, and clearing again adds nothing. The return of "u1" counts as a new
  // change and gives 4, and the last clear gives 5.
  const std::vector<Step> steps = {
      {"clearing while nobody is set", std::nullopt, std::nullopt, 0},
      {"a blank id clears too", " \t\n", std::nullopt, 0},
      {"an id is stored trimmed", "  u1\t", "u1", 1},
      {"the same id", "u1", "u1", 1},
      {"the same id with blanks", "\nu1 ", "u1", 1},
      {"Unicode blanks are trimmed as well", "\xC2\xA0u1\xE2\x80\xA8", "u1", 1},
      {"another id", "u2", "u2", 2},
      {"a blank id signs out", "   ", std::nullopt, 3},
      {"clearing again", std::nullopt, std::nullopt, 3},
      {"the first user once more", "u1", "u1", 4},
      {"a clear", std::nullopt, std::nullopt, 5},
  };
  // Read after the fixture has cleared the user, so a first step that clears again must cost
  // nothing.
  const std::int64_t start = TelemetryAuthBoundary::authEpoch();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.setUser) {
      TelemetryAuthBoundary::setAuthenticatedUser(*step.setUser);
    } else {
      TelemetryAuthBoundary::clear();
    }
    EXPECT_EQ(TelemetryAuthBoundary::captureUserId(), step.captureUser);
    EXPECT_EQ(TelemetryAuthBoundary::authEpoch() - start, step.epochSinceStart);
    const std::optional<TelemetryAuthSnapshot> snapshot = TelemetryAuthBoundary::authenticatedSnapshot();
    // A snapshot exists exactly while a capture user is set; a signed-out state has none, whatever
    // its epoch.
    EXPECT_EQ(snapshot.has_value(), step.captureUser.has_value());
    if (snapshot) {
      EXPECT_EQ(snapshot->captureUserId, *step.captureUser);
      EXPECT_EQ(snapshot->authEpoch, TelemetryAuthBoundary::authEpoch());
      EXPECT_TRUE(TelemetryAuthBoundary::stillMatches(*snapshot));
    }
  }
}

// A match needs both the user and the epoch. Comparing the user alone would let telemetry from
// before a sign-out pass as belonging to the later session of the same user.
TEST_F(TelemetryAuthBoundaryTest, aSnapshotOutlivesNoSignOutEvenWhenTheSameUserReturns) {
  TelemetryAuthBoundary::setAuthenticatedUser("u1");
  const TelemetryAuthSnapshot before = *TelemetryAuthBoundary::authenticatedSnapshot();
  TelemetryAuthBoundary::setAuthenticatedUser("u1");  // a token refresh tells the same user again
  EXPECT_TRUE(TelemetryAuthBoundary::stillMatches(before));
  TelemetryAuthBoundary::clear();
  EXPECT_FALSE(TelemetryAuthBoundary::stillMatches(before)) << "matched while nobody is signed in";
  TelemetryAuthBoundary::setAuthenticatedUser("u1");
  const TelemetryAuthSnapshot after = *TelemetryAuthBoundary::authenticatedSnapshot();
  // The clear adds one and the new sign-in adds one, while the repeated sign-in of the same user
  // added none.
  EXPECT_EQ(after.authEpoch - before.authEpoch, 2);
  EXPECT_FALSE(TelemetryAuthBoundary::stillMatches(before))
      << "telemetry of the last session matched the next";
  EXPECT_NE(after, before);
  // A snapshot of another user at the current epoch (read back from a record, say) never matches either.
  EXPECT_FALSE(TelemetryAuthBoundary::stillMatches({"u2", after.authEpoch}));
}

// Blank and missing tokens both end as unavailable, so a "Bearer " header with nothing after it is
// never built.
TEST(TelemetryAuth, theCredentialComesFromATrimmedTokenOrIsUnavailable) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    std::optional<std::string> token;
  };
  const std::vector<Case> cases = {
      {"no token", std::nullopt, std::nullopt},
      {"an empty token", "", std::nullopt},
      {"a blank token", " \t\r\n ", std::nullopt},
      {"a token", "tok-1", "tok-1"},
      {"a token with blanks around it", "  tok-1\n", "tok-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TelemetryAuth auth = selectTelemetryAuth(c.stored);
    EXPECT_EQ(auth.token(), c.token);
    if (c.token) {
      EXPECT_EQ(auth.mode(), TelemetryAuthMode::bearer);
      EXPECT_EQ(auth.headers(), (TelemetryHeaders{{"Content-Type", "application/json"},
                                                  {"Authorization", "Bearer " + *c.token}}));
      // The extras of a bearer credential carry a single entry, withCredentials set to false. The
      // any_cast also checks that the value is stored as a bool, since it throws for another type.
      const engine::http::Extras extra = auth.requestExtra();
      ASSERT_EQ(extra.size(), 1u);
      EXPECT_EQ(std::any_cast<bool>(extra.at("withCredentials")), false);
    } else {
      EXPECT_EQ(auth.mode(), TelemetryAuthMode::unavailable);
      // An unavailable credential gives nullopt rather than an empty header set, so a caller can
      // tell the two apart.
      EXPECT_EQ(auth.headers(), std::nullopt);
      EXPECT_TRUE(auth.requestExtra().empty());
    }
  }
}

// The identity headers come from the snapshot passed in and not from the current boundary state,
// so an item sent late still names the user and epoch it was captured under.
TEST(TelemetryAuth, theBoundHeadersNameTheIdentityTheItemWasCapturedFor) {
  EXPECT_EQ(boundTelemetryHeaders(TelemetryAuth::bearer("tok-1"), {"u1", 7}),
            (TelemetryHeaders{{"Content-Type", "application/json"},
                              {"Authorization", "Bearer tok-1"},
                              {"X-Telemetry-Capture-User", "u1"},
                              {"X-Telemetry-Capture-Epoch", "7"}}));
  // Without a credential the content type and authorization headers are absent but the identity
  // headers remain. A negative epoch keeps its sign in the text.
  EXPECT_EQ(boundTelemetryHeaders(TelemetryAuth::unavailable(), {"u1", -12}),
            (TelemetryHeaders{{"X-Telemetry-Capture-User", "u1"}, {"X-Telemetry-Capture-Epoch", "-12"}}));
}

TEST(TelemetryAuth, theCredentialIsReadFromTheStoredSessionWithoutAnyRequest) {
  auto keyring = std::make_shared<testing::MemorySecureStore>();
  auto preferences =
      std::make_shared<engine::platform::JsonPreferences>(testing::makeTempDir("telemetry-auth"));
  AuthTokens tokens(keyring, preferences);
  // The reader captures the tokens object by reference, so that object has to live until the load
  // is done; runUntilDone finishes it within the statement.
  const StoredAccessToken stored = [&tokens] { return tokens.getAccessToken(); };
  // An empty reader is a valid argument and yields the unavailable mode instead of a call through
  // nothing.
  EXPECT_EQ(runUntilDone(loadTelemetryAuth({})).mode(), TelemetryAuthMode::unavailable)
      << "no reader, no token";
  EXPECT_EQ(runUntilDone(loadTelemetryAuth(stored)).mode(), TelemetryAuthMode::unavailable);
  // Stored with blanks around it to show that the load trims as well, giving "access-9".
  runUntilDone(keyring->write(std::string(AuthTokens::kAccessTokenKey), " access-9 "));
  // A new AuthTokens over the same keyring has only the store to take the token from.
  AuthTokens signedIn(keyring, preferences);
  const StoredAccessToken session = [&signedIn] { return signedIn.getAccessToken(); };
  EXPECT_EQ(runUntilDone(loadTelemetryAuth(session)).token(), "access-9");
  // From here on the keyring fails, so this has to follow the write and the successful load above.
  // The failure must come back as the unavailable mode and not as an exception.
  keyring->failWith("no keyring");
  AuthTokens unanswered(keyring, preferences);
  const StoredAccessToken none = [&unanswered] { return unanswered.getAccessToken(); };
  EXPECT_EQ(runUntilDone(loadTelemetryAuth(none)).mode(), TelemetryAuthMode::unavailable)
      << "a keyring that does not answer is no credential";
}

// The fraction has three digits when the time falls on a whole millisecond and six otherwise:
// 125ms gives ".125", 125250us gives ".125250" and 1us gives ".000001".
TEST(TelemetryTimestamp, theWallClockInUtcWithMillisecondsAndMicrosecondsOnlyWhenThereAreAny) {
  using namespace std::chrono;
  struct Case {
    const char* name;
    TelemetryTime time;
    const char* text;
  };
  const sys_days day = sys_days(year(2026) / March / 1);
  // Times before the epoch must round down to the second, not towards zero: -1500ms is 23:59:58
  // plus 500ms on the day before, so the fraction stays positive. The leap day case sits one
  // microsecond before midnight, where any rounding up would change the date.
  const std::vector<Case> cases = {
      {"the epoch", TelemetryTime(microseconds(0)), "1970-01-01T00:00:00.000Z"},
      {"whole milliseconds", day + 9h + 15min + 2s + 125ms, "2026-03-01T09:15:02.125Z"},
      {"microseconds", day + 9h + 15min + 2s + 125250us, "2026-03-01T09:15:02.125250Z"},
      {"one microsecond", day + 1us, "2026-03-01T00:00:00.000001Z"},
      {"the last instant of a leap day", sys_days(year(2024) / February / 29) + 24h - 1us,
       "2024-02-29T23:59:59.999999Z"},
      {"before the epoch", TelemetryTime(-1500ms), "1969-12-31T23:59:58.500Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formatTelemetryTimestamp(c.time), c.text);
  }
  // The current time has no fixed text to compare with, so only the form is checked, with either
  // three or six fraction digits.
  EXPECT_TRUE(std::regex_match(formatTelemetryTimestamp(telemetryNow()),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?Z)")));
}

}  // namespace
}  // namespace velmora
